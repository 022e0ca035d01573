// The HP-GL import: plots into patterns of a new document (scale, open and closed outlines,
// joins, the clean-up steps in their order, the messages of a plot that is missing, empty or
// damaged), and the options dialog's reading of its items in both programs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "exchange/hpgl/hpglimport.h"
#include "exchange/hpgl/hpglsummary.h"
#include "exchange/hpgl/plotreader.h"
#include "geometry/vertex.h"
#include "patmodel/objkinds.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/util/program.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/tests/windowstest.h"
#include "services/ui/tests/dialogclicks.h"
#include "storage/files/fileerrors.h"

namespace {

namespace fs = std::filesystem;

// Plot texts are written to a scratch directory and read by readHpglIntoNewDoc or
// importHpglForSummary; the results are then taken from shared state: the current document, the
// command trace and the alert log. Those logs run on from one import to the next, so a test clears
// them before it reads a second result, and closes the windows where a later check needs none. The
// dialog tests fill a dialog built from a program's resource text and look at what
// readHpglOptionsDlg leaves in gHpglOptions.
void quiet(const char *) {}

// gHpglOptions is saved as it was found, so a test may switch options freely. The scale
// gHpglUnitsPerCm is not saved but put back to 400.
class HpglImport : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    dir_ = fs::path(::testing::TempDir()) / ("hpglimport_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    saved_ = gHpglOptions;
    gHpglDiagnosticHook = quiet;
    alertLogClear();
    clearCmdTrace();
  }
  void TearDown() override {
    gHpglOptions = saved_;
    gHpglUnitsPerCm = 400;
    fs::remove_all(dir_);
    WindowsTest::TearDown();
  }
  // Binary mode keeps control bytes such as the one that ends a label. The stream closes as the
  // function returns, so the caller can read the file at once; writing the same name again
  // replaces the old text, as the loops below need.
  std::string write(const std::string &name, const std::string &text) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << text;
    return (dir_ / name).string();
  }
  // Walks the linked list of the current document. gCurPatDoc must not be null, so callers first
  // assert it or the import's result.
  static long patCount() {
    long n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
    return n;
  }
  static std::string trace() {
    std::string s;
    for (long i = 0; i < cmdTraceCount(); i++)
      if (const CmdTraceRec *r = cmdTraceAt(i)) s += std::string(s.empty() ? "" : " ") + r->name;
    return s;
  }
  // Reads entry 0, so the log must be cleared before an import whose message is wanted. The text
  // is a Pascal string: length in byte 0, characters from byte 1. With no alert the result is
  // empty and entry keeps its value.
  static std::string firstAlert(short *entry = nullptr) {
    AlertLogRec rec;
    if (alertLogCount() < 1 || !alertLogGet(0, &rec)) return "";
    if (entry) *entry = rec.entry;
    return std::string((const char *)rec.text + 1, rec.text[0]);
  }
  fs::path dir_;
  HpglOptions saved_;
};

TEST_F(HpglImport, ASquareOf400UnitsIsOneCentimetre) {
  const std::string path = write("square.plt", "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;");
  ASSERT_EQ(readHpglIntoNewDoc(path.c_str()), 1);
  ASSERT_NE(gCurPatDoc, nullptr);
  ASSERT_EQ(patCount(), 1);
  PatRec **pat = (*gCurPatDoc)->firstPat;
  double x0, y0, x1, y1;
  ASSERT_EQ(patExtent(pat, &x0, &y0, &x1, &y1), 1);
  // The model has five units to the centimetre, so 400 plot units at 400 per centimetre give 5.0.
  EXPECT_NEAR(x1 - x0, 5.0, 1e-9);
  EXPECT_NEAR(y1 - y0, 5.0, 1e-9);
  EXPECT_EQ((*gCurPatDoc)->pageWidth, 500);
  EXPECT_EQ((*gCurPatDoc)->pageHeight, 500);
  EXPECT_FALSE(isPatSelected(pat, 1));
  /* The clean-up steps in their order, every option on. */
  EXPECT_EQ(trace(), "newUntitledPWindow convertSpikesToNotches convertMarkPatsToNotches markFramePats linkInnerPats "
                     "smoothAllPats convertEndStubsAll markFramePats labelsToAnnots");
}

TEST_F(HpglImport, UnitsPerCentimetreScaleThePlot) {
  gHpglOptions.unitChoice = kHpglUnitsPerCm;
  gHpglOptions.unitsPerCm = 40;
  gHpglOptions.notches = gHpglOptions.curves = gHpglOptions.innerPats = gHpglOptions.texts = 0;
  const std::string path = write("s.plt", "IN;PU0,0;PD400,0,400,400,0,400,0,0;");
  ASSERT_EQ(readHpglIntoNewDoc(path.c_str()), 1);
  double x0, y0, x1, y1;
  ASSERT_EQ(patExtent((*gCurPatDoc)->firstPat, &x0, &y0, &x1, &y1), 1);
  EXPECT_NEAR(x1 - x0, 50.0, 1e-9) << "10 cm";
  // markFramePats appears twice because no option governs it: in the full run it comes once before
  // the pieces are linked and once after the end stubs.
  EXPECT_EQ(trace(), "newUntitledPWindow markFramePats markFramePats") << "with every option off, nothing else runs";
}

TEST_F(HpglImport, OpenStrokesWhoseEndsMeetBecomeOnePattern) {
  gHpglOptions.notches = gHpglOptions.curves = gHpglOptions.innerPats = gHpglOptions.texts = 0;
  const std::string path =
      write("two.plt", "IN;PU0,0;PD800,0,800,800;PU800,800;PD0,800,0,0;PU2000,0;PD2400,0;");
  // The first stroke runs from 0,0 to 800,800 and the second from there back to 0,0, so they share
  // both ends and close into one outline. The stroke from 2000 to 2400 touches neither.
  ASSERT_EQ(readHpglIntoNewDoc(path.c_str()), 1);
  EXPECT_EQ(patCount(), 2) << "the two halves joined; the loose stroke stays";
}

TEST_F(HpglImport, MissingEmptyAndDamagedPlotsSaySo) {
  /* A file that is not there: the file layer's message, and no window. */
  EXPECT_EQ(readHpglIntoNewDoc((dir_ / "gone.plt").c_str()), 0);
  short entry = 0;
  EXPECT_EQ(firstAlert(&entry), "gone.plt");
  EXPECT_EQ(entry, kErrFileNotFound);
  EXPECT_EQ(gCurPatDoc, nullptr);
  /* A plot without strokes: an empty document and the internal message. */
  alertLogClear();
  // The result is 0 although a document was made, so 0 alone does not mean that there is no
  // window. It has to be closed below, or the last check for a null gCurPatDoc could not hold.
  EXPECT_EQ(readHpglIntoNewDoc(write("empty.plt", "IN;SP1;PU100,100;").c_str()), 0);
  EXPECT_EQ(firstAlert(), "read HPGL - no patterns found");
  ASSERT_NE(gCurPatDoc, nullptr);
  EXPECT_EQ(patCount(), 0);
  while (WindowPtr w = nextPWindow(GetWindowList())) disposePWindow(w);
  /* A damaged plot: what the reader found wrong, and no window. */
  alertLogClear();
  // PD carries three numbers, a pair and a half, in a command properly ended by its semicolon.
  // That is refused outright, unlike a plot cut short by the end of the file, which can still give
  // pieces.
  EXPECT_EQ(readHpglIntoNewDoc(write("bad.plt", "IN;PU0,0;PD100,0,100;").c_str()), 0);
  EXPECT_EQ(firstAlert(), "read HPGL - the plot is damaged: Error in command PA: No second parameter");
  EXPECT_EQ(gCurPatDoc, nullptr);
}

TEST_F(HpglImport, TheSummaryNamesEveryPieceWithItsBox) {
  for (const char *name : {"a.plt", "b.HPGL", "c.hpg", "d.Hp"}) EXPECT_TRUE(isHpglPlotName(name)) << name;
  // The ending counts only after a dot, in the last part of the path and as a whole: plt has no
  // dot, a.plt/b names a file b, and hpglx is a letter too long.
  for (const char *name : {"a.dxf", "plt", "a.plt/b", "a.hpglx"}) EXPECT_FALSE(isHpglPlotName(name)) << name;
  const std::string path =
      write("two.plt", "IN;PU0,0;PD800,0,800,400,0,400,0,0;PU1200,0;PD1600,0,1600,400,1200,0;"
                       "PU100,100;LBFRONT\x03");
  std::string summary;
  // The second argument is the scale in units per centimetre, where 0 gives 400 here; the third
  // asks for the clean-up.
  ASSERT_EQ(importHpglForSummary(path.c_str(), 0, 1, &summary), 1);
  EXPECT_NE(summary.find("\"patterns\":2"), std::string::npos) << summary;
  // The box is in centimetres, not model units. The first piece, 800 by 400 plot units, is 2 by 1,
  // and y changes its sign, so it reaches from -1 to 0.
  EXPECT_NE(summary.find("\"box\":[0.0000,-1.0000,2.0000,0.0000]"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"labels\":1"), std::string::npos) << summary;
  while (WindowPtr w = nextPWindow(GetWindowList())) disposePWindow(w);
  /* At 40 units per centimetre the first piece is 20 cm wide. */
  clearCmdTrace();
  ASSERT_EQ(importHpglForSummary(path.c_str(), 40, 0, &summary), 1);
  EXPECT_NE(summary.find("[0.0000,-10.0000,20.0000,0.0000]"), std::string::npos) << summary;
  EXPECT_EQ(trace().find("smoothAllPats"), std::string::npos) << "no clean-up asked for";
}

TEST_F(HpglImport, TheSummaryWritesPieceNamesInUtf8) {
  /* The pieces are named after their document; a title of the program's set ("\x80" is "Ä",
     "\xA7" is "ß") reaches the summary as UTF-8, not as escaped bytes of that set. */
  Str255 saved;
  memcpy(saved, gUntitledPrefix, sizeof saved);
  // A hex escape takes in every hex digit that follows it, so the next character must not be one;
  // R and the blank end the two escapes here.
  CopyCStringToPascal("\x80RMEL\xA7 ", gUntitledPrefix);
  std::string summary;
  const int made = importHpglForSummary(write("n.plt", "IN;PU0,0;PD800,0,800,400,0,400,0,0;").c_str(), 0, 1, &summary);
  // The prefix is global and must be put back before the ASSERT, which leaves the test at once
  // when it fails.
  memcpy(gUntitledPrefix, saved, sizeof saved);
  ASSERT_EQ(made, 1);
  EXPECT_NE(summary.find("{\"name\":\"\xC3\x84RMEL\xC3\x9F "), std::string::npos) << summary;
  EXPECT_EQ(summary.find("\\u00"), std::string::npos) << summary;
}

TEST_F(HpglImport, ACircleKeepsItsSizeThroughTheCleanUp) {
  /* A circle of 2.5 cm radius by CI, and one of 72 drawn steps: 5 x 5 cm with the clean-up as
     without it. */
  std::string steps = "IN;SP1;PU5000,4000;PD";
  // Steps of 5 degrees around 4000,4000. The pen goes down at 5000,4000 and step 72 comes back to
  // that point, so the outline closes exactly in spite of the rounding to whole units.
  for (int i = 1; i <= 72; i++)
    steps += std::to_string((int)std::lround(4000 + 1000 * std::cos(i * M_PI / 36))) + "," +
             std::to_string((int)std::lround(4000 + 1000 * std::sin(i * M_PI / 36))) + (i < 72 ? "," : ";");
  for (const std::string &text : {std::string("IN;SP1;PU4000,4000;CI1000;PU;"), steps}) {
    for (int cleanup : {1, 0}) {
      std::string summary;
      ASSERT_EQ(importHpglForSummary(write("c.plt", text).c_str(), 0, cleanup, &summary), 1) << text;
      const size_t at = summary.find("\"box\":[");
      ASSERT_NE(at, std::string::npos) << summary;
      double x0, y0, x1, y1;
      // The 7 is the length of the search text, so reading starts at the first number.
      ASSERT_EQ(sscanf(summary.c_str() + at + 7, "%lf,%lf,%lf,%lf", &x0, &y0, &x1, &y1), 4) << summary;
      EXPECT_NEAR(x1 - x0, 5.0, 0.1) << "clean-up " << cleanup << ": " << summary;
      EXPECT_NEAR(y1 - y0, 5.0, 0.1) << "clean-up " << cleanup << ": " << summary;
      while (WindowPtr w = nextPWindow(GetWindowList())) disposePWindow(w);
    }
  }
}

TEST_F(HpglImport, PolygonModeMakesOnePieceWithItsHole) {
  /* Two polygons, the second with a sub-polygon inside it: two pieces and the hole, linked to
     the piece it lies in. */
  const std::string path = write("poly.plt",
                                 "IN;SP1;PU0,0;PM0;PD400,0,400,400,0,400,0,0;PM2;FP;EP;"
                                 "PU1000,0;PM0;PD3000,0,3000,2000,1000,2000,1000,0;PM1;"
                                 "PU1500,500;PD2000,500,2000,1000,1500,1000,1500,500;PM2;FP;EP;");
  ASSERT_EQ(readHpglIntoNewDoc(path.c_str()), 1);
  ASSERT_EQ(patCount(), 3);
  long linked = 0, open = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    linked += ((*p)->attrs & kAttrLinkedCopy) != 0;
    open += ((*p)->attrs & kAttrOpen) != 0;
  }
  EXPECT_EQ(linked, 1);
  EXPECT_EQ(open, 0);
}

TEST_F(HpglImport, DamagedPlotsImportWhatTheyHoldWithOneWarningEach) {
  std::string pe = "PE<=";
  for (int i = 0; i < 46; i++) pe += "0";  /* 46 characters that start no number */
  // The field made is the result expected of the import: 1 when something drawable came before the
  // damage. The first case holds three full pairs after PU0,0 and a last 0 without a partner.
  struct Damaged {
    const char *name;
    std::string text;
    std::string warning;
    int made;
  } cases[] = {
      {"cut inside a pair", "IN;SP1;PU0,0;PD800,0,800,800,0,800,0,", "the file ends inside a command", 1},
      {"cut inside a label", "IN;SP1;PU0,0;PD800,0,800,800,0,0;PU100,100;LBFRO", "the file ends inside a command", 1},
      {"mangled PE data", "IN;SP1;PU0,0;PD800,0,800,800,0,0;" + pe + ";", "46 errors in PE data; the drawing is incomplete", 1},
      {"nothing usable before the cut", "IN;SP1;PU0,", "the file ends inside a command", 0},
  };
  for (const Damaged &c : cases) {
    alertLogClear();
    EXPECT_EQ(readHpglIntoNewDoc(write("d.plt", c.text).c_str()), c.made) << c.name;
    long warnings = 0;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec rec;
      ASSERT_TRUE(alertLogGet(i, &rec));
      const std::string text((const char *)rec.text + 1, rec.text[0]);
      // Only messages that begin with the damage text are counted, so other alerts in the log do
      // no harm. The 46 PE errors must be gathered into one message.
      if (text.find("read HPGL - the plot is damaged: " + c.warning) == 0) warnings++;
    }
    EXPECT_EQ(warnings, 1) << c.name << ": " << firstAlert();
    while (WindowPtr w = nextPWindow(GetWindowList())) disposePWindow(w);
  }
  std::string summary;
  // Index 2 is the mangled PE entry, so the order of the table matters.
  ASSERT_EQ(importHpglForSummary(write("pe.plt", cases[2].text).c_str(), 0, 1, &summary), 1);
  EXPECT_NE(summary.find("\"peErrors\":46,\"incomplete\":true"), std::string::npos) << summary;
}

TEST_F(HpglImport, TheSummaryCountsTheLabelsReadAndDropped) {
  // An empty label counts as read but is dropped, so the second case gives 2 and 1. Without a
  // piece, or without the clean-up, no label is kept.
  struct Labels {
    const char *name;
    std::string text;
    int cleanup, made;
    const char *facts;
  } cases[] = {
      {"labels only", "IN;SP1;PU100,100;LBFRONT\x03PU500,100;LBBACK\x03", 1, 0, "\"labels\":2,\"labelsDropped\":2"},
      {"labels with a piece", "IN;SP1;PU0,0;PD800,0,800,800,0,0;PU100,100;LBFRONT\x03LB\x03", 1, 1,
       "\"labels\":2,\"labelsDropped\":1"},
      {"texts not asked for", "IN;SP1;PU0,0;PD800,0,800,800,0,0;PU100,100;LBFRONT\x03", 0, 1,
       "\"labels\":1,\"labelsDropped\":1"},
  };
  for (const Labels &c : cases) {
    alertLogClear();
    std::string summary;
    EXPECT_EQ(importHpglForSummary(write("l.plt", c.text).c_str(), 0, c.cleanup, &summary), c.made) << c.name;
    // The summary must be filled in even when the import returns 0, as for the plot of labels
    // only.
    EXPECT_NE(summary.find(c.facts), std::string::npos) << c.name << ": " << summary;
    if (!c.made) {
      EXPECT_EQ(firstAlert(), "read HPGL - no patterns found");
    }
    while (WindowPtr w = nextPWindow(GetWindowList())) disposePWindow(w);
  }
}

TEST_F(HpglImport, APlotBeyondTheImportsLimitsIsRefusedWithItsSize) {
  /* A few bytes of CI make 721 points each: 700 circles are more points than an import takes. */
  std::string text = "IN;SP1;PU0,0;PD;";
  // Chords of 0.5 degrees make 720 steps, hence 721 points. 700 circles give 504700 points, just
  // over 500000, while 700 strokes stay far below 20000, so it is the point limit that is met.
  for (int i = 0; i < 700; i++) text += "CI4000,0.5;";
  EXPECT_EQ(readHpglIntoNewDoc(write("big.plt", text).c_str()), 0);
  EXPECT_EQ(firstAlert().rfind("read HPGL - the plot is too large: ", 0), 0u) << firstAlert();
  EXPECT_NE(firstAlert().find("at most 20000 strokes and 500000 points"), std::string::npos) << firstAlert();
  EXPECT_EQ(gCurPatDoc, nullptr) << "no document is left behind";
}

/* ---- The options dialog ---- */

std::string resourceSource(const char *program, const char *name) {
  // A file that cannot be opened gives an empty string, with no error at this point.
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/" + program + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HpglOptionsDialog : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    saved_ = gHpglOptions;
    clearBeepLog();
  }
  void TearDown() override {
    gHpglOptions = saved_;
    gHpglUnitsPerCm = 400;
    gProgram = kProgramDesign;
    UiTest::TearDown();
  }
  // The resources must be loaded before GetNewDialog looks the dialog up. The check is an EXPECT
  // because ASSERT cannot be used in a function that returns a value. The caller disposes of the
  // dialog.
  DialogPtr open(const char *program) {
    useResources(resourceSource(program, "hpglimport.txt").c_str());
    DialogPtr d = GetNewDialog(hpglOptionsDialogId(), nullptr, (WindowPtr)-1);
    EXPECT_NE(d, nullptr);
    setupHpglOptionsDlg(d);
    return d;
  }
  static void setText(DialogPtr d, short item, const char *text) {
    Str255 s;
    CopyCStringToPascal(text, s);
    setItemText(d, item, s);
  }
  static void choose(DialogPtr d, short item) {
    const short items[3] = {kHpglItemStandard, kHpglItemPerCm, kHpglItemPerInch};
    setRadioGroup(d, item, 3, items);
  }
  HpglOptions saved_;
};

TEST_F(HpglOptionsDialog, ShowsTheOptionsAndTakesTheScale) {
  DialogPtr d = open("design");
  EXPECT_TRUE(isCtlItemOn(d, kHpglItemStandard));
  for (short item : {kHpglItemNotches, kHpglItemCurves, kHpglItemInner, kHpglItemTexts})
    EXPECT_TRUE(isCtlItemOn(d, item)) << item;
  Str255 text;
  getItemText(d, kHpglItemPerCmText, text);
  EXPECT_EQ(std::string((const char *)text + 1, text[0]), "400");
  getItemText(d, kHpglItemPerInchText, text);
  EXPECT_EQ(std::string((const char *)text + 1, text[0]), "1016");
  /* 1016 per inch is 400 per centimetre. */
  choose(d, kHpglItemPerInch);
  // Curves start switched on, so one toggle turns them off, and notches must stay 1. The same
  // dialog is read three times, each time with the settings left by the reading before.
  toggleCtlItem(d, kHpglItemCurves);
  ASSERT_EQ(readHpglOptionsDlg(d), 1);
  EXPECT_EQ(gHpglOptions.unitChoice, kHpglUnitsPerInch);
  EXPECT_DOUBLE_EQ(gHpglOptions.unitsPerCm, 400.0);
  EXPECT_EQ(gHpglOptions.curves, 0);
  EXPECT_EQ(gHpglOptions.notches, 1);
  choose(d, kHpglItemPerCm);
  setText(d, kHpglItemPerCmText, "250");
  ASSERT_EQ(readHpglOptionsDlg(d), 1);
  EXPECT_DOUBLE_EQ(gHpglUnitsPerCm, 250.0);
  EXPECT_EQ(gHpglOptions.perCm, 250);
  choose(d, kHpglItemStandard);
  ASSERT_EQ(readHpglOptionsDlg(d), 1);
  EXPECT_DOUBLE_EQ(gHpglOptions.unitsPerCm, 400.0);
  EXPECT_EQ(gHpglOptions.perCm, 250) << "the typed value is kept for next time";
  DisposeDialog(d);
}

TEST_F(HpglOptionsDialog, RefusesZeroNegativeAndEmptyNumbers) {
  for (const char *program : {"design", "marker"}) {
    // Set before the dialog is opened and read: the same refusal is expected with one beep in the
    // design program and in silence in the marker program.
    gProgram = std::string(program) == "marker" ? kProgramMarker : kProgramDesign;
    DialogPtr d = open(program);
    for (const char *bad : {"0", "", "-5", "abc"}) {
      clearBeepLog();
      choose(d, kHpglItemPerCm);
      setText(d, kHpglItemPerCmText, bad);
      // Copied afresh for each input, because a refused reading must leave the scale in force
      // untouched.
      const HpglOptions before = gHpglOptions;
      EXPECT_EQ(readHpglOptionsDlg(d), 0) << program << " '" << bad << "'";
      EXPECT_EQ(gHpglOptions.unitsPerCm, before.unitsPerCm);
      if (gProgram == kProgramDesign) {
        EXPECT_EQ(gBeepCount, 1) << bad;
        EXPECT_EQ(gLastBeepMessage, kHpglBeepBadUnits);
      } else {
        EXPECT_EQ(gBeepCount, 0) << "marker refuses without the beep";
      }
    }
    DisposeDialog(d);
  }
}


/* A click on an option box switches it once (before, the handler switched it back, so no
   option could be changed in the dialog). */
TEST_F(HpglOptionsDialog, AClickedOptionBoxIsSwitchedOnce) {
  useResources(resourceSource("design", "hpglimport.txt").c_str());
  gHpglOptions.curves = 1;
  gHpglOptions.notches = 1;
  // The click and the Return are prepared before the dialog runs, since runHpglOptionsDialog comes
  // back only when the dialog is done. Two switches would cancel out and leave curves at 1.
  click(kDlog, hpglOptionsDialogId(), kHpglItemCurves);
  uitest::postKey('\r', 0x24);
  ASSERT_EQ(runHpglOptionsDialog(), 1);
  EXPECT_EQ(gHpglOptions.curves, 0);
  EXPECT_EQ(gHpglOptions.notches, 1);
}

}  // namespace
