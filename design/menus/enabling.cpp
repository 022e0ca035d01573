/*
 * enabling.cpp: the enabling rules of design's menus (see enabling.h).
 *
 * Each rule routine works on one menu (with its submenus) and reads the state afresh; the
 * order in which adjustMenus applies them matters only where two touch the same item (the View
 * menu enables the Windows menu, which has no rule of its own).
 */
#include "design/menus/enabling.h"

#include <math.h>

#include "design/commands/cornerround.h"
#include "design/commands/pointinfocmds.h"
#include "design/commands/undocmd.h"
#include "design/garments/garmentwindow.h"
#include "design/tools/scrap.h"
#include "design/tools/selsummary.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "output/plot/plotcmds.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "shell/windows/docwindows.h"
#include "patmodel/garment.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/split.h"
#include "patmodel/windowinfo.h"
#include "services/menubar/menubar.h"
#include "services/prefs/displayflags.h"
#include "shell/help/help.h"
#include "storage/files/fileinfo.h"

// adjustMenu1007 writes this together with the text of item 13: 1 with entry 45 when the first
// selected edge's pattern has a split, 0 with entry 46 otherwise. When that item stays off the old
// value is left standing, so it is meaningful just while the item is enabled.
int32_t gSplitItemMode = 0;

namespace {

inline void E(short menu, short item) { enableMenuItem(menu, item); }
inline void D(short menu, short item) { disableMenuItem(menu, item); }
// S works both ways and so overrides whatever an earlier line left on the item, while E and D push
// it one way. The rules below lean on this: a later call wins.
inline void S(short menu, short item, int on) { setMenuItemEnabled(menu, item, on); }
inline void ER(short menu, short a, short b) { enableMenuItemRange(menu, a, b); }
inline void DR(short menu, short a, short b) { disableMenuItemRange(menu, a, b); }
inline void T(short menu, short item, short entry) { setMenuItemTextEntry(menu, item, entry); }

/* Pattern flags the rules read. */
constexpr uint32_t kOptGradedLinesA = 0x02;  /* first graded-line flag */
constexpr uint32_t kOptGradedLinesB = 0x08;  /* second graded-line flag (with cut lines) */
constexpr uint32_t kOptGrainFixed = 0x40;    /* the grain-line flag */
/* The construction-line lock value of the document state: no command sets it yet, so the
   rules that test it never find it. */
constexpr int kConstrLinesLocked = 19;

PatDoc **curDoc(void) { return gCurPatDoc; }

// Nil when there is no document or the document has no state block; the helpers below turn that
// nil into 0, which lets the rules ask about modes and display bits without testing first.
DocStateRec *curState(void) {
  PatDoc **doc = curDoc();
  return doc && (*doc)->state ? *(*doc)->state : nullptr;
}

// 0 stands both for "no editing mode" and for "no document", so a test for mode 0 does not prove
// that a document exists.
int32_t editMode(void) {
  DocStateRec *s = curState();
  return s ? s->editMode : 0;
}

int constrLineLock(void) { return 0; }

int docHasPat(void) { return curDoc() && (*curDoc())->firstPat != nullptr; }
DocObjLists *docLists(void) {
  PatDoc **doc = curDoc();
  return doc && (*doc)->objLists ? *(*doc)->objLists : nullptr;
}
int docHasAnnot(void) { return docLists() && docLists()->annots != nullptr; }
int docHasImage(void) { return docLists() && docLists()->images != nullptr; }
int docHasConstrLine(void) { return docLists() && docLists()->constrLines != nullptr; }

// The && reduces the masked byte to 0 or 1: with bit 0x80 set the answer is 1, not 128, and can be
// passed straight on as a check mark or an enabling value.
int dispA(uint8_t bit) { return curState() && (curState()->dispA & bit); }
int dispB(uint8_t bit) { return curState() && (curState()->dispB & bit); }
int dispC(uint8_t bit) { return curState() && (curState()->dispC & bit); }

int garmentOpen(void) { return gGarmentWindow != nullptr; }
int32_t articleCount(void) { return gCurGarment ? (*gCurGarment)->articleCount : 0; }

PatDoc **docOfWindow(WindowPtr w) {
  WindowInfoRec **info = getWindowInfo(w);
  return info ? (*info)->doc : nullptr;
}

int isLinkedCopy(PatRec **p) { return ((*p)->attrs & kAttrLinkedCopy) != 0; }
int isOpenOutline(PatRec **p) { return ((*p)->attrs & kAttrOpen) != 0; }
int hasCutLine(PatRec **p) { return (*p)->cutLine != nullptr; }
int cutLineShown(PatRec **p) { return ((*p)->status & kStatusSeamShown) != 0; }

// The kind number decides what the untyped result points to: 11 gives a pattern handle, 5 and 6 an
// edge record, 3 and 4 a vertex record. A cast must be changed together with its number.
PatRec **firstSelPat(void) { return (PatRec **)getFirstSelVisObj(11); }

/* The pattern of the first selected visible edge, nil when none. */
PatRec **firstSelEdgePat(void) {
  EdgeRec *e = (EdgeRec *)getFirstSelVisObj(5);
  return e ? e->owner : nullptr;
}

// Counts the outline vertices that are both visible and selected. It does not ask whether the
// pattern itself is visible, so a caller walking the whole pattern list has to test that first.
long selectedVerticesOf(PatRec **pat) {
  long n = 0;
  for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat))
    if (isVertexVisible(v) && isVertexSelected(v, 1)) n++;
  return n;
}

/* Some visible pattern has the property for one of its selected objects. */
int someSelVertexIsCurve(void) {
  PatDoc **doc = curDoc();
  if (!doc) return 0;
  for (PatRec **pat = (*doc)->firstPat; pat; pat = nextPat(pat)) {
    if (!isPatVisible(pat)) continue;
    for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat))
      if (isVertexVisible(v) && isVertexSelected(v, 1) && v->kind == kVertexCurve) return 1;
  }
  return 0;
}

// A pattern counts as soon as it is selected itself or has one selected visible vertex, so picking
// points on an open outline is enough without selecting the pattern.
int someSelPatIsOpen(void) {
  PatDoc **doc = curDoc();
  if (!doc) return 0;
  for (PatRec **pat = (*doc)->firstPat; pat; pat = nextPat(pat))
    if (isPatVisible(pat) && isOpenOutline(pat) &&
        (isPatSelected(pat, 1) || selectedVerticesOf(pat) > 0))
      return 1;
  return 0;
}

// All conditions must meet in one and the same pattern: two selected vertices in one pattern and a
// selected edge in another do not count, nor do three vertices beside the edge.
int someUnlinkedPatHasTwoSelVerticesAndEdge(void) {
  PatDoc **doc = curDoc();
  if (!doc) return 0;
  for (PatRec **pat = (*doc)->firstPat; pat; pat = nextPat(pat))
    if (isPatVisible(pat) && !isLinkedCopy(pat) && selectedVerticesOf(pat) == 2 &&
        hasSelEdge(pat, 0))
      return 1;
  return 0;
}

/* Over the selected visible patterns: any not a linked copy; any such with a scale value. */
void scanSelPats(int *unlinked, int *scaled) {
  *unlinked = *scaled = 0;
  PatDoc **doc = curDoc();
  if (!doc) return;
  for (PatRec **pat = (*doc)->firstPat; pat; pat = nextPat(pat)) {
    // Linked copies are passed over before either answer is set, so scaled can be 1 just when
    // unlinked is 1 too.
    if (!isPatVisible(pat) || !isPatSelected(pat, 1) || isLinkedCopy(pat)) continue;
    *unlinked = 1;
    // Either direction suffices, and the tolerance keeps rounding residue from counting: 0.00005
    // is taken as no shrinkage, -0.02 as some because of fabs.
    if (fabs((*pat)->shrinkAlong) >= 0.0001 || fabs((*pat)->shrinkAcross) >= 0.0001) *scaled = 1;
  }
}

} // namespace

// Answers -1 for a window with a negative window kind, which in the classic Mac Toolbox marks a
// desk accessory, the stored winType for a window with an info record, and 0 for no window or one
// that isn't recognised. The front window is handed back in all three cases, nil included.
int frontWindowKind(WindowPtr *front) {
  WindowPtr w = FrontWindow();
  if (front) *front = w;
  if (!w) return 0;
  if (GetWindowKind(w) < 0) return -1;
  if (isPWindow(w)) {
    WindowInfoRec **info = getWindowInfo(w);
    return info ? (*info)->winType : 0;
  }
  return 0;
}

// The early exits run from the strongest condition to the weakest, and the first that holds
// decides. With gMenusDisabled set the items keep whatever state they had.
void adjustMenus(void) {
  if (gMenusDisabled) return;
  if (gToolWaiting) {
    disableAllMenuItems();
    E(1001, 2);
    return;
  }
  if (gHelpMode) {
    enableMenuBar();
    return;
  }
  WindowPtr front = nullptr;
  int kind = frontWindowKind(&front);
  // A shownState other than -1 means that a saved state is on display. Everything is switched off
  // first, and then the States and View rules turn their own items back on; disabling after them
  // would wipe out their work.
  if (curDoc() && (*curDoc())->shownState != -1) {
    disableAllMenuItems();
    E(1001, 2);
    adjustStatesMenu(front, kind);
    adjustViewMenu(front, kind);
    return;
  }
  enableAppleMenu();
  adjustFileMenu(front, kind);
  adjustEditMenu(front, kind);
  adjustViewMenu(front, kind);
  adjustMenu1004(front, kind);
  adjustGradingMenu(front, kind);
  adjustGarmentMenu(front, kind);
  adjustMenu1007(front, kind);
  adjustMenu1008(front, kind);
  adjustMenu1009(front, kind);
  adjustStatesMenu(front, kind);
}

// Four cases: no garment open, a front window that isn't a pattern window, a pattern window in
// mode 55 or 78, and a pattern window otherwise. Items 13 and 20 are enabled ahead of the choice,
// and a case may take them back.
void adjustFileMenu(WindowPtr front, int kind) {
  E(1002, 13);
  E(1002, 20);
  int32_t mode = editMode();
  if (!garmentOpen()) {
    static const short kaOff[] = {1, 2, 4, 5, 6, 7, 8, 9, 12, 14, 15, 17};
    for (short i : kaOff) D(1002, i);
    if (!curDoc()) D(1002, 11);
    // The whole submenu goes off before the six entries that work without a garment come back on,
    // so the order of these two steps matters.
    DR(24, 1, 18);
    static const short kaImport[] = {1, 2, 3, 6, 11, 14};
    for (short i : kaImport) E(24, i);
  } else if (kind != kWinPattern) {
    E(1002, 1);
    E(1002, 2);
    E(1002, 18);
    static const short kaOff[] = {4, 6, 7, 9, 11, 12, 14, 15, 17};
    for (short i : kaOff) D(1002, i);
    S(1002, 5, gCurPatWindow != nullptr);
    ER(24, 1, 18);
    D(24, 8);
    S(1002, 8, gCurGarment && (*gCurGarment)->articles != nullptr);
  } else if (mode == 55 || mode == 78) {
    D(1002, 1);
    D(1002, 2);
    DR(1002, 4, 9);
    // This range includes item 13, which was enabled at the top, so in these two modes it ends up
    // off.
    DR(1002, 11, 15);
    D(1002, 17);
    D(1002, 18);
    DR(24, 1, 18);
  } else {
    static const short kaOn[] = {1, 2, 4, 5, 7, 12, 18};
    for (short i : kaOn) E(1002, i);
    ER(24, 1, 18);
    S(1002, 8, gCurGarment && (*gCurGarment)->articles != nullptr);
    S(1002, 14, docHasPat() || docHasAnnot());
    S(1002, 15, docHasPat() || docHasAnnot());
    int modified = isDocModified(front);
    // File facts come from the front window's document, while docHasPat and docHasAnnot look at
    // the current one. A window without a document counts as untitled, which keeps items 9 and 17
    // off.
    PatDoc **doc = docOfWindow(front);
    int untitled = doc ? docHasNoFile(doc) : 1;
    if (!docHasPat()) {
      D(24, 8);
      D(1002, 17);
    } else {
      S(1002, 17, !untitled);
    }
    // Item 6 needs something to save, item 9 also needs a file to go back to. A new untouched
    // document has 6 on and 9 off; a filed and changed one has both on; a filed, unchanged one has
    // both off. A nonzero noSaveAsk turns 6 off but leaves 9 alone.
    S(1002, 6, (modified || untitled) && doc && (*doc)->fileInfo.noSaveAsk == 0);
    S(1002, 9, modified && !untitled);
    T(1002, 11, isPagePlaced(doc) ? 42 : 41);
    E(1002, 11);
    // This comes last because it must override the enabling of items 11 and 15 just above.
    if (mode != 0) {
      D(1002, 15);
      D(1002, 11);
    }
  }
  enablePrefsMenu();
}

void adjustEditMenu(WindowPtr, int kind) {
  DR(1003, 1, 19);
  E(1003, 19);
  if (kind == 0 || kind == kWinGarment) return;
  // A desk accessory handles its own editing, so the standard commands are offered regardless of
  // the pattern selection, and item 1 gets the neutral text of entry 2.
  if (kind == -1) {
    T(1003, 1, 2);
    static const short kaOn[] = {1, 4, 5, 6, 7};
    for (short i : kaOn) E(1003, i);
    return;
  }
  if (kind != kWinPattern) return;
  int32_t mode = editMode();
  Str255 text;
  int can = getUndoItemText(curDoc(), text);
  // Byte 0 of a Str255 is its length. An empty answer leaves the present wording in place instead
  // of blanking the item.
  if (text[0]) SetMenuItemText(menuOfId(1003), 1, text);
  S(1003, 1, can && mode != 50);
  can = getRedoItemText(curDoc(), text);
  if (text[0]) SetMenuItemText(menuOfId(1003), 2, text);
  S(1003, 2, can && mode != 50);
  // Must follow the two S calls, which would otherwise turn the items on again. Together with the
  // test for 50 this shuts Undo and Redo in modes 50, 51 and 53; in other modes they depend on the
  // document's undo record.
  if (mode == 51 || mode == 53) {
    D(1003, 1);
    D(1003, 2);
  }
  if (mode != 0) D(1003, 19);
  // In any other mode these items stay off from the opening DR. The items after this block follow
  // the selection and the hidden flag whatever the mode.
  if (mode == 0) {
    S(1003, 7, isKindSelected(12) || isKindSelected(11) || isKindSelected(1) ||
                   isKindSelected(4) || isKindSelected(3) || isKindSelected(2));
    int patOrAnnot = isKindSelected(11) || isKindSelected(1);
    /* Without a scrap folder nothing can be copied: Cut and Copy are off (Paste of text from
       other programs still works). */
    S(1003, 4, patOrAnnot && scrapCopyAvailable());
    S(1003, 5, patOrAnnot && scrapCopyAvailable());
    S(1003, 6, scrapHasData());
    S(1003, 9, docHasPat() || docHasConstrLine() || docHasAnnot());
    S(1003, 12, docHasAnnot());
  }
  int dupable = isKindSelected(12) || isKindSelected(11) || isKindSelected(1) || isKindSelected(2);
  S(1003, 10, dupable);
  S(1003, 15, dupable);
  S(1003, 16, dispA(kDispASomeHidden));
  S(1003, 17, dispA(kDispASomeHidden));
  S(1003, 13, isKindSelected(1));
}

void adjustViewMenu(WindowPtr, int kind) {
  if (kind == 0) {
    DR(1005, 1, 30);
    return;
  }
  // Outside a pattern window, few items make sense. Item 3 survives because its switch,
  // gShowPathInTitles, belongs to the program and not to a document, so its check mark is
  // refreshed here as well.
  if (kind != kWinPattern) {
    DR(1005, 1, 30);
    if (garmentOpen()) {
      E(1005, 2);
      enableWindowsMenu();
    }
    if (gCurPatWindow) E(1005, 1);
    E(1005, 3);
    checkMenuItem(1005, 3, gShowPathInTitles);
    return;
  }
  int32_t mode = editMode();
  E(1005, 30);
  T(1005, 8, mode == 50 ? 40 : 39);
  // Check marks are set for the whole menu before any enabling. The two are independent, so an
  // item disabled further down still shows whether its display bit is set.
  checkMenuItem(1005, 29, dispA(0x01));
  checkMenuItem(1005, 10, dispA(0x04));
  checkMenuItem(1005, 12, dispA(0x08));
  checkMenuItem(1005, 11, dispA(0x80));
  checkMenuItem(1005, 13, dispA(0x20));
  checkMenuItem(1005, 21, dispC(0x40));
  checkMenuItem(1005, 14, dispC(0x80));
  checkMenuItem(1005, 24, dispC(0x02));
  checkMenuItem(1005, 26, dispB(0x10));
  checkMenuItem(1005, 16, dispB(0x01));
  checkMenuItem(1005, 15, dispB(0x02));
  checkMenuItem(1005, 17, dispB(0x04));
  checkMenuItem(1005, 18, dispB(0x08));
  checkMenuItem(1005, 19, dispB(0x40));
  checkMenuItem(1005, 20, dispB(0x80));
  checkMenuItem(1005, 22, dispC(0x01));
  checkMenuItem(1005, 3, gShowPathInTitles);
  // Turns on the full range, so the exceptions have to come after it; a D placed above this line
  // would be lost.
  ER(1005, 1, 30);
  S(1005, 6, (isKindSelected(11) && selCount(11) > 0) || (isKindSelected(1) && selCount(1) > 0) ||
                 (isKindSelected(2) && selCount(2) > 0));
  if ((!docHasPat() && !docHasAnnot() && !docHasImage()) || mode == 51 || mode == 53) D(1005, 5);
  if (mode == 51 || mode == 53) D(1005, 8);
  if (!docHasPat() || mode != 0) D(1005, 7);
  enableWindowsMenu();
  if (!docHasConstrLine()) D(1005, 10);
  // Reached when adjustMenus takes its shortened path for a displayed saved state: the view items
  // stay usable except 7 and 30.
  if (curDoc() && (*curDoc())->shownState != -1) {
    D(1005, 7);
    D(1005, 30);
  }
  if (constrLineLock() == kConstrLinesLocked) D(1005, 10);
}

void adjustMenu1004(WindowPtr, int kind) {
  DR(1004, 1, 27);
  if (kind != kWinPattern || editMode() != 0) return;
  // Kinds 12 and 6 must be the sole kind selected, whereas one object of kind 10 qualifies even
  // when other kinds are selected with it.
  if ((isOnlyKindSelected(12) && selCount(12) == 1) || (isOnlyKindSelected(6) && selCount(6) == 1) ||
      (isKindSelected(10) && selCount(10) == 1))
    E(1004, 20);
  if (isKindSelected(16)) {
    E(1004, 15);
    E(1004, 14);
  }
  if (isKindSelected(11) && selCount(11) == 1) {
    E(1004, 1);
    E(1004, 14);
  }
  if (isKindSelected(11)) {
    E(1004, 2);
    E(1004, 18);
  }
  // Entry 59 is the wording for no point or several points. A single point replaces it below: 58
  // for a curve vertex, 57 for another kind. Resetting it on each pass keeps an old single-point
  // text from lingering.
  T(1004, 4, 59);
  if (isKindSelected(4)) {
    E(1004, 4);
    E(1004, 7);
  }
  D(1004, 8);
  if ((isOnlyKindSelected(4) && selCount(4) == 1) || (isOnlyKindSelected(3) && selCount(3) == 1)) {
    // Kind 4 is preferred and kind 3 is the fallback, matching the condition above, so the lookup
    // asks for a kind that is known to be selected.
    VertexRec *v = (VertexRec *)getFirstSelVisObj(isKindSelected(4) ? 4 : 3);
    if (v) {
      if (v->kind == kVertexCurve) {
        E(1004, 5);
        T(1004, 4, 58);
      } else {
        T(1004, 4, 57);
      }
      S(1004, 8, isPlainVertex(v));
    }
  }
  if (isKindSelected(15)) {
    T(1004, 10, 31);
    E(1004, 10);
  }
  if (isKindSelected(9) && selCount(9) == 1) {
    T(1004, 10, 32);
    E(1004, 10);
  }
  if (selCount(9) == 1) {
    T(1004, 12, 25);
    E(1004, 12);
  }
  T(1004, 11, gSplineToggleState ? 72 : 71);
  S(1004, 11, isKindSelected(9));
  if (isKindSelected(14) && selCount(11) == 1) {
    E(1004, 27);
    /* No command flips a split yet, so no pattern's split is flipped. */
    E(1004, 25);
    E(1004, 26);
  }
  // Sets item 22 from the selection alone; the chain below may then take it away. Without
  // construction lines it keeps this value, with lines that are hidden both 21 and 22 go off, and
  // with lines shown item 21 comes on.
  S(1004, 22, isOnlyKindSelected(12) && selCount(12) == 1);
  if (constrLineLock() == kConstrLinesLocked) {
    D(1004, 21);
    D(1004, 22);
  } else if (!docHasConstrLine()) {
    D(1004, 21);
  } else if (!dispA(kDispAConstrLines)) {
    D(1004, 21);
    D(1004, 22);
  } else {
    E(1004, 21);
  }
  // The document is walked vertex by vertex here, so the walks are made just when kind 4 is
  // selected.
  if (isKindSelected(4)) {
    if (someSelVertexIsCurve()) E(1004, 6);
    if (someSelPatIsOpen()) E(1004, 24);
  }
  if (isKindSelected(6) && someUnlinkedPatHasTwoSelVerticesAndEdge()) E(1004, 17);
}

void adjustGradingMenu(WindowPtr, int kind) {
  if (kind != kWinPattern) {
    DR(1006, 1, 30);
    return;
  }
  if (editMode() != 0) {
    DR(1006, 1, 30);
    DR(26, 1, 3);
    return;
  }
  E(1006, 28);
  ER(26, 1, 3);
  // Clearing all three marks before setting one makes the choices exclusive. gradeMode counts from
  // 0 and items from 1, so gradeMode 1 checks item 2.
  for (short i = 1; i <= 3; i++) checkMenuItem(26, i, 0);
  checkMenuItem(26, (short)(curState()->gradeMode + 1), 1);
  D(1006, 22);
  DR(20, 1, 2);
  D(1006, 30);
  D(1006, 19);
  if (isKindSelected(11)) {
    PatRec **p = firstSelPat();
    short entry = 28;
    // One pattern gets a wording that depends on its gradedBounds, 27 when present and 26 when
    // nil. Several patterns may differ, so they keep the neutral entry 28.
    if (selCount(11) == 1 && p) entry = (*p)->gradedBounds ? 27 : 26;
    T(1006, 1, entry);
    static const short kaOn[] = {1, 30, 5, 3, 4, 29, 19};
    for (short i : kaOn) E(1006, i);
    ER(27, 1, 2);
  } else {
    static const short kaOff[] = {1, 30, 5, 3, 4, 29};
    for (short i : kaOff) D(1006, i);
    DR(27, 1, 2);
  }
  S(1006, 21, isKindSelected(4) && selCount(4) == 2);
  if (isKindSelected(4) || isKindSelected(3)) {
    static const short kaOn[] = {9, 10, 11, 12, 14, 15, 24, 25, 26, 16, 20};
    for (short i : kaOn) E(1006, i);
    enableRotatePointsMenu();
    // The two point kinds are added, so the single-point items need exactly one point in total;
    // one of kind 4 plus one of kind 3 makes 2 and takes the other branch.
    if (selCount(4) + selCount(3) == 1) {
      VertexRec *v = (VertexRec *)getFirstSelVisObj(isKindSelected(4) ? 4 : 3);
      E(1006, 7);
      E(1006, 2);
      if (v) {
        // Adds the two leg marks as 0 or 1. Just a sum of 1 opens the dart items: a vertex with
        // both marks gives 2 and one with neither gives 0, and both are left out.
        int ends = ((v->flags & kDartLegStartMark) != 0) + ((v->flags & kDartLegEndMark) != 0);
        if (ends == 1 && isDartVertex(v)) {
          E(1006, 22);
          ER(20, 1, 2);
        }
        // Takes back items switched on a few lines earlier for any point selection, since this
        // point has no grading rule. With several points selected the rules are not looked at and
        // the items stay on.
        if (!v->gRule) {
          static const short kaOff[] = {24, 25, 26, 16};
          for (short i : kaOff) D(1006, i);
        }
        S(1006, 8, v->kind == kVertexCurve);
      } else {
        D(1006, 8);
      }
    } else {
      D(1006, 7);
      D(1006, 8);
      D(1006, 2);
    }
  } else {
    static const short kaOff[] = {9, 10, 11, 12, 14, 15, 24, 25, 26, 16, 7, 8, 2, 22, 20};
    for (short i : kaOff) D(1006, i);
    DR(20, 1, 2);
  }
  S(1006, 13, isKindSelected(4) && selVertsInOnePat());
  E(1006, 18);
}

void adjustGarmentMenu(WindowPtr, int kind) {
  if (!garmentOpen()) {
    E(1011, 1);
    E(1011, 2);
    DR(1011, 3, 21);
    return;
  }
  if (kind == kWinPattern && editMode() != 0) {
    DR(1011, 3, 21);
    return;
  }
  D(1011, 1);
  D(1011, 2);
  static const short kaOn[] = {3, 4, 6, 11, 17, 18};
  for (short i : kaOn) E(1011, i);
  // Items 8 and 9 need at least two articles, the other article items one. With a single article 7
  // and 10 are on while 8 and 9 are off.
  int32_t n = articleCount();
  if (n > 0) {
    static const short kaArt[] = {7, 10, 20, 21};
    for (short i : kaArt) E(1011, i);
    S(1011, 8, n > 1);
    S(1011, 9, n > 1);
  } else {
    static const short kaOff[] = {7, 8, 9, 10, 20, 21};
    for (short i : kaOff) D(1011, i);
  }
  S(1011, 12, n > 0);
  // What can be added or acted on depends on the window in front: item 15 needs a selected pattern
  // in a document that has a file, items 14 and 16 a selected row of the garment window.
  if (kind == kWinPattern) {
    D(1011, 16);
    D(1011, 14);
    PatDoc **doc = curDoc();
    S(1011, 15, doc && !docHasNoFile(doc) && isKindSelected(11));
  } else if (kind == kWinGarment) {
    D(1011, 15);
    S(1011, 16, hasSelGarmentRow());
    S(1011, 14, hasSelGarmentRow());
  }
}

void adjustMenu1007(WindowPtr, int kind) {
  DR(1007, 1, 30);
  if (kind != kWinPattern || editMode() != 0) return;
  if (isKindSelected(5)) E(1007, 15);
  if (isKindSelected(11)) {
    int unlinked, scaled;
    // Asked over the whole selection, so one unlinked pattern among several copies is enough for
    // the items that depend on it.
    scanSelPats(&unlinked, &scaled);
    E(1007, 28);
    E(1007, 5);
    enableRotateMenu();
    if (unlinked) E(1007, 30);
    if (scaled) E(1007, 29);
    if (isKindSelected(17)) E(1007, 4);
    if (selCount(11) > 1) {
      static const short kaOn[] = {7, 17, 21, 26, 3};
      for (short i : kaOn) E(1007, i);
      if (unlinked) E(1007, 8);
    }
    if (selCount(11) == 1) {
      E(1007, 1);
      E(1007, 2);
      if (PatRec **p = firstSelPat()) {
        if (hasCutLine(p)) {
          T(1007, 22, cutLineShown(p) ? 37 : 36);
          E(1007, 22);
          if (cutLineShown(p)) {
            int a = ((*p)->options & kOptGradedLinesA) != 0;
            int b = ((*p)->options & kOptGradedLinesB) != 0;
            // Unequal means exactly one of the two flags is set: options 0x08 or 0x02 give entry
            // 68, while 0x0A and 0x00 give 69.
            T(1007, 19, a != b ? 68 : 69);
            E(1007, 19);
          }
          E(1007, 17);
          E(1007, 21);
        }
        if (!patHasSplit(p) && !isOpenOutline(p)) {
          E(1007, 20);
          T(1007, 18, ((*p)->options & kOptGradedLinesB) ? 63 : 62);
          E(1007, 18);
        }
        // Sine and cosine are both needed. A half turn has a sine of 0 and is caught by its cosine
        // of -1; a turn of 0.01 radian moves the cosine by just 0.00005, below the tolerance, and
        // is caught by its sine of 0.01. A mirrored pattern counts even without a turn.
        if (!isLinkedCopy(p) &&
            (fabs((*p)->rotCos - 1.0) >= 0.0001 || fabs((*p)->rotSin) >= 0.0001 ||
             ((*p)->upkeep & kUpkeepMirrored))) {
          E(1007, 7);
          E(1007, 8);
        }
        if (isLinkedCopy(p)) E(1007, 26);
        /* Edit Grain Line: a grain line fixed by hand, on a pattern that is not a linked copy.
           (Asked only of linked copies, the item could never come on: with one pattern
           selected, unlinked means that pattern is not a copy.) */
        if (((*p)->options & kOptGrainFixed) && unlinked) E(1007, 9);
      }
    } else {
      // With several patterns their cut lines and flags are not examined: the texts become the
      // neutral ones and the items are enabled, so the commands can meet patterns that lack a cut
      // line.
      T(1007, 22, 38);
      T(1007, 19, 70);
      T(1007, 18, 64);
      E(1007, 22);
      E(1007, 19);
      E(1007, 18);
    }
  }
  // The first selected edge speaks for the whole selection; edges in further patterns are not
  // checked for being linked or open.
  if (isKindSelected(16) && !isKindSelected(13)) {
    PatRec **p = firstSelEdgePat();
    if (p && !isLinkedCopy(p) && !isOpenOutline(p)) E(1007, 11);
  }
  if (isKindSelected(14) && selCount(11) == 1) E(1007, 12);
  // One edge and two vertices name a single place on the outline. The text and gSplitItemMode are
  // set side by side, so the wording and the stored mode agree.
  if (selCount(5) == 1 && !isKindSelected(13) && selCount(4) == 2) {
    PatRec **p = firstSelEdgePat();
    if (p && !isLinkedCopy(p) && !isOpenOutline(p)) {
      E(1007, 13);
      if (patHasSplit(p)) {
        T(1007, 13, 45);
        gSplitItemMode = 1;
      } else {
        T(1007, 13, 46);
        gSplitItemMode = 0;
      }
    }
  }
  // Cannot overlap with the block above, since that one needs exactly one edge. Here the two
  // vertices must lie in the first edge's pattern, whatever else is selected, and the entry is 46
  // even if that pattern has a split.
  if (selCount(5) > 1) {
    PatRec **p = firstSelEdgePat();
    if (p && selectedVerticesOf(p) == 2) {
      E(1007, 13);
      T(1007, 13, 46);
      gSplitItemMode = 0;
    }
  }
  if (isKindSelected(4)) E(1007, 16);
  if (isKindSelected(11) || isKindSelected(1) || isKindSelected(2)) {
    E(1007, 24);
    E(1007, 25);
  }
  if (isKindSelected(1)) {
    if (selCount(1) == 1) {
      AnnotRec *a = (AnnotRec *)getFirstSelVisObj(1);
      // Reads the flags as the first 16 bits of the record, here and for images below. Both record
      // types must therefore keep their flag word as the first member.
      if (a && (*(const uint16_t *)a & kObjAttached)) E(1007, 26);
    } else {
      E(1007, 26);
    }
  }
  if (isKindSelected(2)) {
    if (selCount(2) == 1) {
      ImageObjRec *img = (ImageObjRec *)getFirstSelVisObj(2);
      if (img && (*(const uint16_t *)img & kObjAttached)) E(1007, 26);
      E(1007, 1);
      E(1007, 2);
    } else {
      E(1007, 26);
    }
  }
  if (isKindSelected(10) && selCount(10) == 1) {
    E(1007, 1);
    E(1007, 2);
  }
}

void adjustMenu1008(WindowPtr front, int kind) {
  DR(1008, 1, 31);
  // Stands before the window test on purpose of order: with articles present the item stays
  // available whatever window is in front, and in any editing mode.
  if (garmentOpen() && articleCount() > 0) E(1008, 26);
  if (kind != kWinPattern || editMode() != 0) return;
  E(1008, 5);
  if (docHasPat()) {
    static const short kaOn[] = {14, 2, 3, 23};
    for (short i : kaOn) E(1008, i);
  }
  if (isKindSelected(11) && selCount(11) == 1) {
    if (PatRec **p = firstSelPat()) {
      if (patHasSplit(p)) {
        static const short kaOn[] = {1, 10, 11, 12, 13};
        for (short i : kaOn) E(1008, i);
      }
      if ((*p)->dims) {
        E(1008, 25);
        E(1008, 24);
      }
      if (hasCutLine(p)) E(1008, 20);
      // For a linked copy with a closed outline whose parent has no cut line. The parent is tested
      // for nil before hasCutLine follows it.
      if (isLinkedCopy(p) && !isOpenOutline(p) && (*p)->parent && !hasCutLine((*p)->parent))
        E(1008, 21);
    }
    if (isKindSelected(14)) E(1008, 19);
    E(1008, 7);
  } else if (isKindSelected(11)) {
    // Several patterns are not examined one by one: items that a single pattern earns by its dims,
    // cut line or split come on for the group regardless.
    static const short kaOn[] = {25, 24, 7, 20, 19};
    for (short i : kaOn) E(1008, i);
  }
  if (isKindSelected(4) || isKindSelected(3)) {
    E(1008, 28);
    E(1008, 30);
    E(1008, 31);
    /* Editing needs a record at the first selected point. */
    VertexRec *first = firstSelPoint();
    if (first && first->info) E(1008, 29);
  }
  E(1008, 15);
  E(19, 1);
  E(19, 7);
  int oneDart = isKindSelected(10) && selCount(10) == 1;
  // Items 1 and 7 of this submenu need no selection, while 2 to 6 act on one object of kind 10. S
  // is used because the DR at the top clears menu 1008 and not its submenus.
  for (short i = 2; i <= 6; i++) S(19, i, oneDart);
  E(1008, 17);
  PatDoc **doc = docOfWindow(front);
  S(28, 1, doc && !docHasNoFile(doc));
  S(28, 2, isKindSelected(2) && selCount(2) == 1);
  S(28, 3, articleCount() > 0 && docHasImage());
  if (selCount(4) > 1) E(1008, 4);
  if (dispA(kDispASomeHidden)) E(1008, 8);
}

void adjustMenu1009(WindowPtr, int kind) {
  DR(1009, 1, 7);
  if (kind != kWinPattern || editMode() != 0) return;
  T(1009, 7, 73);
  if (isKindSelected(6)) {
    if (selCount(6) == 1) {
      EdgeRec *e = (EdgeRec *)getFirstSelVisObj(6);
      // The && binds before the ?:, so a nil edge gives entry 73, the same as an edge without the
      // mark.
      T(1009, 7, e && (e->flags & kEFlagReverseMark) ? 74 : 73);
    } else {
      T(1009, 7, 75);
    }
    E(1009, 7);
  }
  S(1009, 1, innerPointSelected());
  if (isOnlyKindSelected(4) && selCount(4) == 1) {
    VertexRec *v = (VertexRec *)getFirstSelVisObj(4);
    // A lone vertex must belong to a pattern with a closed outline. With several points, or with
    // other kinds selected too, the branch below enables both items without this test.
    int ok = v && v->owner && !isOpenOutline(v->owner);
    S(1009, 3, ok);
    S(1009, 4, ok);
  } else if (isKindSelected(4)) {
    E(1009, 3);
    E(1009, 4);
  }
  S(1009, 5, isKindSelected(11));
}

void adjustStatesMenu(WindowPtr, int kind) {
  DR(1010, 1, 10);
  if (kind != kWinPattern || !curDoc() || editMode() != 0) return;
  int32_t states = (*curDoc())->savedStateCount;
  if (states > 0) {
    E(1010, 2);
    enableAllItemsOf(29);
  }
  // With no saved state on display, states can be made, and the items that work on existing ones
  // wait for a count above 0. While one is shown, those give way to item 6, beside item 2 if
  // states exist.
  if ((*curDoc())->shownState == -1) {
    if (docHasPat()) E(1010, 1);
    E(1010, 4);
    if (states > 0) {
      E(1010, 10);
      if (isKindSelected(11)) {
        E(1010, 7);
        enableAllItemsOf(30);
      }
      E(1010, 9);
      enableAllItemsOf(31);
    }
  } else {
    E(1010, 6);
  }
}
