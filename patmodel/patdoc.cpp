/*
 * patdoc.cpp: making and disposing pattern documents and their state records (see patdoc.h).
 *
 * Every constructor frees what it made before a failed allocation, so a failure leaves no
 * block behind; allocFailed has set gMemFailed, which the command reports when it ends.
 */
#include "patmodel/patdoc.h"

#include "platform/toolbox/tooltips.h"

#include <string.h>

#include "platform/base/checks.h"

#include "geometry/constrline.h"
#include "geometry/units.h"
#include "patmodel/annot.h"
#include "patmodel/docview.h"
#include "patmodel/imageobj.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "patmodel/tracking.h"
#include "patmodel/undo.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/memfail.h"

DocStateRec **newDocState(void) {
  DocStateRec **h = (DocStateRec **)NewHandleClear(sizeof(DocStateRec));
  if (allocFailed(h)) return nullptr;
  DocStateRec *st = *h;
  st->stateVersion = 1;
  st->snapMode = 64;
  st->prevSnapMode = 64;
  for (int g = 0; g < kPaletteGroups; g++) st->groupTool[g] = g;
  st->dispA = 15;
  st->dispB = 9;
  st->dispC = 2;
  st->zoom = 1.0;
  st->pixelsPerCm = (float)kModelUnitsPerCm;
  st->dupOffset = makeDPt(10.0, 10.0);
  st->splitSeparation = makeDPt(10.0, 10.0);
  st->entryMode = kEntryModeNone;
  st->readoutMode = 6;
  st->lastView = ViewRec{1.0, 0, 0};
  st->unitView = ViewRec{1.0, 0, 0};
  st->savedSnapMode = 64;
  /* The entry field: one line, made at text size 16, then in the current text style. */
  Rect box = {0, 0, 25, 100};
  st->entryField = TENew(&box, &box);
  if (st->entryField) {
    TESetSingleLine(st->entryField, 1);
    TextStyle ts = {systemFont, normal, 16, {0, 0, 0}};
    if (gCurTextStyle.size > 0) {
      ts.tsFont = gCurTextStyle.font;
      ts.tsSize = gCurTextStyle.size;
    }
    TESetStyle(doFont | doSize, &ts, 0, st->entryField);
    TESetSelect(0, 32767, st->entryField);
  }
  st->textField = TENew(&box, &box);
  return h;
}

ConstrLineRec *docRefLine(PatDoc **doc) {
  if (!doc || !(*doc)->state) return nullptr;
  DocStateRec *st = *(*doc)->state;
  if (!st->refLine) return nullptr;
  for (ConstrLineRec *c = (*doc)->objLists ? (*(*doc)->objLists)->constrLines : nullptr; c;
       c = c->next)
    if (c == st->refLine) return c;
  st->refLine = nullptr;
  return nullptr;
}

void resetMarkedConstrLine(PatDoc **doc) {
  if (!doc || !(*doc)->state) return;
  ConstrLineRec *marked = nullptr;
  for (ConstrLineRec *c = (*doc)->objLists ? (*(*doc)->objLists)->constrLines : nullptr; c;
       c = c->next)
    if (c->flags & kConstrLineMarked) {
      marked = c;
      break;
    }
  /* The marked line is the reference line: both names of it follow. */
  (*(*doc)->state)->curConstrLine = marked;
  (*(*doc)->state)->refLine = marked;
}

void disposeDocTooltips(DocStateRec *st) {
  if (!st) return;
  auto drop = [](struct Tooltip **tip, ToolInfoRec **info) {
    tbDisposeTooltip(*tip);
    *tip = nullptr;
    if (*info) DisposePtr((Ptr)*info);
    *info = nullptr;
  };
  for (int g = 0; g < kPaletteGroups; g++) drop(&st->toolTips[g], &st->toolTipInfo[g]);
  for (int k = 0; k < 11; k++) drop(&st->snapTips[k], &st->snapTipInfo[k]);
  for (int s = 0; s < 15; s++) drop(&st->partTips[s], &st->partTipInfo[s]);
}

void disposeDocState(DocStateRec **state) {
  if (!state) return;
  disposeDocTooltips(*state);
  DisposeHandle((*state)->auxList);
  (*state)->auxList = nullptr;
  DisposeHandle((*state)->pointList);
  (*state)->pointList = nullptr;
  resetTrackConstraints();
  TEDispose((*state)->entryField);
  TEDispose((*state)->textField);
  DisposeHandle((Handle)state);
}

DocObjLists **newDocObjLists(void) {
  DocObjLists **h = (DocObjLists **)NewHandleClear(sizeof(DocObjLists));
  if (allocFailed(h)) return nullptr;
  return h;
}

void disposeDocObjLists(DocObjLists **lists) {
  if (!lists) return;
  disposeNodeChain((*lists)->constrLines);
  disposeAnnotList((*lists)->annots);
  disposeImageObjList((*lists)->images);
  DisposeHandle((Handle)lists);
}

/* Whole document units from centimetres: half away from zero, as the page size always was. */
static int32_t pageUnits(double cm, double factor) {
  double v = cm * factor;
  return nint(v);
}

PatDoc **newPatDoc(void) {
  PatDoc **doc = (PatDoc **)NewHandleClear(sizeof(PatDoc));
  if (allocFailed(doc)) return nullptr;
  DocStateRec **state = newDocState();
  DocObjLists **lists = state ? newDocObjLists() : nullptr;
  PlotConfig **config = lists ? (PlotConfig **)NewHandleClear(sizeof(PlotConfig)) : nullptr;
  if (lists && allocFailed(config)) config = nullptr;
  UndoList **undo = config ? (UndoList **)NewHandleClear(sizeof(UndoList)) : nullptr;
  if (config && allocFailed(undo)) undo = nullptr;
  if (!undo) {
    /* Free in the reverse order of making; the undo list is the last block, so on its
       failure everything before it goes too. */
    DisposeHandle((Handle)config);
    disposeDocObjLists(lists);
    disposeDocState(state);
    DisposeHandle((Handle)doc);
    return nullptr;
  }
  PatDoc *d = *doc;
  d->state = state;
  d->objLists = lists;
  d->firstPat = nullptr;
  d->grainDir = gNewDocMode;
  d->units = gDefUnits;
  double f = d->units == kUnitsImperial ? 1.0 / 2.54 : 1.0;
  d->pageWidth = pageUnits(gDefPageDim1, f);
  d->pageHeight = pageUnits(gDefPageDim2, f);
  d->nextPatId = d->nextAnnotId = d->nextImageId = 1;
  d->writeVersion = -1;
  d->shownState = -1;
  d->plotConfig = config;
  initPlotConfig(doc, config);
  gCurTextStyle = gDefTextStyle;  /* a new document's annotations start from the default */
  calcMaxZoom(doc);
  /* A name without folder or volume: the title of the current pattern window, if any. */
  Str255 title;
  title[0] = 0;
  if (gCurPatWindow) GetWTitle(gCurPatWindow, title);
  setFileInfoName(&(*doc)->fileInfo, title);
  d->undoList = undo;
  clearUndoList(doc);
  initDocDisplayBits(doc);
  assert(checkPatDoc(doc));
  return doc;
}

void disposePatDoc(PatDoc **doc) {
  if (!doc) return;
  assert(checkPatDoc(doc));
  /* Bring the own content back first: while a state is on view the document's heads are that
     state's lists and the own lists wait in the stash, so disposing the heads and then every
     state would free the shown state twice and leak the own content. */
  PatDoc **cur = gCurPatDoc;
  gCurPatDoc = doc;
  switchShownState(-1, -1);
  gCurPatDoc = cur;
  disposeUndoList(doc);
  disposePatList((*doc)->firstPat, 0);
  (*doc)->firstPat = nullptr;
  disposeDocState((*doc)->state);
  disposeDocObjLists((*doc)->objLists);
  disposePlotConfig((*doc)->plotConfig);
  for (int i = 0; i < (*doc)->savedStateCount && i < kSavedStateSlots; i++) {
    SavedStateRec *s = &(*doc)->savedStates[i];
    disposePatList(s->pats, 0);
    disposeAnnotList(s->annots);
    disposeImageObjList(s->images);
  }
  DisposeHandle((Handle)doc);
}

void docDragHook(void) {}

bool checkPatDoc(PatDoc **doc) {
  const PatDoc *d = *doc;
  if (!d->state || !d->objLists || !d->plotConfig || !d->undoList) return false;
  if (d->savedStateCount < 0 || d->savedStateCount > kMaxSavedStates) return false;
  for (int i = d->savedStateCount; i < kSavedStateSlots; i++)
    if (d->savedStates[i].pats || d->savedStates[i].annots || d->savedStates[i].images)
      return false;
  if (d->shownState < -1 || d->shownState >= d->savedStateCount) return false;
  if (d->shownState == -1 &&
      (d->stashPats || d->stashAnnots || d->stashImages || d->stashConstrLines))
    return false;
  if (!checkPatList(d->firstPat) || !checkPatList(d->stashPats)) return false;
  for (int i = 0; i < d->savedStateCount; i++)
    if (!checkPatList(d->savedStates[i].pats)) return false;
  for (PatRec **p = d->firstPat; p; p = (*p)->next)
    if ((*p)->id >= d->nextPatId) return false;
  /* The own list is in the stash while a saved state is on view. */
  PatRec **own = d->shownState == -1 ? d->firstPat : d->stashPats;
  for (PatRec **p = own; p; p = (*p)->next)
    for (PatRec **q = (*p)->next; q; q = (*q)->next)
      if ((*q)->id == (*p)->id) return false;
  return true;
}

uint8_t curPatDocUnits(void) { return gCurPatDoc != nullptr ? (*gCurPatDoc)->units : 0; }
