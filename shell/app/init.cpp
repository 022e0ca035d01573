/*
 * init.cpp: toolbox and application initialisation and the splash window (see init.h).
 *
 * The resource file is checked by loading the fatal alert template (500): every message of the
 * program lives in the resource file, so without it nothing else can be said, and the failure is
 * told with text built in here.
 */
#include "shell/views/zoom.h"
#include "shell/views/zoomctl.h"
#include "shell/app/init.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "output/draw/drawglobals.h"
#include "output/plot/strokefont.h"
#include "patmodel/imagelib.h"
#include "patmodel/plotconfig.h"
#include "patmodel/plotdefaults.h"
#include "patmodel/startsteps.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "platform/winsvc/tooltip.h"
#include "shell/app/aehandlers.h"
#include "shell/app/apphooks.h"
#include "shell/app/clipexchange.h"
#include "services/util/chartables.h"
#include "services/util/environment.h"
#include "shell/app/eventloop.h"
#include "shell/app/startup.h"
#include "shell/help/help.h"
#include "services/menubar/menubar.h"
#include "services/prefs/startprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/util/layerinfo.h"
#include "services/util/pstrconcat.h"
#include "services/util/versioninfo.h"
#include "shell/windows/docwindows.h"
#include "storage/database/dbprefs.h"
#include "storage/files/fileinfo.h"

short gAppResFile = -1;
WindowPtr gSplashWindow = nullptr;
PicHandle gSplashPicture = nullptr;
uint16_t gTrackEventMask = 0;
void *gMemReserve = nullptr;
PlotConfig *gDefPlotConfig = nullptr;

namespace {

const ResType kAlertResType = FOUR_CC('A', 'L', 'R', 'T');
const ResType kPictResType = FOUR_CC('P', 'I', 'C', 'T');
const short kFatalAlertID = 500;
const short kSplashWindowID = 129;
const short kSplashPictureID = 6001;
const uint32_t kSplashHoldTicks = 120;  /* the splash stands two seconds after start-up */
const short kPromptList = 1005;
const short kPromptStarting = 22;
const short kPromptProgramName = 14;
const short kErrNoMemoryToStart = 5;
const short kErrNeedsFPU = 25;  /* entry of the error list: no floating-point unit */
const long kMinFreeKiB = 50;
const uint16_t kTrackMask = 62;  /* mouse-down, mouse-up, key-down, key-up, auto-key */

const RGBColor kSplashTitleColor = {0x2D2D, 0x5454, 0x7979};

void drawLine(short h, short v, ConstStringPtr text) {
  MoveTo(h, v);
  DrawString(text);
}

} // namespace

Rect splashPictureFrame(void) {
  Rect r = {0, 0, 0, 0};
  if (gSplashPicture) QDGetPictureBounds(gSplashPicture, &r);
  return Rect{0, 0, (short)(r.bottom - r.top), (short)(r.right - r.left)};
}

void initToolbox(void) {
  /* Drawing, fonts and windows are ready on first use; pending events are discarded so that
     nothing typed before start reaches the program. */
  FlushEvents(everyEvent, 0);
  checkResourceFile();
  checkEnvironment();
  initFileGlobals();
  initDrawingGlobals();
  installCodeTables();
  gAppHooks.loadStartPrefs();
  openSplashWindow();
  drawSplash();
  gAppHooks.drawStartStatus();
  InitMenus();
  InitDialogs(nullptr);
  InitCursor();
}

void checkEnvironment(void) {
  SysEnvirons(2, &gSysEnv);
  gColorOn = gSysEnv.hasColorQD ? 1 : 0;
  gHasWaitEvent = layerRoutineAvailable(0xA860) ? 1 : 0;
  gHasGestalt = layerRoutineAvailable(0xA1AD) ? 1 : 0;
  if (gNeedsFPU && !gSysEnv.hasFPU) {
    static const unsigned char kEmpty[1] = {0};
    errorMessage(kErrNeedsFPU, kEmpty);
    exit(1);
  }
  gInBackground = 0;
}

void checkResourceFile(void) {
  if (!GetResource(kAlertResType, kFatalAlertID)) {
    SysBeep(20);
    resourceFileFailure();
    exit(1);
  }
  gAppResFile = CurResFile();
  gRegionCode = getVersRegionCode();
}

void resourceFileFailure(void) {
  /* Standard error always hears it, so a run without a screen (or a script) is told too. */
  static const char kzLine1[] = "Can't open resource file.";
  static const char kzLine2[] = "Click mouse to exit.";
  fprintf(stderr, "%s\n%s\n", kzLine1, kzLine2);
  Rect bounds = {60, 152, 132, 356};
  WindowPtr window = NewCWindow(nullptr, &bounds, (ConstStringPtr) "\0", 1, dBoxProc, kWindowInFront, 0, 0);
  if (window) {
    SetPortWindowPort(window);
    TextFont(systemFont);
    Str255 line;
    CopyCStringToPascal(kzLine1, line);
    drawLine(4, 20, line);
    CopyCStringToPascal(kzLine2, line);
    drawLine(4, 40, line);
  }
  /* Wait for the press; other events are dropped. When no more input can come, the wait ends
     there instead of spinning. */
  EventRecord event;
  for (;;) {
    if (WaitNextEvent(everyEvent, &event, 60, nullptr)) {
      if (event.what == mouseDown) break;
      if (event.what == updateEvt && GetEventWindow(&event)) {
        BeginUpdate(GetEventWindow(&event));
        EndUpdate(GetEventWindow(&event));
      }
    } else if (tbNoMoreEvents()) {
      break;
    }
  }
  if (window) DisposeWindow(window);
}

namespace {

/* Tip texts come from the resources, in the documents' character set. */
void translateTipText(long count, unsigned char *text) { translateChars(count, text, kToHostChars); }

}  // namespace

void drawDesignStartStatus(void) {
  Str255 status;
  GetIndString(status, kPromptList, kPromptStarting);
  drawSplashStatus(status);
}

int initApplication(void) {
  setPlatformOptions();
  initCharTables();
  gTooltipTextHook = translateTipText;
  if (!gAppHooks.initProgramParts()) return 0;
  installAEHandlers();
  initSizeNameBuffers();
  buildStrokeFont();
  gTrackEventMask = kTrackMask;
  gAppHooks.initLateParts();
  readDbPreferences();
  return 1;
}

int initDesignParts(void) {
  checkWindowsVersion();
  startImageLibrary();
  initMemory();
  setupMenuBar();
  /* The frame's own Help menu stands behind the program's menus. */
  installFrameMenu();
  initDocWindows();
  /* The wheel, the middle button and the space bar reach the views as key events. */
  initRealSizeZoom();
  SetRawInputProc(docWndProc);
  initScrap();
  installClipExchange();
  initPrinting(0);
  buildHelpIndex();
  gAppHooks.initDigitizerKind();
  initPlotDefaults();
  /* Nothing later works without the default plot configuration. */
  return allocDefPlotConfig();
}

void setPlatformOptions(void) {
  /* The layer's options choose behaviours of the host layer this toolbox does not have; each
     program sets the values it was made with (design none), and relies on no result. */
  gAppHooks.setLayerOptions();
}

void initMemory(void) {
  MaxApplZone();
  for (int i = 0; i < 3; i++) MoreMasters();
  if (FreeMem() / 1024 < kMinFreeKiB) {
    static const unsigned char kEmpty[1] = {0};
    errorMessage(kErrNoMemoryToStart, kEmpty);
    exit(1);
  }
  gMemFailed = 0;
  gMemReserve = NewPtr(512);
  if (gMemReserve) SetMemReserve((Ptr)gMemReserve);
}

void initScrap(void) {
  LoadScrap();
  gAppHooks.openPrivateScrap();
}

int allocDefPlotConfig(void) {
  gDefPlotConfig = (PlotConfig *)NewPtrClear(sizeof(PlotConfig));
  allocFailed(gDefPlotConfig);
  if (fatalIfNil(gDefPlotConfig)) return 0;
  initPlotConfig(nullptr, &gDefPlotConfig);
  return 1;
}

void openSplashWindow(void) {
  WindowPtr window = GetNewCWindow(kSplashWindowID, nullptr, kWindowInFront);
  if (!window) return;
  SetPortWindowPort(window);
  gSplashPicture = (PicHandle)GetResource(kPictResType, kSplashPictureID);
  if (!gSplashPicture) {
    DisposeWindow(window);
    return;
  }
  WindowInfoRec **info = (WindowInfoRec **)NewHandleClear(sizeof(WindowInfoRec));
  if (fatalIfNil(info)) {
    DisposeWindow(window);
    return;
  }
  (*info)->winType = kWinSplash;
  (*info)->scrollInfo = nullptr;
  setWindowInfo(window, info);
  gSplashWindow = window;
  Rect frame = splashPictureFrame();
  short width = frame.right, height = frame.bottom;
  SizeWindow(window, width, height, 0);
  Rect screen;
  GetFrameBounds(&screen);
  short screenWidth = (short)(screen.right - screen.left), screenHeight = (short)(screen.bottom - screen.top);
  short left = (short)(screenWidth / 2 - width / 2);
  short top = (short)((short)(screenHeight / 2.3) - height / 2);
  MoveWindow(window, left, top, 0);
  ShowWindow(window);
}

void drawSplash(void) {
  if (!gSplashWindow || !gSplashPicture) return;
  GrafPtr savedPort;
  GetPort(&savedPort);
  SetPortWindowPort(gSplashWindow);
  PenState pen;
  GetPenState(&pen);
  Rect port;
  GetWindowPortBounds(gSplashWindow, &port);
  DrawPicture(gSplashPicture, &port);
  SetPenState(&pen);
  Rect frame = splashPictureFrame();
  drawVersionText(&frame);
  SetPort(savedPort);
  gAppHooks.splashDrawn();
}

void setSplashTitleStyle(void) {
  TextFont(gLabelFont);
  TextSize(18);
  TextFace(bold);
  RGBForeColor(&kSplashTitleColor);
}

void drawVersionText(const Rect *frame) {
  TextState text;
  GetPortTextState(&text);
  RGBColor fore;
  GetForeColor(&fore);
  Str255 line1, version, hotFix, third;
  GetIndString(line1, kPromptList, kPromptProgramName);
  getVersionInfo(version, hotFix, third);
  concatPStrMax(line1, version, line1);
  setSplashTitleStyle();
  short h = 0, v = 0;
  gAppHooks.splashTextPos(1, frame, &h, &v);
  drawLine(h, v, line1);
  TextSize(14);
  TextFace(normal);
  gAppHooks.splashTextPos(2, frame, &h, &v);
  drawLine(h, v, hotFix);
  TextSize(16);
  gAppHooks.splashTextPos(3, frame, &h, &v);
  drawLine(h, v, third);
  RGBForeColor(&fore);
  SetPortTextState(&text);
}

void splashLinePos(int line, const Rect *frame, short *h, short *v) {
  static const short kaOffset[3][2] = {{174, 215}, {174, 235}, {194, 312}};
  int i = line >= 1 && line <= 3 ? line - 1 : 0;
  *h = (short)(frame->left + kaOffset[i][0]);
  *v = (short)(frame->top + kaOffset[i][1]);
}

void drawSplashStatus(ConstStringPtr text) {
  if (!gSplashWindow || !text) return;
  GrafPtr savedPort;
  GetPort(&savedPort);
  SetPortWindowPort(gSplashWindow);
  TextState state;
  GetPortTextState(&state);
  RGBColor fore;
  GetForeColor(&fore);
  setSplashTitleStyle();
  TextSize(9);
  TextFont(gLabelFont);
  Rect frame = splashPictureFrame();
  drawLine((short)(frame.left + 174), (short)(frame.top + 185), text);
  RGBForeColor(&fore);
  SetPortTextState(&state);
  SetPort(savedPort);
}

void dismissSplash(void) {
  if (!gSplashWindow) return;
  EventRecord event;
  /* Start-up is done: the splash stays a moment for the user to see it, or until a click or a
     key, and then goes by itself. The wait is a real one, not a poll. */
  const uint32_t until = TickCount() + kSplashHoldTicks;
  for (;;) {
    const int32_t left = (int32_t)(until - TickCount());
    if (left <= 0) break;
    if (WaitNextEvent((EventMask)(gTrackEventMask + updateMask), &event, (uint32_t)left, nullptr)) {
      if (event.what == mouseDown || event.what == keyDown) break;
      if (event.what == updateEvt) {
        WindowPtr window = GetEventWindow(&event);
        if (!window) continue;
        BeginUpdate(window);
        if (window == gSplashWindow) drawSplash();
        EndUpdate(window);
      }
    } else if (tbNoMoreEvents() || EventAvail(highLevelEventMask, nullptr)) {
      /* No input can come, or the frame is being closed: nobody is left to click. */
      break;
    }
  }
  WindowInfoRec **info = getWindowInfo(gSplashWindow);
  setWindowInfo(gSplashWindow, nullptr);
  DisposeHandle((Handle)info);
  DisposeWindow(gSplashWindow);
  gSplashWindow = nullptr;
}
