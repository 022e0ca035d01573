// The VET import in the whole program, under an event script: File > Import > VET List as
// Garment answered with the generated COAT folder, the garment's file named in its dialog, the
// new document (titled after the garment) saved. The saved garment and patterns are read back.
#include "design/tests/importmenu.h"
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/patsizes.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "storage/files/docfiles.h"
#include "storage/garfile/garfile.h"

namespace {

TEST(VetImportE2E, CoatListThroughTheImportMenuBecomesASavedGarmentWithItsPatterns) {
  RunFolder folder("vetimport");
  namespace fs = std::filesystem;
  fs::copy(std::string(VESTAMO_RESOURCE_SOURCES) + "/../../design/exchange/tests/fixtures/iba/COAT",
           folder.path("COAT"), fs::copy_options::recursive);
  /* The Import submenu's separators are half an item high, so the helper's row 12 lies on
     item 14, "VET List as Garment...". */
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" + importItem(12) +
                   "text \"COAT\"\nkey return\ntext \"COAT.VET\"\nkey return\n" +  // the VET file
                   "key return\n" +  // the garment's file, COAT.GAR as offered
                   menuChoice(kFileLeft, itemMiddle(7)) + "key return\n");  // Save: COAT.PAT
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  ASSERT_EQ(countOf(trace, "importVetCmd"), 1) << trace;

  PatDoc **doc = patfixture::readDocFile(folder.path("COAT/COAT.PAT"));
  ASSERT_NE(doc, nullptr) << readFile(run.errPath) << trace;
  std::vector<std::string> names;
  long linked = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    if ((*p)->attrs & kAttrLinkedCopy) {  // FRONT's internal line
      linked++;
      continue;
    }
    names.push_back((*p)->name ? (*p)->name : "");
    GRuleRec **rule = findPatGRule(p, kGRuleSetCurrent);
    ASSERT_NE(rule, nullptr) << names.back();
    EXPECT_EQ((*rule)->sizeCount, 7) << names.back();  // sizes 34 to 46 by steps of 2
  }
  EXPECT_EQ(linked, 1);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BACK", "FRONT", "SLEEVE"}));
  disposePatDoc(doc);

  GarmentRec **garment = patfixture::readGarmentFile(folder.path("COAT/COAT.GAR"));
  ASSERT_NE(garment, nullptr) << readFile(run.errPath);
  ASSERT_EQ((*garment)->articleCount, 3);
  const char *articles[] = {"FRONT", "BACK", "SLEEVE"};
  EXPECT_EQ((*garment)->sizeCount, 7);
  int i = 0;
  for (ArticleRec **a = (*garment)->articles; a && i < 3; a = (*a)->next, i++) {
    EXPECT_STREQ((*a)->name, articles[i]);
    EXPECT_EQ((*a)->quantity, 2);  // every entry of the list asks for two
  }
  disposeGarment(garment);
}

}  // namespace
