/*
 * mrkstartup.cpp: the marker's steps of start-up, the open by path and the handlers of the
 * system's requests (see mrkstartup.h).
 */
#include "marker/app/shell/mrkstartup.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "marker/app/draw/mrkcolors.h"
#include "marker/app/palette/mrkframe.h"
#include "marker/app/shell/mrkcursor.h"
#include "marker/app/shell/mrkevents.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "patmodel/plotdefaults.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/menubar.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "shell/app/aehandlers.h"
#include "shell/app/eventloop.h"
#include "shell/app/init.h"
#include "shell/app/startup.h"
#include "shell/windows/docwindows.h"
#include "storage/files/fileinfo.h"

uint32_t gStartTicks = 0;
unsigned char gAppEventSeen = 0;
short gMrkTextFont = 3;
short gMrkTextSize = 10;

namespace {

const short kStatusAboveFirstLine = 30;
const short kMinGrowHeight = 40 + 205;  /* each layout of a marker window replaces it */
const short kMinGrowWidth = 770;

/* The layer's options as the marker sets them, in their order: the number and its value (the
   address option 88 takes the record of the marker's own), and the area calls. The layer of
   this toolbox has no options to set: the values are kept here, and no result is relied on. */
struct LayerOption {
  short number;
  long value;
};
const LayerOption kaLayerOption[] = {{78, 1}, {41, 1}, {109, 0}, {95, 0}, {67, 1}, {57, 1}, {114, 426}};
const Rect kaLayerArea[] = {{0, 0, 32767, 32767}, {0, 0, 256, 256}, {0, 0, 512, 512}, {0, 0, 0, 0}};

struct MrkLayerRecord {
  long options[sizeof kaLayerOption / sizeof kaLayerOption[0]];
  Rect areas[sizeof kaLayerArea / sizeof kaLayerArea[0]];
};
MrkLayerRecord gLayerRecord;  /* what option 88 points the layer at */

const unsigned char kEmpty[1] = {0};

/* The file-side half of the open by path, shared with the open request: only a marker file,
   not one open already, is opened; the marker window comes to the front either way. */
void openMarkerFile(ConstStringPtr name, long vRef, long dirID) {
  char zName[256];
  CopyPascalStringToC(name, zName);
  if (!isMarkerFileName(zName)) return;
  HiliteMenu(kMrkFileMenu);
  FileInfo info = {};
  setFileInfoFolderFlags(&info, name, vRef, dirID);
  if (gMrkAppHooks.isMarkerFileOpen(&info)) {
    doMessage(kMrkMsgAlreadyOpen);
  } else {
    if (gMrkAppHooks.openMarkerDoc(&info) && gMarkerWindow) ShowWindow(gMarkerWindow);
    if (gMarkerWindow) SelectWindow(gMarkerWindow);
  }
  HiliteMenu(0);
}

} // namespace

void splashTextPos1(Point topLeft, Point, short *h, short *v) {
  *h = (short)(topLeft.h + 174);
  *v = (short)(topLeft.v + 215);
}

void splashTextPos2(Point topLeft, Point, short *h, short *v) {
  *h = (short)(topLeft.h + 194);
  *v = (short)(topLeft.v + 312);
}

void splashTextPos3(Point topLeft, Point, short *h, short *v) {
  *h = (short)(topLeft.h + 170);
  *v = (short)(topLeft.v + 340);
}

void drawMrkStartStatus(void) {
  if (!gSplashWindow) return;
  GrafPtr savedPort;
  GetPort(&savedPort);
  SetPortWindowPort(gSplashWindow);
  TextState state;
  GetPortTextState(&state);
  Rect frame = splashPictureFrame();
  short h = 0, v = 0;
  splashTextPos1(Point{frame.top, frame.left}, Point{frame.bottom, frame.right}, &h, &v);
  Str255 status;
  GetIndString(status, kMrkStatusList, kMrkStatusEntry);
  TextFont(gMrkTextFont);
  TextSize(gMrkTextSize);
  TextFace(normal);
  MoveTo(h, (short)(v - kStatusAboveFirstLine));
  DrawString(status);
  SetPortTextState(&state);
  SetPort(savedPort);
}

void setLayerOptions(void) {
  for (size_t i = 0; i < sizeof kaLayerOption / sizeof kaLayerOption[0]; i++)
    gLayerRecord.options[i] = kaLayerOption[i].value;
  for (size_t i = 0; i < sizeof kaLayerArea / sizeof kaLayerArea[0]; i++)
    gLayerRecord.areas[i] = kaLayerArea[i];
}

namespace {

/* The resource types the marker hands the layer: only its character tables. */
const OSType kaMrkStartResType[] = {FOUR_CC('M', 'a', 'p', 'C'), FOUR_CC('M', 'A', 'P', 'C')};
constexpr short kMrkStartResTypes = sizeof kaMrkStartResType / sizeof kaMrkStartResType[0];

} // namespace

long mrkResTypeCallback(short index, Ptr, long) {
  /* The character tables load as they are stored; no other type is listed, and an index outside
     the list is passed over. */
  (void)index;
  return 1;
}

void fillMrkStartResTypes(StartRec *rec) {
  rec->resTypeCallback = mrkResTypeCallback;
  memset(rec->resTypes, 0, sizeof rec->resTypes);
  memcpy(rec->resTypes, kaMrkStartResType, sizeof kaMrkStartResType);
  static_assert(kMrkStartResTypes <= kStartResTypes, "the start record holds the marker's types");
}

void setLayerOption(short number, long value) {
  for (size_t i = 0; i < sizeof kaLayerOption / sizeof kaLayerOption[0]; i++)
    if (kaLayerOption[i].number == number) gLayerRecord.options[i] = value;
}

long layerOption(short number) {
  for (size_t i = 0; i < sizeof kaLayerOption / sizeof kaLayerOption[0]; i++)
    if (kaLayerOption[i].number == number) return gLayerRecord.options[i];
  return 0;
}

int enoughMemoryToStart(void) {
  MaxApplZone();
  for (int i = 0; i < 3; i++) MoreMasters();
  if (FreeMem() / 1024 < kMrkMinFreeKiB) {
    errorMessage(kMrkErrNoMemory, kEmpty);
    return 0;
  }
  gMemFailed = 0;
  return 1;
}

void checkMemory(void) {
  if (!enoughMemoryToStart()) exit(1);
}

void initScreenLimits(void) {
  Rect screen;
  GetFrameBounds(&screen);
  gDragBounds = Rect{25, 5, (short)(screen.bottom - 5), (short)(screen.right - 5)};
  gGrowLimits = Rect{kMinGrowHeight, kMinGrowWidth, (short)(screen.bottom - screen.top),
                     (short)(screen.right - screen.left)};
}

void initWindowPlaces(void) {
  gUntitledCount = 1;
  initScreenLimits();
  Rect area;
  GetDocumentArea(&area);
  OffsetRect(&area, 0, (short)-area.top);
  gWindowPlaces[0] = Rect{(short)(area.top + 20), area.left, (short)(area.bottom - 50), (short)(area.right - 50)};
  for (int i = 1; i < 3; i++) {
    gWindowPlaces[i] = gWindowPlaces[0];
    OffsetRect(&gWindowPlaces[i], (short)(10 * i), (short)(16 * i));
  }
  for (int32_t &c : gPlaceCounts) c = 0;
  GetIndString(gUntitledPrefix, kMrkUntitledList, kMrkUntitledEntry);
  gMrkTextFont = 3;
  gMrkTextSize = 10;
}

int initMarkerParts(void) {
  gStartTicks = TickCount();
  checkMemory();
  /* The marker's menus into the shared menu table and onto the frame's bar. */
  setupMenuBar();
  initWindowPlaces();
  initMarkerColors();
  initMarkerFrame();
  loadMarkerCursors();
  initPrinting(0);
  return 1;
}

void initMarkerLateParts(void) { gMrkAppHooks.readNestSettingsFile(); }

int isMarkerFileName(const char *name) { return nameEndsWithNoCase(name, ".MRK"); }

void openDocByPath(const char *path) {
  char copy[kPathBytes];
  if (!path || !unquotePath(path, copy, sizeof copy)) return;
  FSSpec spec;
  memset(&spec, 0, sizeof spec);
  PathToFSSpec(copy, &spec);  /* a missing file still has its name */
  if (spec.name[0] == 0) return;
  Str255 name;
  int16_t vRef = 0;
  int32_t dirID = 0;
  if (splitOpenPath(copy, name, &vRef, &dirID)) openMarkerFile(name, vRef, dirID);
}

int isOtherRegularFile(const char *path) {
  char z[kPathBytes];
  if (!unquotePath(path, z, sizeof z) || strlen(z) > 255) return 0;
  struct stat st;
  return stat(z, &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

/* The untitled markers the last session kept at its end are offered once, at the first
   request of the run; the number opened. */
int offerKeptMarkersOnce(void) {
  static Boolean bOffered = 0;
  if (bOffered) return 0;
  bOffered = 1;
  return gMrkAppHooks.offerKeptMarkers();
}

}  // namespace

OSErr handleOpenAppEvent(const AppleEvent *, AppleEvent *, long) {
  if (gAppEventSeen) return noErr;
  dismissSplash();
  /* A recovered marker takes the place of the empty one. */
  if (offerKeptMarkersOnce() == 0) {
    HiliteMenu(kMrkFileMenu);
    gMrkAppHooks.newUntitledMrkWindow();
    HiliteMenu(0);
  }
  gAppEventSeen = 1;
  return noErr;
}

OSErr handleOpenDocsEvent(const AppleEvent *event, AppleEvent *, long) {
  dismissSplash();
  offerKeptMarkersOnce();
  AEDescList list;
  long count = 0;
  OSErr err = getRequestDocList(event, &list, &count);
  if (err != noErr) return err;
  for (long i = 1; i <= count; i++) {
    FSSpec spec;
    AEKeyword keyword;
    DescType type;
    long size = 0;
    err = AEGetNthPtr(&list, i, typeFSS, &keyword, &type, &spec, (long)sizeof spec, &size);
    if (err != noErr) continue;
    FInfo finfo = {};
    err = FSpGetFInfo(&spec, &finfo);
    if (err == noErr) openMarkerFile(spec.name, spec.vRefNum, spec.parID);
  }
  HiliteMenu(0);
  AEDisposeDesc(&list);
  return err;
}

OSErr handlePrintDocsEvent(const AppleEvent *, AppleEvent *, long) {
  internalMessageC("Can't print");
  return noErr;
}

OSErr handleQuitEvent(const AppleEvent *, AppleEvent *, long) {
  doQuit();
  return noErr;
}
