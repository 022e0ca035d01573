// The garment's size range in the whole program, under an event script: a garment of three
// graded pattern files gets one more size through Garment > Garment Sizes, the question about
// changing every pattern answered yes; reopened, every pattern's rules have the new size,
// interpolated between their neighbours, and the garment file lists it.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

namespace {

constexpr int kGarmentLeft = 569;
int garmentItem(int item) { return menuItemMiddle(item, {5, 13, 19}); }

const std::vector<const char *> kazSize = {"XS", "S", "M", "L", "XL"};

/* Dialog 424 (560 x 490) and question alert 503 (380 x 110), placed by the rule. */
const DialogAt kSizes = ruled(560, 490);
const DialogAt kQuestion = ruled(380, 110);

std::string makeGarment(void) {
  return "click 5 740\nkey n cmd shift\ntext \"coat.GAR\"\nkey return\nkey escape\nkey w cmd\n" +
         menuChoice(kGarmentLeft, garmentItem(17)) +
         "text \"a.PAT\"\nkey return\ntext \"b.PAT\"\nkey return\ntext \"c.PAT\"\nkey return\n"
         "key escape\n";
}

/* The first outline vertex's rule of the document's first pattern. */
GRuleRec **firstRule(PatDoc **doc) {
  PatRec **p = (*doc)->firstPat;
  return p && (*p)->outline ? (*p)->outline->gRule : nullptr;
}

// Inserting a size before M (row 3) and answering yes: each pattern file now has six sizes,
// the new one named after the append button and halfway between S and M, the base still M.
TEST(GarmentSizesE2E, InsertedSizeReachesEveryPatternFile) {
  RunFolder folder("garmentsizes");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("b.PAT"), {{"bravo", 0, 0, 30, 30}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("c.PAT"), {{"charlie", 0, 0, 20, 20}}, kazSize, 2));
  folder.write("script.txt", makeGarment() + menuChoice(kGarmentLeft, garmentItem(6)) +
                                 clickAt(kSizes, 89, 172, 107, 232) +    /* insert before M */
                                 clickAt(kSizes, 410, 470, 430, 540) +   /* OK */
                                 clickAt(kQuestion, 78, 300, 98, 360));  /* yes */
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "editGarmentSizes 0 "), 1) << trace;

  for (const char *file : {"a.PAT", "b.PAT", "c.PAT"}) {
    PatDoc **doc = patfixture::readDocFile(folder.path(file));
    ASSERT_NE(doc, nullptr) << file;
    GRuleRec **r = firstRule(doc);
    ASSERT_NE(r, nullptr) << file;
    EXPECT_EQ((*r)->sizeCount, 6) << file;
    EXPECT_EQ((*r)->baseSize, 3) << file;
    EXPECT_STREQ((*r)->sizeNames[2], "New") << file;
    EXPECT_STREQ((*r)->sizeNames[3], "M") << file;
    EXPECT_DOUBLE_EQ((*r)->deltas[1].x, 1.0) << file;  /* S kept its value */
    EXPECT_DOUBLE_EQ((*r)->deltas[2].x, 0.5) << file;  /* halfway between S and M */
    disposePatDoc(doc);
  }
  EXPECT_NE(readFile(folder.path("coat.GAR")).find("New"), std::string::npos);
}

}  // namespace
