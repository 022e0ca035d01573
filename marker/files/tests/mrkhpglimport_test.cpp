/*
 * mrkhpglimport_test.cpp: an HP-GL plot imported into a marker that already holds the shirt:
 * the pattern and garment files written beside the marker, the new garment entry ordered once
 * and its pieces placed as the plot had them, the shirt's entry untouched and the fabric never
 * narrowed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/hpgl/hpglimport.h"
#include "marker/files/importpositions.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkhpglimport.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "mrkfixture.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"
#include "services/util/program.h"
#include "shirtfixture.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/pendinglinks.h"

namespace fs = std::filesystem;

namespace {

/* Two rectangles at 400 plotter units a centimetre: A 10 by 5 cm at (1, 1) cm, B 5 by 20 cm at
   (15, 1) cm. */
const char kTwoPieces[] =
    "IN;SP1;PU400,400;PD4400,400,4400,2400,400,2400,400,400;"
    "PU6000,400;PD8000,400,8000,8400,6000,8400,6000,400;PU;SP0;";

std::string cText(const char *z) { return z ? z : ""; }

class HpglImport : public MrkFileTest {
 protected:
  void SetUp() override {
    MrkFileTest::SetUp();
    /* As the marker program runs: the pattern model reports each pattern it adds to a garment
       to the marker's position recorder. */
    keptProgram = gProgram;
    keptHook = gMarkerPatAddedHook;
    gProgram = kProgramMarker;
    gMarkerPatAddedHook = recordImportPosition;
    dir = fs::temp_directory_path() / ("vestamo-hpglimport-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char *name : {"SHIRT.GAR", "SHIRT.PAT"}) fs::copy_file(shirtFixtureDir() / name, dir / name);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    Str255 name;
    CopyCStringToPascal("TEST.MRK", name);
    setFileInfoFolderFlags(&(*(*gCurMarker)->patDoc)->fileInfo, name, vol, dirID);
    CopyCStringToPascal("SHIRT.GAR", name);
    shirt = addGarmentFile(name, vol, dirID, 0);
    ASSERT_NE(shirt, nullptr);
    for (int s = 0; s < kMrkMaxSizes; s++) shirtQty[s] = (*shirt)->sizeQty[s];
    kept = gHpglOptions;
    gHpglOptions = HpglOptions{};
    gHpglOptions.unitsPerCm = 400.0;
    gQuestionAnswer = 1;
    clearQuestionLog();
  }
  void TearDown() override {
    gProgram = keptProgram;
    gMarkerPatAddedHook = keptHook;
    gHpglOptions = kept;
    gQuestionAnswer = 0;
    fs::remove_all(dir);
    /* Reading the pattern file back frees the program's link tables; they are made again as the
       suite made them. */
    freePendingLinks();
    growPendingLinks();
    MrkFileTest::TearDown();
  }
  std::string plot(const char *name, const char *text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  /* The visible placed pieces of the entry, left to right. */
  std::vector<PatInstance **> placedOf(MGarmentRec **entry) {
    std::vector<PatInstance **> out;
    MrkCursor cursor = nullptr;
    for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, gCurMarker, &cursor); p;
         p = getNextVisPatInstance(&cursor))
      if ((*(*p)->entry)->garment == entry) out.push_back(p);
    return out;
  }
  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  MGarmentRec **shirt = nullptr;
  int32_t shirtQty[kMrkMaxSizes] = {};
  HpglOptions kept;
  ProgramKind keptProgram{};
  void (*keptHook)(PatRec **) = nullptr;
};

TEST_F(HpglImport, ThePlotBecomesAGarmentPlacedAsThePlotHadIt) {
  (*(*gCurMarker)->params)->fabricWidth = 1500.0001;
  const std::string fabric = cText((*(*gCurMarker)->params)->fabricName);
  ASSERT_EQ(importHpglIntoMarker(plot("CUT.HPGL", kTwoPieces).c_str()), 1);
  EXPECT_EQ(cText((*(*gCurMarker)->params)->fabricName), fabric) << "the pieces are of the marker's fabric";
  EXPECT_EQ(gQuestionCount, 0) << "nothing to ask";
  EXPECT_TRUE(fs::exists(dir / "CUT.pat"));
  EXPECT_TRUE(fs::exists(dir / "CUT.gar"));
  ASSERT_EQ((*gCurMarker)->garmentCount, 2);
  MGarmentRec **entry = (*shirt)->next;
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ((*entry)->sizeQty[0], 1) << "the new entry is the one ordered";
  for (int s = 0; s < kMrkMaxSizes; s++) EXPECT_EQ((*shirt)->sizeQty[s], shirtQty[s]) << "size " << s;
  const std::vector<PatInstance **> placed = placedOf(entry);
  ASSERT_EQ(placed.size(), 2u);
  /* The two were bumped together, up and then left: B, the taller, to the top, A to the left
     edge, B 14 cm to its right, their lower edges level as in the plot. */
  EXPECT_EQ((*placed[0])->left, 0);
  EXPECT_EQ((*placed[0])->right - (*placed[0])->left, 50);
  EXPECT_EQ((*placed[0])->bottom - (*placed[0])->top, 25);
  EXPECT_EQ((*placed[1])->left, 70) << "B lay 14 cm right of A in the plot";
  EXPECT_EQ((*placed[1])->top, 0);
  EXPECT_EQ((*placed[1])->bottom - (*placed[1])->top, 100);
  EXPECT_EQ((*placed[0])->bottom, (*placed[1])->bottom);
  EXPECT_NEAR((*(*gCurMarker)->params)->fabricWidth, 1500.0001, 1e-9) << "never narrowed";
  /* The pattern file's patterns are named 1 and 2, and the garment orders them. */
  std::vector<std::string> names;
  for (int32_t p = 0; p < (*entry)->pieceCount; p++) {
    PatRec **pat = (*entry)->piecePats[p];
    names.push_back(pat && (*pat)->name ? (*pat)->name : "");
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1", "2"}));
}

TEST_F(HpglImport, APlotWiderThanTheFabricWidensIt) {
  (*(*gCurMarker)->params)->fabricWidth = 100.0001;  /* 10 cm; B is 20 cm across */
  ASSERT_EQ(importHpglIntoMarker(plot("Wide.plt", kTwoPieces).c_str()), 1);
  EXPECT_TRUE(fs::exists(dir / "Wide.pat"));
  EXPECT_NEAR((*(*gCurMarker)->params)->fabricWidth, 200.0, 1.0);
}

// What a marker plot draws besides its pieces is no piece: the fabric's edges, four strokes
// that the clean-up joins into a rectangle round every piece, and the crossed box beside the
// fabric at a split line; the edges of each panel of a plot drawn in panels. A rectangle that
// holds no other outline (its own open strokes aside), lies beside the others or is crossed by
// one, is a piece.
TEST_F(HpglImport, TheFabricEdgesAndTheSplitMarkOfAMarkerPlotAreNoPieces) {
  struct Case {
    const char *name, *plot;
    size_t pieces;
  };
  const std::string two = kTwoPieces;
  const std::string frame = "IN;SP1;PU0,0;PD12000,0;PU0,10000;PD12000,10000;PU0,0;PD0,10000;PU12000,0;PD12000,10000;";
  const std::string cross = "IN;SP1;PU9000,10100;PD11000,10100,11000,10900,9000,10900,9000,10100,11000,10900,11000,10100,"
                            "9000,10900,9000,10100;PU;";
  const std::string beside = "IN;SP1;PU9000,400;PD11000,400,11000,2400,9000,2400,9000,400;PU;";
  /* Two panels, each with its own edges round its piece: A in the first, B in the second. */
  const std::string panels = "IN;SP1;PU0,0;PD5000,0;PU0,10000;PD5000,10000;PU0,0;PD0,10000;PU5000,0;PD5000,10000;"
                             "PU5000,0;PD12000,0;PU5000,10000;PD12000,10000;PU12000,0;PD12000,10000;";
  /* A rectangle that a piece crosses is a piece itself. */
  const std::string crossing = "IN;SP1;PU3000,300;PD7000,300,7000,3000,3000,3000,3000,300;PU;";
  const std::vector<std::pair<std::string, size_t>> cases = {
      {two, 2}, {frame + two.substr(3), 2}, {cross + two.substr(3), 2}, {frame + cross.substr(3) + two.substr(3), 2},
      {frame + beside.substr(3) + two.substr(3), 3}, {beside, 1}, {panels + two.substr(3), 2},
      {crossing + two.substr(3), 3}, {beside + "PU9500,1400;PD10500,1400;PU;", 1}};
  int n = 0;
  for (const auto &[text, pieces] : cases) {
    SCOPED_TRACE(text);
    freshMarker();
    Str255 name;
    CopyCStringToPascal("TEST.MRK", name);
    setFileInfoFolderFlags(&(*(*gCurMarker)->patDoc)->fileInfo, name, vol, dirID);
    (*(*gCurMarker)->params)->fabricWidth = 1500.0001;
    const std::string file = "P" + std::to_string(++n) + ".PLT";
    ASSERT_EQ(importHpglIntoMarker(plot(file.c_str(), text.c_str()).c_str()), 1);
    MGarmentRec **entry = (*gCurMarker)->garments;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(placedOf(entry).size(), pieces);
    EXPECT_NEAR((*(*gCurMarker)->params)->fabricWidth, 1500.0001, 1e-9) << "the frame did not widen it";
  }
  /* A plot of the split mark alone holds no piece. */
  freshMarker();
  Str255 name;
  CopyCStringToPascal("TEST.MRK", name);
  setFileInfoFolderFlags(&(*(*gCurMarker)->patDoc)->fileInfo, name, vol, dirID);
  EXPECT_EQ(importHpglIntoMarker(plot("MARK.PLT", cross.c_str()).c_str()), 0);
}

// The fabric is measured on the pieces' outlines: a plot whose pieces span exactly the fabric's
// width, a fraction of a unit off the whole-unit grid, leaves the width as it was (their
// whole-unit boxes are a unit wider), and the pieces are bumped onto the fabric by their
// outlines: the top one's outline on the fabric's edge.
TEST_F(HpglImport, APlotSpanningTheFabricExactlyLeavesItsWidth) {
  (*(*gCurMarker)->params)->fabricWidth = 200.0;  /* B is 20 cm across */
  const char kOffGrid[] =
      "IN;SP1;PU410,410;PD4410,410,4410,2410,410,2410,410,410;"
      "PU6010,410;PD8010,410,8010,8410,6010,8410,6010,410;PU;SP0;";
  ASSERT_EQ(importHpglIntoMarker(plot("GRID.PLT", kOffGrid).c_str()), 1);
  EXPECT_NEAR((*(*gCurMarker)->params)->fabricWidth, 200.0, 1e-9);
  const std::vector<PatInstance **> placed = placedOf((*shirt)->next);
  ASSERT_EQ(placed.size(), 2u);
  double top = 1e300, left = 1e300;
  for (PatInstance **p : placed) {
    top = std::min(top, (*(*p)->outline)->box[1] + (*p)->position.y);
    left = std::min(left, (*(*p)->outline)->box[0] + (*p)->position.x);
  }
  EXPECT_NEAR(top, 0, 1e-9);
  EXPECT_NEAR(left, 0, 1e-9);
}

TEST_F(HpglImport, AMarkerHoldingAGarmentKeepsItsFabricPresentation) {
  (*(*gCurMarker)->params)->fabricLayout = kFabricStepAcross;
  ASSERT_EQ(importHpglIntoMarker(plot("CUT.PLT", kTwoPieces).c_str()), 1);
  EXPECT_EQ((*(*gCurMarker)->params)->fabricLayout, kFabricStepAcross);
}

TEST_F(HpglImport, ExistingFilesAreReplacedOnlyWhenTheUserSaysSo) {
  std::ofstream(dir / "CUT.gar") << "older";
  gQuestionAnswer = 0;
  EXPECT_EQ(importHpglIntoMarker(plot("CUT.HPGL", kTwoPieces).c_str()), 0);
  EXPECT_EQ(gLastQuestion, kAskReplaceImportFiles);
  EXPECT_EQ((*gCurMarker)->garmentCount, 1);
  EXPECT_FALSE(fs::exists(dir / "CUT.pat"));
  std::ifstream in(dir / "CUT.gar");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
}

TEST_F(HpglImport, APlotWithoutOutlinesChangesNothing) {
  alertLogClear();
  EXPECT_EQ(importHpglIntoMarker(plot("EMPTY.PLT", "IN;SP1;PU100,100;SP0;").c_str()), 0);
  EXPECT_EQ((*gCurMarker)->garmentCount, 1);
  EXPECT_FALSE(fs::exists(dir / "EMPTY.pat"));
  EXPECT_FALSE(fs::exists(dir / "EMPTY.gar"));
}

TEST_F(HpglImport, DamagedAndOversizedPlotsSaySoAndLargeOnesWriteNothing) {
  std::string big = "IN;SP1;PU0,0;PD;";
  for (int i = 0; i < 700; i++) big += "CI4000,0.5;";
  const std::string cut = std::string(kTwoPieces).substr(0, std::string(kTwoPieces).find("PU;SP0;")) + "PD6000,";
  const struct {
    const char *file;
    std::string text;
    int imported;
    const char *message;
  } cases[] = {
      {"CUT1.PLT", cut, 1, "read HPGL - the plot is damaged: the file ends inside a command"},
      {"BIG.PLT", big, 0, "read HPGL - the plot is too large: "},
      {"BAD.PLT", "IN;PU0,0;PD100,0,100;", 0, "read HPGL - the plot is damaged: Error in command PA"},
  };
  for (const auto &c : cases) {
    alertLogClear();
    EXPECT_EQ(importHpglIntoMarker(plot(c.file, c.text.c_str()).c_str()), c.imported) << c.file;
    bool said = false;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec rec;
      if (alertLogGet(i, &rec) && std::string((const char *)rec.text + 1, rec.text[0]).rfind(c.message, 0) == 0)
        said = true;
    }
    EXPECT_TRUE(said) << c.file;
    const std::string base = std::string(c.file).substr(0, std::string(c.file).size() - 4);
    EXPECT_EQ(fs::exists(dir / (base + ".pat")), c.imported == 1) << c.file;
  }
}

TEST(HpglImportNames, TheBaseNameDropsOnlyThePlotExtensions) {
  const struct {
    const char *file, *base;
  } cases[] = {{"CUT.HPGL", "CUT"}, {"cut.hpgl", "cut"}, {"Plan.PLT", "Plan"}, {"a.hpg", "a"},
               {"Plot.txt", "Plot.txt"}, {".PLT", ".PLT"}, {"x.plt.PLT", "x.plt"}};
  for (const auto &c : cases) {
    Str255 base;
    hpglBaseName(c.file, base);
    EXPECT_EQ(std::string((const char *)base + 1, base[0]), c.base) << c.file;
  }
}

}  // namespace
