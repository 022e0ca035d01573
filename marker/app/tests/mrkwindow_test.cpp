// The marker windows on the headless display: a window made for a marker built in memory takes
// its place, becomes current and names its title; its update draws the fabric into the base
// layer and composes the overlay from it; disposal gives the place and the current marker back.
// A resume draws the front window again whole, the update ends the resized option and checks
// the sources of a marker read from its file; controls take a font; the start record lists the
// marker's resource types.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "marker/app/commands/mrksources.h"
#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkstartup.h"
#include "marker/app/shell/mrkview.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/model/refreshhooks.h"
#include "marker/model/tests/placedfixture.h"
#include "output/draw/drawcolors.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/startrec.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/util/environment.h"
#include "services/util/program.h"
#include "shell/app/apphooks.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/winbuffers.h"

namespace {

class MrkWindow : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    savedProgram = gProgram;
    gProgram = kProgramMarker;
    gColorOn = 1;
    initMarkerColors();
    savedApp = gMrkAppHooks;
    savedShell = gMrkShellHooks;
    savedWait = gAppHooks.waitEvent;
    savedMenus = gMrkMenuHooks;
    savedRefresh = gRefreshHooks;
    installMarkerWindows();
  }
  void TearDown() override {
    while (gMarkerWindow) disposeMarkerWindow(gMarkerWindow);
    for (WindowPtr w = GetWindowList(); w;) {
      WindowPtr next = GetNextWindow(w);
      disposeMarkerWindow(w);
      w = next;
    }
    gMrkAppHooks = savedApp;
    gMrkShellHooks = savedShell;
    gAppHooks.waitEvent = savedWait;
    gMrkMenuHooks = savedMenus;
    gRefreshHooks = savedRefresh;
    gMarkerViewScale = 1.0;
    gProgram = savedProgram;
    UiTest::TearDown();
  }
  /* The fabric 500 × 150 model units at scale 1 in outline mode (pale grey), below the band. */
  static void buildFabric(MrkDoc **doc) {
    MrkOptionRec *o = *(*doc)->options;
    o->fabricRect = {0, 0, 500, 150};
    o->paneRect = {0, 175, 860, 600};
    o->markerLength = 400;
    o->flags = 0;
    (*(*doc)->params)->fabricWidth = 300;
    (*(*doc)->params)->mmPerUnit = 2;
    (*(*(*doc)->patDoc)->state)->scale = 1.0;
    gMarkerViewScale = 1.0;
    markAllOutlines(doc);
  }
  static uint32_t pixelOf(OffscreenLayerHandle layer, int h, int v) {
    GWorldPtr world = getLayerWorld(layer);
    PixMapHandle pm = GetGWorldPixMap(world);
    const uint8_t *base = (const uint8_t *)GetPixBaseAddr(pm);
    return ((const uint32_t *)(base + (long)v * GetPixRowBytes(pm)))[h] & 0xFFFFFF;
  }
  static bool near(uint32_t p, RGBColor c) {
    const uint32_t q = ((uint32_t)(c.red >> 8) << 16) | ((uint32_t)(c.green >> 8) << 8) | (c.blue >> 8);
    for (int s = 0; s <= 16; s += 8)
      if (abs((int)((p >> s) & 0xFF) - (int)((q >> s) & 0xFF)) > 1) return false;
    return true;
  }
  static std::string titleOf(WindowPtr w) {
    Str255 t;
    GetWTitle(w, t);
    return std::string((const char *)t + 1, t[0]);
  }
  static void setTitle(WindowPtr w, const std::string &s) {
    Str255 t;
    t[0] = (unsigned char)s.size();
    memcpy(t + 1, s.data(), s.size());
    SetWTitle(w, t);
  }
  ProgramKind savedProgram = kProgramDesign;
  MrkAppHooks savedApp{};
  MrkShellHooks savedShell{};
  MrkMenuHooks savedMenus{};
  RefreshHooks savedRefresh{};
  Boolean (*savedWait)(EventMask, EventRecord *, uint32_t, RgnHandle, short) = nullptr;
};

TEST_F(MrkWindow, NewWindowsTakeTheirPlacesBecomeCurrentAndGiveEverythingBack) {
  WindowPtr a = newMarkerWindow();
  ASSERT_NE(a, nullptr);
  MrkDoc **docA = windowMarker(a);
  ASSERT_NE(docA, nullptr);
  EXPECT_EQ(gMarkerWindow, a);
  EXPECT_EQ(gCurMarker, docA);
  EXPECT_EQ(titleOf(a), "");
  EXPECT_FALSE(IsWindowVisible(a)) << "a new window waits hidden until it is read";
  EXPECT_EQ((*mrkWindowRec(a))->kind, kMrkWinMarker);
  ASSERT_NE((*mrkWindowRec(a))->buffers, nullptr);

  WindowPtr b = newMarkerWindow();
  ASSERT_NE(b, nullptr);
  MrkDoc **docB = windowMarker(b);
  EXPECT_NE(docB, docA);
  EXPECT_EQ(gCurMarker, docB);
  Rect ra, rb;
  GetWindowContentRect(a, &ra);
  GetWindowContentRect(b, &rb);
  EXPECT_EQ(rb.left - ra.left, 10);
  EXPECT_EQ(rb.top - ra.top, 16);
  EXPECT_EQ(gMrkPlaceCounts[0], 1);
  EXPECT_EQ(gMrkPlaceCounts[1], 1);

  /* The model's and the shell's hooks reach the windows. */
  setTitle(b, "two.MRK");
  Str255 t;
  EXPECT_EQ(gMrkShellHooks.markerWindowTitle(t), 1);
  EXPECT_EQ(std::string((const char *)t + 1, t[0]), "two.MRK");
  EXPECT_EQ(gMrkShellHooks.findMarkerWindow(docA), a);
  EXPECT_EQ(gMrkShellHooks.findMarkerWindow(nullptr), nullptr);
  EXPECT_EQ(gMrkAppHooks.frontMarker(b), docB);

  /* A window that is not a marker window has no record and no marker. */
  Rect pb = {50, 50, 200, 300};
  static const unsigned char kTitle[] = {5, 'o', 't', 'h', 'e', 'r'};
  WindowPtr other = NewCWindow(nullptr, &pb, kTitle, 0, zoomDocProc, kWindowInFront, 1, 0);
  SetWindowKind(other, userKind);
  EXPECT_EQ(mrkWindowRec(other), nullptr);
  EXPECT_EQ(windowMarker(other), nullptr);
  DisposeWindow(other);

  /* A marker without a window: none found. */
  MrkDoc **loose = newMarkerDoc();
  EXPECT_EQ(findMarkerWindow(loose), nullptr);
  disposeMarkerDoc(loose);

  disposeMarkerWindow(b);
  EXPECT_EQ(gMarkerWindow, nullptr);
  EXPECT_EQ(gCurMarker, nullptr);
  EXPECT_EQ(gMrkShellHooks.markerWindowTitle(t), 0);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(gMrkPlaceCounts[1], 0);
  /* The freed place is the least used again. */
  WindowPtr c = newMarkerWindow();
  Rect rc;
  GetWindowContentRect(c, &rc);
  EXPECT_EQ(rc.left, rb.left);
  EXPECT_EQ(findMarkerWindow(docA), a);
}

TEST_F(MrkWindow, TheUpdateDrawsTheFabricIntoTheBaseLayerAndTheOverlayOverIt) {
  WindowPtr w = newMarkerWindow();
  ASSERT_NE(w, nullptr);
  MrkDoc **doc = windowMarker(w);
  buildFabric(doc);
  /* Another window current: the update makes w current only while it draws. */
  WindowPtr other = newMarkerWindow();
  MrkDoc **otherDoc = gCurMarker;
  ShowWindow(w);
  SelectWindow(w);
  gMarkerWindow = other;
  gCurMarker = otherDoc;

  /* What an update event of w does. */
  updateMarkerWindow(w, 0);
  EXPECT_EQ(gMarkerWindow, other);
  EXPECT_EQ(gCurMarker, otherDoc);

  WinBuffersRec *buffers = (*mrkWindowRec(w))->buffers;
  ASSERT_NE(buffers, nullptr);
  ASSERT_NE(getLayerWorld(buffers->base), nullptr);
  ASSERT_NE(getLayerWorld(buffers->overlay), nullptr);
  /* Model (0, 0) lies at the pane's left edge, 25 below its top: the fabric from (0, 200). */
  struct Case {
    int h, v;
    bool fabric;
  } aCase[] = {{5, 205, true}, {250, 275, true}, {495, 345, true}, {700, 275, false}, {250, 400, false}};
  for (const Case &c : aCase) {
    const uint32_t base = pixelOf(buffers->base, c.h, c.v);
    if (c.fabric) EXPECT_TRUE(near(base, gMrkColorTable[kMrkPaleGrey1])) << c.h << "," << c.v << " " << std::hex << base;
    else EXPECT_TRUE(near(base, gPaneBackColor)) << c.h << "," << c.v << " " << std::hex << base;
    EXPECT_EQ(pixelOf(buffers->overlay, c.h, c.v), base) << "nothing selected: the overlay is the base";
  }
}

TEST_F(MrkWindow, TheSelectionIsDrawnInTheOverlayOnlyAndAnUnselectedPieceInBoth) {
  WindowPtr w = newMarkerWindow();
  ASSERT_NE(w, nullptr);
  MrkDoc **own = windowMarker(w);
  {
    MarkerFixture m;
    buildFabric(m.doc);
    (*(*m.doc)->options)->flags = kMrkShowFilled;  /* filled pieces on the plain fabric */
    PatInstance **still = m.place(m.entry(0, 60, 40, 4), 20, 20, 0);
    PatInstance **chosen = m.place(m.entry(1, 60, 40, 4), 200, 20, 0);
    ASSERT_NE(still, nullptr);
    ASSERT_NE(chosen, nullptr);
    (*still)->flags &= (uint8_t)~kInstSelected;
    (*chosen)->flags |= kInstSelected;
    markAllOutlines(m.doc);
    setWindowMarker(w, m.doc);
    EXPECT_EQ(windowMarker(w), m.doc);
    EXPECT_EQ(gCurMarker, m.doc) << "the current window's marker follows";
    ShowWindow(w);
    redrawMarkerWindow(w);
    WinBuffersRec *buffers = (*mrkWindowRec(w))->buffers;
    /* An empty spot of the fabric (before the end line at 400) gives its colour. */
    const uint32_t fabric = pixelOf(buffers->base, 300, 320);
    /* Piece interiors (model + (0, 200) in the window). */
    const int stillH = 50, stillV = 240, chosenH = 230, chosenV = 240;
    EXPECT_NE(pixelOf(buffers->base, stillH, stillV), fabric) << "the unselected piece is in the base";
    EXPECT_EQ(pixelOf(buffers->base, chosenH, chosenV), fabric) << "the selection is not in the base";
    EXPECT_EQ(pixelOf(buffers->overlay, stillH, stillV), pixelOf(buffers->base, stillH, stillV));
    EXPECT_NE(pixelOf(buffers->overlay, chosenH, chosenV), fabric) << "the overlay draws the selection";
    /* The window gets its own marker back before the fixture's goes. */
    setWindowMarker(w, own);
  }
  EXPECT_EQ(windowMarker(w), own);
}

TEST_F(MrkWindow, AnUpdateEventOfAMarkerWindowIsTakenFromTheWait) {
  WindowPtr w = newMarkerWindow();
  buildFabric(windowMarker(w));
  ShowWindow(w);
  EventRecord e;
  e.what = updateEvt;
  e.message = 0;
  e.modifiers = 0;
  /* Build the event the platform would post for w. */
  InvalWindowRect(w, &gMrkPanes[0]);
  bool sawUpdate = false;
  for (int i = 0; i < 8 && !sawUpdate; i++) {
    if (!GetNextEvent(updateMask, &e)) break;
    if (e.what == updateEvt && GetEventWindow(&e) == w) sawUpdate = true;
  }
  ASSERT_TRUE(sawUpdate);
  EXPECT_EQ(takeMarkerWindowEvent(&e), 1);
  WinBuffersRec *buffers = (*mrkWindowRec(w))->buffers;
  EXPECT_TRUE(near(pixelOf(buffers->base, 250, 275), gMrkColorTable[kMrkPaleGrey1]));
  /* Other events and other windows' events go on to the shared routing. */
  EventRecord key = e;
  key.what = keyDown;
  EXPECT_EQ(takeMarkerWindowEvent(&key), 0);
}

/* True when the layer has nothing left to redraw within the window's port (the marker pane
   reaches below it). */
bool layerClean(OffscreenLayerHandle layer, WindowPtr w) {
  Rect port;
  GetWindowPortBounds(w, &port);
  RgnHandle inside = NewRgn();
  RectRgn(inside, &port);
  SectRgn(inside, (*layer)->dirty, inside);
  const bool clean = EmptyRgn(inside);
  DisposeRgn(inside);
  return clean;
}

// Coming back from the background activates the front marker window and draws it again whole,
// once; going there deactivates it. The update ends the resized option that a grow or zoom of
// the window sets, and checks the source files of a marker read from its file once, unless
// the general setting turns that check off.
TEST_F(MrkWindow, AResumeRedrawsTheWindowOnceAndTheUpdateEndsTheResizeAndChecksTheSources) {
  WindowPtr w = newMarkerWindow();
  buildFabric(windowMarker(w));
  ShowWindow(w);
  SelectWindow(w);
  WinBuffersRec *buffers = (*mrkWindowRec(w))->buffers;
  /* A click in the zoom box sets the option, released inside or not. */
  zoomBoxClick(w, Point{0, 0}, inZoomOut);
  EXPECT_EQ(layerOption(kLayerOptionResized), 1);
  updateMarkerWindow(w, 0);
  EXPECT_EQ(layerOption(kLayerOptionResized), 0);
  ASSERT_TRUE(layerClean(buffers->base, w));

  const EventRecord resume{osEvt, (1u << 24) | 1, 0, {0, 0}, 0}, suspend{osEvt, 1u << 24, 0, {0, 0}, 0};
  resumeMarkerWindow(&suspend);
  EXPECT_EQ((*mrkWindowRec(w))->active, 0);
  gResumeRedraw = 1;  /* as the shared handling of the resume sets it */
  resumeMarkerWindow(&resume);
  EXPECT_EQ((*mrkWindowRec(w))->active, 1);
  EXPECT_EQ(gResumeRedraw, 0);
  EXPECT_FALSE(layerClean(buffers->base, w)) << "the whole window is drawn again";
  Rect port, dirty;
  GetWindowPortBounds(w, &port);
  GetRegionBounds((*buffers->overlay)->dirty, &dirty);
  EXPECT_EQ(dirty.right - dirty.left, port.right - port.left);
  EXPECT_EQ(dirty.bottom - dirty.top, port.bottom - port.top);
  updateMarkerWindow(w, 0);
  activateMrkWindow(w);
  EXPECT_TRUE(layerClean(buffers->base, w)) << "an activation without a resume draws nothing more";

  MrkOptionRec *o = *(*windowMarker(w))->options;
  const uint8_t savedFlag = gGeneralFlagB;
  struct Case {
    uint8_t setting;
    long checks;
    bool pendingAfter;
  } aCase[] = {{1, 1, false}, {0, 0, true}};
  for (const Case &c : aCase) {
    gGeneralFlagB = c.setting;
    const long before = gSourceChecksNotRun;
    o->flags |= kMrkOptSourcesPending;
    updateMarkerWindow(w, 0);
    updateMarkerWindow(w, 0);
    EXPECT_EQ(gSourceChecksNotRun - before, c.checks) << int(c.setting);
    EXPECT_EQ((o->flags & kMrkOptSourcesPending) != 0, c.pendingAfter) << int(c.setting);
  }
  gGeneralFlagB = savedFlag;
}

// A control takes the font and size as the port takes them; the port keeps its own.
TEST_F(MrkWindow, AControlTakesTheFontAndThePortKeepsItsOwn) {
  WindowPtr w = newMarkerWindow();
  SetPortWindowPort(w);
  TextFont(geneva);
  TextSize(10);
  Rect r = {10, 10, 30, 90};
  ControlHandle button = NewControl(w, &r, (ConstStringPtr) "\x02OK", 1, 0, 0, 1, pushButProc, 0);
  ASSERT_NE(button, nullptr);
  setControlFont(button, monaco, 18);
  short font = 0, size = 0;
  GetControlTextFont(button, &font, &size);
  EXPECT_EQ(font, monaco);
  EXPECT_EQ(size, 18);
  TextState now;
  GetPortTextState(&now);
  EXPECT_EQ(now.txFont, geneva);
  EXPECT_EQ(now.txSize, 10);
  setControlFont(nullptr, monaco, 18);
  DisposeControl(button);
}

// The start record of the marker lists only its character tables, which load as stored; a
// type design swaps ('HEX#') is not the marker's and stays as it is.
TEST_F(MrkWindow, TheMarkersStartRecordListsOnlyItsCharacterTables) {
  StartRec rec = {};
  rec.recSize = sizeof rec;
  rec.version = kStartRecVersion;
  fillMrkStartResTypes(&rec);
  EXPECT_EQ(rec.resTypes[0], FOUR_CC('M', 'a', 'p', 'C'));
  EXPECT_EQ(rec.resTypes[1], FOUR_CC('M', 'A', 'P', 'C'));
  EXPECT_EQ(rec.resTypes[2], 0u);
  ASSERT_EQ(tbStartLayer(&rec), 1);
  char hex[] = {0x01, 0x02}, map[] = {0x05, 0x06};
  tbResourceLoaded(FOUR_CC('H', 'E', 'X', '#'), hex, 2);
  tbResourceLoaded(FOUR_CC('M', 'A', 'P', 'C'), map, 2);
  EXPECT_EQ(hex[0], 0x01);
  EXPECT_EQ(map[0], 0x05);
  for (short index : {0, 1, 2, -1}) EXPECT_EQ(mrkResTypeCallback(index, map, 2), 1);
  tbStopLayer();
}

}  // namespace
