/*
 * draghooks.cpp: the defaults of the shell's services for dragging and groups (see
 * draghooks.h).
 */
#include "marker/model/draghooks.h"

#include "marker/model/clipoutline.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/piecegroups.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/questions.h"
#include "services/util/hooktrace.h"

namespace {

/* The question of string list 1001 about placing beyond the ordered count (the palette asks
   the same). */
constexpr short kAskBeyondStock = 5;
/* Option bits a removal clears: overlap and broken match. */
constexpr uint32_t kRemovalClears = kMrkOptOverlap | kMrkOptMatchBroken;

// Nil when there is no marker or it has no pattern document, so callers test the result before
// touching the selection count or the flags.
MrkStateRec **stateOf(MrkDoc **doc) {
  return doc && (*doc)->patDoc ? (*(*doc)->patDoc)->state : nullptr;
}

// Both bits are tested in one comparison: selected must be set and hidden clear.
bool selectedVisible(PatInstance **p) {
  return ((*p)->flags & (kInstSelected | kInstHidden)) == kInstSelected;
}

// The flag and the state's counter change together. A piece already selected returns early, so it
// is not counted twice.
void selectPiece(PatInstance **p, MrkDoc **doc) {
  if ((*p)->flags & kInstSelected) return;
  (*p)->flags |= kInstSelected;
  if (MrkStateRec **st = stateOf(doc)) (*st)->selectedPieces++;
}

/* Every unselected visible piece linked to a selected one selected too (the links of a split
   piece or a pair share the stock, so they leave and come back together). */
void selectLinkedPieces(MrkDoc **doc) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p; p = getNextPatInstance(&c)) {
    PatInstance **l = (*p)->link;
    // Testing the partner's flag also settles links that point both ways: once the partner is
    // selected, the way back finds the first piece selected and does nothing.
    if (selectedVisible(p) && l && !((*l)->flags & (kInstSelected | kInstHidden))) selectPiece(l, doc);
  }
}

int deleteOnModel(void) {
  traceHookDefault("gMrkDragHooks.deleteOnModel");
  MrkDoc **doc = gCurMarker;
  MrkStateRec **st = stateOf(doc);
  if (!doc || !st || (*st)->selectedPieces <= 0) return 0;
  // Done before the trace and the removal, so the traced count includes the partners and they
  // leave in the same step. A selection of one piece with an unselected visible partner is traced
  // as 2.
  selectLinkedPieces(doc);
  traceCmd("deleteSelectedPieces", (*st)->selectedPieces, 0, 0, 0);
  gMrkShellHooks.markSelection();
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p; p = getNextPatInstance(&c))
    if (selectedVisible(p)) removePatInstance(p, doc, 1);
  // The removal loop picks its pieces by the selected flag, so the selection may be cleared only
  // after it.
  gMrkShellHooks.clearAllSelection(1);
  (*(*doc)->options)->flags &= ~kRemovalClears;
  return 1;
}

// Moves the partners only; the pieces that were already selected are left to the caller.
void moveLinkedOnModel(MrkDoc **doc, double dx, double dy) {
  if (!doc) return;
  // The trace takes whole numbers, so a dx of 2.75 is recorded as 2, while the move below uses the
  // full value.
  traceCmd("selectAndMoveLinked", (int32_t)dx, (int32_t)dy, 0, 0);
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p; p = getNextPatInstance(&c)) {
    PatInstance **l = (*p)->link;
    if (!selectedVisible(p) || !l || ((*l)->flags & (kInstSelected | kInstHidden))) continue;
    // Selecting before moving marks the partner as dealt with, so a second piece linked to it does
    // not move it again.
    selectPiece(l, doc);
    movePatInstance(l, dx, dy);
  }
}

// The window is only handed back; the mark goes on the current marker, whichever window is passed.
WindowPtr markDirtyOnModel(WindowPtr window) {
  traceHookDefault("gMrkDragHooks.markDirtyOnModel");
  if (MrkStateRec **st = stateOf(gCurMarker)) (*st)->flags |= kMrkStateDirty;
  traceCmd("setMarkerDirty", 0, 0, 0, 0);
  return window;
}

PatInstance **placeOnModel(MPieceRec **entry, int32_t orientation, DPoint position, MrkDoc **doc) {
  traceHookDefault("gMrkDragHooks.placeOnModel");
  traceCmd("placePieceWithUndo", orientation, 0, 0, 0);
  PatInstance **p = newPatInstance(entry, position.x, position.y, orientation, 1, doc);
  // The caller has already taken the piece from the stock, so a failed placement must return it or
  // the count would stay one short. On success the counter is raised directly, because selectPiece
  // would count nothing for a piece that already carries the flag.
  if (!p) returnPieceToStock(entry, orientation, 1);
  else if (MrkStateRec **st = stateOf(doc)) (*st)->selectedPieces++;
  return p;
}

int askUnattended(void) {
  traceHookDefault("gMrkDragHooks.askUnattended");
  return askByIndex(kAskBeyondStock, 4);
}

/* The copies of every member in ring order, linked into a ring of their own and selected. */
int duplicateRingOnModel(PatInstance **piece, double dx, double dy) {
  traceHookDefault("gMrkDragHooks.duplicateRingOnModel");
  traceCmd("duplicateGroup", (int32_t)dx, (int32_t)dy, 0, 0);
  PatInstance **first = nullptr, **last = nullptr;
  PatInstance **m = piece;
  int guard = 0;
  do {
    // The successor is read before the copy is made, so the walk does not depend on what
    // duplication does to the links.
    PatInstance **next = (*m)->groupNext;
    if (PatInstance **copy = duplicatePatInstance(m, dx, dy, 1)) {
      if (!first) first = copy;
      else (*last)->groupNext = copy;
      last = copy;
    }
    // A piece outside a group has no successor and ends the walk after one copy. The guard stops a
    // chain that never comes back to piece.
    m = next;
  } while (m && m != piece && ++guard < 100000);
  // Closes the ring of copies; a single copy is not linked to itself. A member whose copy fails is
  // left out: for A, B, C without a copy of B, the copy of A leads to that of C and back.
  if (first && last != first) (*last)->groupNext = first;
  return first != nullptr;
}

// Nothing keeps the outline here: it is built for its point count in the trace and then released.
// A nil result is traced with count 0.
void unionOnModel(int flagA, int flagB) {
  int32_t count = 0;
  Handle h = selectionUnionOutline(&count);
  traceCmd("buildSelectionUnion", flagA, flagB, count, 0);
  if (h) DisposeHandle(h);
}

int noZoom(WindowPtr, int in, Point p) {
  traceHookDefault("gMrkDragHooks.noZoom");
  traceCmd("zoomAbout", in, p.h, p.v, 0);
  return 0;
}
int noScroll(WindowPtr, Point) { return 0; }
void noRedraw(WindowPtr) {}
int noDropCheck(void) {
  traceHookDefault("gMrkDragHooks.noDropCheck");
  return 0;
}
// The four values are set to zero so that the caller does not carry an uninitialised record to the
// restore, which ignores it here.
void saveRecorded(FillSettingsRec *saved) {
  *saved = FillSettingsRec{{0, 0, 0, 0}};
  traceCmd("saveFillSettings", 0, 0, 0, 0);
}
void restoreRecorded(const FillSettingsRec *) { traceCmd("restoreFillSettings", 0, 0, 0, 0); }

} // namespace

int keypadCommandKey(short ch, short keyCode) {
  // Tested before the key codes, so these characters give -1 even when they arrive with a keypad
  // code.
  if (ch == 'C' || ch == 'c' || ch == ',') return -1;
  // Runs parallel to kTyped, so both must keep the same order. The codes are not consecutive (0x59
  // is followed by 0x5B), which is why they are looked up and not computed: '7' stands at index 8
  // and gives 0x59.
  static const uint8_t kKeypad[16] = {0x52, 0x41, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
                                      0x59, 0x5B, 0x5C, 0x51, 0x45, 0x4E, 0x43, 0x4B};
  static const char kTyped[] = "0.123456789=+-*/";
  for (uint8_t k : kKeypad)
    if (keyCode == k) return keyCode;
  // Stops at 16 so that the string's closing zero is not compared; a ch of 0 falls through and
  // keeps its key code.
  for (int i = 0; i < 16; i++)
    if (ch == kTyped[i]) return kKeypad[i];
  return keyCode;
}

// Filled by position, so the order must follow the fields of MrkDragHooks. Several entries share a
// type, such as deleteOnModel, askUnattended and noDropCheck, and the compiler would accept them
// swapped.
MrkDragHooks gMrkDragHooks = {deleteOnModel,   moveLinkedOnModel,
                              markDirtyOnModel,        placeOnModel,    askUnattended,
                              duplicateRingOnModel,    unionOnModel,    noZoom,
                              noScroll,                noRedraw,        noDropCheck,
                              saveRecorded,
                              restoreRecorded};
