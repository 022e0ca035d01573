/*
 * nestversions.cpp: the saved-versions dialog (nestversions.h).
 */
#include "marker/nesting/nestversions.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/app/shell/mrkview.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkkept.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestapply.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "marker/nesting/nestshow.h"
#include "marker/nesting/nestsnapshot.h"
#include "output/draw/drawglobals.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/lists.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"

int (*gPrepareVersionArrays)(MrkDoc **doc) = prepareSectionArrays;

namespace {

enum { kSpaceKeyCode = 49, kListRowHeight = 15, kScrollBarWidth = 16 };

struct VersionsDialogState {
  ListHandle list = nullptr;
  short rows = 0;
  Rect listRect{0, 0, 0, 0};
  Rect barRect{0, 0, 0, 0};
  MrkVersionRec *chosen = nullptr;       /* the version last shown from the dialog */
  PlacementSnapshot *start = nullptr;    /* dialog 422: the placement before it opened */
  bool decided = false;                  /* the dialog ran and ended with OK or Cancel */
  bool restored = false;                 /* the placement from before was laid again */
  bool locksChanged = false;             /* a version was locked or unlocked: the file keeps locks */
};
VersionsDialogState gDlg;

/* Text of the column from..from+width-1 (1-based), padded with spaces, cut to its width. */
void putColumn(char *line, int from, int width, const char *text) {
  const size_t n = strlen(text);
  memcpy(line + from - 1, text, n < (size_t)width ? n : (size_t)width);
}

int32_t pieceCountOf(MrkDoc **doc) { return doc ? (*doc)->versionPieceCount : 0; }

/* The version at row (from 0) of the marker's list, newest first. */
MrkVersionRec *versionAtRow(MrkDoc **doc, short row) {
  MrkVersionRec *v = doc ? (*doc)->versions : nullptr;
  for (short k = 0; v && k < row; k++) v = v->next;
  return v;
}

/* The first selected row, or -1. */
short selectedRow(void) {
  if (!gDlg.list) return -1;
  Cell c{0, 0};
  return LGetSelect(true, &c, gDlg.list) ? c.v : -1;
}

void setRowText(short row, const MrkVersionRec *v) {
  LSetCell(v->text + 1, (short)(uint8_t)v->text[0], Cell{row, 0}, gDlg.list);
}

/* The placement kept when dialog 422 opened laid again; its pieces are not selected. */
void restoreStartPlacement(MrkDoc **doc) {
  if (!gDlg.start) return;
  restorePlacementSnapshot(gDlg.start, doc);
  clearAllSelection(1);
  updateOverlapFlag();
  gDlg.restored = true;
}

bool inRect(Point p, const Rect &r) {
  return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

}  // namespace

void nameMarkerVersionOf(MrkDoc **doc, MrkVersionRec *v, int32_t pieceCount) {
  if (!v) return;
  const MrkVersionKept k = mrkVersionKept(v, pieceCount);
  char line[kVersionLineRoom];
  memset(line, ' ', sizeof line);
  char text[64];
  snprintf(text, sizeof text, "%d", (int)k.value2);
  putColumn(line, 1, 10, text);
  snprintf(text, sizeof text, "%5.2f", k.minutes);
  putColumn(line, 11, 17, text);
  snprintf(text, sizeof text, "%5.2f", k.efficiency);
  putColumn(line, 28, 12, text);
  if (fabs(k.value4) >= 0.0001) {
    double length = k.value4 / 10.0;
    if (doc && (*doc)->patDoc && (*(*doc)->patDoc)->units == 2) length = length / 2.54 / 12.0;
    snprintf(text, sizeof text, "%5.2f", length);
    putColumn(line, 40, 16, text);
  }
  int n = 55;
  if (v->keep) line[n++] = '*';
  v->text[0] = (char)n;
  memcpy(v->text + 1, line, kVersionLineRoom);
}

void nameMarkerVersion(MrkVersionRec *v) {
  nameMarkerVersionOf(gCurMarker, v, pieceCountOf(gCurMarker));
}

int32_t fillVersionsList(DialogPtr dialog) {
  MrkDoc **doc = gNestVersionsMarker;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  TextFont(gLabelFont);
  TextSize(gLabelSizeSmall);
  short kind = 0;
  Handle h = nullptr;
  GetDialogItem(dialog, kVersionsList, &kind, &h, &gDlg.listRect);
  const Rect &r = gDlg.listRect;
  gDlg.barRect = Rect{r.top, r.right, r.bottom, (short)(r.right + kScrollBarWidth)};
  const Rect bounds{0, 0, 0, 1};
  gDlg.list = LNew(&r, &bounds, Point{kListRowHeight, (short)(r.right - r.left)}, 0, dialog,
                   true, false, false, true);
  if (!gDlg.list) {
    SetPort(saved);
    return 0;
  }
  SetListSelectionFlags(gDlg.list, lOnlyOne);
  short row = 0;
  const int32_t pieces = pieceCountOf(doc);
  for (MrkVersionRec *v = doc ? (*doc)->versions : nullptr; v; v = v->next, row++) {
    LAddRow(1, row, gDlg.list);
    nameMarkerVersionOf(doc, v, pieces);
    setRowText(row, v);
  }
  gDlg.rows = row;
  SetPort(saved);
  return 1;
}

void showSelectedVersion(DialogPtr dialog) {
  (void)dialog;
  const short row = selectedRow();
  MrkVersionRec *v = row >= 0 ? versionAtRow(gNestVersionsMarker, row) : nullptr;
  if (!v) {
    SysBeep(1);
    return;
  }
  applyMarkerVersion(gNestVersionsMarker, v);
  gDlg.chosen = v;
}

void toggleVersionLock(DialogPtr dialog) {
  (void)dialog;
  MrkDoc **doc = gNestVersionsMarker;
  const short row = selectedRow();
  MrkVersionRec *v = row >= 0 ? versionAtRow(doc, row) : nullptr;
  if (!v) {
    SysBeep(1);
    return;
  }
  v->keep = v->keep ? 0 : 1;
  gDlg.locksChanged = true;
  nameMarkerVersionOf(doc, v, pieceCountOf(doc));
  setRowText(row, v);
}

Boolean versionsDialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  switch (event->what) {
    case mouseDown: {
      GrafPtr saved = nullptr;
      GetPort(&saved);
      SetPortWindowPort(dialog);
      Point p = event->where;
      GlobalToLocal(&p);
      SetPort(saved);
      if (gDlg.list && (inRect(p, gDlg.listRect) || inRect(p, gDlg.barRect))) {
        GetPort(&saved);
        SetPortWindowPort(dialog);
        const Boolean twice = LClick(p, event->modifiers, gDlg.list);
        SetPort(saved);
        if (twice) showSelectedVersion(dialog);
        return false;
      }
      return yieldingAlertFilter(dialog, event, itemHit);
    }
    case keyDown:
      if (((event->message & keyCodeMask) >> 8) == kSpaceKeyCode) return true;
      return yieldingAlertFilter(dialog, event, itemHit);
    case updateEvt:
      if (GetEventWindow(event) == dialog) {
        /* The outline only: the dialog's own redraw must not drop the clicks still queued. */
        outlineDefaultButton(dialog);
        if (gDlg.list) {
          GrafPtr saved = nullptr;
          GetPort(&saved);
          SetPortWindowPort(dialog);
          TextState ts;
          GetPortTextState(&ts);
          TextFont(gLabelFont);
          TextSize(gLabelSizeSmall);
          LUpdate(nullptr, gDlg.list);
          SetPortTextState(&ts);
          SetPort(saved);
        }
      }
      return yieldingAlertFilter(dialog, event, itemHit);
    default:
      return yieldingAlertFilter(dialog, event, itemHit);
  }
}

short versionsDialogProc(DialogPtr dialog) {
  MrkDoc **doc = gNestVersionsMarker;
  if (!doc) return 0;
  const bool duringRun = !gNestBrowsingVersions;
  if (duringRun) gAlertNoYield = 1;
  gDlg.chosen = nullptr;
  gDlg.decided = false;
  if (!fillVersionsList(dialog)) {
    gAlertNoYield = 0;
    return 0;
  }
  SetDialogItemProc(dialog, kVersionsList, outsetFrameItemProc);
  SetDialogItemProc(dialog, kVersionsFrameA, frameItemProc);
  SetDialogItemProc(dialog, kVersionsFrameB, frameItemProc);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  bool cancelled = false;
  short result = 0;
  while (!result) {
    short item = 0;
    ModalDialog(versionsDialogFilter, &item);
    switch (item) {
      case kVersionsOK:
        if (!duringRun) {
          showSelectedVersion(dialog);
          if (gDlg.chosen) setNestBestVersion(doc, gDlg.chosen);
          else cancelled = true;
        }
        result = kVersionsOK;
        break;
      case kVersionsCancel:
        if (duringRun) {
          gNestStopNow = 1;
          gNestEndAsStopped = 1;
        } else {
          cancelled = true;
        }
        result = kVersionsCancel;
        break;
      case kVersionsShow:
        gNestHoldRedraw = 0;
        showSelectedVersion(dialog);
        break;
      case kVersionsLock: toggleVersionLock(dialog); break;
      default: break;
    }
  }
  gDlg.decided = true;
  if (cancelled) {
    restoreStartPlacement(doc);
    setNestBestVersion(doc, nullptr);
    gDlg.chosen = nullptr;
  }
  gNestHoldRedraw = 0;
  LDispose(gDlg.list);
  gDlg.list = nullptr;
  gAlertNoYield = 0;
  if (gDlg.chosen != nestBestVersion(doc)) applyMarkerVersion(doc, nestBestVersion(doc));
  gDlg.chosen = nullptr;
  return result;
}

int32_t placementVersionsCmd(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  if (!(*doc)->versions) {
    doMessage(kMsgNoSavedVersions);
    return 0;
  }
  return browseVersionsCmd();
}

int32_t browseVersionsCmd(void) {
  MrkDoc **doc = gCurMarker;
  gNestVersionsMarker = doc;
  if (!doc || !(*doc)->versions) return 0;
  MrkVersionRec *before = nestBestVersion(doc);
  releaseMarkerUndo(doc);
  /* The placement is kept by value: the versions shown lay the same placed pieces elsewhere. */
  PlacementSnapshot *start = takePlacementSnapshot(doc);
  if (!start) return 0;
  selectAllPieces(1);
  clearLineSelection(1);
  markSelection();
  removeAllPieces(0);
  gDlg.start = start;
  gDlg.decided = false;
  gDlg.restored = false;
  gDlg.locksChanged = false;
  int32_t shown = 0;
  /* The arrays' pieces are laid at the origin and never shown: the marker ends they make on the
     way are not marked for redraw, or the update under the dialog would draw a stray end line
     (at the longest piece) over the picture it holds. */
  void (*const invalEndLine)(WindowPtr) = gMrkRedrawHooks.invalEndLine;
  gMrkRedrawHooks.invalEndLine = [](WindowPtr) {};
  const int prepared = gPrepareVersionArrays(doc);
  gMrkRedrawHooks.invalEndLine = invalEndLine;
  if (prepared) {
    gNestBrowsingVersions = 1;
    gNestHoldRedraw = 1;
    runDialogWithProc(kNestVersionsDialogId, versionsDialogProc);
    gNestHoldRedraw = 1;
    gNestBrowsingVersions = 0;
    shown = gDlg.decided ? 1 : 0;
  }
  /* Arrays that could not be prepared, or a dialog or list that could not be made: every piece
     goes back where it was. */
  if (!gDlg.decided) restoreStartPlacement(doc);
  gDlg.start = nullptr;
  freePlacementSnapshot(start);
  purgeHiddenInstances(doc);
  /* The pieces laid again are new ones; those the arrays name are gone. */
  if (gDlg.restored) freeNestPieceArrays(nestMarkerRec(doc));
  gDlg.restored = false;
  clearAllSelection(1);
  updateMarkerScroll();
  /* Locks stay as set whichever button ends the dialog, and the marker's file keeps them. */
  if (gDlg.locksChanged)
    if (WindowPtr w = findMarkerWindow(doc)) setMarkerDirty(w);
  if (!shown) {
    if (WindowPtr w = findMarkerWindow(doc)) invalMarkerContent(w);
    return 0;
  }
  if (nestBestVersion(doc) != before)
    if (WindowPtr w = findMarkerWindow(doc)) setMarkerDirty(w);
  clearMarkerUndo();
  return 1;
}
