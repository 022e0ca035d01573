/*
 * mrkedit.cpp: the installation of the marker's editing services (see mrkedit.h).
 */
#include "marker/app/edit/mrkedit.h"

#include <string.h>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "services/menubar/cmdtrace.h"

namespace {

long (*gPreviousRun)(const char *, int32_t) = nullptr;

long runEditCommand(const char *zName, int32_t arg) {
  if (strcmp(zName, "performMarkerUndo") == 0) {
    traceCmd(zName, 0, 0, 0, 0);
    return performMarkerUndo();
  }
  if (strcmp(zName, "selectAllCmd") == 0) {
    traceCmd(zName, 0, 0, 0, 0);
    selectAllCmd();
    return 0;
  }
  if (strcmp(zName, "selectLinesWithBit7") == 0) {
    traceCmd(zName, 0, 0, 0, 0);
    selectLengthMarkerLinesCmd();
    return 0;
  }
  return gPreviousRun ? gPreviousRun(zName, arg) : 0;
}

void selectAllOf(MrkDoc **) { selectAllPieces(1); }

/* True when the marker's selected visible pieces all lie in the group ring of the first of
   them, and that one is grouped. */
bool selectedPiecesFormOneGroup(MrkDoc **doc) {
  PatInstance **first = nullptr;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (!p || ((*p)->flags & kInstHidden) || !((*p)->flags & kInstSelected)) continue;
    if (!first) {
      if (!(*p)->groupNext) return false;
      first = p;
      continue;
    }
    bool inRing = false;
    for (PatInstance **q = (*first)->groupNext; q && !inRing; q = (*q)->groupNext) {
      inRing = q == p;
      if (q == first) break;
    }
    if (!inRing) return false;
  }
  return first != nullptr;
}

/* The menus' selection facts from the marker's summary, recounted when it is out of date. */
void fillMenuSelection(MrkDoc **doc, MrkMenuState *s) {
  if (!doc || !(*doc)->patDoc || !(*(*doc)->patDoc)->state) return;
  MrkDoc **saved = gCurMarker;
  gCurMarker = doc;
  recountMrkSelection();
  gCurMarker = saved;
  const MrkStateRec *st = *(*(*doc)->patDoc)->state;
  s->selectedPlaced = st->selectedPieces;
  s->selCount = st->selectedPieces + st->selectedGuides;
  s->selKind = st->selectionType;
  /* The count beside the pieces': the selected guide lines (a group is duplicated against
     one). */
  s->selSecond = st->selectedGuides;
  s->groupBelongs = selectedPiecesFormOneGroup(doc) ? 1 : 0;
}

}  // namespace

void installMarkerEdit(void) {
  gPlacedHooks.addInstanceToLists = insertInstanceInLists;
  gPlacedHooks.purgeHiddenInstances = purgeHiddenInstances;
  gPlacedHooks.unlinkHiddenInstances = unlinkHiddenInstances;
  gPlacedHooks.resortInstanceLists = resortInstanceLists;
  gPlacedHooks.selectAllPieces = selectAllOf;
  gOverlapHooks.invalSelection = invalSelection;
  /* The placement check selects the pieces it found without counting them. */
  gOverlapHooks.selectionChanged = [] {
    invalMrkSelSummary();
    recountMrkSelection();
  };
  gMrkMenuHooks.fillSelection = fillMenuSelection;
  gMrkEditHooks = MrkEditHooks{clearPieceSelection, getLastMoveVector, releaseMarkerUndo};
  /* The model's guide lines and sections select, redraw and record moves through these. */
  gMrkShellHooks.setSelectionKind = setSelectionKind;
  gMrkShellHooks.clearAllSelection = clearAllSelection;
  gMrkShellHooks.clearLineSelection = clearLineSelection;
  gMrkShellHooks.invalSelection = invalDocSelection;
  gMrkShellHooks.markSelection = markSelection;
  gMrkShellHooks.recordMoveUndo = recordMoveUndo;
  if (gMrkCmdHooks.run != runEditCommand) {
    gPreviousRun = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runEditCommand;
  }
  /* The placement commands, groups, folds and splits. */
  installMarkerPlacement();
}
