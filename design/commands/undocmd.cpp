/*
 * undocmd.cpp: the undo recorder, Undo and Redo (see undocmd.h).
 */
#include "design/commands/undocmd.h"

#include "design/commands/cmdregister.h"

#include <algorithm>
#include <vector>

#include "design/commands/annotstyle.h"
#include "design/commands/editmodes.h"
#include "design/commands/flipcmds.h"
#include "design/commands/foldcmds.h"
#include "design/commands/gradehandles.h"
#include "design/commands/gradepoint.h"
#include "design/commands/gradingsel.h"
#include "design/commands/grulefile.h"
#include "design/commands/closespread.h"
#include "design/commands/mirrorext.h"
#include "design/commands/offsetdlg.h"
#include "design/commands/modeowners.h"
#include "design/commands/patinfo.h"
#include "design/commands/patscale.h"
#include "design/commands/rotatecmds.h"
#include "design/commands/selcmds.h"
#include "design/commands/splitpat.h"
#include "design/commands/undorec.h"
#include "design/garments/articlerename.h"
#include "design/tools/patclick.h"
#include "design/tools/selcopy.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "design/tools/toolcmds.h"
#include "geometry/constrline.h"
#include "geometry/vertex.h"
#include "output/draw/movedraw.h"
#include "output/draw/outputcmds.h"
#include "output/draw/unseldraw.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/undo.h"
#include "patmodel/windowinfo.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/prefsglobals.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/wincmds.h"
#include "shell/windows/winbuffers.h"

uint8_t gStepCmdRepeat = 0;
unsigned char gDeferredWarning = 0;
int32_t gDialogPage = -1;

namespace {

enum { kUndoDir = 0, kRedoDir = 1 };
enum { kBeepGradeRelative = 83, kBeepGradeDarts = 105 };
enum { kCodeDelete = 2, kCodeDragMove = 19, kCodeGradeHandle = 20, kCodeDuplicate = 23,
       kCodeHide = 26, kCodeShow = 27, kCodeNotchDir = 29, kCodeSplineEdit = 32,
       kCodeHiddenCopies = 68, kCodeFrameEdit = 89, kCodeGradingMode = 93,
       kCodePatInfo = 113, kCodeShrinkage = 115 };
enum { kQuestionStyle = 4 };

CmdArgsRec gLastArgs = {};
const unsigned char kEmptyParam[1] = {0};

UndoList *listOf(PatDoc **doc) { return *(*doc)->undoList; }

int32_t slotCount(void) {
  if (gUndoSlots < 1) return 1;
  return gUndoSlots > kMaxUndoRecs ? kMaxUndoRecs : gUndoSlots;
}

UndoRec **recAt(PatDoc **doc, int32_t i) {
  if (i < 0 || i >= kMaxUndoRecs) return nullptr;
  return listOf(doc)->recs[i];
}

/* Takes the record at index i out of the list and disposes it with the list. */
void disposeListRec(PatDoc **doc, int32_t i) {
  UndoRec **rec = recAt(doc, i);
  if (!rec) return;
  listOf(doc)->recs[i] = nullptr;
  disposeUndoRec((*doc)->undoList, rec, doc);
}

/* The record of the present document that Undo stores first. It shares every object with the
   document instead of duplicating the selected ones: a duplicate would become the document's
   object when the record is put back, and the object it was made from would then be named by
   nothing and lost. Sharing is safe here: the record is replaced, never kept, when a command
   runs on the state it holds. */
UndoRec **newPresentStateRec(PatDoc **doc) {
  UndoRec **rec = newUndoRec(doc, 0, 0);
  if (!rec) return nullptr;
  (*rec)->gradeMode = (*(*doc)->state)->gradeMode;
  return rec;
}

bool memAbove(void) { return FreeMem() > kUndoMemReserve; }

int dropOldestUndoRec(PatDoc **doc) {
  UndoList *l = listOf(doc);
  int32_t c = l->count;
  if (c <= 0 || c - 1 <= l->position) return 0;
  disposeListRec(doc, c - 1);
  l = listOf(doc);
  l->count = c - 1;
  if (l->count == 0) l->position = -1;
  return 1;
}

/* The memory rule around making a record. A delete (runsBelow) is let through with the
   record it could make even when memory stays short: deleting is how the user gets memory
   back. *memOk tells whether free memory is above the reserve afterwards. */
UndoRec **newUndoRecChecked(PatDoc **doc, bool present, bool runsBelow, bool *memOk) {
  if (!memAbove() && !runsBelow) {
    *memOk = false;
    return nullptr;
  }
  UndoRec **rec = present ? newPresentStateRec(doc) : newUndoRec(doc, 0, 1);
  /* The last reading of free memory, -1 once something was freed after it (the query reads a
     system file, so one reading serves both the loop and the answer). */
  long avail = -1;
  for (;;) {
    if (rec) {
      avail = FreeMem();
      if (avail >= kUndoMemReserve) break;
    }
    if (rec && runsBelow) {
      if (!dropOldestUndoRec(doc)) break;
      avail = -1;
      continue;
    }
    if (rec) {
      disposeUndoRec(nullptr, rec, doc);
      rec = nullptr;
    }
    avail = -1;
    if (!dropOldestUndoRec(doc)) break;
    rec = present ? newPresentStateRec(doc) : newUndoRec(doc, 0, 1);
  }
  *memOk = (avail >= 0 ? avail : FreeMem()) > kUndoMemReserve;
  return rec;
}

/* The patterns of the document that the new record shares and that hold no node of either
   selection, sorted: copying selection 1 onto 2 and the time stamps pass over them. */
typedef std::vector<PatRec **> SelFreePats;

/* The command may change the patterns the record duplicated in any way, so their marks go
   before it runs (afterwards a deleted one is gone); only a walk sets a mark again. */
void clearAffectedSelFree(UndoRec **rec) {
  for (int32_t i = 0; i < (*rec)->patCount; i++)
    if ((*rec)->pats[i].copied) clearPatSelFree((*rec)->pats[i].source);
}

int isSelFreePat(PatRec **pat, void *ctx) {
  const SelFreePats *free = (const SelFreePats *)ctx;
  return std::binary_search(free->begin(), free->end(), pat) ? 1 : 0;
}

void pushUndoRec(PatDoc **doc, int32_t code, UndoRec **rec, SelFreePats *selFree = nullptr) {
  const int32_t n = slotCount();
  UndoList *l = listOf(doc);
  int32_t c = l->count, p = l->position, r = l->redo, count = 0;
  /* A list is never longer than its slots; the bounds keep a damaged one inside them. */
  if (c > kMaxUndoRecs) c = kMaxUndoRecs;
  if (p >= kMaxUndoRecs) p = kMaxUndoRecs - 1;
  if (p >= 1) {
    for (int32_t i = p - 1; i >= 0; i--) disposeListRec(doc, i);
    UndoRec **shown = recAt(doc, p);
    listOf(doc)->recs[p] = nullptr;
    if (shown) discardUndoRec(shown);
    l = listOf(doc);
    for (int32_t i = p + 1; i < c; i++) {
      l->recs[i - p] = l->recs[i];
      l->recs[i] = nullptr;
    }
    count = c - p;
  } else {
    if (c >= n) {
      for (int32_t i = c - 1; i >= n - 1; i--) disposeListRec(doc, i);
      c = n - 1;
    }
    l = listOf(doc);
    if (r == 1 && c > 0 && l->recs[0]) {
      UndoRec **present = l->recs[0];
      l->recs[0] = nullptr;
      discardUndoRec(present);
      count = c;
    } else {
      l = listOf(doc);
      for (int32_t i = c; i > 0; i--) l->recs[i] = l->recs[i - 1];
      count = c + 1;
    }
  }
  (*rec)->code = code;
  l = listOf(doc);
  l->recs[0] = rec;
  l->redo = 0;
  l->count = count;
  l->position = 0;
  for (int32_t i = count; i < kMaxUndoRecs; i++) l->recs[i] = nullptr;
  if (selFree) {
    std::vector<uint8_t> free((size_t)(*rec)->patCount, 0);
    recordUndoSelectionsNoting(rec, free.data());
    for (int32_t i = 0; i < (*rec)->patCount; i++)
      if (free[(size_t)i]) selFree->push_back((*rec)->pats[i].snapshot);
    std::sort(selFree->begin(), selFree->end());
  } else {
    recordUndoSelections(rec);
  }
  redirectSharedRefs(rec, (*doc)->undoList, 0);
}

/* ---- Invalidation ---- */

/* The pattern window's drawing area with its top and left moved in by one pixel, in window
   coordinates (origin (0, 0)). */
Rect drawingArea(void) {
  Rect a = gPWinRects[0];
  a.top++;
  a.left++;
  return a;
}

bool isHiddenPat(PatRec **p) { return ((*p)->attrs & kAttrLocked) != 0; }

/* The screen rectangle of the patterns hidden by the hide command. */
Rect hiddenPatsRect(void) {
  Rect r = {0, 0, 0, 0};
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isHiddenPat(p)) continue;
    Rect pr;
    if (!patScreenRect(p, &pr) || EmptyRect(&pr)) continue;
    if (EmptyRect(&r)) r = pr;
    else UnionRect(&r, &pr, &r);
  }
  return r;
}

/* r in view coordinates (model units times the zoom), as the screen rectangles of patterns
   and of the selection are. The port's own coordinates are view coordinates only while its
   origin is the scroll origin, so r goes to window coordinates through the scroll origin, the
   frame of the drawing area, the window's invalid region and the offscreen layers alike. */
void invalClipped(WindowPtr window, Rect r, bool markBuffers) {
  short scrollH = 0, scrollV = 0;
  getScrollOrigin(window, &scrollH, &scrollV);
  auto shift = [](short c, short by) {
    const int32_t v = (int32_t)c - by;
    return (short)(v > 32767 ? 32767 : v < -32767 ? -32767 : v);
  };
  r = Rect{shift(r.top, scrollV), shift(r.left, scrollH), shift(r.bottom, scrollV), shift(r.right, scrollH)};
  Rect a = drawingArea(), out;
  if (!SectRect(&r, &a, &out)) return;
  InvalWindowRect(window, &out);
  if (markBuffers) markWindowBuffersDirty(window, out, 2);
}

/* The whole window, whatever its port's origin: the bounds are in window coordinates. */
void invalWholeWindow(WindowPtr window, bool markBuffers) {
  Rect all;
  GetWindowPortBounds(window, &all);
  InvalWindowRect(window, &all);
  if (markBuffers) markWindowBuffersDirty(window, all, 2);
}

bool isHiddenCode(int32_t code) {
  return code == kCodeHiddenCopies || code == kCodeHide || code == kCodeShow;
}

void invalSelBeforeCmd(int32_t code) {
  WindowPtr window = gCurPatWindow;
  if (!window || !gCurPatDoc) return;
  if (isHiddenCode(code)) {
    eraseLockedPats();
    invalClipped(window, hiddenPatsRect(), false);
  }
  if (code == kCodeGradingMode) {
    invalWholeWindow(window, gBufferedDrawing != 0);
    return;
  }
  drawUnselectedPats(DPoint{0, 0});
  Rect sel;
  selectionScreenRect(&sel, 1);
  invalClipped(window, sel, gBufferedDrawing != 0);
}

void invalSelAfterCmd(int which, int32_t code) {
  WindowPtr window = gCurPatWindow;
  if (!window || !gCurPatDoc) return;
  if (isHiddenCode(code)) invalClipped(window, hiddenPatsRect(), false);
  if (code == kCodeGradingMode) {
    invalWholeWindow(window, false);
    return;
  }
  Rect sel;
  selectionScreenRect(&sel, which);
  invalClipped(window, sel, false);
}

/* ---- Time stamps ---- */

bool ringHasSel1(VertexRec *first) {
  if (!first) return false;
  VertexRec *v = first;
  do {
    if (v->flags & kVFlagSel1) return true;
    v = v->next;
  } while (v && v != first);
  return false;
}

/* A selected, visible outline vertex or inner point of pat (selection 1), as the selection
   cursor sees them. */
bool patHasSelVisNode(PatRec **pat) {
  const int kinds[2] = {kKindVertex, kKindInnerPoint};
  for (int kind : kinds) {
    ObjCursor *c = openObjCursor(kind, pat);
    for (void *o = c->obj; o; o = c->next(o, pat))
      if (c->isSelected(o, 1) && c->isVisible(o)) {
        closeObjCursor(c);
        return true;
      }
    closeObjCursor(c);
  }
  return false;
}

/* selFree: the patterns known to hold no selected node, whose rings need no walk. */
void stampSelPatsModTime(int32_t code, const SelFreePats &selFree) {
  if (code == kCodeDuplicate || code == kCodeGradingMode || !gCurPatDoc) return;
  /* Nothing is stamped unless some vertex or inner point is selected and visible; only the
     patterns that hold a selected node can have one. */
  bool anySel = false;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p && !anySel; p = (*p)->next)
    if (!isSelFreePat(p, (void *)&selFree) && patHasSelVisNode(p)) anySel = true;
  if (!anySel) return;
  uint32_t now = 0;
  GetDateTime(&now);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    /* A pattern without selected nodes answers at its first vertex, or by its cached bit. */
    if (isPatSelected(p, 1)) {
      if (code != kCodeDragMove) setPatModTime(p, now);
    } else if (!isSelFreePat(p, (void *)&selFree) &&
               (ringHasSel1((*p)->outline) || ringHasSel1((*p)->innerPoints))) {
      setPatModTime(p, now);
    }
  }
}

/* ---- Switching states ---- */

/* The first selected visible vertex, else inner point, of the current document. */
VertexRec *firstSelNode(bool innerToo) {
  VertexRec *v = (VertexRec *)getFirstSelVisObj(4);
  if (!v && innerToo) v = (VertexRec *)getFirstSelVisObj(3);
  return v;
}

/* Takes every hidden pattern, construction line, annotation and image out of selection 1,
   noting in the document's display bits that something is hidden. */
void deselectHiddenObjects(PatDoc **doc) {
  bool any = false;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (isHiddenPat(p)) {
      deselectPat(p, 1);
      any = true;
    }
  DocObjLists *lists = *(*doc)->objLists;
  for (ConstrLineRec *c = lists->constrLines; c; c = c->next)
    if (c->flags & kObjHideCmd) {
      deselectConstr(c, 1);
      any = true;
    }
  for (AnnotRec *a = lists->annots; a; a = a->next)
    if (a->flags & kAnnotHideCmd) {
      deselectAnnot(a, 1);
      any = true;
    }
  for (ImageObjRec *i = lists->images; i; i = i->next)
    if (i->flags & kObjHideCmd) {
      deselectImage(i, 1);
      any = true;
    }
  if (any) (*(*doc)->state)->dispA |= kDispASomeHidden;
}

/* Text typed into the window becomes its own command when its mode ends: that happens before
   the states are switched, so that the command is recorded whole and is the one undone. 0
   when the mode would not end. */
bool endTextModeFirst(PatDoc **doc) {
  const int32_t mode = (*(*doc)->state)->editMode;
  if (doc != gCurPatDoc || (mode != kModeNewText && mode != kModeEditText)) return true;
  return exitEditMode() != 0;
}

void runFollowUp(int32_t code) {
  switch (code) {
    case kCodeGradeHandle: {
      VertexRec *v = firstSelNode(true);
      if (!v || !v->owner) break;
      DPoint off = (*v->owner)->pendingOffset;
      doGradeHandleTool(DPoint{v->pos.x + off.x, v->pos.y + off.y});
      break;
    }
    case kCodeNotchDir: enterNotchDirEdit(); break;
    case kCodeSplineEdit:
      editSelSpline(1);
      break;
    case kCodeFrameEdit:
      drawPatDoc();
      enterAnnotFrameEdit();
      break;
    default: break;
  }
}

void switchUndoState(PatDoc **doc, int32_t from, int32_t to, int dir) {
  UndoRec **cur = recAt(doc, from), **target = recAt(doc, to);
  if (!cur || !target) return;
  const int32_t curCode = (*cur)->code, targetCode = (*target)->code;
  DocStateRec **state = (*doc)->state;
  /* An edit mode ends first (a grade-handle step lets go of its vertex). */
  if ((*state)->editMode) {
    if (targetCode == kCodeGradeHandle) {
      VertexRec *v = firstSelNode(false);
      if (v) deselectVertex(v, 1);
    }
    exitEditMode();
  }
  /* The old look is invalidated from cur's own objects and selections. */
  drawPatDoc();
  installUndoRec(doc, cur);
  deselectAll(doc, 1);
  restoreUndoSelection(cur, 1, 1);
  restoreUndoSelection(cur, 2, 1);
  if (!gBufferedDrawing) invalSelBeforeCmd(curCode);
  else invalSelAfterCmd(1, curCode);
  invalChangedPats(cur);
  /* The target state goes in with the selection its command left. */
  installUndoRec(doc, target);
  deselectAll(doc, 1);
  int which = (targetCode == 3 || targetCode == 4 || targetCode == 5) ? 2
              : dir == kUndoDir                                        ? 1
                                                                       : 2;
  restoreUndoSelection(target, which, 1);
  copySel1ToSel2();
  invalSelSummary();
  /* What the switched commands change besides the patterns. */
  if (curCode == kCodeHide || curCode == kCodeShow || targetCode == kCodeHide ||
      targetCode == kCodeShow)
    deselectHiddenObjects(doc);
  if (curCode == kCodePatInfo || targetCode == kCodePatInfo) renameArticlesAfterUndo();
  if ((dir == kUndoDir && targetCode == kCodeShrinkage) ||
      (dir == kRedoDir && curCode == kCodeShrinkage))
    flipPercentScaleState();
  /* The new look, and the target command's own follow-up. */
  invalSelAfterCmd(1, targetCode);
  /* The marked line of the state that went may be a line the target does not hold. */
  resetMarkedConstrLine(doc);
  runFollowUp(targetCode);
  (*(*doc)->state)->gradeMode = (*target)->gradeMode;
  if (gCurPatWindow) setDocModified(gCurPatWindow);
}

/* Fills text with entry code of list, or entry 1 with false when there is no record. */
int itemText(short list, UndoRec **rec, StringPtr text) {
  int32_t code = rec ? (*rec)->code : 0;
  if (code < 1) {
    GetIndString(text, list, 1);
    return 0;
  }
  GetIndString(text, list, (short)code);
  return code != 1;
}


} // namespace

CmdArgsRec cmdArgs(int32_t mode) {
  CmdArgsRec a = {};
  a.mode = mode;
  return a;
}

CmdCallback registeredCallback(int32_t code) {
  const CmdRegEntry *e = findCmdEntry(code, kFormUsual);
  return e ? e->xCallback : nullptr;
}

const CmdArgsRec *lastCmdArgs(void) { return &gLastArgs; }

void invalViewRect(WindowPtr window, Rect r, int markBuffers) {
  if (window) invalClipped(window, r, markBuffers != 0);
}

int32_t doUndoableCmd(int32_t code, uint8_t invalBefore, uint8_t restoreOnFail,
                      CmdCallback callback, CmdArgsRec args) {
  gLastArgs = args;
  traceCmd("doUndoableCmd", code, invalBefore, restoreOnFail, args.mode);
  PatDoc **doc = gCurPatDoc;
  if (!doc || !(*doc)->undoList || !callback) return 0;
  assert(checkSelFreeMarks(doc));
  /* A new command ends any repeat; after Undos the selection is the one of the state on view. */
  gStepCmdRepeat = 0;
  if (listOf(doc)->position > 0) {
    deselectAll(doc, 0);
    restoreUndoSelection(recAt(doc, listOf(doc)->position), 2, 2);
  }
  /* The record of the state before, all or nothing. */
  bool memOk = false;
  UndoRec **rec = newUndoRecChecked(doc, false, code == kCodeDelete, &memOk);
  if ((!memOk && code != kCodeDelete) || !rec) {
    if (rec) disposeUndoRec(nullptr, rec, doc);
    errorMessage(kErrMemAfterCommand, kEmptyParam);
    gMemFailed = 0;
    return 0;
  }
  /* The selection's old place is invalidated before the command moves it. */
  WindowPtr window = gCurPatWindow;
  if (gBufferedDrawing && window) {
    Rect sel;
    selectionScreenRect(&sel, 1);
    invalClipped(window, sel, true);
  }
  gEraseOnUpdate = 0;
  if (invalBefore) invalSelBeforeCmd(code);
  gGradeWarning = 0;
  clearAffectedSelFree(rec);
  if (!callback(args)) {
    if (restoreOnFail) revertFailedCmd(doc, rec);
    disposeUndoRec(nullptr, rec, doc);
    reportMemFailure(1);
    gEraseOnUpdate = 1;
    invalSelSummary();
    return 0;
  }
  assert(checkSelFreeMarks(doc));
  SelFreePats selFree;
  pushUndoRec(doc, code, rec, &selFree);
  copySel1ToSel2Skipping(isSelFreePat, &selFree);
  if (gCurPatWindow) setDocModified(gCurPatWindow);
  unsigned char erase = gEraseOnUpdate;
  invalSelAfterCmd(1, code);
  gEraseOnUpdate = erase;
  reportMemFailure(0);
  if (gGradeWarning == 1) beepWithMessage(kBeepGradeRelative);
  else if (gGradeWarning == 2) beepWithMessage(kBeepGradeDarts);
  gGradeWarning = 0;
  stampSelPatsModTime(code, selFree);
  return 1;
}

namespace {
/* The records whose codes name the Undo and the Redo item; nil when the item names none. */
UndoRec **undoItemRec(PatDoc **doc) {
  if (!doc || !(*doc)->undoList) return nullptr;
  UndoList *l = listOf(doc);
  if (l->redo == 0) return recAt(doc, l->position);
  return l->position < slotCount() - 1 ? recAt(doc, l->position + 1) : nullptr;
}
UndoRec **redoItemRec(PatDoc **doc) {
  if (!doc || !(*doc)->undoList) return nullptr;
  UndoList *l = listOf(doc);
  return l->position > 0 ? recAt(doc, l->redo == 0 ? l->position - 1 : l->position) : nullptr;
}
/* The code the item's text names (0 none), for the command trace. */
int32_t itemCode(UndoRec **rec) { return rec ? (*rec)->code : 0; }
}  // namespace

long undoCmd(PatDoc **doc) {
  traceCmd("undoCmd", itemCode(undoItemRec(doc)), 0, 0, 0);
  if (!doc || !(*doc)->undoList) return 0;
  if (!endTextModeFirst(doc)) return 0;
  assert(checkSelFreeMarks(doc));
  if (listOf(doc)->redo == 0) {
    UndoRec **newest = recAt(doc, 0);
    if (!newest || listOf(doc)->count == 0) return 0;
    int32_t code = (*newest)->code;
    deselectAll(doc, 1);
    copySel2ToSel1();
    bool memOk = false;
    UndoRec **rec = newUndoRecChecked(doc, true, true, &memOk);
    if (!rec) {
      errorMessage(kErrMemAfterCommand, kEmptyParam);
      gMemFailed = 0;
      return 0;
    }
    pushUndoRec(doc, code, rec);
    listOf(doc)->redo = 1;
  }
  UndoList *l = listOf(doc);
  int32_t p = l->position;
  if (p >= 0 && p + 1 < slotCount() && recAt(doc, p + 1)) {
    l->position = p + 1;
    switchUndoState(doc, p, p + 1, kUndoDir);
    return 1;
  }
  return 0;
}

long redoCmd(PatDoc **doc) {
  traceCmd("redoCmd", itemCode(redoItemRec(doc)), 0, 0, 0);
  if (!doc || !(*doc)->undoList) return 0;
  if (!endTextModeFirst(doc)) return 0;
  UndoList *l = listOf(doc);
  int32_t p = l->position;
  if (p < 1) return 0;
  l->position = p - 1;
  switchUndoState(doc, p, p - 1, kRedoDir);
  return 1;
}

int getUndoItemText(PatDoc **doc, StringPtr text) {
  if (!doc || !(*doc)->undoList) return 0;
  return itemText(kUndoTextList, undoItemRec(doc), text);
}

int getRedoItemText(PatDoc **doc, StringPtr text) {
  if (!doc || !(*doc)->undoList) return 0;
  return itemText(kRedoTextList, redoItemRec(doc), text);
}

/* ---- Lists of every window ---- */

namespace {
template <class Fn>
void forEachPatWindowDoc(Fn fn) {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    WindowInfoRec **info = getWindowInfo(w);
    if (info && ((*info)->winType == kWinPattern || (*info)->winType == kWinPatternAlt) &&
        (*info)->doc)
      fn((*info)->doc);
  }
}
} // namespace

void clearAllUndoLists(void) {
  forEachPatWindowDoc([](PatDoc **doc) { clearUndoList(doc); });
}

int anyUndoRecords(void) {
  int any = 0;
  forEachPatWindowDoc([&any](PatDoc **doc) {
    if ((*doc)->undoList && listOf(doc)->count > 0) any = 1;
  });
  return any;
}

int confirmClearUndo(void) {
  if (!anyUndoRecords()) return 1;
  if (!askByIndex(kQuestionClearUndo, kQuestionStyle)) return 0;
  clearAllUndoLists();
  return 1;
}

int changeUndoLevels(long typed) {
  if (typed < 0 || typed + 1 > kMaxUndoRecs) {
    SysBeep(1);
    return 0;
  }
  int32_t slots = (int32_t)typed + 1;
  if (slots == gUndoSlots) return 1;
  if (!confirmClearUndo()) return 0;
  gUndoSlots = slots;
  return 1;
}

int hasUndoMemory(void) { return memAbove(); }

void setPatModTime(PatRec **pat, uint32_t time) {
  if (!pat) return;
  (*pat)->modTime = time;
  if (((*pat)->attrs & kAttrLinkedCopy) && (*pat)->parent) (*(*pat)->parent)->modTime = time;
}

