/*
 * queries.cpp: questions asked of a marker (see queries.h).
 */
#include "marker/model/queries.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/units.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/outlinespots.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/pstrings.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/hooktrace.h"

namespace {

// Tolerance in model units, used for right edges in efficiencyUpTo and for equal coordinates in
// directionCode.
constexpr double kEps = 0.0001;

void noOrigin(WindowPtr, int32_t *h, int32_t *v) {
  traceHookDefault("gMarkerQueryHooks.noOrigin");
  *h = *v = 0;
}

// The origin is in window pixels, so it is added before dividing by the scale: h = 100 with origin
// 20 at scale 0.5 gives x = 240. A missing or non-positive scale counts as 1, which also rules out
// a division by zero.
DPoint scaledWindowPoint(WindowPtr window, Point pt) {
  int32_t h = 0, v = 0;
  gMarkerQueryHooks.getMarkerOrigin(window, &h, &v);
  double scale = 1;
  if (gCurMarker && (*gCurMarker)->patDoc && (*(*gCurMarker)->patDoc)->state)
    scale = (*(*(*gCurMarker)->patDoc)->state)->scale;
  if (scale <= 0) scale = 1;
  return makeDPt((pt.h + h) / scale, (pt.v + v) / scale);
}

void traceGuideUpdate(MrkDoc **) { traceCmd("updateGuideLines", 0, 0, 0, 0); }

// The result can be null even for a valid document, so callers have to test it before reading the
// scale or the selection fields.
MrkStateRec **stateOf(MrkDoc **doc) {
  if (!doc || !(*doc)->patDoc) return nullptr;
  return (*(*doc)->patDoc)->state;
}

// Limits before the cast, because converting a double outside the range of short is undefined. The
// fraction is cut off, so callers round first where the direction matters.
short clampShort(double v) {
  return (short)std::max(-32768.0, std::min(32767.0, v));
}

// The first rectangle is taken as it is; joining it to the zeroed start value would pull the
// corner (0, 0) into every result.
void unionRect(Rect *into, const Rect &r, bool *first) {
  if (*first) {
    *into = r;
    *first = false;
    return;
  }
  into->top = std::min(into->top, r.top);
  into->left = std::min(into->left, r.left);
  into->bottom = std::max(into->bottom, r.bottom);
  into->right = std::max(into->right, r.right);
}

/* The companion slot of a pair's outline: the other half of the pair. */
PieceOutlineRec **pairCompanion(PatInstance **inst) {
  // Gives null for a piece without an entry and for every orientation that is not one of the four
  // pair kinds, so callers can ask about any piece.
  MPieceRec **e = (*inst)->entry;
  if (!e) return nullptr;
  PieceOutlineRec **o = (*inst)->outline;
  int a = 0, b = 0;
  switch ((*inst)->orientation) {
    case kOrientPair: a = 13, b = 8; break;
    case kOrientPairSecond: a = 10, b = 9; break;
    case kOrientPairY: a = 15, b = 11; break;
    case kOrientPairSecondY: a = 14, b = 12; break;
    default: return nullptr;
  }
  /* The outline in slot a pairs with slot b; any other outline pairs with slot a. */
  return o == orientSlot(e, a) ? orientSlot(e, b) : orientSlot(e, a);
}

bool visible(PatInstance **p) { return !((*p)->flags & kInstHidden); }

// The length byte of a Pascal string holds at most 255, so longer text is cut there. The output
// needs room for n + 1 bytes and gets no terminating zero.
void copyToPascal(const char *s, StringPtr out, size_t n) {
  n = std::min<size_t>(n, 255);
  out[0] = (unsigned char)n;
  if (n) memcpy(out + 1, s, n);
}

}  // namespace

// A piece counts as set aside through its own flag or through its garment's, so setting the flag
// on a garment covers all its pieces without touching them.
bool isSetAside(PatInstance **p) {
  if ((*p)->flags & kInstSetAside) return true;
  MPieceRec **e = (*p)->entry;
  return e && (*e)->garment && ((*(*e)->garment)->flags & kGarmentSetAside);
}


// Starts with defaults that work without a window: origin 0, a conversion using the current
// marker's scale, and a guide update that only leaves a trace.
MarkerQueryHooks gMarkerQueryHooks = {noOrigin, scaledWindowPoint, traceGuideUpdate};

/* ---------------------------------------------------------------- rectangles */

void pieceScreenRect(Rect *rect, PatInstance **inst, DPoint at, double scale) {
  *rect = Rect{0, 0, 0, 0};
  // Without outline data the rectangle stays all zero. The box is ordered least x, least y,
  // greatest x, greatest y, relative to the piece's position.
  PieceOutlineRec **o = inst ? (*inst)->outline : nullptr;
  if (!outlineHoldsData(o)) return;
  double box[4] = {(*o)->box[0], (*o)->box[1], (*o)->box[2], (*o)->box[3]};
  // A pair is drawn from two outlines, so the box has to cover both halves.
  PieceOutlineRec **c = pairCompanion(inst);
  if (outlineHoldsData(c)) {
    box[0] = std::min(box[0], (*c)->box[0]);
    box[1] = std::min(box[1], (*c)->box[1]);
    box[2] = std::max(box[2], (*c)->box[2]);
    box[3] = std::max(box[3], (*c)->box[3]);
  }
  // Rounds outwards and then adds a margin of 20 pixels on each side. A box from 10 to 30 at
  // position 5 and scale 0.5 spans 7.5 to 17.5, giving left 7 - 20 = -13 and right 18 + 20 = 38.
  rect->left = clampShort(std::floor((box[0] + at.x) * scale) - 20);
  rect->top = clampShort(std::floor((box[1] + at.y) * scale) - 20);
  rect->right = clampShort(std::ceil((box[2] + at.x) * scale) + 20);
  rect->bottom = clampShort(std::ceil((box[3] + at.y) * scale) + 20);
}

Rect getPatInstanceRect(PatInstance **inst) {
  Rect r{0, 0, 0, 0};
  MrkStateRec **st = stateOf(gCurMarker);
  if (!inst || !st) return r;
  pieceScreenRect(&r, inst, (*inst)->position, (*st)->scale);
  // Right and bottom are exclusive in a toolbox rectangle, so they go one further to take in the
  // last pixel column and row.
  r.right++;
  r.bottom++;
  int32_t h = 0, v = 0;
  // The rectangle has been in scaled marker pixels so far; subtracting the origin gives window
  // coordinates.
  gMarkerQueryHooks.getMarkerOrigin(nullptr, &h, &v);
  r.left = clampShort(r.left - h);
  r.right = clampShort(r.right - h);
  r.top = clampShort(r.top - v);
  r.bottom = clampShort(r.bottom - v);
  return r;
}

// Besides giving the rectangle, this refreshes the folded and pair bits of the state's
// selectionKind, so calling it has a side effect. The passed h and v are the origin to subtract
// unless useOrigin asks for the marker's own, which replaces them.
Rect getSelectionRect(int32_t h, int32_t v, int useOrigin) {
  Rect u{0, 0, 0, 0};
  MrkDoc **doc = gCurMarker;
  MrkStateRec **st = stateOf(doc);
  if (!doc) return u;
  bool first = true, pair = false, folded = false;
  const double scale = st ? (*st)->scale : 1;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (!visible(p) || !((*p)->flags & kInstSelected)) continue;
    Rect r;
    pieceScreenRect(&r, p, (*p)->position, scale);
    r.right++;
    r.bottom++;
    unionRect(&u, r, &first);
    // These tests rely on the numeric order of the orientation codes: the folded ones form one
    // closed range, and everything from kOrientPair upwards counts as a pair.
    const int32_t o = (*p)->orientation;
    if (o >= kOrientFoldFirst && o <= kOrientFoldSecondX) folded = true;
    if (o >= kOrientPair) pair = true;
  }
  if (useOrigin) gMarkerQueryHooks.getMarkerOrigin(nullptr, &h, &v);
  // With no piece selected there is no rectangle to shift, so the origin is left out.
  if (!first) {
    u.left = clampShort(u.left - h);
    u.right = clampShort(u.right - h);
    u.top = clampShort(u.top - v);
    u.bottom = clampShort(u.bottom - v);
  }
  u.left = clampShort(u.left - 2);
  u.top = clampShort(u.top - 2);
  u.right = clampShort(u.right + 2);
  u.bottom = clampShort(u.bottom + 2);
  if (st) {
    // Only the two bits worked out here are set or cleared; the others keep their value. An empty
    // selection clears both.
    uint32_t &k = (*st)->selectionKind;
    k = folded ? (k | kMrkSelFolded) : (k & ~(uint32_t)kMrkSelFolded);
    k = pair ? (k | kMrkSelPair) : (k & ~(uint32_t)kMrkSelPair);
  }
  return u;
}

// Gives the bounds in model units, without the scale, origin or margins of getSelectionRect, and
// from each piece's own outline without a pair's other half. All four values are 0 when nothing
// suitable is selected.
void selectedPiecesBounds(double *minX, double *minY, double *maxX, double *maxY) {
  *minX = *minY = *maxX = *maxY = 0;
  MrkDoc **doc = gCurMarker;
  if (!doc) return;
  bool first = true;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (!visible(p) || !((*p)->flags & kInstSelected)) continue;
    PieceOutlineRec **o = (*p)->outline;
    // A piece without outline data has no usable box and must not influence the bounds.
    if (!outlineHoldsData(o)) continue;
    const DPoint at = (*p)->position;
    const double b[4] = {(*o)->box[0] + at.x, (*o)->box[1] + at.y, (*o)->box[2] + at.x,
                         (*o)->box[3] + at.y};
    if (first) {
      *minX = b[0], *minY = b[1], *maxX = b[2], *maxY = b[3];
      first = false;
      continue;
    }
    *minX = std::min(*minX, b[0]);
    *minY = std::min(*minY, b[1]);
    *maxX = std::max(*maxX, b[2]);
    *maxY = std::max(*maxY, b[3]);
  }
}

/* ---------------------------------------------------------------- finding pieces */

PatInstance **findPatInstanceById(int32_t id) {
  // Hidden pieces are found too, since they stay in the list until purged; a caller that wants
  // only visible ones has to test the flag.
  if (!gCurMarker) return nullptr;
  for (MrkListNode **n = (*gCurMarker)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if ((*p)->id == id) return p;
  }
  return nullptr;
}

// Several placed pieces can share one entry; the first visible one in list order is returned.
PatInstance **findVisibleInstanceOfEntry(MPieceRec **entry, MrkDoc **doc) {
  if (!doc) return nullptr;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (visible(p) && (*p)->entry == entry) return p;
  }
  return nullptr;
}

// Gives false for a piece outside any group, even if that piece is itself set aside, so callers
// that care about both also ask isSetAside.
bool groupHasFlaggedGarment(PatInstance **inst) {
  if (!inst || !(*inst)->groupNext) return false;
  PatInstance **p = inst;
  // The group is a ring through groupNext. The test comes after the step, so the starting piece is
  // checked too and the walk ends on returning to it, or at a null link.
  do {
    if (isSetAside(p)) return true;
    p = (*p)->groupNext;
  } while (p && p != inst);
  return false;
}

int setAsideGarmentsInUse(MrkDoc **doc) {
  if (!doc) return 0;
  bool any = false;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if ((*g)->flags & kGarmentSetAside) any = true;
  // The pieces are searched only if some garment carries the flag; a piece's own set-aside flag
  // does not count without one.
  if (!any) return 0;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (visible(p) && (isSetAside(p) || groupHasFlaggedGarment(p))) return 1;
  }
  return 0;
}

/* ---------------------------------------------------------------- labels */

void pieceDisplayName(MGarmentRec **g, int32_t piece, StringPtr out) {
  // The output is emptied first, so a missing garment or an index out of range gives an empty
  // string.
  out[0] = 0;
  if (!g || piece < 0 || piece >= kMrkMaxPieces) return;
  PatRec **pat = (*g)->piecePats[piece];
  const char *name = pat && (*pat)->name ? (*pat)->name : "";
  size_t n = std::strlen(name);
  if (((*g)->flags & kGarmentSetAside) && n >= 2) {
    /* A set-aside garment's piece shows its name up to the last hyphen that is neither its
       first nor its last character, without the spaces before it. */
    for (size_t k = n - 1; k-- > 0;) {
      // The search runs backwards from the last character but one, so a hyphen at the very end is
      // passed over and "A-B-" is cut at its first hyphen to "A".
      if (name[k] != '-') continue;
      if (k >= 1) {
        // Steps back over the spaces before the hyphen: "Front - L" has its hyphen at index 6, m
        // goes to 5 and "Front" remains.
        size_t m = k;
        while (m > 0 && name[m - 1] == ' ') m--;
        // If only spaces precede the hyphen, the full name is kept rather than an empty one.
        if (m > 0) n = m;
      }
      // Only the last suitable hyphen counts: "A-B-C" becomes "A-B", not "A".
      break;
    }
  }
  copyToPascal(name, out, n);
}

void garmentListName(MGarmentRec **garment, StringPtr out) {
  out[0] = 0;
  GarmentRec **gar = garment ? (*garment)->garmentRec : nullptr;
  if (!gar) return;
  // An empty style name is treated like a missing one, and the file name stands in for it.
  if ((*gar)->styleName && (*gar)->styleName[0]) {
    copyToPascal((*gar)->styleName, out, std::strlen((*gar)->styleName));
    return;
  }
  // The file name is already a Pascal string, so its length byte plus that many characters are
  // copied.
  memcpy(out, (*gar)->fileInfo.name, (size_t)(*gar)->fileInfo.name[0] + 1);
}

void pieceLabels(PatInstance **inst, StringPtr name, StringPtr styleText, StringPtr sizeName) {
  // All three are emptied before anything can return early, so callers never see text left from an
  // earlier piece.
  name[0] = styleText[0] = sizeName[0] = 0;
  MPieceRec **e = inst ? (*inst)->entry : nullptr;
  MGarmentRec **g = e ? (*e)->garment : nullptr;
  if (!g) return;
  pieceDisplayName(g, (*e)->pieceIndex, name);
  GarmentRec **gar = (*g)->garmentRec;
  if (!gar) return;
  const char *style = (*gar)->styleName ? (*gar)->styleName : "";
  copyToPascal(style, styleText, std::strlen(style));
  const int32_t s = (*e)->sizeIndex;
  // The size index is checked against the garment's size count before it is used; outside that
  // range the size name stays empty.
  if (s >= 0 && s < (*gar)->sizeCount && (*gar)->sizeNames[s])
    copyToPascal((*gar)->sizeNames[s], sizeName, std::strlen((*gar)->sizeNames[s]));
}

void labelsAtPoint(WindowPtr window, Point pt, StringPtr name, StringPtr styleText,
                   StringPtr sizeName) {
  name[0] = styleText[0] = sizeName[0] = 0;
  MrkDoc **doc = gCurMarker;
  if (!doc) return;
  // The conversion goes through the hook, so whoever replaces it decides how window points map to
  // the marker.
  const DPoint m = gMarkerQueryHooks.windowToMarker(window, pt);
  PatInstance **active = nullptr, **last = nullptr;
  int dir = 0;
  MrkCursor cursor = nullptr;
  // The cursor and dir belong to one search: the first call sets them, and each following call has
  // to be given the same ones.
  for (PatInstance **p = firstPatInstanceAtPoint(doc, m.x, m.y, &dir, &cursor); p;
       p = nextPatInstanceAtPoint(doc, m.x, m.y, dir, &cursor)) {
    // The search gives candidates; this test decides whether the point really lies in the piece.
    if (!pointInPatInstance(m.x, m.y, p)) continue;
    last = p;
    // The first hit that is not set aside wins. Only when every hit is set aside is the last one
    // found used instead.
    if (!active && !isSetAside(p)) active = p;
  }
  PatInstance **hit = active ? active : last;
  if (hit) pieceLabels(hit, name, styleText, sizeName);
}

void layoutPieceTexts(PatInstance **inst, double charHeight, double charWidth) {
  PieceOutlineRec **o = inst ? (*inst)->outline : nullptr;
  // The stale flag makes this cheap to call repeatedly: the label is laid out once and then left
  // alone until something marks it stale again.
  if (!outlineHoldsData(o) || !((*o)->flags & kOutlineLabelStale)) return;
  int lines = 0;
  size_t longest = 0;
  if (gCurPlotConfig) {
    Str255 name, style, size;
    pieceLabels(inst, name, style, size);
    PlotConfig *cfg = *gCurPlotConfig;
    auto count = [&](int option, ConstStringPtr t) {
      // A text counts only when its plot option is on. Each one takes a line, even if empty, and
      // the longest sets the width.
      const uint8_t *on = plotOption(cfg, option);
      if (!on || !*on) return;
      lines++;
      longest = std::max<size_t>(longest, t[0]);
    };
    count(kOptSizeLabel, size);
    count(kOptPatLabel, name);
    count(kOptGarmentLabel, style);
    const uint8_t *percent = plotOption(cfg, kOptPercentLabel);
    // The percentage adds five characters to the longest line but no line of its own, so alone it
    // does not cause a refit.
    if (percent && *percent) longest += 5;
  }
  (*o)->flags &= (uint8_t)~(kOutlineLabelHalf | kOutlineLabelQuarter);
  // The character width is a fraction of the height, hence the product of both. Two lines, 13
  // characters, height 2 and width 0.6 give a label 4 high and 15.6 wide.
  if (lines > 0) refitOutlineLabel(o, lines * charHeight, longest * charWidth * charHeight);
  (*o)->flags &= (uint8_t)~kOutlineLabelStale;
}

/* ---------------------------------------------------------------- measures and cuts */

double totalPerimeter(int any) {
  // A zero argument gives 0 without looking at the marker. Each listed piece with an entry adds
  // that entry's perimeter, so an entry placed twice counts twice.
  if (!any || !gCurMarker) return 0.0;
  double sum = 0;
  for (MrkListNode **n = (*gCurMarker)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if ((*p)->entry) sum += (*(*p)->entry)->perimeter;
  }
  return sum;
}

// Measures how well the fabric is used if it were cut at this piece's right edge: the area of the
// pieces that lie wholly before the cut, against fabric width times length.
double efficiencyUpTo(PatInstance **inst, MrkDoc **doc) {
  if (!inst || !doc) return 0;
  const double r = (*inst)->right;
  double a = 0;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    // The list runs by left edge, so once a piece starts at or beyond the cut, all later ones do
    // too.
    if ((*p)->left >= r) break;
    // A piece crossing the cut does not count; the tolerance keeps those that end at the cut apart
    // from rounding, including inst itself.
    if (!visible(p) || (*p)->right > r + kEps) continue;
    if (isSetAside(p) || groupHasFlaggedGarment(p)) continue;
    a += patInstanceArea(p, 1);
  }
  const double w = (*(*doc)->params)->fabricWidth;
  // Turns model units into millimetres: a cut at 5 cm gives a length of 50.
  const double len = r * 10.0 / kModelUnitsPerCm;
  // A cut at or before the start, or a fabric without width, gives 0 instead of a division by
  // zero.
  if (w <= 0 || len <= 0) return 0;
  return a * 10000.0 / (w * len);
}

PatInstance **bestCutBetween(double x1, double x2, double *cutX, double *efficiency,
                             MrkDoc **doc) {
  // While this stays null, cutX and efficiency are not written, so the caller must check the
  // result before using them.
  PatInstance **best = nullptr;
  double bestValue = 0;
  if (!doc) return nullptr;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if ((*p)->right >= x2) break;
    if (!visible(p) || (*p)->right < x1) continue;
    const double e = efficiencyUpTo(p, doc);
    // An equal value replaces the earlier one, so among equally good cuts the one later in the
    // list is chosen. The test for best lets a first candidate with efficiency 0 through.
    if (!best || e >= bestValue) {
      best = p;
      bestValue = e;
    }
  }
  if (best) {
    *cutX = (*best)->right;
    *efficiency = bestValue;
  }
  return best;
}

// Uses the selection flag as its working mark: clear it everywhere, mark what has to go, then
// remove the marked pieces. The user's selection is therefore lost.
void removePiecesBeyond(double x, int includeSetAside, int purge, int keepNested,
                        MrkDoc **doc) {
  if (!doc) return;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next)
    (*(PatInstance **)(*n)->item)->flags &= (uint8_t)~kInstSelected;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    // The right edge decides, so a piece that merely crosses x goes too: with x = 100, one from 80
    // to 120 is marked, and so is one ending exactly at 100.
    if (!visible(p) || (*p)->right < x) continue;
    // A group with a set-aside member stays, whatever includeSetAside says; that argument matters
    // only for pieces without a group.
    if (groupHasFlaggedGarment(p)) continue;
    if (!includeSetAside && isSetAside(p)) continue;
    if (keepNested && ((*p)->flipParity & kParityNested)) continue;
    (*p)->flags |= kInstSelected;
    // The hook extends the mark to the group, so that the group is not torn apart at x.
    if ((*p)->groupNext) gPlacedHooks.selectGroup(p);
  }
  /* Removal moves nothing in the lists (hidden pieces stay listed until purged). */
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    // Visibility is tested again because a piece may be hidden by now, and a hidden piece must not
    // be removed twice.
    if (!visible(p) || !((*p)->flags & kInstSelected)) continue;
    removePatInstance(p, doc, 0);
    (*p)->flags &= (uint8_t)~kInstSelected;
  }
  // The flags are all cleared by now, so the stored count has to follow.
  if (MrkStateRec **st = stateOf(doc)) (*st)->selectedPieces = 0;
  // Hidden pieces leave the lists only here, after the loops that walk those lists have finished.
  if (purge)
    gPlacedHooks.purgeHiddenInstances(doc);
  else
    gPlacedHooks.unlinkHiddenInstances(doc, 0);
}

void purgeHiddenAndUpdateGuides(void) {
  if (!gCurMarker) return;
  // The purge comes first, so that the guide lines are updated for the pieces that remain.
  gPlacedHooks.purgeHiddenInstances(gCurMarker);
  gMarkerQueryHooks.updateGuideLines(gCurMarker);
}

/* ---------------------------------------------------------------- directions */

int32_t directionCode(double x1, double y1, double x2, double y2) {
  // Tested first, so two points that coincide within the tolerance count as vertical.
  if (std::fabs(x1 - x2) < kEps) return kDirVertical;
  if (std::fabs(y1 - y2) < kEps) return kDirHorizontal;
  // Differences within the tolerance have been dealt with above, so only slanted lines get here.
  // Up means growing y: from (0, 0) to (3, 4) is right and up, from (5, 5) to (2, 1) left and
  // down.
  if (x1 >= x2 && y2 <= y1) return kDirLeftDown;
  if (x1 >= x2) return kDirLeftUp;
  if (y2 >= y1) return kDirRightUp;
  return kDirRightDown;
}

/* ---- Window and model points ---- */

DPoint paneWindowToModel(Point pt, int32_t h, int32_t v) {
  DPoint p;
  // The offsets are handed over as short, so they have to fit that range.
  viewPtToModel(pt, &p, (short)h, (short)v);
  return p;
}

Point paneModelToWindow(DPoint p, int32_t h, int32_t v) {
  Point q;
  modelToViewPt(p, &q);
  // The offsets are subtracted after the mapping, so they are in view pixels, not model units.
  q.h = (short)(q.h - h);
  q.v = (short)(q.v - v);
  return q;
}
