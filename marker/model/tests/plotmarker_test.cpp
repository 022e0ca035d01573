/*
 * plotmarker_test.cpp: a marker filled from its garment files, its pieces notched with V, slit
 * and castle notches, plotted panel by panel through the HP-GL driver into plot files as the
 * marker's plot writer does: hp2xx (an independent HP-GL reader) renders every file to a
 * picture with ink on it, and its strokes lie within one plotter unit of the strokes the driver
 * was handed, none outside its panel. A continuous cutter gets one pen-down command per
 * outline and the end feed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "garmentfixture.h"
#include "output/plot/tests/plottest.h"
#include "marker/model/plotnotches.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "output/plot/hpgl.h"
#include "output/plot/plotdriver.h"
#include "output/plot/plotfile.h"
#include "patmodel/plotconfig.h"
#include "platform/imagelib/imagelib.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/osdialogs.h"
#include "services/util/program.h"
#include "storage/commands/filedialogs.h"

namespace {

namespace fs = std::filesystem;

ScratchFolder *gFolder = nullptr;
int answerSave(short, ConstStringPtr name, FileReplyRec *reply, Boolean) {
  reply->good = 1;
  reply->vol = gFolder->vol;
  reply->dirID = gFolder->dirID;
  std::memcpy(reply->name, name, (size_t)name[0] + 1);
  return 1;
}

/* The polylines the driver was handed on the current page, device units. */
using Polyline = std::vector<DPoint>;
std::vector<Polyline> gHanded;
PlotMoveToProc gDriverMove;
PlotLineToProc gDriverLine;
void handMove(int32_t x, int32_t y) {
  gHanded.push_back({DPoint{(double)x, (double)y}});
  gDriverMove(x, y);
}
void handLine(int32_t x, int32_t y) {
  if (gHanded.empty()) gHanded.push_back({});
  gHanded.back().push_back(DPoint{(double)x, (double)y});
  gDriverLine(x, y);
}

/* hp2xx's strokes in millimetres from the drawing's lower-left corner. */
std::vector<Polyline> hp2xxStrokes(const fs::path &file) {
  std::string cmd = "hp2xx -q -t -m gpt -f - '" + file.string() + "' 2>/dev/null";
  std::vector<Polyline> out;
  FILE *pipe = popen(cmd.c_str(), "r");
  if (!pipe) return out;
  char buf[256];
  bool up = true;
  while (std::fgets(buf, sizeof buf, pipe)) {
    if (!std::strncmp(buf, "#PU", 3)) {
      up = true;
      continue;
    }
    double x, y;
    if (std::sscanf(buf, "%lf %lf", &x, &y) != 2) continue;
    if (up) out.push_back({});
    up = false;
    out.back().push_back(DPoint{x, y});
  }
  pclose(pipe);
  return out;
}

/* Whether hp2xx draws ink into a PNG of the file. */
bool rendersInk(const fs::path &file) {
  fs::path png = file;
  png.replace_extension(".png");
  std::string cmd = "hp2xx -q -m png -f '" + png.string() + "' '" + file.string() + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return false;
  std::ifstream in(png, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  myImageLib::ImageData image;
  if (!myImageLib::decodeImage(bytes.data(), bytes.size(), &image)) return false;
  for (size_t k = 0; k + 2 < image.rgb.size(); k += 3)
    if (image.rgb[k] < 128 && image.rgb[k + 1] < 128 && image.rgb[k + 2] < 128) return true;
  return false;
}

double segDist(DPoint p, DPoint a, DPoint b) {
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}
/* Distance from p to the nearest stroke (a lone point counts as a stroke of its own). */
double distToStrokes(DPoint p, const std::vector<Polyline> &strokes) {
  double best = 1e30;
  for (const Polyline &s : strokes) {
    if (s.size() == 1) best = std::min(best, std::hypot(p.x - s[0].x, p.y - s[0].y));
    for (size_t k = 1; k < s.size(); k++) best = std::min(best, segDist(p, s[k - 1], s[k]));
  }
  return best;
}
DPoint minCorner(const std::vector<Polyline> &strokes) {
  DPoint m{1e30, 1e30};
  for (const Polyline &s : strokes)
    for (DPoint p : s) m = DPoint{std::min(m.x, p.x), std::min(m.y, p.y)};
  return m;
}

/* Gives the read pattern's vertex a notch of the kind, its tip at the step from the vertex. */
void notchVertex(PatRec **pat, int index, DPoint step, int32_t kind, double width) {
  VertexRec *v = nthVertex((*pat)->outline, index);
  v->kind = kVertexCurve;
  v->dirPoint = (DPoint *)NewPtr(sizeof(DPoint));
  *v->dirPoint = DPoint{v->pos.x + step.x, v->pos.y + step.y};
  v->curveKind = kind;
  v->curveParam = width;
}

class MarkerPlotFiles : public GarmentMarkerTest {
 protected:
  void SetUp() override {
    GarmentMarkerTest::SetUp();
    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx missing";
    savedProgram = gProgram;
    gFolder = &folder;
    savedDialog = gFileDialogProc;
    gFileDialogProc = answerSave;
    gPageFileFollows = gReplotPass = gUseNamedPlotFile = 0;
    config = (PlotConfig **)NewHandleClear(sizeof(PlotConfig));
    initPlotConfig(nullptr, config);
    savedConfig = gCurPlotConfig;
    gCurPlotConfig = config;
    resetMarkerPlotSettings();
    installMarkerPlotHooks();
    gOutputKind = kOutputFile;
  }
  void TearDown() override {
    if (config) {
      gCurPlotConfig = savedConfig;
      disposePlotConfig(config);
      gFileDialogProc = savedDialog;
      gProgram = savedProgram;
      gMarkerStrokeSlot = nullptr;
      gMarkerPageStartHook = nullptr;
      gPlotMapPoint = toDevicePt;
      resetMarkerPlotSettings();
    }
    GarmentMarkerTest::TearDown();
  }

  /* The filled marker with notched pieces, one piece of every entry placed in a row. */
  void fillMarker() {
    MGarmentRec **g = readFixture();
    PatRec **front = (*g)->piecePats[0], **back = (*g)->piecePats[2];
    /* Default-kind notches keep their notch entries (shaped kinds are cut into the ring when
       the outline is made): the configuration's V style shapes them on the plot. */
    notchVertex(front, 0, DPoint{3, 3}, 0, 1.0);      /* V at point 0 */
    notchVertex(front, 2, DPoint{-3, -3}, 0, 1.0);
    notchVertex(back, 2, DPoint{-3, -3}, 1, 0.5);     /* slit */
    ASSERT_EQ(refreshMarkerPieces(), 1);
    regionMaxX = placeRow(&placed);
    ASSERT_EQ(placed.size(), 9u);
    for (PatInstance **p : placed) regionMaxY = std::max(regionMaxY, (double)(*p)->bottom);
    for (PatInstance **p : placed) {
      PiecePolyRec *poly = outlineOutputPoly((*p)->outline);
      ASSERT_NE(poly, nullptr);
      ASSERT_GT(poly->notchCount, 0) << "the notches reach the marker's outlines";
    }
  }

  /* Plots every panel into its own file; the strokes handed to the driver per panel. */
  std::vector<std::vector<Polyline>> plotPanels(std::vector<fs::path> *files) {
    std::vector<std::vector<Polyline>> handed;
    /* The driver's marker branch */
    gProgram = kProgramMarker;
    installPlotDriver();
    gDriverMove = gPlotMoveTo;
    gDriverLine = gPlotLineTo;
    gPlotMoveTo = handMove;
    gPlotLineTo = handLine;
    EXPECT_TRUE(layoutPlotPages(0, 0, regionMaxX, regionMaxY, false));
    int page = 0;
    do {
      const PlotPanelState &s = gPlotPanel;
      std::string name = "panel" + std::to_string(++page) + ".MRK";
      CopyCStringToPascal(name.c_str(), (*gCurPatDoc)->fileInfo.name);
      (*gCurPatDoc)->fileInfo.dirID = folder.dirID;
      if (!gPlotOpen()) {
        ADD_FAILURE() << "no plot file";
        break;
      }
      gHanded.clear();
      gPlotBeginPage(1);
      gPlotSelectCut();
      for (PatInstance **p : placed) {
        DPoint offset{(*p)->position.x - s.x0, (*p)->position.y - s.y0};
        PieceOutlineRec **o = (*p)->outline;
        if (outlineHasPlotNotches(o) && buildOutlineNotchShapes(o)) plotNotchedOutline(o, offset);
        else plotPlainPoly(outlineOutputPoly(o), offset);
      }
      finishPlotFeed();
      gPlotEndPage(s.deviceAlong);
      gPlotClose(1);
      handed.push_back(gHanded);
      files->push_back(folder.dir / ("panel" + std::to_string(page) + ".PLT"));
    } while (!gPlotPanel.nextPanel(0, 0, regionMaxX, regionMaxY) && page < 50);
    if (gNotchShapesBuilt) freeAllNotchShapes();
    gNotchShapesBuilt = 0;
    return handed;
  }

  ScratchFolder folder;
  PlotConfig **config = nullptr, **savedConfig = nullptr;
  FileDialogProcPtr savedDialog = nullptr;
  ProgramKind savedProgram = kProgramDesign;
  std::vector<PatInstance **> placed;
  double regionMaxX = 0, regionMaxY = 0;
};

TEST_F(MarkerPlotFiles, EveryPanelRendersWhereTheDriverWasToldAndStaysInItsPanel) {
  fillMarker();
  (*config)->deviceType = 7;
  (*config)->plotLength = 50;
  (*config)->plotWidth = 12;
  (*config)->scaleX = (*config)->scaleY = 1;
  (*config)->choiceA = 2;
  std::vector<fs::path> files;
  auto handed = plotPanels(&files);
  ASSERT_GE(files.size(), 4u) << "several panels along and across";
  EXPECT_EQ((int)files.size(), gPlotPanel.pageCount);
  const double pu = 25.4 / 1016;  /* millimetres per plotter unit */
  int inked = 0;
  for (size_t k = 0; k < files.size(); k++) {
    SCOPED_TRACE(files[k].filename().string());
    if (handed[k].empty()) continue;
    inked++;
    EXPECT_TRUE(rendersInk(files[k]));
    /* The handed strokes (0.1 mm) in millimetres as the file states them: whole plotter units
     of 0.025 mm. */
    std::vector<Polyline> expect;
    for (const Polyline &s : handed[k]) {
      Polyline mm;
      for (DPoint p : s) {
        EXPECT_TRUE(p.x >= 0 && p.x <= gPlotPanel.deviceAlong && p.y >= 0 &&
                    p.y <= gPlotPanel.deviceAcross)
            << "outside the panel: " << p.x << "," << p.y;
        mm.push_back(DPoint{std::trunc(p.x * 4) * pu, std::trunc(p.y * 4) * pu});
      }
      expect.push_back(mm);
    }
    std::vector<Polyline> drawn = hp2xxStrokes(files[k]);
    ASSERT_FALSE(drawn.empty());
    DPoint e0 = minCorner(expect), d0 = minCorner(drawn);
    for (Polyline &s : expect)
      for (DPoint &p : s) p = DPoint{p.x - e0.x, p.y - e0.y};
    for (Polyline &s : drawn)
      for (DPoint &p : s) p = DPoint{p.x - d0.x, p.y - d0.y};
    /* Within one plotter unit along each axis */
    const double tol = std::sqrt(2.0) * pu + 1e-6;
    for (const Polyline &s : drawn)
      for (DPoint p : s) ASSERT_LE(distToStrokes(p, expect), tol);
    for (const Polyline &s : expect)
      for (DPoint p : s) ASSERT_LE(distToStrokes(p, drawn), tol);
  }
  EXPECT_GE(inked, 4);
}

TEST_F(MarkerPlotFiles, AContinuousCutterCutsEachOutlineWithOnePenDown) {
  fillMarker();
  (*config)->deviceType = 16;
  (*config)->plotLength = 400;
  (*config)->plotWidth = 50;
  (*config)->scaleX = (*config)->scaleY = 1;
  (*config)->choiceA = 2;
  gPlotEndLength = 25;
  std::vector<fs::path> files;
  plotPanels(&files);
  ASSERT_EQ(files.size(), 1u);
  std::ifstream in(files[0], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  size_t pd = 0;
  for (size_t at = text.find("PD"); at != std::string::npos; at = text.find("PD", at + 2)) pd++;
  EXPECT_EQ(pd, placed.size());
  /* The end feed's window: (25 + the window's length) / 5 + 3 cm long */
  EXPECT_NE(text.find("IW"), text.rfind("IW")) << "the header's window and the end feed's";
}

}  // namespace
