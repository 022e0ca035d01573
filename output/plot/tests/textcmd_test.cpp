/*
 * textcmd_test.cpp: plot files and the text-command driver, byte for byte; a fixture piece
 * written through the driver against its golden file, read back by a reader of the language
 * written for the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "output/plot/devtext.h"
#include "output/plot/plotfile.h"
#include "output/plot/strokefont.h"
#include "output/plot/textcmd.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "plottest.h"
#include "services/ui/osdialogs.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/fileinfo.h"

namespace {

const std::string kHeader = "! PT3 LL0,0 UR19685,35513@;: H A U P1 ECM L0 ET03";

/* The save dialog: answers with the scratch folder and the proposed name. */
ScratchFolder *gDialogFolder = nullptr;
int gDialogCalls = 0;
short gDialogKind = 0;
std::string gDialogProposal;
// Accepts whatever name is proposed and places it in the folder gDialogFolder points at, which
// SetUp must have set. The name is a Pascal string, so its length byte is copied along with the
// characters, hence the + 1.
int answerDialog(short kind, ConstStringPtr defaultName, FileReplyRec *reply, Boolean) {
  gDialogCalls++;
  gDialogKind = kind;
  gDialogProposal.assign((const char *)defaultName + 1, defaultName[0]);
  reply->good = 1;
  reply->vol = gDialogFolder->vol;
  reply->dirID = gDialogFolder->dirID;
  std::memcpy(reply->name, defaultName, (size_t)defaultName[0] + 1);
  return 1;
}

class TextCmd : public PlotConfigFixture {
 protected:
  static void SetUpTestSuite() {
    RgnHandle r = NewRgn();  /* the toolbox's default port, which lasts for the program */
    DisposeRgn(r);
    buildStrokeFont();
  }
  // Saves the current document and the dialog procedure before replacing them, since TearDown has
  // to restore both. The open-file count is taken last, as the baseline for the leak check there.
  void SetUp() override {
    PlotConfigFixture::SetUp();
    doc = newPatDoc();
    ASSERT_NE(doc, nullptr);
    savedDoc = gCurPatDoc;
    gCurPatDoc = doc;
    setDocName("coat.gar");
    gDialogFolder = &folder;
    gDialogCalls = 0;
    savedDialog = gFileDialogProc;
    gFileDialogProc = answerDialog;
    // Device type 1 belongs to this driver and has to be in the configuration before
    // installPlotDriver runs, so that the gPlot... calls reach it.
    cfg()->deviceType = 1;
    installPlotDriver();
    gPlotFileNumber = 0;
    gPageFileFollows = gReplotPass = gUseNamedPlotFile = 0;
    gPageLenDev = 5000;
    gPageWidthDev = 9000;
    openBefore = tbFileOpenCount();
  }
  void TearDown() override {
    // Disarms the injected failures for each file operation first, so that one left armed by an
    // aborted test cannot disturb the cleanup or the next test.
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
    EXPECT_EQ(tbFileOpenCount(), openBefore) << "no file left open";
    gFileDialogProc = savedDialog;
    gCurPatDoc = savedDoc;
    disposePatDoc(doc);
    CopyCStringToPascal("PLT", gPlotFileSuffix);
    gPageFileFollows = gReplotPass = gUseNamedPlotFile = 0;
    gPlotFileName[0] = 0;
    gQuietAlerts = 0;
    PlotConfigFixture::TearDown();
  }
  void setDocName(const char *name) {
    CopyCStringToPascal(name, (*doc)->fileInfo.name);
    (*doc)->fileInfo.dirID = folder.dirID;  /* a document with a file: no translation */
  }
  // Converts the Pascal string from currentPlotFileName: byte 0 is the length, the characters
  // start at byte 1.
  std::string plotName() {
    Str255 n;
    currentPlotFileName(n);
    return std::string((const char *)n + 1, n[0]);
  }

  ScratchFolder folder;
  PatDoc **doc = nullptr;
  PatDoc **savedDoc = nullptr;
  FileDialogProcPtr savedDialog = nullptr;
  long openBefore = 0;
};

TEST_F(TextCmd, PlotFileNamesDropTheDocumentExtensionOnly) {
  // The extensions .gar, .PAT and .Mrk are dropped whatever their case, .dxf stays as part of the
  // name, and a bare "pat" without a dot is not mistaken for an extension.
  const struct {
    const char *doc, *suffix, *plot;
  } cases[] = {
      {"coat.gar", "PLT", "coat.PLT"},   {"coat.dxf", "PLT", "coat.dxf.PLT"},
      {"SHIRT.PAT", "PLT", "SHIRT.PLT"}, {"skirt.Mrk", "PLT", "skirt.PLT"},
      {"coat.gar", "CUT", "coat.CUT"},   {"pat", "PLT", "pat.PLT"},
  };
  for (const auto &c : cases) {
    setDocName(c.doc);
    CopyCStringToPascal(c.suffix, gPlotFileSuffix);
    EXPECT_EQ(plotName(), c.plot) << c.doc;
  }
}

TEST_F(TextCmd, AnEmptyPageIsWrittenByteForByte) {
  ASSERT_EQ(gPlotOpen(), 1);
  EXPECT_EQ(gDialogCalls, 1);
  EXPECT_EQ(gDialogKind, kPlotFilePrompt);
  EXPECT_EQ(gDialogProposal, "coat.PLT");
  ASSERT_EQ(gPlotBeginPage(1), 1);
  // The radius of 1.25 cm is written as 125. tcCircle does not set gPageInked, so this page still
  // counts as empty and gets no F command.
  gPlotCircle(100, 200, 1.25);
  ASSERT_EQ(gPlotEndPage(gPageLenDev), 1);
  gPlotClose(1);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"coat.PLT"});
  // 19685 is a 50 cm length in thousandths of an inch, and 35513 is a 90 cm width, 35433, with 80
  // added.
  EXPECT_EQ(folder.read("coat.PLT"), kHeader + "U 0 0 O " + "CC 100 200 125 " + "U " + "@");
  EXPECT_EQ(std::string((const char *)gLastPlotFile.name + 1, gLastPlotFile.name[0]), "coat.PLT");
}

TEST_F(TextCmd, InkedPagesFeedAndEveryCommandHasItsForm) {
  // The scale acts on the header window and on the feed, where 5000 x 1.02 gives F5100, but not on
  // coordinates: 10 20 is written unchanged.
  gPlotUnitScale = 1.02;
  cfg()->plotLength = 100;
  cfg()->plotWidth = 150;
  ASSERT_EQ(gPlotOpen(), 1);
  gPlotBeginPage(1);
  gPlotPenTo(10, 20, 0);
  gPlotPenTo(-30, 40, 1);
  gPlotLineStyle(kPlotDashed);
  gPlotLineStyle(kPlotSolid);
  // A style that is neither dashed nor solid writes nothing, and neither do the two tool
  // selections nor the colour below, so the expected string has no trace of them.
  gPlotLineStyle(3);
  gPlotSetOrigin(5, 6);
  EXPECT_EQ(gPlotSelectPen(), 1);
  EXPECT_EQ(gPlotSelectCut(), 1);
  gPlotSetColor(2);
  gPlotEndPage(gPageLenDev);
  // Page 2 has no strokes: it adds just the closing "U ", with no origin command, which belongs to
  // page 1, and no feed.
  gPlotBeginPage(2);
  gPlotEndPage(gPageLenDev);
  gPlotClose(1);
  /* L = 100 x 1.02 / 2.54 x 1000, W = 150 x 1.02 / 2.54 x 1000 + 80, both truncated */
  EXPECT_EQ(folder.read("coat.PLT"),
            "! PT3 LL0,0 UR40157,60316@;: H A U P1 ECM L0 ET03"
            "U 0 0 O U 10 20 D -30 40 L6 L0 U 5 6 O U F5100 "
            "U @");
}

TEST_F(TextCmd, APlotOverALongerFileLeavesNothingOfIt) {
  // The old content is far longer than the new plot, so any tail left behind would show in the
  // exact comparison.
  folder.write("coat.PLT", std::string(5000, 'x'));
  ASSERT_EQ(gPlotOpen(), 1);
  gPlotBeginPage(1);
  gPlotEndPage(gPageLenDev);
  gPlotClose(1);
  EXPECT_EQ(folder.read("coat.PLT"), kHeader + "U 0 0 O U @");
  EXPECT_EQ(folder.names().size(), 1u) << "no temporary file left";
}

TEST_F(TextCmd, FurtherPagesGoToNumberedFilesBesideTheFirst) {
  ASSERT_EQ(gPlotOpen(), 1);
  gPlotBeginPage(1);
  gPlotEndPage(gPageLenDev);
  gPlotClose(1);
  // From here each open takes a numbered name beside the first file instead of asking. The number
  // runs one behind the page, so page 3 lands in 2-coat.PLT, and without page 1's origin command
  // its body is just "U @".
  gPageFileFollows = 1;
  for (int page = 2; page <= 3; page++) {
    ASSERT_EQ(gPlotOpen(), 1);
    gPlotBeginPage(page);
    gPlotEndPage(gPageLenDev);
    gPlotClose(page);
  }
  EXPECT_EQ(gDialogCalls, 1) << "asked once, for the first file";
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"1-coat.PLT", "2-coat.PLT", "coat.PLT"}));
  EXPECT_EQ(folder.read("2-coat.PLT"), kHeader + "U @");
  EXPECT_EQ(std::string((const char *)gLastPlotFile.name + 1, gLastPlotFile.name[0]), "coat.PLT");
  /* A repeated emission goes into the last plot file without asking */
  gPageFileFollows = 0;
  gReplotPass = 1;
  ASSERT_EQ(gPlotOpen(), 1);
  gPlotBeginPage(1);
  gPlotPenTo(1, 2, 1);
  // The feed follows the length passed in, 77, and not gPageLenDev.
  gPlotEndPage(77);
  gPlotClose(1);
  EXPECT_EQ(gDialogCalls, 1);
  EXPECT_EQ(folder.read("coat.PLT"), kHeader + "U 0 0 O D 1 2 U F77 @");
}

TEST_F(TextCmd, AFailedWriteKeepsTheOldFileAndLeavesNoHalfFile) {
  folder.write("coat.PLT", "the old plot");

  ASSERT_EQ(gPlotOpen(), 1);
  // Armed after the open, so that opening succeeds and the failure strikes while the plot is being
  // written. It is disarmed again before the folder is read back.
  tbFileFailAfter(tbFileOpWrite, 1, dskFulErr, 1);
  gPlotBeginPage(1);
  for (int i = 0; i < 3000; i++) gPlotPenTo(i, i, 1);  /* more than the write buffer holds */
  gPlotEndPage(gPageLenDev);
  gPlotClose(1);
  tbFileFailAfter(tbFileOpWrite, 0, noErr, 0);
  EXPECT_EQ(folder.read("coat.PLT"), "the old plot");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"coat.PLT"});
  EXPECT_GT(alertLogCount(), 0) << "the failure was told";
}

TEST_F(TextCmd, NamesFromTheConfigurationStayInTheirFolder) {

  CopyCStringToPascal("PLT/../../escape", gPlotFileSuffix);
  EXPECT_EQ(gPlotOpen(), 0);
  CopyCStringToPascal("PLT", gPlotFileSuffix);
  // With a named file the dialog is skipped, which is why the count checked at the end stays at 1.
  gUseNamedPlotFile = 1;
  for (const char *bad : {"../x.PLT", "a/b", "..", "", "c:d"}) {
    CopyCStringToPascal(bad, gPlotFileName);
    // Clearing the log for each name makes entry 0 the alert of this attempt and not of an earlier
    // one.
    alertLogClear();
    EXPECT_EQ(gPlotOpen(), 0) << bad;
    AlertLogRec rec;
    ASSERT_TRUE(alertLogGet(0, &rec)) << bad;
    EXPECT_EQ(rec.entry, 36) << bad;
  }
  EXPECT_EQ(gDialogCalls, 1) << "only the suffix case reached the dialog";
  EXPECT_TRUE(folder.names().empty());
}

TEST_F(TextCmd, TextSizesAreCodesOfTenthsOfMillimetres) {
  // Sizes are in centimetres: 0.5 is 50 tenths of a millimetre, and 50 / 7 rounds to 7; 1.5 is
  // 150, giving 21. The widths agree with an aspect of 0.8: 7 gives 5.6, so 6, and 21 gives 16.8,
  // so 17.
  const struct {
    double label, header;
    int32_t h, w, hh, hw;
  } cases[] = {
      {0.1, 1.5, 4, 3, 21, 17},      /* 0.1 cm is raised to 25 tenths: 25 / 7 rounds to 4 */
      {0.5, 30, 7, 6, 255, 204},     /* 3000 / 7 is held at 255 */
  };
  for (const auto &c : cases) {
    cfg()->labelSize = c.label;
    cfg()->headerSize = c.header;
    // Zeroed first, so that the values checked below can only come from gPlotGetTextSizes.
    gStrokeUnit = gStrokeSize = 0;
    int32_t h, w, hh, hw;
    gPlotGetTextSizes(&h, &w, &hh, &hw);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(hh, c.hh);
    EXPECT_EQ(hw, c.hw);
    EXPECT_EQ(gStrokeUnit, 0.1);
    EXPECT_EQ(gStrokeSize, 0.7);
  }
}

TEST_F(TextCmd, LabelsCarryTheirDirection) {
  ASSERT_EQ(gPlotOpen(), 1);
  const unsigned char pascal[] = "\2PQ";
  // No page is begun, so the header is followed directly by the labels. The four axis codes write
  // a fixed direction of length 100 although dx and dy are 0 here.
  gPlotText("AB", 100, 200, kPlotTextZeroEnded, 4, 3, kTextAlongX, 0, 0, 0, 0);
  gPlotText("AB", 1, 2, kPlotTextZeroEnded, 4, 3, kTextAlongY, 0, 0, 0, 0);
  gPlotText(pascal, 3, 4, kPlotTextPascal, 5, 4, kTextAlongNegX, 0, 0, 0, 0);
  gPlotText("C", 5, 6, kPlotTextZeroEnded, 5, 4, kTextAlongNegY, 0, 0, 0, 0);
  // Along a vector the last pair, 7 and -7, goes into the label as it stands. The unit direction
  // before it is used only when text is drawn as strokes.
  gPlotText("D", 7, 8, kPlotTextZeroEnded, 5, 4, kTextAlongVector, 0.7, -0.7, 7, -7);
  gPlotClose(1);
  EXPECT_EQ(folder.read("coat.PLT"), kHeader +
                                         "U 100 200 S(S4,W3,NI,,X100,Y0)AB\3 "
                                         "U 1 2 S(S4,W3,NI,,X0,Y100)AB\3 "
                                         "U 3 4 S(S5,W4,NI,,X-100,Y0)PQ\3 "
                                         "U 5 6 S(S5,W4,NI,,X0,Y-100)C\3 "
                                         "U 7 8 S(S5,W4,NI,,X7,Y-7)D\3 "
                                         "@");
}

/* ---------------------------------------------------------------- the fixture piece */

/* A small reader of the language, written from the command list: the strokes (each a pen-up
   move and the draws after it), circles, labels and feeds of a file. */
struct ReadPlot {
  bool headerOk = false;
  long length = 0, width = 0;
  std::vector<std::vector<std::pair<long, long>>> strokes;
  struct Label {
    // The position is where the pen stood when the label was met, since the label command itself
    // carries no coordinates.
    long x, y;
    std::string head, text;
  };
  std::vector<Label> labels;
  std::vector<std::vector<long>> circles;
  std::vector<long> feeds;
  bool trailer = false;
  // Empty when the file was read to its end; otherwise reading stopped at the fault and the other
  // fields hold what came before it.
  std::string error;
};

// Accepts an optional minus and at least one digit, so "-" alone is refused. readPlot relies on it
// to tell "U 10 20" from a bare "U" followed by another command.
bool isNumber(const std::string &t) {
  if (t.empty()) return false;
  size_t i = t[0] == '-' ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); i++)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// Walks the file once with index i, which token moves past a word and its blank, and keeps the pen
// position for the commands that depend on it. Parsing stops at the first unknown command, so a
// new driver command must be added here too.
ReadPlot readPlot(const std::string &file) {
  ReadPlot out;
  std::smatch m;
  static const std::regex header(R"(^! PT3 LL0,0 UR(\d+),(\d+)@;: H A U P1 ECM L0 ET03)");
  if (!std::regex_search(file, m, header)) {
    out.error = "no header";
    return out;
  }
  out.headerOk = true;
  out.length = std::stol(m[1]);
  out.width = std::stol(m[2]);
  size_t i = (size_t)m.length(0);
  long penX = 0, penY = 0;
  auto token = [&]() {
    std::string t;
    while (i < file.size() && file[i] != ' ') t += file[i++];
    if (i < file.size()) i++;  /* the blank */
    return t;
  };
  // Reads a token and puts i back, so the caller can decide on the next word without consuming it.
  auto peek = [&]() {
    size_t save = i;
    std::string t = token();
    i = save;
    return t;
  };
  while (i < file.size()) {
    // Labels are recognised before the split into tokens, because their text may contain blanks.
    // The text runs from the closing bracket to the character 3, which must be followed by a
    // blank.
    if (file.compare(i, 3, "S(S") == 0) {
      size_t close = file.find(')', i);
      size_t end = file.find('\3', close);
      if (close == std::string::npos || end == std::string::npos || end + 1 >= file.size() ||
          file[end + 1] != ' ') {
        out.error = "bad label";
        return out;
      }
      out.labels.push_back({penX, penY, file.substr(i, close + 1 - i),
                            file.substr(close + 1, end - close - 1)});
      // Skips the end character and the blank after it.
      i = end + 2;
      continue;
    }
    std::string t = token();
    if (t == "U") {
      if (!isNumber(peek())) continue;  /* pen up where it stands */
      penX = std::stol(token());
      penY = std::stol(token());
      // A move followed by O sets the origin and starts no stroke.
      if (peek() == "O") {
        token();
        continue;
      }
      out.strokes.push_back({{penX, penY}});
    } else if (t == "D") {
      penX = std::stol(token());
      penY = std::stol(token());
      // A page may draw right after its origin command, as in "U 0 0 O D 1 2", so a stroke without
      // a starting move is opened here.
      if (out.strokes.empty()) out.strokes.push_back({});
      out.strokes.back().push_back({penX, penY});
    } else if (t == "CC") {
      long x = std::stol(token()), y = std::stol(token()), r = std::stol(token());
      out.circles.push_back({x, y, r});
    } else if (t == "L6" || t == "L0") {
    } else if (t.size() > 1 && t[0] == 'F' && isNumber(t.substr(1))) {
      out.feeds.push_back(std::stol(t.substr(1)));
    } else if (t == "@") {
      /* pen-up moves that no draw follows (label positions) are no strokes */
      std::erase_if(out.strokes, [](const auto &s) { return s.size() < 2; });
      // The trailer counts only when nothing follows the "@".
      out.trailer = i >= file.size();
    } else {
      out.error = "unknown command \"" + t + "\"";
      return out;
    }
  }
  return out;
}

/* The fixture, in model units (5 to the centimetre): a graded piece whose top edge is a
   spline, two notches, two inner points, a label and an annotation. */
struct Fixture {
  std::vector<std::vector<DPoint>> lines;  /* each drawn from its first point */
};

DPoint scaledAbout(DPoint p, DPoint c, double f) {
  return DPoint{c.x + (p.x - c.x) * f, c.y + (p.y - c.y) * f};
}

// Builds eight lines: the outline, its graded copy, two notches and two strokes for each of the
// two crosses. The test expects one stroke in the file for each of them, in this order.
Fixture makeFixture() {
  Fixture f;
  std::vector<DPoint> base = {{100, 100}, {400, 100}, {400, 300}};
  /* The top edge: a quadratic B-spline span from (400, 300) to (100, 300) over (250, 380) */
  for (int i = 1; i <= 8; i++) {
    // At i = 4 both weights are one half, giving (250, 340); at i = 8 the curve ends exactly on
    // (100, 300), and the edge back to the first point closes the outline.
    double t = i / 8.0, u = 1 - t;
    base.push_back(DPoint{u * u * 400 + 2 * u * t * 250 + t * t * 100,
                          u * u * 300 + 2 * u * t * 380 + t * t * 300});
  }
  base.push_back(base.front());
  f.lines.push_back(base);
  /* The next size: graded by 5 % about the piece's middle */
  std::vector<DPoint> graded;
  // The corner (100, 100) moves to (92.5, 95), which is (1850, 7100) on the device.
  for (DPoint p : base) graded.push_back(scaledAbout(p, DPoint{250, 200}, 1.05));
  f.lines.push_back(graded);
  /* Notches: slits into the piece from its bottom and right edges, out and back */
  f.lines.push_back({{250, 100}, {250, 105}, {250, 100}});
  f.lines.push_back({{400, 200}, {395, 200}, {400, 200}});
  /* Inner points: diagonal crosses of 0.5 cm */
  for (DPoint c : {DPoint{200, 200}, DPoint{300, 200}}) {
    f.lines.push_back({{c.x - 1.25, c.y - 1.25}, {c.x + 1.25, c.y + 1.25}});
    f.lines.push_back({{c.x - 1.25, c.y + 1.25}, {c.x + 1.25, c.y - 1.25}});
  }
  return f;
}

/* The device point an independent reading of the transform gives: 20 device units per model
   unit, y measured from the paper's far edge (90 cm = 450 model units). */
std::pair<double, double> expectedDevice(DPoint p) { return {p.x * 20, (450 - p.y) * 20}; }

TEST_F(TextCmd, AFixturePieceReadsBackWhereTheGeometrySays) {
  cfg()->plotLength = 100;
  cfg()->plotWidth = 90;
  // One model unit is 2 mm, or 20 device units of 0.1 mm. The globals must agree with the
  // configuration above: 450 model units and 9000 device units are both 90 cm.
  gDevPerModel = DPoint{20, 20};
  gPageWidthModel = 450;
  gPageLenDev = 10000;
  gPageWidthDev = 9000;
  // The transform has to be chosen before the first toDevicePt call below, as the points are
  // converted here and the driver receives device coordinates.
  ASSERT_EQ(choosePlotTransform(1), 1);
  resetPageWindows();
  Fixture fx = makeFixture();
  AnnotRec annot = {};
  // The carriage return separates two lines, each of which becomes a label of its own.
  char text[] = "COAT\rFRONT";
  annot.text = text;
  annot.textLen = (int32_t)std::strlen(text);
  annot.style.size = 12;
  annot.hScale = annot.vScale = 1;
  annot.rotCos = 1;
  SetRect(&annot.textRect, 120, 40, 220, 70);

  ASSERT_EQ(gPlotOpen(), 1);
  ASSERT_EQ(gPlotBeginPage(1), 1);
  gPlotLineStyle(kPlotSolid);
  for (const auto &line : fx.lines) {
    // The first point of each line is a pen-up move and the rest are draws, which is how readPlot
    // splits the strokes again.
    for (size_t i = 0; i < line.size(); i++) {
      LongPt d;
      toDevicePt(line[i], DPoint{0, 0}, &d);
      gPlotPenTo(d.x, d.y, i ? 1 : 0);
    }
  }
  LongPt hole;
  toDevicePt(DPoint{250, 250}, DPoint{0, 0}, &hole);
  gPlotCircle(hole.x, hole.y, 0.25);
  int32_t h, w, hh, hw;
  gPlotGetTextSizes(&h, &w, &hh, &hw);
  LongPt at;
  toDevicePt(DPoint{150, 150}, DPoint{0, 0}, &at);
  gPlotText("M-L", at.x, at.y, kPlotTextZeroEnded, h, w, kTextAlongX, 0, 0, 0, 0);
  gPlotAnnotText(&annot, 0, 0, DPoint{0, 0}, hh, hw);
  ASSERT_EQ(gPlotEndPage(gPageLenDev), 1);
  gPlotClose(1);
  std::string file = folder.read("coat.PLT");

  /* The golden file: reviewed by hand; VESTAMO_UPDATE_GOLDEN=1 writes it anew. */
  std::string goldenPath = std::string(VESTAMO_SOURCE_DIR) + "/output/plot/tests/golden/piece.plt";
  // With the variable set, the file is written before it is read, so the comparison then sets the
  // output against itself and only the checks below still test it.
  if (std::getenv("VESTAMO_UPDATE_GOLDEN")) std::ofstream(goldenPath, std::ios::binary) << file;
  std::ifstream goldenIn(goldenPath, std::ios::binary);
  std::string golden((std::istreambuf_iterator<char>(goldenIn)), {});
  EXPECT_EQ(file, golden);

  ReadPlot r = readPlot(file);
  ASSERT_EQ(r.error, "");
  ASSERT_TRUE(r.headerOk);
  EXPECT_EQ(r.length, 39370);
  EXPECT_EQ(r.width, 35513);
  EXPECT_TRUE(r.trailer);
  EXPECT_EQ(r.feeds, std::vector<long>{10000}) << "the page was inked";
  // Asserted because the loop indexes both lists. The pen-up moves to the label positions do not
  // upset the count, since the reader drops strokes of a single point.
  ASSERT_EQ(r.strokes.size(), fx.lines.size());
  for (size_t k = 0; k < fx.lines.size(); k++) {
    ASSERT_EQ(r.strokes[k].size(), fx.lines[k].size()) << "stroke " << k;
    for (size_t i = 0; i < fx.lines[k].size(); i++) {
      auto [ex, ey] = expectedDevice(fx.lines[k][i]);
      // Device coordinates are whole numbers while the expected ones may have fractions, so a
      // difference of one unit, 0.1 mm, is allowed.
      EXPECT_LE(std::fabs(r.strokes[k][i].first - ex), 1.0) << k << ":" << i;
      EXPECT_LE(std::fabs(r.strokes[k][i].second - ey), 1.0) << k << ":" << i;
    }
  }
  ASSERT_EQ(r.circles.size(), 1u);
  // (250, 250) lies 200 model units from the far edge, hence y = 4000; the radius of 0.25 cm is
  // written as 25.
  EXPECT_EQ(r.circles[0], (std::vector<long>{5000, 4000, 25}));
  ASSERT_EQ(r.labels.size(), 3u);
  EXPECT_EQ(r.labels[0].text, "M-L");
  EXPECT_EQ(r.labels[0].x, 3000);
  EXPECT_EQ(r.labels[0].y, 6000);
  EXPECT_EQ(r.labels[0].head, "S(S7,W6,NI,,X100,Y0)");
  /* The annotation: one label per line from the frame's left, a line pitch apart, along +x */
  EXPECT_EQ(r.labels[1].text, "COAT");
  EXPECT_EQ(r.labels[2].text, "FRONT");
  EXPECT_EQ(r.labels[1].x, 120 * 20);
  EXPECT_EQ(r.labels[2].x, 120 * 20);
  // The pitch is taken from the file itself. It is positive because device y falls from one line
  // to the next.
  long pitch = r.labels[1].y - r.labels[2].y;
  EXPECT_GT(pitch, 0);
  EXPECT_EQ(r.labels[1].y, (450 - 40) * 20 - pitch) << "the first line one pitch below the top";
  EXPECT_NE(r.labels[1].head.find(",NI,,X200,Y0)"), std::string::npos) << r.labels[1].head;
}

}  // namespace
