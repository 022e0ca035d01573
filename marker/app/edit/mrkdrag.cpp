/*
 * mrkdrag.cpp: the drag, the nudge and the groups joined to the marker shell (see mrkdrag.h).
 */
#include "marker/app/edit/mrkdrag.h"

#include <string.h>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/groupcmds.h"
#include "marker/app/edit/mrktrack.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkview.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/draghooks.h"
#include "marker/model/dragpieces.h"
#include "marker/model/markerhooks.h"
#include "marker/model/piecegroups.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/events.h"
#include "services/menubar/cmdtrace.h"

namespace {

/* The placement commands' drag: from the press to the release (a release that came already,
   as with a click, ends it at once). */
int trackDrag(Point start, int, double *dx, double *dy, PatInstance ***extra) {
  DPoint total = {0, 0};
  const bool changed = dragSelection(start, kDragEndAtMouseUp, &total, extra);
  *dx = total.x;
  *dy = total.y;
  traceCmd("trackDragPieces", (int32_t)total.x, (int32_t)total.y, changed, 0);
  return changed ? 1 : 0;
}

int duplicateCopies(void) { return duplicateSelection() ? 1 : 0; }

int deleteWithUndo(void) { return deleteSelectionCmd(); }

WindowPtr markChanged(WindowPtr window) {
  setMarkerDirty(window);
  return window;
}

PatInstance **placeWithUndo(MPieceRec **entry, int32_t orientation, DPoint at, MrkDoc **doc) {
  PatInstance **p = placePieceAt(entry, orientation, at.x, at.y, 0, doc);
  if (p) {
    recordPlaceUndo();
    markSelection();
  }
  return p;
}

int askBeyondStock(void) { return confirmExtraPiece() ? 1 : 0; }

int zoomAboutPoint(WindowPtr, int in, Point where) { return zoomMarkerStep(where, in ? 1 : 2, 1); }

/* The window point as the trackers' pane point (the pane origin added). */
int scrollTowards(WindowPtr window, Point where) {
  int32_t h = 0, v = 0;
  getMarkerOrigin(window, &h, &v);
  Point pane;
  pane.h = (short)(where.h + h);
  pane.v = (short)(where.v + v);
  return gMrkTrackHooks.autoScrollTowards(pane);
}

void redrawThroughLayers(WindowPtr window) { updateMarkerWindow(window, 0); }

int checkOnDrop(void) { return gCheckOverlapWhileDragging != 0; }

/* Marker > Duplicate Group: the selected group laid again for every size with stock against
   the selected guide line; the copies, selected, are one step of undo. */
long fillGroupCmd(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  const int32_t firstNew = (*doc)->nextInstanceId;
  if (!fillWithGroup()) return 0;
  clearPieceSelection(1);
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c))
    if ((*p)->id >= firstNew) selectPatInstance(p);
  recountMrkSelection();
  recordPlaceUndo();
  markSelection();
  invalSelection();
  return 1;
}

long (*gRunBefore)(const char *, int32_t) = nullptr;

long runDragCommand(const char *zName, int32_t arg) {
  if (strcmp(zName, "duplicateGroupCmd") == 0) {
    traceCmd(zName, arg, 0, 0, 0);
    return fillGroupCmd();
  }
  return gRunBefore ? gRunBefore(zName, arg) : 0;
}

} // namespace

void installMarkerDrag(void) {
  gMrkPlaceHooks.trackDragPieces = trackDrag;
  gMrkPlaceHooks.duplicateSelection = duplicateCopies;
  gMrkDragHooks.deleteSelectedPieces = deleteWithUndo;
  gMrkDragHooks.setMarkerDirty = markChanged;
  gMrkDragHooks.placePieceWithUndo = placeWithUndo;
  gMrkDragHooks.askPlaceBeyondStock = askBeyondStock;
  gMrkDragHooks.duplicateGroup = duplicateGroup;
  gMrkDragHooks.zoomAbout = zoomAboutPoint;
  gMrkDragHooks.autoScroll = scrollTowards;
  gMrkDragHooks.redrawWindow = redrawThroughLayers;
  gMrkDragHooks.checkOverlapOnDrop = checkOnDrop;
  gMrkEditHooks.lastUndoMove = getLastMoveVector;
  if (gMrkCmdHooks.run != runDragCommand) {
    gRunBefore = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runDragCommand;
  }
}
