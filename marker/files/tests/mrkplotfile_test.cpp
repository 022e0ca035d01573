/*
 * mrkplotfile_test.cpp: the placed fixture marker plotted through the Plot command into an
 * HP-GL file (device 7) by the real driver: hp2xx, an independent reader, renders it, and the
 * tests' own HP-GL reader and the program's own HP-GL import each find every placed piece's
 * outline in it within one plotter unit of the marker geometry.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "marker/app/prefs/mrkprefs.h"
#include "marker/files/mrkfile.h"
#include "marker/files/plotmarker.h"
#include "marker/files/plotpages.h"
#include "marker/files/plotsetup.h"
#include "marker/files/tests/plotreadback.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "output/plot/plotdriver.h"
#include "output/plot/tests/hpglreader.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/osdialogs.h"
#include "services/util/program.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"

namespace fs = std::filesystem;

namespace {

// The tests run the real plot command on a fixture marker and compare the file it writes with the
// marker still in memory. SetUp makes this folder, loads the marker into gCurMarker and swaps both
// dialogs for stubs that answer at once. plotMarker() must then run before expectEveryOutlineIn,
// which relies on the page offset that run leaves behind. TearDown puts the shared globals back
// and removes the folder.
fs::path gFolder;
// Takes the place of the file dialog: whatever it is asked, the reply names RICH.PLT in gFolder,
// which is where both tests look for the output.
int answerInFolder(short, ConstStringPtr, FileReplyRec *reply, Boolean) {
  return pathToFileReply((gFolder / "RICH.PLT").c_str(), reply);
}
// Takes the place of the plot file dialog. The device is written through gCurPlotConfig while the
// run is under way, so whatever device the config held before does not matter.
int chooseHpglPlotter(void) {
  (*gCurPlotConfig)->deviceType = 7;
  return 1;
}

// A file that cannot be opened gives an empty string here, not a failure; a missing resource then
// shows only in what is built from the text.
std::string source(const char *name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The shell's "command -v" exits with 0 only if it finds the tool, and its output is thrown away
// to keep the test log readable.
bool have(const char *tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class PlotFile : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string text = source("alerts.txt") + source("strings.txt") + source("plotpages.txt") +
                       source("plot.txt");
    useResources(text.c_str());
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the name, so what an earlier one left is removed first.
    gFolder = fs::temp_directory_path() / ("vestamo-plotfile-" + std::to_string(getpid()));
    fs::remove_all(gFolder);
    fs::create_directories(gFolder);
    // The size names are global and outlast a test, so they are set up only if no earlier test did
    // so.
    if (!gSizeNames[0]) initSizeTables();
    savedMarker = gCurMarker;
    gCurMarker = newMarkerDoc();
    ASSERT_NE(gCurMarker, nullptr);
    std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/marker/files/tests/fixtures/rich-placed.MRK",
                     std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    // The fixture is opened as a memory stream under a file reference, so the ordinary document
    // reader loads it. The reference is closed before the stream record behind it is freed.
    MemStreamRec mem;
    short ref = memStreamOpen(&mem, bytes.data(), (long)bytes.size());
    ASSERT_EQ(readMarkerDoc(ref), 1);
    closeDocFile(ref, 0);
    memStreamFree(&mem);
    savedProgram = gProgram;
    gProgram = kProgramMarker;
    installMarkerPlotHooks();
    savedDialog = gFileDialogProc;
    gFileDialogProc = answerInFolder;
    gMrkPlotFileDialog = chooseHpglPlotter;
    savedUnplaced = gWarnUnplacedBeforeOutput;
    savedPlacement = gCheckPlacementBeforeOutput;
    // With both checks before output off, the run does not depend on the preferences that happen
    // to be set.
    gWarnUnplacedBeforeOutput = gCheckPlacementBeforeOutput = 0;
    savedConfig = gCurPlotConfig;
  }
  void TearDown() override {
    gWarnUnplacedBeforeOutput = savedUnplaced;
    gCheckPlacementBeforeOutput = savedPlacement;
    // This hook goes back to the program's own dialog by name, while the file dialog goes back to
    // the value saved in SetUp.
    gMrkPlotFileDialog = runPlotFileDialog;
    gFileDialogProc = savedDialog;
    gProgram = savedProgram;
    gCurPlotConfig = savedConfig;
    // The run leaves its panel and settings in globals. They are cleared here and not at the end
    // of the run because the outline check still needs them.
    gPlotPanel = PlotPanelState{};
    resetMarkerPlotSettings();
    // The fixture marker must be disposed of while gCurMarker still points to it; the next line
    // overwrites the only handle to it.
    disposeMarkerDoc(gCurMarker);
    gCurMarker = savedMarker;
    fs::remove_all(gFolder);
    UiTest::TearDown();
  }
  MrkDoc **savedMarker = nullptr;
  ProgramKind savedProgram = kProgramDesign;
  FileDialogProcPtr savedDialog = nullptr;
  PlotConfig **savedConfig = nullptr;
  uint8_t savedUnplaced = 0, savedPlacement = 0;
};

/* A device point in the HP-GL driver's plotter units (1/1016 inch from 0.1 mm, truncated). */
HpglPoint plotterUnits(LongPt d) {
  // A tenth of a millimetre is four plotter units, so 254 becomes 2.54 cm, one inch, and 1016
  // units. The divisions are not exact in binary, so the cast can drop a result just under a whole
  // number by one; the tests' tolerance of one unit takes that up.
  return HpglPoint{(long)(d.x / 100.0 / 2.54 * 1016), (long)(d.y / 100.0 / 2.54 * 1016)};
}

/* Every visible placed piece's outline points (those a shaped notch does not replace), mapped
   to plotter units as the run mapped them, are found by hit; the fixture has five pieces. One
   page holds the marker: its panel and offset are still those of the run. */
void expectEveryOutlineIn(const std::function<bool(const HpglPoint &)> &hit) {
  int pieces = 0;
  MrkCursor cursor = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, gCurMarker, &cursor); p;
       p = getNextVisPatInstance(&cursor)) {
    PieceOutlineRec **o = (*p)->outline;
    ASSERT_TRUE(outlineHoldsData(o));
    // The sew outline is the one compared where the piece has it, otherwise the main outline.
    const PiecePolyRec *ring = (*o)->sew ? (*o)->sew : (*o)->main;
    const DPoint at{(*p)->position.x + gPageOffset.x, (*p)->position.y + gPageOffset.y};
    int found = 0, points = 0;
    // count is the last index and not the number of points: with a count of 4, points 0 to 4 are
    // visited.
    for (int32_t k = 0; k <= ring->count; k++) {
      if (polyMarks(ring)[k] & kPolyMarkNotch) continue;
      points++;
      LongPt d;
      markerToPlotPt(polyPoints(ring)[k], at, &d);
      // Hits are counted and compared once per piece, so a failure tells how many points are
      // missing instead of stopping at the first.
      found += hit(plotterUnits(d)) ? 1 : 0;
    }
    EXPECT_EQ(found, points) << "piece " << (*p)->id;
    pieces++;
  }
  // Without this count a walk that found no visible piece would pass, having compared nothing.
  EXPECT_EQ(pieces, 5);
}

TEST_F(PlotFile, ThePlacedFixturePlotsEveryPieceOutlineThatHp2xxRenders) {
  ASSERT_EQ(plotMarker(), 1);
  const fs::path plt = gFolder / "RICH.PLT";
  ASSERT_TRUE(fs::exists(plt));
  std::ifstream in(plt, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<HpglPolyline> lines = hpglPolylines(bytes);
  ASSERT_FALSE(lines.empty());
  // The outside renderer is optional: on a machine without it only this block is skipped, and the
  // outline check below still runs.
  if (have("hp2xx")) {
    const std::string png = (gFolder / "RICH.png").string();
    EXPECT_EQ(std::system(("hp2xx -q -m png -f '" + png + "' '" + plt.string() + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    EXPECT_GT(fs::file_size(png), 0u);
  }
  // A hit is a vertex of any polyline, at most one unit off on both axes. A point that merely lies
  // on a drawn segment does not count, and the order in which vertices are joined is not compared.
  expectEveryOutlineIn([&](const HpglPoint &want) {
    for (const HpglPolyline &l : lines)
      for (const HpglPoint &q : l)
        if (std::labs(q.x - want.x) <= 1 && std::labs(q.y - want.y) <= 1) return true;
    return false;
  });
}

TEST_F(PlotFile, TheProgramsOwnHpglImportReadsEveryPieceOutlineBack) {
  ASSERT_EQ(plotMarker(), 1);
  // Starting from -2 means that a reader which leaves the status untouched cannot pass for one
  // that reached the end with 0.
  int status = -2;
  const std::vector<std::pair<long, long>> points = plotPointsReadBack((gFolder / "RICH.PLT").string(), &status);
  EXPECT_EQ(status, 0) << "read to its end";
  ASSERT_FALSE(points.empty());
  // The import gives one flat list of points, so there are no polylines to walk; the tolerance is
  // the same as for the other reader.
  expectEveryOutlineIn([&](const HpglPoint &want) {
    for (const auto &[x, y] : points)
      if (std::labs(x - want.x) <= 1 && std::labs(y - want.y) <= 1) return true;
    return false;
  });
}

}  // namespace
