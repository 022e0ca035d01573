/*
 * mrkselect.cpp: the marker's selection, its summary and the gestures that change it (see
 * mrkselect.h).
 */
#include "marker/app/commands/mrkselect.h"

#include <math.h>

#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/groupcmds.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/model/bundles.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/events.h"
#include "services/ui/beeps.h"
#include "services/ui/keystate.h"
#include "services/util/hooktrace.h"

// Turns clicks, rubber bands and commands into changes of the flag bits on pieces and guide lines,
// and keeps the counts, mask and kind in the marker's state in step with them. A single change
// flips a bit and adjusts a count, after which kindFromCounts must run to bring mask and kind up
// to date; a bulk change assigns the count and the kind together. Questions about the kind first
// pass through ensureSummary, which walks the lists again only when the valid bit is off.
// Everything works on gCurMarker, and most changes leave the redraw request to their caller.
uint8_t gSelectSiblings = 0;

namespace {

/* The beep of a selection by garment and size that found nothing (list 1006). */
constexpr short kBeepNothingOfThatSize = 170;

MrkStateRec *stateOf(MrkDoc **doc) {
  if (!doc || !(*doc)->patDoc || !(*(*doc)->patDoc)->state) return nullptr;
  return *(*(*doc)->patDoc)->state;
}
MrkStateRec *curState(void) { return stateOf(gCurMarker); }

// The piece constants serve for guide lines as well, which works because both flag bytes keep
// selected in bit 0 and marked in bit 1.
uint8_t bitOf(int sel) { return sel ? kInstSelected : kInstMarked; }

bool linesLocked(MrkDoc **doc) {
  return doc && (*doc)->options && ((*(*doc)->options)->flags & kMrkOptLinesLocked);
}
bool linesShown(MrkDoc **doc) {
  MrkStateRec *st = stateOf(doc);
  return st && (st->flags & kMrkStateGuidesShown);
}

bool isHidden(PatInstance **p) { return ((*p)->flags & kInstHidden) != 0; }
bool isSelected(PatInstance **p) { return ((*p)->flags & kInstSelected) != 0; }

// A piece without an entry yields a null garment here and -1 as its size and piece index, so two
// such pieces compare as equal.
MGarmentRec **garmentOf(PatInstance **p) {
  return (*p)->entry ? (*(*p)->entry)->garment : nullptr;
}
int32_t sizeOf(PatInstance **p) { return (*p)->entry ? (*(*p)->entry)->sizeIndex : -1; }
int32_t pieceIndexOf(PatInstance **p) { return (*p)->entry ? (*(*p)->entry)->pieceIndex : -1; }
// The flag sits on the garment, so it holds for all of that garment's pieces at once.
bool setAside(PatInstance **p) {
  MGarmentRec **g = garmentOf(p);
  return g && ((*g)->flags & kGarmentSetAside);
}

int napModeOf(MrkDoc **doc) {
  return doc && (*doc)->params ? (*(*doc)->params)->napMode : 0;
}

// Moves the count only; mask and kind stay as they were until kindFromCounts runs.
void adjustPieces(int delta) {
  if (MrkStateRec *st = curState()) st->selectedPieces += delta;
}
void adjustLines(int delta) {
  if (MrkStateRec *st = curState()) st->selectedGuides += delta;
}
void kindFromCounts(void) {
  if (MrkStateRec *st = curState()) setSelectionKind(st->selectedPieces, st->selectedGuides);
}

/* Calls fn on every piece of list 1. */
template <class Fn>
void eachPiece(Fn fn) {
  // The next node is read after fn returns, so fn must not free or unlink the node it is called
  // for.
  if (!gCurMarker) return;
  for (MrkListNode **n = (*gCurMarker)->listByLeft; n; n = (*n)->next)
    fn((PatInstance **)(*n)->item);
}
template <class Fn>
void eachLine(Fn fn) {
  if (!gCurMarker) return;
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next) fn(g);
}

/* One rule for the kind, whichever routine computes it. */
int32_t kindOf(int32_t pieces, int32_t lines) {
  // One piece together with one line gives -1, just as two pieces do; only a lone item has a kind
  // of its own.
  if (pieces == 0 && lines == 0) return 0;
  if (pieces == 1 && lines == 0) return kMrkKindPiece;
  if (pieces == 0 && lines == 1) return kMrkKindGuide;
  return -1;
}

void ensureSummary(void) {
  MrkStateRec *st = curState();
  if (st && !(st->selectionKind & kMrkSelValid)) recountMrkSelection();
}

int noTracker(Point, Rect *, int) {
  traceHookDefault("gMrkSelectHooks.noTracker");
  return 0;
}

// The piece must be selected on entry, since the count drops without a test. Its own bit is
// cleared before the hook runs, so the walk over its group finds this piece already done.
void deselectPiece(PatInstance **p) {
  invalPatInstance(p);
  (*p)->flags &= (uint8_t)~kInstSelected;
  adjustPieces(-1);
  if ((*p)->groupNext) gMrkSelectHooks.deselectGroupMates(p);
}

/* Selects the visible pieces of list 1 for which match holds. */
template <class Match>
void selectMatching(Match match) {
  // A piece that came in earlier as a group mate is matched again here, but selectPatInstance
  // returns at once for it, so it is not counted twice.
  eachPiece([&](PatInstance **p) {
    if (!isHidden(p) && match(p)) selectPatInstance(p);
  });
}

void endGarmentSelection(void) {
  MrkStateRec *st = curState();
  if (!st) return;
  // The test is on the whole count, so pieces selected before the call also prevent the beep.
  if (st->selectedPieces < 1) {
    beepWithMessage(kBeepNothingOfThatSize);
    return;
  }
  kindFromCounts();
  invalDocSelection(gCurMarker);
}

/* Sets or clears the bit on every line for which pick holds; the number of lines picked. */
template <class Pick>
int32_t setLineBits(uint8_t bit, Pick pick) {
  // Counts every line picked, including those whose bit was already set, because callers assign
  // the result as the new count.
  int32_t n = 0;
  eachLine([&](GuideLineRec **g) {
    if (!pick(g)) return;
    (*g)->flags |= bit;
    n++;
  });
  return n;
}

}  // namespace

MrkSelectHooks gMrkSelectHooks = {noTracker, selectGroupMates, deselectGroupMates};

/* ---------------------------------------------------------------- guide lines */

bool isGuideLineSelected(GuideLineRec **line) {
  const uint8_t f = (*line)->flags;
  return (f & kGuideSelected) && ((f & kGuideEnd) || !(f & kGuideHidden));
}

bool ptOnGuideLine(GuideLineRec **line, DPoint pt, double tolerance) {
  const uint8_t f = (*line)->flags;
  if ((f & kGuideHidden) && !(f & kGuideEnd)) return false;
  // A line along the fabric lies at a constant y, so only the y distance matters; for the others
  // it is x. The tolerance is in marker units, like the point.
  const double d = (f & kGuideAlong) ? pt.y - (*line)->position : pt.x - (*line)->position;
  return fabs(d) < tolerance;
}


/* ---------------------------------------------------------------- summary */

void setSelectionKind(int32_t pieceCount, int32_t lineCount) {
  MrkStateRec *st = curState();
  if (!st) return;
  uint32_t mask = kMrkSelValid;
  if (pieceCount > 0) mask |= kMrkSelPieces;
  if (lineCount > 0) mask |= kMrkSelGuides;
  st->selectionKind = mask;
  st->selectionType = kindOf(pieceCount, lineCount);
}

void recountMrkSelection(void) {
  MrkStateRec *st = curState();
  // A valid summary is left alone; to force a recount, call invalMrkSelSummary first.
  if (!st || (st->selectionKind & kMrkSelValid)) return;
  uint32_t mask = 0;
  int32_t pieces = 0, lines = 0;
  eachPiece([&](PatInstance **p) {
    if (!isSelected(p) || isHidden(p)) return;
    pieces++;
    mask |= kMrkSelPieces;
    const int32_t o = (*p)->orientation;
    // Orientation 6 adds the folded bit, 9 the pair bit, and 2 neither; the bits gather over all
    // selected pieces, so both can be set at once.
    if (o >= 5 && o <= 8) mask |= kMrkSelFolded;
    if (o >= 9) mask |= kMrkSelPair;
  });
  eachLine([&](GuideLineRec **g) {
    if (!isGuideLineSelected(g)) return;
    lines++;
    mask |= kMrkSelGuides;
  });
  st->selectedPieces = pieces;
  st->selectedGuides = lines;
  st->selectionType = kindOf(pieces, lines);
  st->selectionKind = mask | kMrkSelValid;
}

// Only the valid bit goes; the old counts and kind stay readable until the next recount.
void invalMrkSelSummary(void) {
  if (MrkStateRec *st = curState()) st->selectionKind &= ~(uint32_t)kMrkSelValid;
}

// With no marker state the selection counts as empty, while the kind questions below answer false.
bool isMrkSelEmpty(void) {
  ensureSummary();
  MrkStateRec *st = curState();
  return !st || st->selectionType == 0;
}
bool isMrkSelKind(int32_t kind) {
  ensureSummary();
  MrkStateRec *st = curState();
  return st && st->selectionType == kind;
}
bool isMrkSelMultiple(void) { return isMrkSelKind(-1); }
bool isMrkKindSelected(int kind) {
  ensureSummary();
  MrkStateRec *st = curState();
  // The kind is a bit number of the mask, so 11 tests 0x800; the range check keeps the shift
  // within 32 bits.
  return st && kind >= 0 && kind < 32 && (st->selectionKind & (1u << kind));
}
bool isOnlyMrkKindSelected(int kind) {
  ensureSummary();
  MrkStateRec *st = curState();
  // The whole mask is compared, with the valid bit added because ensureSummary has just set it.
  // Any further bit, such as a guide line beside a piece, makes the answer no.
  return st && kind >= 0 && kind < 32 && st->selectionKind == ((1u << kind) | kMrkSelValid);
}

// Reads the flags directly, so the answer does not depend on the summary being valid.
bool anySetAsideSelected(void) {
  bool any = false;
  eachPiece([&](PatInstance **p) { any = any || (isSelected(p) && !isHidden(p) && setAside(p)); });
  return any;
}

bool twoSetAsideSelected(void) {
  int n = 0;
  eachPiece([&](PatInstance **p) { n += isSelected(p) && !isHidden(p) && setAside(p); });
  return n >= 2;
}

// The first selected piece sets the garment and key that the rest must share: the bundle in nap
// mode 3, otherwise the size. Two pieces of size 2 in one garment pass; sizes 2 and 3 do not.
// Set-aside pieces are passed over, and a marker with pieces but none selected gives true.
bool selIsOneLinkGroup(void) {
  if (!gCurMarker || !(*gCurMarker)->listByLeft) return false;
  const bool byCopy = napModeOf(gCurMarker) == 3;
  bool first = true, one = true;
  MGarmentRec **garment = nullptr;
  int32_t key = 0;
  eachPiece([&](PatInstance **p) {
    if (!one || !isSelected(p) || isHidden(p) || setAside(p)) return;
    const int32_t k = byCopy ? (*p)->bundle : sizeOf(p);
    if (first) {
      garment = garmentOf(p);
      key = k;
      first = false;
    } else if (garmentOf(p) != garment || k != key) {
      one = false;
    }
  });
  return one;
}

/* ---------------------------------------------------------------- single changes */

void selectPatInstance(PatInstance **piece) {
  // Returning for a selected piece keeps the count exact and ends any walk round a group ring that
  // comes back here. Hidden pieces are not refused, so callers must test for them.
  if (!piece || isSelected(piece)) return;
  (*piece)->flags |= kInstSelected;
  adjustPieces(1);
  if ((*piece)->groupNext) gMrkSelectHooks.selectGroupMates(piece);
}

void selectSameGarmentCopy(PatInstance **piece) {
  // Set before the first piece is selected, because the group hook can run during the walk and has
  // to find it set.
  gSelectSiblings = 1;
  MGarmentRec **g = garmentOf(piece);
  const int32_t size = sizeOf(piece), c = (*piece)->bundle;
  const bool folded = gCurMarker && (*gCurMarker)->params &&
                      (*(*gCurMarker)->params)->fabricLayout != kFabricOpen;
  /* On folded fabric garment copies go in pairs 2k and 2k + 1. */
  const int32_t partner = (c & 1) ? c - 1 : c + 1;
  // With bundle 4 on folded fabric, 4 and 5 are taken, and so they are when starting from 5; on
  // open fabric only the piece's own bundle matches.
  selectMatching([&](PatInstance **p) {
    if (garmentOf(p) != g || sizeOf(p) != size) return false;
    return (*p)->bundle == c || (folded && (*p)->bundle == partner);
  });
}

// Size indexes are compared directly only within the piece's own garment. In another garment the
// index may stand for a different size, so there the rank within that garment decides.
void selectSameSizeRank(PatInstance **piece) {
  gSelectSiblings = 1;
  MGarmentRec **g = garmentOf(piece);
  const int32_t size = sizeOf(piece);
  if (!g) return;
  const int32_t rank = sizeRankInGarment(g, size);
  selectMatching([&](PatInstance **p) {
    MGarmentRec **pg = garmentOf(p);
    if (!pg) return false;
    if (pg == g) return sizeOf(p) == size;
    return sizeOf(p) >= 0 && sizeRankInGarment(pg, sizeOf(p)) == rank;
  });
}

void selectSameSize(PatInstance **piece) {
  gSelectSiblings = 1;
  // When sizes are matched across garments, the rank version takes over completely.
  if (gCurMarker && (*gCurMarker)->params && (*(*gCurMarker)->params)->acrossGarments) {
    selectSameSizeRank(piece);
    return;
  }
  MGarmentRec **g = garmentOf(piece);
  const int32_t size = sizeOf(piece);
  selectMatching([&](PatInstance **p) { return garmentOf(p) == g && sizeOf(p) == size; });
}

void selectSameGarment(PatInstance **piece) {
  MGarmentRec **g = garmentOf(piece);
  selectMatching([&](PatInstance **p) { return garmentOf(p) == g; });
}

// Adds to what is already selected; nothing is cleared first.
void selectGarmentPiece(int32_t pieceIndex, MGarmentRec **garment) {
  selectMatching([&](PatInstance **p) {
    return garmentOf(p) == garment && (pieceIndex == -1 || pieceIndexOf(p) == pieceIndex);
  });
  endGarmentSelection();
}

void selectPieceOfSize(int32_t pieceIndex, int32_t sizeIndex, MGarmentRec **garment) {
  selectMatching([&](PatInstance **p) {
    return garmentOf(p) == garment && pieceIndexOf(p) == pieceIndex && sizeOf(p) == sizeIndex;
  });
  endGarmentSelection();
}

/* ---------------------------------------------------------------- gestures */

int clickSelect(Point point, int16_t modifiers) {
  MrkDoc **doc = gCurMarker;
  MrkStateRec *st = curState();
  if (!doc || !st) return 0;
  const int extend = (modifiers & shiftKey) != 0;
  const bool siblings = isKeyPressed(kKeyCodeS) != 0;
  gSelectSiblings = 0;
  const bool lastHit = isKeyPressed(kKeyCodeTab) != 0;
  const DPoint mp = gMarkerQueryHooks.windowToMarker(gMarkerWindow, point);
  // A scale of zero or less falls back to 1, since the line tolerance divides by it.
  const double scale = st->scale > 0 ? st->scale : 1;

  /* Guide lines first: a line under the point beats a piece under it. */
  if (!linesLocked(doc) && linesShown(doc)) {
    for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) {
      // Six window pixels at any zoom: at scale 0.4 the tolerance is 6 / 0.4 = 15 marker units.
      if (!ptOnGuideLine(g, mp, 6 / scale)) continue;
      if (!((*g)->flags & kGuideSelected)) {
        if (!extend) {
          // The redraw request goes out while the old selection can still be read from the flags;
          // after clearing there would be nothing left to find.
          invalSelection();
          clearAllSelection(1);
        }
        (*g)->flags |= kGuideSelected;
        adjustLines(1);
        kindFromCounts();
        invalDocSelection(doc);
        return 1;
      }
      // Without Shift a click on a selected line changes nothing, so the other selected items stay
      // selected too.
      if (!extend) return 1;
      invalGuideLine(g);
      (*g)->flags &= (uint8_t)~kGuideSelected;
      adjustLines(-1);
      kindFromCounts();
      return 0;
    }
  }

  /* The piece under the point: the band query's first hit, or with Tab its last. */
  PatInstance **found = nullptr;
  int dir = 0;
  MrkCursor cursor = nullptr;
  for (PatInstance **p = firstPatInstanceAtPoint(doc, mp.x, mp.y, &dir, &cursor); p;
       p = nextPatInstanceAtPoint(doc, mp.x, mp.y, dir, &cursor)) {
    // The query only proposes candidates; this test decides whether the point really hits the
    // piece.
    if (!pointInPatInstance(mp.x, mp.y, p)) continue;
    found = p;
    if (!lastHit) break;
  }

  // With S held, Shift has no effect: the old selection always goes, even when no piece is hit.
  if (siblings) {
    invalSelection();
    clearAllSelection(1);
    if (found) {
      // The nap mode decides how far the selection spreads: 3 to the same garment copy, 2 to the
      // same size, anything else to the whole garment.
      const int mode = napModeOf(doc);
      if (mode == 3) selectSameGarmentCopy(found);
      else if (mode == 2) selectSameSize(found);
      else selectSameGarment(found);
      // The selections above have only moved the count, so the kind is derived here, once for all
      // of them.
      kindFromCounts();
      invalDocSelection(doc);
      return 1;
    }
  } else if (found) {
    if (!isSelected(found)) {
      if (!extend) {
        invalSelection();
        clearAllSelection(1);
      }
      selectPatInstance(found);
      kindFromCounts();
      invalDocSelection(doc);
      return 1;
    }
    if (!extend) return 1;
    deselectPiece(found);
    kindFromCounts();
    return 0;
  }

  /* Nothing under the point. */
  if (StillDown()) {
    selectByRect(point, extend);
    return 0;
  }
  if (!extend) {
    invalSelection();
    clearAllSelection(1);
  }
  return 0;
}

void selectByRect(Point point, int extend) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !curState()) return;
  gSelectSiblings = 0;
  InitCursor();
  Rect r{};
  const int tracked = gMrkSelectHooks.trackSelectRect(point, &r, 2);
  InitCursor();
  // With no visible piece and no guide line to catch, the selection is left untouched.
  if (hasNoVisiblePieces(doc) && (!(*doc)->guides || !linesShown(doc))) return;
  if (!tracked || r.right <= r.left || r.bottom <= r.top) {
    invalSelection();
    clearAllSelection(1);
    return;
  }
  // Point takes the vertical coordinate first, hence top before left.
  Point tl{r.top, r.left}, br{r.bottom, r.right};
  const DPoint a = gMarkerQueryHooks.windowToMarker(gMarkerWindow, tl);
  const DPoint b = gMarkerQueryHooks.windowToMarker(gMarkerWindow, br);
  if (!extend) {
    invalSelection();
    clearAllSelection(1);
  }
  // Replacing the selection is a change in itself, so the kind and the redraw are brought up to
  // date even if the band then catches nothing.
  bool changed = !extend;
  if (linesShown(doc) && !linesLocked(doc)) {
    for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) {
      if (!guideLineInRect(g, a.x, a.y, b.x, b.y)) continue;
      if (!((*g)->flags & kGuideSelected)) {
        (*g)->flags |= kGuideSelected;
        adjustLines(1);
        changed = true;
      } else if (extend) {
        invalGuideLine(g);
        (*g)->flags &= (uint8_t)~kGuideSelected;
        adjustLines(-1);
        changed = true;
      }
    }
  }
  int dir = 0;
  MrkCursor cursor = nullptr;
  for (PatInstance **p = firstPatInstanceInRect(doc, a.x, a.y, b.x, b.y, &dir, &cursor); p;
       p = nextPatInstanceInRect(doc, a.x, a.y, b.x, b.y, dir, &cursor)) {
    if (!isSelected(p)) {
      selectPatInstance(p);
      changed = true;
    } else if (extend) {
      deselectPiece(p);
      changed = true;
    }
  }
  if (changed) {
    kindFromCounts();
    invalDocSelection(doc);
  }
}

/* ---------------------------------------------------------------- bulk operations */

void clearAllSelection(int sel) {
  // With sel zero only the marks go and the summary stays. Otherwise the emptied summary is
  // written as valid, so no recount follows. Nothing is redrawn here; callers request that
  // beforehand.
  const uint8_t bit = bitOf(sel);
  eachPiece([&](PatInstance **p) { (*p)->flags &= (uint8_t)~bit; });
  eachLine([&](GuideLineRec **g) { (*g)->flags &= (uint8_t)~bit; });
  if (!sel) return;
  if (MrkStateRec *st = curState()) {
    st->selectedPieces = 0;
    st->selectedGuides = 0;
    st->selectionKind = kMrkSelValid;
    st->selectionType = 0;
  }
}

void clearPieceSelection(int sel) {
  const uint8_t bit = bitOf(sel);
  eachPiece([&](PatInstance **p) { (*p)->flags &= (uint8_t)~bit; });
  if (!sel) return;
  if (MrkStateRec *st = curState()) {
    st->selectedPieces = 0;
    // The guide-line count carries over: three pieces and one line become kind 12, the single
    // guide line.
    setSelectionKind(0, st->selectedGuides);
  }
}

void clearLineSelection(int sel) {
  const uint8_t bit = bitOf(sel);
  eachLine([&](GuideLineRec **g) { (*g)->flags &= (uint8_t)~bit; });
  if (!sel) return;
  if (MrkStateRec *st = curState()) {
    st->selectedGuides = 0;
    setSelectionKind(st->selectedPieces, 0);
  }
}

namespace {
/* Sets the bit of every piece for which pick holds; with sel the count becomes their number. */
template <class Pick>
void selectPieces(int sel, Pick pick) {
  // Sets bits but never clears any. A selected piece that pick refuses keeps its bit without being
  // counted, so clear first when pick is narrower than the present selection.
  const uint8_t bit = bitOf(sel);
  int32_t n = 0;
  eachPiece([&](PatInstance **p) {
    if (!pick(p)) return;
    (*p)->flags |= bit;
    n++;
  });
  if (!sel) return;
  if (MrkStateRec *st = curState()) {
    st->selectedPieces = n;
    setSelectionKind(n, st->selectedGuides);
  }
}

/* The same for the guide lines; nothing at all while they are locked. */
template <class Pick>
void selectLines(int sel, Pick pick) {
  // Leaves before the count is assigned, so lines selected earlier stay counted.
  if (linesLocked(gCurMarker)) return;
  const int32_t n = setLineBits(bitOf(sel), pick);
  if (!sel) return;
  if (MrkStateRec *st = curState()) {
    st->selectedGuides = n;
    setSelectionKind(st->selectedPieces, n);
  }
}
}  // namespace

void selectAllPieces(int sel) {
  selectPieces(sel, [](PatInstance **) { return true; });
}

void selectVisiblePieces(int sel) {
  selectPieces(sel, [](PatInstance **p) { return !isHidden(p); });
}

void selectSetAsidePieces(int sel) {
  const uint8_t bit = bitOf(sel);
  eachPiece([&](PatInstance **p) {
    if (!setAside(p)) return;
    (*p)->flags |= bit;
    // Group mates get the bit whatever garment they belong to. The walk ends on coming back to p,
    // or at a null link.
    for (PatInstance **m = (*p)->groupNext; m && m != p; m = (*m)->groupNext) (*m)->flags |= bit;
  });
  if (!sel) return;
  /* Each piece counts once, however many rings and garments led to it. */
  int32_t n = 0;
  // Counted in a second pass because the first meets pieces repeatedly: a ring of three set-aside
  // pieces sets nine bits but counts as three. Pieces selected beforehand are included.
  eachPiece([&](PatInstance **p) { n += isSelected(p); });
  if (MrkStateRec *st = curState()) {
    st->selectedPieces = n;
    setSelectionKind(n, st->selectedGuides);
  }
}

void selectAllLines(int sel) {
  selectLines(sel, [](GuideLineRec **) { return true; });
}

void selectLinesWithBit7(int sel) {
  selectLines(sel, [](GuideLineRec **g) { return ((*g)->flags & kGuideSplit) != 0; });
}

void selectAllItems(int sel) {
  selectAllPieces(sel);
  selectAllLines(sel);
}

void removeAllPieces(int redraw) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return;
  eachPiece([&](PatInstance **p) {
    /* A piece already off the marker has given its stock back once. */
    if (!isHidden(p)) removePatInstance(p, doc, redraw);
    (*p)->flags = (uint8_t)(((*p)->flags | kInstHidden) & ~kInstSelected);
  });
  if (MrkStateRec *st = curState()) {
    // Assigned after the walk, which has cleared the selected bit on every piece; selected guide
    // lines stay and still count.
    st->selectedPieces = 0;
    setSelectionKind(0, st->selectedGuides);
  }
}

namespace {
template <class Pick>
void hideLines(Pick pick) {
  // A picked line loses its selected bit along with being hidden, so what is counted is the
  // unpicked lines that remain selected. The lock on guide lines is not consulted.
  int32_t still = 0;
  eachLine([&](GuideLineRec **g) {
    if (pick(g)) (*g)->flags = (uint8_t)(((*g)->flags | kGuideHidden) & ~kGuideSelected);
    still += isGuideLineSelected(g);
  });
  if (MrkStateRec *st = curState()) {
    st->selectedGuides = still;
    setSelectionKind(st->selectedPieces, still);
  }
}
}  // namespace

void hideAllLines(void) {
  hideLines([](GuideLineRec **) { return true; });
}

void hideLinesWithBit6(void) {
  hideLines([](GuideLineRec **g) { return ((*g)->flags & kGuideRemovedTogether) != 0; });
}

void selectAllCmd(void) {
  selectAllItems(1);
  invalDocSelection(gCurMarker);
}

/* ---------------------------------------------------------------- undo support */

void markSelection(void) {
  eachPiece([](PatInstance **p) {
    (*p)->flags = (uint8_t)(((*p)->flags & ~kInstMarked) | (((*p)->flags & kInstSelected) << 1));
  });
  eachLine([](GuideLineRec **g) {
    (*g)->flags =
        (uint8_t)(((*g)->flags & ~kGuideMarked) | (((*g)->flags & kGuideSelected) << 1));
  });
}

// Flips the selected bit only where it differs from the mark, so each flip moves the count by one:
// from 3, losing two and gaining one gives 2. Group mates are not pulled in, since each piece has
// its own mark, and the marks stay for another restore.
void restoreMrkSelection(void) {
  eachPiece([](PatInstance **p) {
    const bool want = ((*p)->flags & kInstMarked) != 0;
    if (want == isSelected(p)) return;
    (*p)->flags ^= kInstSelected;
    adjustPieces(want ? 1 : -1);
  });
  eachLine([](GuideLineRec **g) {
    const bool want = ((*g)->flags & kGuideMarked) != 0, has = ((*g)->flags & kGuideSelected);
    if (want == has) return;
    (*g)->flags ^= kGuideSelected;
    adjustLines(want ? 1 : -1);
  });
  // Run once after both walks, when the two counts are final.
  kindFromCounts();
}

void selectLengthMarkerLinesCmd(void) {
  invalSelection();
  // Needed because selectLines assigns the count of lines it picks; lines selected earlier would
  // otherwise keep their bits uncounted.
  clearAllSelection(1);
  selectLinesWithBit7(1);
  invalDocSelection(gCurMarker);
}
