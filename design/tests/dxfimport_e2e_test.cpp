// The DXF import in the whole program, under an event script: File > Import > DXF File...
// answered with an AAMA fixture, the garment named in its dialog, the new document saved; the
// saved document holds the translated patterns with their names and internals.
#include "design/tests/importmenu.h"
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include <string.h>

#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"

namespace {

/* The import with a garment already open, and from the bare start, where no document is open
   yet: the import makes its garment and window either way. */
TEST(DxfImportE2E, AamaFileThroughTheImportMenuBecomesTheNewDocumentsPatterns) {
  for (bool garmentFirst : {true, false}) {
    SCOPED_TRACE(garmentFirst ? "a garment open" : "the bare start");
    RunFolder folder(garmentFirst ? "dxfimport" : "dxfimport_bare");
    folder.write("piece.dxf", readFile(std::string(VESTAMO_RESOURCE_SOURCES) +
                                       "/../../design/exchange/tests/fixtures/aama_piece.dxf"));
    folder.write("script.txt",
                 std::string("click 5 740\n") +
                     (garmentFirst ? "key n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" : "") +
                     importItem(1) + "text \"piece.dxf\"\nkey return\n" +  // the file
                     "text \"shirt.GAR\"\nkey return\n" +                // the import's garment
                     menuChoice(kFileLeft, itemMiddle(7)) + "text \"imported.PAT\"\nkey return\n");
    Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                        {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
    ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
    const std::string trace = readFile(folder.path("trace.txt"));
    EXPECT_EQ(countOf(trace, "importDxfFileCmd"), 1) << trace;
    EXPECT_EQ(countOf(trace, "importDXFText"), 1) << trace;

    PatDoc **doc = patfixture::readDocFile(folder.path("imported.PAT"));
    ASSERT_NE(doc, nullptr) << readFile(run.errPath) << trace;
    long n = 0;
    bool front = false, sleeve = false, internal = false;
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
      n++;
      const char *name = (*p)->name ? (*p)->name : "";
      front |= strcmp(name, "FRONT") == 0;
      sleeve |= strcmp(name, "SLEEVE") == 0;
      internal |= strcmp(name, "FRONT  2") == 0 && ((*p)->attrs & kAttrLinkedCopy);
    }
    EXPECT_EQ(n, 7);  // four pieces and FRONT's three internals
    EXPECT_TRUE(front && sleeve && internal);
    disposePatDoc(doc);
  }
}

}  // namespace
