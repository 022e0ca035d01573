/*
 * cutfile_test.cpp: the cut file writer, its label block and label texts, checked through a
 * reader of the cut file language written here from the vocabulary (not from the writer), and
 * against golden files; the fold-cut and no-cut toggles, the cut order and its link tool.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/files/cutcmds.h"
#include "marker/files/cutlabels.h"
#include "marker/files/cutorder.h"
#include "marker/files/cutprefs.h"
#include "marker/files/cutwriter.h"
#include "marker/model/bundles.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/mrkoutput.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "mrkfixture.h"
#include "output/plot/plotfile.h"
#include "output/plot/strokefont.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/messages.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/fileinfo.h"

namespace {

/* ---- A reader of cut files, from the vocabulary ---- */

struct CutMove {
  long x, y;
};
// One label record: k from its L line, the position from its P line, and a pair of field number
// and text for each D line.
struct CutLabelRecord {
  long k, x, y;
  std::vector<std::pair<int, std::string>> fields;
};
// The defaults of -1 tell a block that did not occur from one with the value 0. The first fault is
// kept in error, and reading goes on where it can, so a test can still look at the rest.
struct CutFileRead {
  std::vector<std::string> blocks;   /* the command part, each block without its "*" */
  std::vector<long> pieces;          /* N numbers */
  std::vector<CutMove> moves;        /* X..Y.. blocks */
  std::vector<std::string> texts;    /* M31 texts */
  long endX = -1;                    /* QX */
  bool originBlock = false;
  long widthBlock = -1;
  bool hasLabels = false;
  std::vector<std::string> declarations;
  std::vector<CutLabelRecord> records;
  long closingCount = -1;
  bool ok = true;
  std::string error;
};

// Reads a signed whole number and moves *pos past it, so from "-201Y7000" it takes -201 and stops
// at the Y. Without a digit it returns false and leaves both *pos and *out alone.
bool parseLong(const std::string &s, size_t *pos, long *out) {
  size_t i = *pos;
  if (i < s.size() && s[i] == '-') i++;
  size_t digits = i;
  while (i < s.size() && isdigit((unsigned char)s[i])) i++;
  if (i == digits) return false;
  *out = std::stol(s.substr(*pos, i - *pos));
  *pos = i;
  return true;
}

// The first line feed divides the file: commands closed by "*" before it, label lines after it. A
// file without a line feed is all commands and has no label block.
CutFileRead readCutFile(const std::string &bytes) {
  CutFileRead r;
  auto fail = [&](const std::string &why) {
    r.ok = false;
    if (r.error.empty()) r.error = why;
  };
  const size_t lf = bytes.find('\n');
  const std::string commands = bytes.substr(0, lf);
  /* M31 texts may hold anything but "*": take them whole. */
  size_t i = 0;
  while (i < commands.size()) {
    size_t end = commands.find('*', i);
    if (end == std::string::npos) {
      fail("a block without its end");
      break;
    }
    std::string b = commands.substr(i, end - i);
    i = end + 1;
    if (b.find_first_of(" \t\r") != std::string::npos) fail("a blank in the commands");
    // The text after M31 is taken up to the next "*" before the check for blanks could see it,
    // because blanks are allowed in texts and nowhere else in the commands.
    if (b == "M31") {
      size_t t = commands.find('*', i);
      if (t == std::string::npos) {
        fail("a text without its end");
        break;
      }
      r.texts.push_back(commands.substr(i, t - i));
      r.blocks.push_back("M31");
      i = t + 1;
      continue;
    }
    r.blocks.push_back(b);
    size_t p = 0;
    long v = 0;
    // The order of these tests matters: "X0Y0" must be recognised as the origin block before the
    // general X case, which would take it for a move.
    if (b.rfind("QX", 0) == 0) {
      p = 2;
      if (!parseLong(b, &p, &r.endX) || b.substr(p) != "Y0") fail("bad end block " + b);
    } else if (b == "X0Y0") {
      r.originBlock = true;
    } else if (b[0] == 'N') {
      p = 1;
      if (!parseLong(b, &p, &v) || p != b.size()) fail("bad number block " + b);
      r.pieces.push_back(v);
    } else if (b[0] == 'X') {
      long x = 0, y = 0;
      p = 1;
      if (!parseLong(b, &p, &x) || p >= b.size() || b[p] != 'Y') fail("bad move " + b);
      p++;
      if (!parseLong(b, &p, &y)) fail("bad move " + b);
      const std::string rest = b.substr(p);
      if (!rest.empty() && rest != "M43" && rest != "M44") fail("bad move end " + b);
      // The width block looks like a move, for instance "X0Y9000". It is told apart by its place:
      // X is 0, the origin block has been read, no move came before it, and no M43 or M44 follows.
      // A second such block counts as a move.
      if (x == 0 && r.originBlock && r.widthBlock < 0 && rest.empty() && r.moves.empty())
        r.widthBlock = y;
      else
        r.moves.push_back({x, y});
    } else {
      // A closed list: a block outside it is an error, so a command newly added to the writer
      // fails here until it is listed.
      static const char *const kLiterals[] = {"H1", "ZX0", "G71", "D1", "D2", "M15", "M14",
                                              "M42", "M0", "M19"};
      if (std::find_if(std::begin(kLiterals), std::end(kLiterals),
                       [&](const char *l) { return b == l; }) == std::end(kLiterals))
        fail("unknown block " + b);
    }
  }
  if (lf == std::string::npos) return r;
  r.hasLabels = true;
  std::vector<std::string> lines;
  size_t s = lf + 1;
  while (s < bytes.size()) {
    size_t e = bytes.find('\n', s);
    if (e == std::string::npos) {
      fail("a label line without its line feed");
      break;
    }
    lines.push_back(bytes.substr(s, e - s));
    s = e + 1;
  }
  for (const std::string &l : lines) {
    std::vector<std::string> f;
    size_t a = 0;
    // Splits the line at its commas, keeping empty fields. A comma inside a D text would make four
    // fields and be reported as a bad line, which is how an unfiltered name is noticed.
    for (size_t c; (c = l.find(',', a)) != std::string::npos; a = c + 1) f.push_back(l.substr(a, c - a));
    f.push_back(l.substr(a));
    // An L line starts a record, and P and D lines belong to the latest one; before the first L
    // they are errors. V lines are kept whole because tests compare them as text.
    if (f[0] == "V") r.declarations.push_back(l);
    else if (f[0] == "L" && f.size() == 2) r.records.push_back({std::stol(f[1]), 0, 0, {}});
    else if (f[0] == "P" && f.size() == 5 && !r.records.empty()) {
      r.records.back().x = std::stol(f[1]);
      r.records.back().y = std::stol(f[2]);
    } else if (f[0] == "D" && f.size() == 3 && !r.records.empty())
      r.records.back().fields.push_back({std::stoi(f[1]), f[2]});
    else if (f[0] == "E" && f.size() == 3) r.closingCount = std::stol(f[1]);
    else if (l == "N,0001" || l == "L0*") continue;
    else fail("bad label line " + l);
  }
  return r;
}

/* ---- The scratch folder the save dialog answers with ---- */

struct CutFolder {
  // The process number and a counter make the folder name, so neither another test process nor the
  // next test shares it. PathToDirID turns the path into the volume and directory numbers in which
  // the dialog's reply names a folder.
  CutFolder() {
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("vestamo-cut-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    PathToDirID(dir.c_str(), &vol, &dirID);
  }
  ~CutFolder() { std::filesystem::remove_all(dir); }
  void clear() const {
    for (auto &e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
  }
  std::string read(const std::string &name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Sorted, because the order in which a directory is listed is not defined.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto &e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::filesystem::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
};

// The dialog hook is a plain function without room for test data, so the running test's folder
// reaches it through this pointer, set in SetUp.
CutFolder *gFolder = nullptr;
int gDialogCalls = 0;
int gDialogAnswer = 1;
// Stands in for the save dialog: it accepts the proposed name in the scratch folder, or cancels
// when gDialogAnswer is 0. The call is counted in both cases. The copied length is one more than
// defaultName[0], for the length byte itself.
int answerDialog(short, ConstStringPtr defaultName, FileReplyRec *reply, Boolean) {
  gDialogCalls++;
  if (!gDialogAnswer) return 0;
  reply->good = 1;
  reply->vol = gFolder->vol;
  reply->dirID = gFolder->dirID;
  std::memcpy(reply->name, defaultName, (size_t)defaultName[0] + 1);
  return 1;
}

std::string fixtureText(const std::string &name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/marker/files/tests/fixtures/cut/" + name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/* ---- The marker ---- */

class CutFile : public ::testing::Test {
 protected:
  // The backend is chosen through the environment, so the variable has to be set before
  // displayStart.
  static void SetUpTestSuite() {
    /* The link tool reads held keys from the headless backend's key map. */
    setenv("VESTAMO_DISPLAY", "headless", 1);
    displayStart();
    buildStrokeFont();
  }
  // Gives each test a marker of 200 units by 900 mm, which is 4000 by 9000 in the file's tenths of
  // a millimetre, with one garment of three named pieces. Questions are answered yes unless a test
  // says otherwise.
  void SetUp() override {
    resetCutPrefs();
    gCutFileUseFolder = 0;
    gCutFileFolder[0] = 0;
    CopyCStringToPascal("ICT", gCutFileExtension);
    keptMarker = gCurMarker;
    doc = newMarkerDoc();
    ASSERT_NE(doc, nullptr);
    gCurMarker = doc;
    (*(*doc)->params)->fabricWidth = 900.0001;
    (*(*doc)->options)->markerLength = 200.0;
    setName("TEST.MRK");
    garment = testGarment(doc, 3, 2, false, 0);
    for (int p = 0; p < 3; p++) {
      PatRec **pat = (*garment)->piecePats[p];
      // The name is a separately allocated string owned by the piece, so the old one is freed
      // before the copy takes its place. Size and style names below are replaced the same way.
      DisposePtr((Ptr)(*pat)->name);
      (*pat)->name = newCStrCopy(p == 0 ? "FRONT" : p == 1 ? "BACK" : "SLEEVE");
    }
    GarmentRec **gar = (*garment)->garmentRec;
    DisposePtr((Ptr)(*gar)->sizeNames[0]);
    (*gar)->sizeNames[0] = newCStrCopy("M");
    DisposePtr((Ptr)(*gar)->styleName);
    (*gar)->styleName = newCStrCopy("SHIRT");
    for (int s = 0; s < kMrkMaxSizes; s++) (*garment)->firstBundle[s] = 0;
    gFolder = &folder;
    gDialogCalls = 0;
    gDialogAnswer = 1;
    keptDialog = gFileDialogProc;
    gFileDialogProc = answerDialog;
    gQuestionAnswer = 1;
    clearQuestionLog();
    clearMessageLog();
    // Compared in TearDown, so a command that returns with a file still open fails the test that
    // ran it.
    openBefore = tbFileOpenCount();
  }
  void TearDown() override {
    // Disarms the injected file errors for every operation, as a test that stops at a failed
    // ASSERT may leave one armed for the next.
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
    EXPECT_EQ(tbFileOpenCount(), openBefore) << "no file left open";
    gFileDialogProc = keptDialog;
    gQuestionAnswer = 0;
    gCurMarker = keptMarker;
    disposeMarkerDoc(doc);
    resetCutPrefs();
  }
  void setName(const char *name) {
    CopyCStringToPascal(name, (*(*doc)->patDoc)->fileInfo.name);
  }
  /* A placed rectangle piece w by h marker units at (x, y) of piece p in size 0. */
  PatInstance **place(int p, double x, double y, double w = 40, double h = 30) {
    // Builds by hand what placing a piece makes: an outline, an entry for piece p in size 0, and
    // an instance at (x, y). The label spot lies a quarter into the piece, at (10, 7.5) for the
    // default 40 by 30; the label positions tested below come from it.
    PieceOutlineRec **o = newEmptyPieceOutline();
    (*o)->main = testPoly(0, 0, w, h, 0);
    polyBounds((*o)->main, &(*o)->box[0], &(*o)->box[1], &(*o)->box[2], &(*o)->box[3]);
    (*o)->labelSpot = DPoint{w / 4, h / 4};
    MrkListNode **on = newMrkListNode((Handle)o);
    (*on)->next = (*doc)->outlines;
    (*doc)->outlines = on;
    MPieceRec **e = testEntry(doc, garment, p, 0, nextId++, o, nullptr, nullptr);
    PatInstance **inst = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
    (*inst)->entry = e;
    (*inst)->outline = o;
    (*inst)->position = DPoint{x, y};
    (*inst)->bundle = -1;
    (*inst)->id = nextId;
    (*doc)->instanceCount++;
    /* list 1 by left edge: callers place from left to right */
    MrkListNode **n = newMrkListNode((Handle)inst);
    // Appended without sorting: the list is in order of left edges only if the caller places from
    // left to right.
    MrkListNode ***tail = &(*doc)->listByLeft;
    while (*tail) tail = &(**tail)->next;
    *tail = n;
    return inst;
  }
  void addGuide(double x, uint8_t flags = 0) {
    GuideLineRec **g = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
    (*g)->flags = flags;
    (*g)->position = x;
    addGuideLine(g, doc);
  }
  // Reads the single file in the folder. With more than one the expectation fails and the first by
  // name is returned; with none the result is empty.
  std::string only() {
    const auto n = folder.names();
    EXPECT_EQ(n.size(), 1u);
    return n.empty() ? "" : folder.read(n[0]);
  }

  CutFolder folder;
  MrkDoc **doc = nullptr, **keptMarker = nullptr;
  MGarmentRec **garment = nullptr;
  FileDialogProcPtr keptDialog = nullptr;
  long openBefore = 0;
  int nextId = 1;
};

// Besides the golden file, the opening and the last 27 characters are spelled out here, so a
// change to the frame of the file shows without opening the fixture. QX4000 is the length of 200
// units × 20.
TEST_F(CutFile, AOnePieceMarkerMatchesItsGoldenFile) {
  place(0, 10, 20);
  EXPECT_EQ(cutMarkerCmd(), 1);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"TEST.ICT"});
  const std::string bytes = only();
  EXPECT_EQ(bytes, fixtureText("one-piece.ICT"));
  EXPECT_EQ(bytes.rfind("H1*ZX0*G71*D2*M15*M42*N1*", 0), 0u);
  EXPECT_TRUE(bytes.size() > 27 && bytes.substr(bytes.size() - 27) == "D2*M15*QX4000Y0*M15*M42*M0*");
  const CutFileRead r = readCutFile(bytes);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.endX, 4000);
  EXPECT_FALSE(r.hasLabels);
}

// X is 20 times the marker unit. Y runs from the far edge: (450 - y) × 20, so y = 100 gives 7000.
// Halves round away from zero: 10.025 gives 200.5 and becomes 201, -10.025 becomes -201. With
// calibration, 9000 × 0.99 = 8910.
TEST_F(CutFile, FileCoordinatesAreTenthsOfMillimetresFromTheFarEdge) {
  setupCutTransform();
  const struct {
    double x, y, scaleX, scaleY;
    long fx, fy;
  } cases[] = {
      {0, 0, 1, 1, 0, 9000},          {0, 450, 1, 1, 0, 0},
      {10.025, 100, 1, 1, 201, 7000}, {-10.025, 0, 1, 1, -201, 9000},
      {100, 0, 1.01, 0.99, 2020, 8910},
  };
  MrkOutputRec **out = markerOutputRec(doc);
  PlotConfig **kept = gCurPlotConfig;
  // The output record is used as the current PlotConfig itself, which works because the shared
  // configuration stands at its start.
  gCurPlotConfig = (PlotConfig **)out;
  for (const auto &c : cases) {
    (*out)->plot.scaleX = c.scaleX;
    (*out)->plot.scaleY = c.scaleY;
    // The transform takes up the scales when it is set up, so it has to run again after each
    // change of them.
    setupCutTransform();
    const LongPt p = cutPointOf(DPoint{c.x, c.y}, DPoint{0, 0});
    EXPECT_EQ(p.x, c.fx) << c.x;
    EXPECT_EQ(p.y, c.fy) << c.y;
    /* The width block and the end carry no calibration. */
    EXPECT_EQ(cutWidthBlockValue(), 9000);
    gCutWriter.sectionEnd = 200;
    EXPECT_EQ(cutEndBlockValue(), 4000);
  }
  gCurPlotConfig = kept;
}

TEST_F(CutFile, ACalibratedConfigurationIsAskedAboutAndScalesTheMovesOnly) {
  place(0, 10, 20);
  MrkOutputRec **out = markerOutputRec(doc);
  (*out)->plot.scaleX = 1.01;
  gQuestionAnswer = 0;
  EXPECT_EQ(cutMarkerCmd(), 0);
  EXPECT_EQ(gLastQuestion, kCutAskCalibration);
  EXPECT_TRUE(folder.names().empty());
  gQuestionAnswer = 1;
  gCutOriginBlock = 1;
  gCutTextLabels = 1;
  gLabelPieceName = 1;
  ASSERT_EQ(cutMarkerCmd(), 1);
  const CutFileRead r = readCutFile(only());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.endX, 4000) << "the end block is not calibrated";
  EXPECT_EQ(r.widthBlock, 9000) << "nor the width block";
  ASSERT_EQ(r.moves.size(), 6u) << "the label move, then the outline's five";
  // The label spot is 10 into a piece standing at 10: 20 × 20 × 1.01 = 404. The outline begins at
  // 10 × 20 × 1.01 = 202 and takes five moves, four corners and the return to the first.
  EXPECT_EQ(r.moves[0].x, nint((10 + 10) * 20 * 1.01)) << "the label move is";
  EXPECT_EQ(r.moves[1].x, nint(10 * 20 * 1.01)) << "and so are the knife's";
}

TEST_F(CutFile, TheOriginBlockFollowsPieceOneOnly) {
  gCutOriginBlock = 1;
  place(0, 10, 20);
  place(1, 80, 20);
  ASSERT_EQ(cutMarkerCmd(), 1);
  const std::string bytes = only();
  EXPECT_NE(bytes.find("N1*X0Y0*X0Y9000*"), std::string::npos);
  EXPECT_EQ(bytes.find("N2*X0Y0*"), std::string::npos);
  const CutFileRead r = readCutFile(bytes);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.widthBlock, 9000);
  EXPECT_EQ(r.pieces, (std::vector<long>{1, 2}));
}

// A marker extension is replaced, in lower case as well; a name without one just gets the cut
// extension added.
TEST_F(CutFile, CutFileNamesDropTheMarkerExtension) {
  place(0, 10, 20);
  const struct {
    const char *marker, *ext, *cut;
  } cases[] = {{"TEST.PAT", "ICT", "TEST.ICT"}, {"MARK1.MRK", "ICT", "MARK1.ICT"},
               {"TEST", "ICT", "TEST.ICT"},      {"coat.gar", "CUT", "coat.CUT"}};
  for (const auto &c : cases) {
    setName(c.marker);
    CopyCStringToPascal(c.ext, gCutFileExtension);
    Str255 name;
    cutFileBaseName(name);
    EXPECT_EQ(std::string((const char *)name + 1, name[0]), c.cut);
  }
}

// The guides are added out of order, and the hidden one at 120 and the one along the marker at 30
// must not split. That leaves 50, 100 and 150, which make four sections.
TEST_F(CutFile, ThreeGuideLinesGiveFourNumberedSectionFiles) {
  gCutSplitAtGuides = 1;
  place(0, 10, 20, 30);   /* section 1: 0..50 */
  place(1, 60, 20, 30);   /* section 2: 50..100 */
  place(2, 101, 20, 30);  /* section 3 starts at 100: 1 unit of slack before it */
  addGuide(100);
  addGuide(50);
  addGuide(150);
  addGuide(120, kGuideHidden);
  addGuide(30, kGuideAlong);
  for (int up : {1, 0}) {
    gCutCountUp = (uint8_t)up;
    folder.clear();
    ASSERT_EQ(cutMarkerCmd(), 1);
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"1-TEST.ICT", "2-TEST.ICT", "3-TEST.ICT", "4-TEST.ICT"}));
    // The count runs on over both rounds and grows by one in each, though each round writes four
    // files.
    EXPECT_EQ(gDialogCalls, up ? 1 : 2) << "only the first file is asked for";
    const char *first = up ? "1-TEST.ICT" : "4-TEST.ICT";
    const char *last = up ? "4-TEST.ICT" : "1-TEST.ICT";
    const CutFileRead a = readCutFile(folder.read(first));
    const CutFileRead d = readCutFile(folder.read(last));
    EXPECT_TRUE(a.ok && d.ok);
    // End blocks are measured from the start of the marker: section 1 ends at 50 × 20 = 1000 and
    // section 3 at 150 × 20 = 3000. Piece numbers, on the other hand, begin at 1 in each file.
    EXPECT_EQ(a.endX, 1000);
    EXPECT_EQ(a.pieces, std::vector<long>{1});
    EXPECT_EQ(d.endX, 4000) << "the last section ends at the used length + 0.0001";
    EXPECT_TRUE(d.pieces.empty());
    const CutFileRead c = readCutFile(folder.read(up ? "3-TEST.ICT" : "2-TEST.ICT"));
    EXPECT_EQ(c.endX, 3000);
    EXPECT_EQ(c.pieces, std::vector<long>{1}) << "a piece 1 unit before its section belongs to it";
  }
}

// The second piece reaches from 40 to 70 across the line at 50. After a No the save dialog has not
// been called either, so the check comes before a file name is asked for. After a Yes both
// sections are written.
TEST_F(CutFile, PiecesAcrossASplitLineAreNamedBeforeAnythingIsWritten) {
  gCutSplitAtGuides = 1;
  place(0, 10, 20, 30);
  place(1, 40, 20, 30);  /* 40..70 crosses 50 */
  addGuide(50);
  gQuestionAnswer = 0;
  EXPECT_EQ(cutMarkerCmd(), 0);
  EXPECT_EQ(gQuestionCount, 1);
  EXPECT_TRUE(folder.names().empty());
  EXPECT_EQ(gDialogCalls, 0);
  gQuestionAnswer = 1;
  EXPECT_EQ(cutMarkerCmd(), 1);
  EXPECT_EQ(folder.names().size(), 2u);
}

TEST_F(CutFile, AnIncompleteCutOrderRefusesAndHiddenPiecesAreNeverWritten) {
  PatInstance **a = place(0, 10, 20);
  PatInstance **b = place(1, 60, 20);
  PatInstance **h = place(2, 120, 20);
  (*h)->flags |= kInstHidden;
  (*h)->orientation = kOrientPair;
  (*doc)->listPlaced = newMrkListNode((Handle)b);
  // The order list holds only b, so the visible piece a is missing from it and the command
  // refuses. Adding a is enough: the hidden piece stays out of the list and is not written.
  EXPECT_EQ(cutMarkerCmd(), 0);
  EXPECT_EQ(gLastMessage, kCutMsgOrderIncomplete);
  EXPECT_TRUE(folder.names().empty());
  (*(*doc)->listPlaced)->next = newMrkListNode((Handle)a);
  clearMessageLog();
  EXPECT_EQ(cutMarkerCmd(), 1) << "a hidden piece need not be in the cut order";
  EXPECT_EQ(gMessageCount, 0) << "a hidden pair raises no warning";
  const CutFileRead r = readCutFile(only());
  EXPECT_EQ(r.pieces, (std::vector<long>{1, 2}));
}

TEST_F(CutFile, PiecesTheFilterRefusesAreLeftOut) {
  PatInstance **a = place(0, 10, 20);
  place(1, 60, 20);
  (*a)->cutFlags |= kInstNoCut;
  ASSERT_EQ(cutMarkerCmd(), 1);
  // The remaining piece gets number 1: numbers are given to the pieces written, so one that is
  // left out makes no gap.
  EXPECT_EQ(readCutFile(only()).pieces, std::vector<long>{1});
  EXPECT_EQ(isPieceCut(a), 0);
  // The flag was set by hand above, so a single call clears it and the piece is cut again.
  toggleNoCutFlag(a);
  EXPECT_EQ(isPieceCut(a), 1) << "toggling twice restores the piece's cutting";
}

TEST_F(CutFile, TheLabelBlockHoldsTheAskedFields) {
  gCutLabelData = 1;
  PatInstance **a = place(0, 10, 20);
  PatInstance **b = place(1, 60, 20);
  (*a)->bundle = 4;
  (*b)->bundle = 0;
  (*(*doc)->params)->markerCode = newCStrCopy("MK1");
  struct Case {
    uint8_t number, code, model, piece, size, bundle, letters, layout;
    const char *expect;  /* the fields of record 1 */
  } cases[] = {
      {1, 0, 0, 0, 0, 0, 0, 0, "1=1"},
      {0, 0, 0, 0, 1, 0, 0, 0, "5=M"},
      {0, 1, 1, 1, 0, 0, 0, 0, "2=MK1 3=SHIRT 4=FRONT"},
      {0, 0, 0, 0, 0, 1, 0, 1, "6=3"},
      {0, 0, 0, 0, 0, 1, 1, 1, "6=C"},
      {0, 0, 0, 0, 0, 1, 0, 0, "6=5"},
  };
  for (const Case &c : cases) {
    gLabelNumber = c.number;
    gLabelMarkerCode = c.code;
    gLabelModelName = c.model;
    gLabelPieceName = c.piece;
    gLabelSize = c.size;
    gLabelBundle = c.bundle;
    gBundleNumbersAsLetters = c.letters;
    (*(*doc)->params)->fabricLayout = c.layout;
    folder.clear();
    ASSERT_EQ(cutMarkerCmd(), 1);
    const CutFileRead r = readCutFile(only());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.records.size(), 2u);
    // The six declarations are the same in each case: they list the fields the format knows,
    // whichever of them the records then carry.
    EXPECT_EQ(r.declarations,
              (std::vector<std::string>{"V,COUNT,1,5", "V,MARKER CODE,2,32", "V,MODEL NAME,3,32",
                                        "V,PIECE NAME,4,32", "V,PIECE NAME,5,12", "V,BUNDLE,6,4"}));
    // Joins the fields to one line such as "2=MK1 3=SHIRT 4=FRONT", so number, text and order are
    // compared at once. In the bundle cases the stored 4 shows as 5 with layout 0, as 3 with
    // layout 1, and as the third letter, C, when letters are asked for.
    std::string got;
    for (const auto &f : r.records[0].fields)
      got += (got.empty() ? "" : " ") + std::to_string(f.first) + "=" + f.second;
    EXPECT_EQ(got, c.expect);
    EXPECT_EQ(r.records[0].k, 1);
    EXPECT_EQ(r.records[1].k, 2);
    EXPECT_EQ(r.closingCount, 2);
  }
  gBundleNumbersAsLetters = 0;
  /* Number only: the whole block after "M0*", line for line. */
  gLabelNumber = 1;
  gLabelMarkerCode = gLabelModelName = gLabelPieceName = gLabelSize = gLabelBundle = 0;
  folder.clear();
  ASSERT_EQ(cutMarkerCmd(), 1);
  const std::string bytes = only();
  EXPECT_EQ(bytes.substr(bytes.find("M0*")), fixtureText("number-labels.txt"));
  /* No field asked for: nothing after "M0*". */
  gLabelNumber = 0;
  folder.clear();
  ASSERT_EQ(cutMarkerCmd(), 1);
  // Label data is still switched on here; with no field chosen even the declarations are left out.
  const std::string none = only();
  EXPECT_EQ(none.substr(none.size() - 3), "M0*");
}

/* A marker code beyond ASCII reaches the cutter's label block spelled in ASCII as the plot
   resources' map and the device text spell it, never blanked. */
TEST_F(CutFile, LabelTextsBeyondAsciiAreSpelledInTheCuttersAscii) {
  // The map is shared by the whole program, so it is saved and put back at the end.
  uint8_t saved[128];
  memcpy(saved, gHighCharMap, sizeof saved);
  const char plain[] = "AOUaousee";
  const uint8_t codes[] = {0x80, 0x85, 0x86, 0x8A, 0x9A, 0x9F, 0xA7, 0x8E, 0x8F};
  // Nine codes are paired with nine letters; the loop is bounded by codes, so the closing zero of
  // plain is not written into the map.
  for (size_t i = 0; i < sizeof codes; i++) gHighCharMap[codes[i] - 128] = (uint8_t)plain[i];
  gHighCharMap[0x8D - 128] = 'c';
  gCutLabelData = 1;
  place(0, 10, 20);
  (*(*doc)->params)->markerCode = newCStrCopy("\x80RMEL\xA7-\x80\x85\x86\x8A\x9A\x9F\xA7\x8E\x8F\x8D");
  gLabelNumber = gLabelModelName = gLabelPieceName = gLabelSize = gLabelBundle = 0;
  gLabelMarkerCode = 1;
  folder.clear();
  ASSERT_EQ(cutMarkerCmd(), 1);
  const CutFileRead r = readCutFile(only());
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.records.size(), 1u);
  ASSERT_EQ(r.records[0].fields.size(), 1u);
  // Two-letter spellings follow the case around them: 0xA7 becomes SS in the capital word and ss
  // among small letters, and 0x86 before a small letter gives Ue. The code 0x8D comes out as the
  // single letter c that the map gives it.
  EXPECT_EQ(r.records[0].fields[0].second, "AERMELSS-AEOEUeaeoeuesseec");
  memcpy(gHighCharMap, saved, sizeof saved);
}

TEST_F(CutFile, SplitFilesNumberLabelRecordsFromOneWithPositionsFromTheMarkerStart) {
  gCutLabelData = 1;
  gLabelNumber = 1;
  gCutSplitAtGuides = 1;
  place(0, 10, 20, 30);
  place(1, 60, 20, 30);
  addGuide(50);
  gCutTextLabels = 1;
  gLabelPieceName = 1;
  ASSERT_EQ(cutMarkerCmd(), 1);
  const CutFileRead first = readCutFile(folder.read("1-TEST.ICT"));
  const CutFileRead second = readCutFile(folder.read("2-TEST.ICT"));
  ASSERT_EQ(second.records.size(), 1u);
  EXPECT_EQ(second.records[0].k, 1);
  // P lines count from the start of the marker: (60 + 7.5) × 20 = 1350. In the same file the moves
  // count from the section, so the piece at 60 is cut from (60 - 50) × 20 = 200.
  EXPECT_EQ(second.records[0].x, (60 + 30 / 4.0) * 20) << "no section offset on P lines";
  /* The moves of each file start at its section: the second piece lies 10 units into its
     section as the first does into the marker, so with its 50 units taken off its moves span
     the same box as the first piece's. */
  ASSERT_FALSE(first.moves.empty());
  ASSERT_FALSE(second.moves.empty());
  // The smallest and largest X and Y over the moves of a file, label moves included. Comparing
  // these boxes checks the offset without relying on the order of the moves.
  auto span = [](const CutFileRead &f) {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const auto &m : f.moves) {
      x0 = std::min(x0, (double)m.x), x1 = std::max(x1, (double)m.x);
      y0 = std::min(y0, (double)m.y), y1 = std::max(y1, (double)m.y);
    }
    return std::vector<double>{x0, x1, y0, y1};
  };
  EXPECT_EQ(span(second), span(first)) << "Y has no section offset, X loses the section's start";
}

// A "*" inside a name would close the text block, and the M14 behind it would be read as a
// command; a comma or line feed would shift the label fields. Cutter texts lose the "*" and the
// line feed but keep commas, while label fields lose the commas too.
TEST_F(CutFile, TextsSentToTheCutterCannotEndTheirBlockOrShiftAField) {
  gCutTextLabels = 1;
  gCutLabelData = 1;
  gLabelPieceName = gLabelModelName = 1;
  place(0, 10, 20);
  PatRec **pat = (*garment)->piecePats[0];
  DisposePtr((Ptr)(*pat)->name);
  (*pat)->name = newCStrCopy("A*M14*X0Y0*");
  GarmentRec **gar = (*garment)->garmentRec;
  DisposePtr((Ptr)(*gar)->styleName);
  (*gar)->styleName = newCStrCopy("SHIRT,\nL,9");
  ASSERT_EQ(cutMarkerCmd(), 1);
  const CutFileRead r = readCutFile(only());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.texts, (std::vector<std::string>{"M:SHIRT, L,9", "N:A M14 X0Y0 "}));
  ASSERT_EQ(r.records.size(), 1u);
  ASSERT_EQ(r.records[0].fields.size(), 2u);
  EXPECT_EQ(r.records[0].fields[0].second, "SHIRT  L 9");
  EXPECT_EQ(r.records[0].fields[1].second, "A M14 X0Y0 ");
}

// Replaced characters become one blank each, so lengths stay the same: "\r\n" gives two blanks.
// The options decide about commas and high characters; the "*" is replaced even when high
// characters are kept.
TEST(CutSafeText, StarsControlsAndHighCharactersNeverReachTheCutter) {
  const struct {
    const char *in;
    int options;
    const char *out;
  } cases[] = {
      {"FRONT", 0, "FRONT"},
      {"A*M14*", 0, "A M14 "},
      {"a\tb\r\nc\x7f", 0, "a b  c "},
      {"x,y", 0, "x,y"},
      {"x,y", kCutTextDropCommas, "x y"},
      {"\xe9t\xe9", 0, " t "},
      {"\xe9*", kCutTextKeepHigh, "\xe9 "},
  };
  for (const auto &c : cases) {
    char out[32];
    cutSafeText(c.in, out, sizeof out, c.options);
    EXPECT_STREQ(out, c.out) << c.in;
  }
  char small[4];
  // The size given includes the closing zero, so four bytes hold three characters, and the result
  // is the number written.
  EXPECT_EQ(cutSafeText("ABCDEF", small, sizeof small, 0), 3u);
  EXPECT_STREQ(small, "ABC");
}

TEST_F(CutFile, StrokeAndTextLabelsSayWhatTheSettingsAsk) {
  PatInstance **p = place(0, 10, 20, 200, 200);
  (*p)->bundle = 6;
  gCurMarker = doc;
  setupCutTransform();
  gCutWriter.ref = 0;
  struct Case {
    uint8_t number, piece, size, bundle;
    std::vector<std::string> cutter;
    const char *strokeLine;  /* what labelLineText gives for the first line */
  } cases[] = {
      {1, 1, 0, 0, {"N:FRONT"}, "3.FRONT"},
      {0, 0, 1, 1, {"S:M B:7"}, "M <7>"},
      {0, 0, 0, 1, {" B:7"}, "<7>"},
  };
  for (const Case &c : cases) {
    gLabelNumber = c.number;
    gLabelPieceName = c.piece;
    gLabelSize = c.size;
    gLabelBundle = c.bundle;
    // Builds the size line as the stroke label shows it, the size and then the bundle in angle
    // brackets. The instance's bundle of 6 appears as 7, since the shown numbers begin at 1.
    std::string sizeLine;
    if (c.size) sizeLine = "M";
    if (c.bundle) sizeLine += c.size ? " <7>" : "<7>";
    char out[256];
    labelLineText(c.number ? "3." : "", 1, c.piece ? "FRONT" : sizeLine.c_str(), out, sizeof out);
    EXPECT_STREQ(out, c.strokeLine);
  }
  /* Through a file: the cutter lines and the stroked glyphs. */
  gCutTextLabels = gCutStrokeLabels = 1;
  gLabelNumber = 0;
  gLabelPieceName = 0;
  gLabelSize = gLabelBundle = 1;
  ASSERT_EQ(cutMarkerCmd(), 1);
  const std::string bytes = only();
  const CutFileRead r = readCutFile(bytes);
  ASSERT_TRUE(r.ok) << r.error;
  // The same size and bundle are written in two styles: "S:M B:7" as text for the cutter, and as
  // pen strokes between D1 and D2.
  EXPECT_EQ(r.texts, std::vector<std::string>{"S:M B:7"});
  EXPECT_NE(bytes.find("D1*"), std::string::npos) << "the stroke label draws with the pen";
}

/* The height of the pen strokes the file draws: the y span of the moves made with the pen
   down ("D1*" before them). */
long strokedHeight(const std::string &bytes) {
  long lo = 1L << 30, hi = -(1L << 30);
  const CutFileRead r = readCutFile(bytes);
  size_t move = 0;
  bool penDown = false;
  for (const std::string &b : r.blocks) {
    if (b == "D1") penDown = true;
    else if (b == "D2") penDown = false;
    else if (b[0] == 'X' && b != "X0Y0") {
      if (penDown && move < r.moves.size()) {
        lo = std::min(lo, r.moves[move].y);
        hi = std::max(hi, r.moves[move].y);
      }
      move++;
    }
  }
  return hi >= lo ? hi - lo : 0;
}

// At full size the line is 5 units high, 1 cm or 100 file units, and 12.5 long. It fits a piece of
// 40 by 20 but not one of 10 by 10, neither along nor across; at half size, 6.25 by 2.5, it does,
// and the strokes are 50 high.
TEST_F(CutFile, AStrokeLabelThatFitsOnlyAtHalfSizeIsDrawnHalfAsHigh) {
  gCutStrokeLabels = 1;
  gLabelPieceName = 1;
  PatRec **pat = (*garment)->piecePats[0];
  DisposePtr((Ptr)(*pat)->name);
  (*pat)->name = newCStrCopy("IIIII");  /* one line: 5 by 12.5 marker units at full size */
  const struct {
    double width, depth;
    long height;  /* file units: 1 cm lines, "I" as high as the line */
  } cases[] = {{40, 20, 100}, {10, 10, 50}};  /* the small one fits the box neither way */
  for (const auto &c : cases) {
    // The new document brings its own garment, so the garment and its piece name have to be set
    // again; the earlier ones went with the old document.
    disposeMarkerDoc(doc);
    doc = newMarkerDoc();
    gCurMarker = doc;
    (*(*doc)->params)->fabricWidth = 900.0001;
    (*(*doc)->options)->markerLength = 200.0;
    setName("TEST.MRK");
    garment = testGarment(doc, 1, 1, false, 0);
    pat = (*garment)->piecePats[0];
    DisposePtr((Ptr)(*pat)->name);
    (*pat)->name = newCStrCopy("IIIII");
    place(0, 10, 20, c.width, c.depth);
    folder.clear();
    ASSERT_EQ(cutMarkerCmd(), 1);
    EXPECT_EQ(strokedHeight(only()), c.height) << "piece " << c.width << " wide";
  }
}

// The guides are added from the far end, so the sorted result is the function's work. It returns
// the number of sections, one more than the splits. The last split at 225 is kept although the
// marker is 200 long.
TEST_F(CutFile, SplitPositionsAreNotLimitedInNumber) {
  for (int i = 150; i >= 1; i--) addGuide(i * 1.5);
  std::vector<double> splits;
  EXPECT_EQ(collectCutSplits(splits), 151);
  ASSERT_EQ(splits.size(), 150u);
  EXPECT_TRUE(std::is_sorted(splits.begin(), splits.end()));
  EXPECT_EQ(splits.back(), 225.0);
}

TEST_F(CutFile, ThePresetFolderIsUsedWithoutADialogAndAsksBeforeReplacing) {
  place(0, 10, 20);
  gCutFileUseFolder = 1;
  pathFromDirID(folder.dirID, folder.vol, gCutFileFolder);
  ASSERT_EQ(cutMarkerCmd(), 1);
  EXPECT_EQ(gDialogCalls, 0);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"TEST.ICT"});
  const std::string first = folder.read("TEST.ICT");
  {
    // The temporary stream closes at the end of this statement, so the older file is complete
    // before the command looks for it.
    std::ofstream(folder.dir / "TEST.ICT", std::ios::binary) << "older";
  }
  gQuestionAnswer = 0;
  clearQuestionLog();
  EXPECT_EQ(cutMarkerCmd(), 0);
  EXPECT_EQ(gLastQuestion, 63);
  EXPECT_EQ(folder.read("TEST.ICT"), "older") << "No keeps the file";
  gQuestionAnswer = 1;
  EXPECT_EQ(cutMarkerCmd(), 1);
  // The second run gives the same bytes as the first and leaves nothing of the older content
  // behind.
  EXPECT_EQ(folder.read("TEST.ICT"), first);
  gCutFileUseFolder = 0;
  gCutFileFolder[0] = 0;
}

// Makes the first write fail, then the second, and so on until a run has fewer writes than nth and
// succeeds. Three sections are used so that a failure in a later file also has to remove the files
// finished before it.
TEST_F(CutFile, AFailedWriteAtAnyStepLeavesNoCutFile) {
  gCutLabelData = 1;
  gLabelNumber = gLabelPieceName = 1;
  gCutTextLabels = 1;
  gCutSplitAtGuides = 1;
  place(0, 10, 20, 30);
  place(1, 60, 20, 30);
  place(2, 110, 20, 30);
  addGuide(50);
  addGuide(100);
  gQuietAlerts = 1;
  for (long nth = 1;; nth++) {
    folder.clear();
    tbFileFailAfter(tbFileOpWrite, nth, -34, 0);
    const long r = cutMarkerCmd();
    // Disarmed at once, so that the checks and the clearing of the folder run without the injected
    // error.
    tbFileFailAfter(tbFileOpWrite, 0, noErr, 0);
    if (r == 1) {
      EXPECT_EQ(folder.names().size(), 3u);
      break;
    }
    EXPECT_TRUE(folder.names().empty()) << "write " << nth << " failed, files left";
    // A bound for the loop, in case the command does not come to succeed.
    ASSERT_LT(nth, 400);
  }
  gQuietAlerts = 0;
}

TEST_F(CutFile, CancellingTheSaveDialogWritesNothing) {
  place(0, 10, 20);
  gDialogAnswer = 0;
  EXPECT_EQ(cutMarkerCmd(), 0);
  EXPECT_TRUE(folder.names().empty());
}

// The other tests set the cutting options directly; this one sets the flags of the preferences
// page and goes through the named menu command, so the step that carries the flags over to the
// options is covered.
TEST_F(CutFile, TheMenuCommandTakesTheSettingsOfThePreferencesPage) {
  installCutCommands();
  place(0, 10, 20, 30);
  place(1, 60, 20, 30);
  addGuide(50);
  gCutFileFlag17 = 1;  /* "Split at guide lines" */
  gCutFileFlag10 = 1;  /* "Labels with piece numbers" */
  gCutFileFlag6 = 1;   /* "Write label files" */
  EXPECT_EQ(gMrkCmdHooks.run("writeFrontCutFile", 0), 1);
  gCutFileFlag17 = gCutFileFlag10 = gCutFileFlag6 = 0;
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"1-TEST.ICT", "2-TEST.ICT"}));
  EXPECT_EQ(readCutFile(folder.read("1-TEST.ICT")).records.size(), 1u);
}

/* ---- Fold cutting, no cut, cut order ---- */

TEST_F(CutFile, FoldCuttingAsksOnlyForMarkedPieces) {
  // The toggle works on the pieces selected in the palette, so three selected entries are built,
  // one for each piece: plain, marked to ask, and already cut on the fold.
  PaletteEntryRec entries[3] = {};
  for (int i = 0; i < 3; i++) {
    entries[i].flags = kPalEntrySelected;
    entries[i].garment = garment;
    entries[i].pieceIndex = i;
  }
  (*doc)->paletteEntries = NewHandle((Size)sizeof entries);
  std::memcpy(*(*doc)->paletteEntries, entries, sizeof entries);
  (*doc)->paletteEntryCount = 3;
  uint8_t *b = (*garment)->pieceByte1;
  b[0] = 0;
  b[1] = kPieceFoldAsks;
  b[2] = kPieceFoldCut;
  gQuestionAnswer = 0;
  EXPECT_EQ(toggleFoldCutCmd(), 1);
  EXPECT_EQ(gLastQuestion, kCutAskFoldCut);
  // The pointer is fetched again after the command instead of being kept across it. With No, piece
  // 0 gains the flag and piece 2 loses it, while the piece that asks stays as it was.
  b = (*garment)->pieceByte1;
  EXPECT_EQ(b[0], kPieceFoldCut) << "others toggle after a No";
  EXPECT_EQ(b[1], kPieceFoldAsks);
  EXPECT_EQ(b[2], 0);
  gQuestionAnswer = 1;
  toggleFoldCutCmd();
  b = (*garment)->pieceByte1;
  EXPECT_EQ(b[1], kPieceFoldAsks | kPieceFoldCut);
  // The entries belong to this test; the document's pointer and count are cleared with them so
  // that it is not left pointing at freed memory.
  DisposeHandle((*doc)->paletteEntries);
  (*doc)->paletteEntries = nullptr;
  (*doc)->paletteEntryCount = 0;
}

// Both pieces are selected, so hiding is what makes the difference. The second call takes the flag
// off the visible piece again.
TEST_F(CutFile, TheNoCutToggleSkipsHiddenPieces) {
  PatInstance **a = place(0, 10, 20);
  PatInstance **h = place(1, 60, 20);
  (*a)->flags |= kInstSelected;
  (*h)->flags |= kInstSelected | kInstHidden;
  EXPECT_EQ(toggleNoCutCmd(), 1);
  EXPECT_TRUE((*a)->cutFlags & kInstNoCut);
  EXPECT_FALSE((*h)->cutFlags & kInstNoCut);
  EXPECT_EQ(toggleNoCutCmd(), 1);
  EXPECT_FALSE((*a)->cutFlags & kInstNoCut);
}

/* The link tool reads the window point through the marker shell's hook: here one unit per
   pixel, so the test's clicks land on marker points. */
DPoint identityPoint(Point p) { return DPoint{(double)p.h, (double)p.v}; }

TEST_F(CutFile, TheLinkToolMovesTheSecondPieceAfterTheFirst) {
  PatInstance **a = place(0, 10, 20, 30, 30);
  PatInstance **b = place(1, 60, 20, 30, 30);
  PatInstance **c = place(2, 110, 20, 30, 30);
  PatInstance **d = place(2, 130, 20, 30, 30);  /* overlaps c from x 130 to 140 */
  // place() sets only the position; the instance's box is worked out here, before the sorted lists
  // are built and points are looked up.
  for (PatInstance **p : {a, b, c, d}) updatePatInstanceBox(p);
  ASSERT_EQ(buildSortedLists(doc), 1);
  auto keptHook = gMrkPlaceHooks.windowToModel;
  gMrkPlaceHooks.windowToModel = identityPoint;
  auto order = [&]() {
    std::vector<PatInstance **> out;
    for (MrkListNode **n = (*doc)->listPlaced; n; n = (*n)->next)
      out.push_back((PatInstance **)(*n)->item);
    return out;
  };
  // A Point holds the vertical value first: {30, 20} is x 20, y 30, inside a, which spans x 10 to
  // 40 and y 20 to 50. The point off, at x 300 and y 5, lies on no piece.
  const Point onA = {30, 20}, onB = {30, 70}, onC = {30, 115}, onD = {30, 155}, off = {5, 300};
  const Point onCD = {30, 135};
  struct Step {
    const char *what;
    Point start;
    std::vector<uint32_t> keys;   /* key codes pressed before the second click */
    bool click;
    Point second;
    int result;
    std::vector<PatInstance **> after;
  };
  // The second piece moves to just behind the first, except when it is the head of the order: then
  // the first piece goes in front of it. The steps build on each other: from a b c d, C then A
  // gives c a b d, and D then B gives c a d b.
  const Step steps[] = {
      {"B after A, already so", onA, {}, true, onB, 1, {a, b, c, d}},
      {"A is the head: C goes first", onC, {}, true, onA, 1, {c, a, b, d}},
      {"B after D", onD, {}, true, onB, 1, {c, a, d, b}},
      {"Escape cancels", onA, {0x35}, false, onA, 0, {c, a, d, b}},
      {"a click beside beeps and goes on; C is the head: B goes first", onB, {}, true, onC, 1,
       {b, c, a, d}},
      {"no piece at the start", off, {}, false, onA, 0, {b, c, a, d}},
  };
  initCutOrder();
  for (const Step &st : steps) {
    // Events left from the step before would be read as clicks of this one, so the backend and the
    // queue are emptied first. The new events must be queued before the call, which goes on until
    // a click or Escape ends it.
    headlessReset();
    FlushEvents(everyEvent, 0);
    // An event's message carries the key code in its second byte, hence the shift by 8.
    for (uint32_t k : st.keys) headlessPostEvent(keyDown, k << 8, st.start, 0);
    // The word "beside" in a step's description is what adds the extra click on no piece, so
    // rewording that text changes what the step does.
    if (st.click && std::string(st.what).find("beside") != std::string::npos)
      headlessPostEvent(mouseDown, 0, off, 0);
    if (st.click) headlessPostEvent(mouseDown, 0, st.second, 0);
    EXPECT_EQ(trackCutOrderLink(st.start), st.result) << st.what;
    EXPECT_EQ(order(), st.after) << st.what;
  }
  /* The key 0x30 held: the last piece under the point, d instead of c. */
  headlessReset();
  FlushEvents(everyEvent, 0);
  // At x 135 both c (110 to 140) and d (130 to 160) lie under the point; the last argument chooses
  // between the first and the last hit.
  PatInstance **firstHit = findPatInstanceAt(135, 30, 0), **lastHit = findPatInstanceAt(135, 30, 1);
  ASSERT_NE(firstHit, lastHit);
  std::vector<PatInstance **> expect = order();
  // The expected order is built from the rule: a is taken out and put behind the last hit. From b
  // c a d this gives b c d a, whereas a link to the first hit would leave the order unchanged.
  expect.erase(std::find(expect.begin(), expect.end(), a));
  expect.insert(std::find(expect.begin(), expect.end(), lastHit) + 1, a);
  // The key goes down and no release is posted, so it still counts as held when the tool picks the
  // starting piece. The reset below releases it.
  headlessPostEvent(keyDown, 0x30 << 8, onCD, 0);
  headlessPostEvent(mouseDown, 0, onA, 0);
  EXPECT_EQ(trackCutOrderLink(onCD), 1);
  EXPECT_EQ(order(), expect);
  headlessReset();
  gMrkPlaceHooks.windowToModel = keptHook;
}

}  // namespace
