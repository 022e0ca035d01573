/*
 * guidelines.cpp: the marker's guide lines (see guidelines.h).
 */
#include "marker/model/guidelines.h"

#include <math.h>

#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "shell/windows/winbuffers.h"

// Keeps a marker's guide lines as a linked list of handles and carries out the commands on them:
// creating, selecting, moving, deleting, redrawing and bumping. Deletion runs in two steps:
// kGuideHidden takes an ordinary line out of the live tests, and purgeDeletedGuideLines later
// frees it. Selection lives in each line's flags and again as a count in the state record, so code
// that flips the selected bit must go through selectGuideLine or adjust the count itself. Redraws
// turn a position into pixels, widen it to a strip and pass it to the marker window, or to the
// trace when there is none. Bumping measures signed gaps between lines and piece sides, and the
// smallest one wins.
uint8_t gGroupFillBumping = 0;

namespace {

constexpr double kTolerance = 0.0001;
constexpr double kHitPixels = 6.0;

MrkStateRec **stateOf(MrkDoc **doc) { return (*(*doc)->patDoc)->state; }
MrkOptionRec **optionsOf(MrkDoc **doc) { return (*doc)->options; }

bool isFixedY(GuideLineRec **line) { return ((*line)->flags & kGuideAlong) != 0; }
bool isEndLine(GuideLineRec **line) { return ((*line)->flags & kGuideEnd) != 0; }

void reportSelectionKind(MrkDoc **doc) {
  MrkStateRec **st = stateOf(doc);
  gMrkShellHooks.setSelectionKind((*st)->selectedPieces, (*st)->selectedGuides);
}

void countSelected(MrkDoc **doc, int32_t delta) {
  (*stateOf(doc))->selectedGuides += delta;
  reportSelectionKind(doc);
}

/* A position in pixels, halves away from zero, kept inside the 16-bit range. */
int32_t toPixels(double p, MrkDoc **doc) {
  // With scale 2.0, position 12.25 gives 24.5 and so pixel 25. The limit of 32000 leaves room for
  // the strip margins, at most 82 pixels, before the origin is subtracted.
  double v = nint(p * (*stateOf(doc))->scale);
  if (v > 32000.0) v = 32000.0;
  if (v < -32000.0) v = -32000.0;
  return (int32_t)v;
}

// Cuts a value to what a Rect field can hold. Subtracting the origin can still push a strip edge
// past 16 bits, and a plain cast could then wrap it to the other side of the window.
short clampShort(double v) {
  if (v > 32767.0) return 32767;
  if (v < -32767.0) return -32767;
  return (short)v;
}

void markerOrigin(MrkDoc **doc, int32_t *h, int32_t *v) {
  gMarkerQueryHooks.getMarkerOrigin(gMrkShellHooks.findMarkerWindow(doc), h, v);
}

/* The strip in marker pixels, offset by minus the origin, marked in the window's layers; with
   no window it is only recorded, so that a caller can tell what would be redrawn. */
void invalStrip(MrkDoc **doc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                int32_t originH, int32_t originV, int mode) {
  // Rect takes top, left, bottom, right, unlike the parameter order here. A left edge of 110 with
  // an origin of 30 becomes 80.
  Rect r = {clampShort(top - originV), clampShort(left - originH), clampShort(bottom - originV),
            clampShort(right - originH)};
  if (WindowPtr w = gMrkShellHooks.findMarkerWindow(doc)) invalWindowBuffers(w, r, mode);
  else traceCmd("invalGuideStrip", r.left, r.top, r.right, r.bottom);
}

/* How a strip is widened: a plain line, the lines of the whole list, or a selected one. */
enum StripKind { kStripOne, kStripAll, kStripSelected };

void invalLineStrip(GuideLineRec **line, MrkDoc **doc, StripKind kind, int32_t originH,
                    int32_t originV, int mode) {
  const MrkDRect pane = (*optionsOf(doc))->paneRect;
  const bool labels = ((*optionsOf(doc))->flags & kMrkOptGuideLabels) != 0;
  const int32_t v = toPixels((*line)->position, doc);
  // The kind makes no difference to a fixed-y line: its strip spans the pane's width and grows 15
  // pixels towards smaller v when labels are on. At v 200 that is 185 to 201.
  if (isFixedY(line)) {
    invalStrip(doc, (int32_t)pane.left, labels ? v - 15 : v, (int32_t)pane.right, v + 1, originH,
               originV, mode);
    return;
  }
  int32_t left = v, right = v + 1;
  // A selected line needs room on both sides. At v 200 with labels on, the strip runs from 198 to
  // 282, or to 203 for an end line, which takes no label width.
  if (kind == kStripSelected) {
    left = v - 2;
    right = isEndLine(line) ? v + 3 : labels ? v + 82 : v + 2;
  } else if (isEndLine(line)) {
    right = kind == kStripOne ? v + 2 : v + 1;
  } else if (labels) {
    right = v + 81;
  }
  invalStrip(doc, left, (int32_t)pane.top, right, (int32_t)pane.bottom, originH, originV, mode);
}

/* Frees every line after head that is not live; head itself is not looked at. */
void unlinkDead(GuideLineRec **head) {
  // After a deletion g stays where it is, because its new next may be dead too; it advances past
  // live lines only. The caller must therefore pass a live head or nil.
  for (GuideLineRec **g = head; g && (*g)->next;) {
    if (!isGuideLineLive((*g)->next)) deleteNextGuideLine(g);
    else g = (*g)->next;
  }
}

// Directions are single bits: 1 and 2 run towards smaller and larger x, 4 and 8 towards smaller
// and larger y. Any other value, combinations included, gives 0, for which gapToGuideLine answers
// 0.
int opposite(int dir) {
  switch (dir) {
    case 1: return 2;
    case 2: return 1;
    case 4: return 8;
    case 8: return 4;
    default: return 0;
  }
}

bool movesAlongX(int dir) { return dir == 1 || dir == 2; }

}  // namespace

/* ---- Records and list ---- */

GuideLineRec **newGuideLine(DPoint pt, int fixedY) {
  // The line comes back selected but neither linked nor counted. A caller may still change its
  // flags; the count follows when addGuideLineCounted sees them.
  GuideLineRec **line = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
  if (allocFailed((Handle)line)) return nullptr;
  (*line)->flags = (uint8_t)(kGuideSelected | (fixedY ? kGuideAlong : 0));
  (*line)->position = fixedY ? pt.y : pt.x;
  (*line)->next = nullptr;
  return line;
}

// The selected bit is read at this moment, so the flags must be final before the call. Setting or
// clearing the bit directly afterwards would put selectedGuides out of step.
void addGuideLineCounted(GuideLineRec **line, MrkDoc **doc) {
  addGuideLine(line, doc);
  if ((*line)->flags & kGuideSelected) countSelected(doc, 1);
}

void freeGuideLine(GuideLineRec **line) {
  if (line) DisposeHandle((Handle)line);
}

void freeGuideLineList(GuideLineRec **line) {
  while (line) line = freeGuideLineGetNext(line);
}

GuideLineRec **getNextGuideLine(GuideLineRec **line) { return (*line)->next; }

// Only the link is repaired; the selected count is not touched. A selected line has to be
// deselected first if the count is to stay right.
GuideLineRec **deleteNextGuideLine(GuideLineRec **line) {
  GuideLineRec **next = (*line)->next;
  if (next) {
    (*line)->next = (*next)->next;
    freeGuideLine(next);
  }
  return line;
}

GuideLineRec **freeGuideLineGetNext(GuideLineRec **line) {
  GuideLineRec **next = (*line)->next;
  freeGuideLine(line);
  return next;
}

void purgeDeletedGuideLines(MrkDoc **doc) {
  // Dead lines at the front are freed first, since they have no predecessor to unlink them from.
  // The document's head is then replaced before unlinkDead goes through the rest. Pointers to
  // hidden lines held elsewhere are stale after this.
  GuideLineRec **head = (*doc)->guides;
  while (head && !isGuideLineLive(head)) head = freeGuideLineGetNext(head);
  (*doc)->guides = head;
  unlinkDead(head);
}

GuideLineRec **copyGuideLineList(MrkDoc **, GuideLineRec **list) {
  GuideLineRec **first = nullptr, **last = nullptr;
  // Each copy is appended at the tail to keep the order; pushing at the head would reverse it.
  // Hidden lines are copied as well and keep their hidden bit.
  for (GuideLineRec **g = list; g; g = (*g)->next) {
    GuideLineRec **c = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
    if (allocFailed((Handle)c)) {
      freeGuideLineList(first);
      return nullptr;
    }
    (*c)->flags = (uint8_t)((*g)->flags & ~kGuideSelected);
    (*c)->position = (*g)->position;
    if (last) (*last)->next = c;
    else first = c;
    last = c;
  }
  return first;
}

void forEachSelectedGuideLine(GuideLineProcPtr routine, MrkDoc **doc) {
  for (GuideLineRec **g = (*doc)->guides; g;) {
    // The successor is read before the call, so the routine may free or relink the line it is
    // given. It must not free the next one. Hidden lines that are still selected are visited too.
    GuideLineRec **next = (*g)->next;
    if ((*g)->flags & kGuideSelected) routine(g, doc);
    g = next;
  }
}

void forEachUnselectedGuideLine(GuideLineProcPtr routine, MrkDoc **doc) {
  for (GuideLineRec **g = (*doc)->guides; g;) {
    GuideLineRec **next = (*g)->next;
    if (!((*g)->flags & kGuideSelected)) routine(g, doc);
    g = next;
  }
}

void forEachGuideLine(GuideLineProcPtr routine, MrkDoc **doc) {
  for (GuideLineRec **g = (*doc)->guides; g;) {
    GuideLineRec **next = (*g)->next;
    routine(g, doc);
    g = next;
  }
}

/* ---- Flags ---- */

static uint8_t markBit(int which) { return which ? kGuideSelected : kGuideMarked; }

bool guideLineHasMark(GuideLineRec **line, int which) {
  return ((*line)->flags & markBit(which)) != 0;
}
void setGuideLineMark(GuideLineRec **line, int which) { (*line)->flags |= markBit(which); }
void clearGuideLineMark(GuideLineRec **line, int which) {
  (*line)->flags &= (uint8_t)~markBit(which);
}

// The end bit outweighs the hidden bit, so hiding an end line does not remove it. setEndLine has
// to clear kGuideEnd before a purge will free it.
bool isGuideLineLive(GuideLineRec **line) {
  return isEndLine(line) || !((*line)->flags & kGuideHidden);
}
bool isGuideLineSelectedLive(GuideLineRec **line) {
  return ((*line)->flags & kGuideSelected) && isGuideLineLive(line);
}
bool isGuideLineUnselectedLive(GuideLineRec **line) {
  return !((*line)->flags & kGuideSelected) && isGuideLineLive(line);
}

// Together with commitGuideLineMark this lets a caller work on a provisional selection: copy the
// selection into the marked bit, change the marks, then commit. The selected count does not move
// until the commit.
void copySelectionToMark(GuideLineRec **line) {
  if ((*line)->flags & kGuideSelected) (*line)->flags |= kGuideMarked;
  else (*line)->flags &= (uint8_t)~kGuideMarked;
}

void commitGuideLineMark(GuideLineRec **line, MrkDoc **doc) {
  const bool marked = ((*line)->flags & kGuideMarked) != 0;
  const bool selected = ((*line)->flags & kGuideSelected) != 0;
  if (marked && !selected) selectGuideLine(line, doc, 1);
  else if (selected && !marked) selectGuideLine(line, doc, 0);
}

// Acts only on a real change, so selecting a selected line twice neither counts it twice nor
// reports to the shell again.
void selectGuideLine(GuideLineRec **line, MrkDoc **doc, int on) {
  const bool selected = ((*line)->flags & kGuideSelected) != 0;
  if (on && !selected) {
    (*line)->flags |= kGuideSelected;
    countSelected(doc, 1);
  } else if (!on && selected) {
    (*line)->flags &= (uint8_t)~kGuideSelected;
    countSelected(doc, -1);
  }
}

// The selected bit survives deletion, which is how a later call with 0 finds the same lines again.
// Until then selectedGuides still includes the hidden ones.
void setSelectedGuideLinesDeleted(int deleted) {
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next) {
    if (!((*g)->flags & kGuideSelected)) continue;
    if (deleted) (*g)->flags |= kGuideHidden;
    else (*g)->flags &= (uint8_t)~kGuideHidden;
    // This works for lines just hidden because invalGuideLine does not test for liveness;
    // invalAllGuideLines would skip them.
    invalGuideLine(g, gCurMarker);
  }
}

void clearAllGuideLines(void) {
  // Both bits change on each line, so the count can be set to 0 outright instead of being lowered
  // line by line. An end line is deselected but stays live, and no strip is marked for redraw
  // here.
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next) {
    (*g)->flags |= kGuideHidden;
    (*g)->flags &= (uint8_t)~kGuideSelected;
  }
  (*stateOf(gCurMarker))->selectedGuides = 0;
  reportSelectionKind(gCurMarker);
}

/* ---- Geometry and tests ---- */

bool hitGuideLine(double x, double y, GuideLineRec **line) {
  if (!isGuideLineLive(line)) return false;
  // The pixel reach is turned into model units by dividing by the scale: at scale 2 a line is hit
  // within 3 units, at scale 0.5 within 12. Only the distance across the line counts, since it has
  // no ends.
  const double d = fabs((isFixedY(line) ? y : x) - (*line)->position);
  return d < kHitPixels / (*stateOf(gCurMarker))->scale;
}

bool guideLineInRect(GuideLineRec **line, double left, double top, double right, double bottom) {
  if (!isGuideLineLive(line)) return false;
  const double p = (*line)->position;
  return isFixedY(line) ? top < p && p < bottom : left < p && p < right;
}

// Each line takes only the component across itself, so one displacement can be applied to a mixed
// selection: with dx 10 and dy 0 the fixed-y lines stay put.
void moveGuideLine(GuideLineRec **line, double dx, double dy) {
  (*line)->position += isFixedY(line) ? dy : dx;
}

void moveSelectedGuideLines(double dx, double dy) {
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next)
    if (isGuideLineSelectedLive(g)) moveGuideLine(g, dx, dy);
}

// The box is only ever widened, so the caller must set it up first, either with an existing box or
// with an inverted one. A fixed-y line leaves left and right untouched, and a fixed-x line leaves
// top and bottom.
void selectedGuideLinesBounds(double *left, double *top, double *right, double *bottom) {
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next) {
    if (!isGuideLineSelectedLive(g)) continue;
    const double p = (*g)->position;
    if (isFixedY(g)) {
      if (p < *top) *top = p;
      if (p > *bottom) *bottom = p;
    } else {
      const double r = isEndLine(g) ? p + 1.0 : p;
      if (p < *left) *left = p;
      if (r > *right) *right = r;
    }
  }
}

void mirrorGuideLines(GuideLineRec **list, double cx, double cy, int alongX) {
  for (GuideLineRec **g = list; g; g = (*g)->next) {
    // With cx 100 a line at 130 goes to 70. Hidden lines are mirrored too, so they fit the rest if
    // they are undeleted.
    if (alongX && !isFixedY(g)) (*g)->position = 2.0 * cx - (*g)->position;
    else if (!alongX && isFixedY(g)) (*g)->position = 2.0 * cy - (*g)->position;
  }
}

/* ---- Redraw strips ---- */

void invalGuideLine(GuideLineRec **line, MrkDoc **doc) {
  int32_t h, v;
  markerOrigin(doc, &h, &v);
  invalLineStrip(line, doc, kStripOne, h, v, 3);
}

void invalAllGuideLines(int32_t originH, int32_t originV, int mode) {
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next)
    if (isGuideLineLive(g)) invalLineStrip(g, gCurMarker, kStripAll, originH, originV, mode);
}

void invalSelectedGuideLines(int32_t originH, int32_t originV, int mode) {
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next)
    if (isGuideLineSelectedLive(g))
      invalLineStrip(g, gCurMarker, kStripSelected, originH, originV, mode);
}

/* ---- Commands ---- */

int createGuideLineAt(Point pt, int fixedY, int split) {
  MrkDoc **doc = gCurMarker;
  MrkStateRec **st = stateOf(doc);
  int32_t h, v;
  markerOrigin(doc, &h, &v);
  // Existing lines become visible again along with the new one, so their strips are marked as
  // well.
  if (!((*st)->flags & kMrkStateGuidesShown)) {
    (*st)->flags |= kMrkStateGuidesShown;
    invalAllGuideLines(h, v, 3);
  }
  // The old selection is marked for redraw while it still exists and then cleared. The new line
  // arrives selected and so ends up as the whole selection. If memory is short the selection stays
  // cleared and 1 is still returned.
  gMrkShellHooks.invalSelection(doc);
  gMrkShellHooks.clearAllSelection(1);
  DPoint m;
  viewPtToModel(pt, &m, (short)h, (short)v);
  GuideLineRec **line = newGuideLine(m, fixedY);
  if (!line) return 1;
  if (split) (*line)->flags |= kGuideSplit;
  addGuideLineCounted(line, doc);
  invalGuideLine(line, doc);
  return 1;
}

void toggleShowGuideLines(void) {
  MrkStateRec **st = stateOf(gCurMarker);
  int32_t h, v;
  markerOrigin(gCurMarker, &h, &v);
  // The strips are the same in both directions, drawing or erasing, so they are marked before the
  // flag is examined. When hiding, the line selection goes too, so that no invisible line stays
  // selected.
  invalAllGuideLines(h, v, 3);
  if ((*st)->flags & kMrkStateGuidesShown) {
    gMrkShellHooks.clearLineSelection(1);
    (*st)->flags &= (uint8_t)~kMrkStateGuidesShown;
  } else {
    (*st)->flags |= kMrkStateGuidesShown;
  }
}

void toggleGuideLineLabels(void) {
  int32_t h, v;
  markerOrigin(gCurMarker, &h, &v);
  // Strip sizes depend on the label option, so they are marked before and after the switch: the
  // wide strips erase old labels when turning off and make room for them when turning on.
  invalAllGuideLines(h, v, 3);
  (*optionsOf(gCurMarker))->flags ^= kMrkOptGuideLabels;
  invalAllGuideLines(h, v, 3);
}

int setEndLine(int on) {
  MrkDoc **doc = gCurMarker;
  MrkOptionRec **opt = optionsOf(doc);
  if (on) {
    /* There is at most one end line. */
    if (!findEndLine()) {
      GuideLineRec **line = newGuideLine(DPoint{(*opt)->markerLength, 0.0}, 0);
      // The flags are assigned, not added to, which drops the selected bit set by newGuideLine;
      // the end line joins the list without raising the count.
      if (line) {
        (*line)->flags = kGuideEnd;
        addGuideLineCounted(line, doc);
        invalGuideLine(line, doc);
      }
    }
    (*opt)->flags |= kMrkOptEndLine;
    return 1;
  }
  // The strip is marked while the line still has kGuideEnd, since its width depends on that bit.
  // Hidden and no longer an end line, it is then freed by the purge, which also frees every other
  // deleted line; line must not be used after that.
  if (GuideLineRec **line = findEndLine()) {
    invalGuideLine(line, doc);
    /* A selected end line leaves the selection as it goes, so that the count stays equal to
       the selected lines. */
    selectGuideLine(line, doc, 0);
    (*line)->flags |= kGuideHidden;
    (*line)->flags &= (uint8_t)~kGuideEnd;
    purgeDeletedGuideLines(doc);
  }
  (*opt)->flags &= ~(uint32_t)kMrkOptEndLine;
  WindowPtr w = gMrkShellHooks.findMarkerWindow(doc);
  gMrkShellHooks.invalStatusStrip(w);
  gMrkShellHooks.invalMarkerEnd(w);
  return 1;
}

// Looks at the line's bit alone, not at kMrkOptEndLine. Callers for whom the option matters, such
// as markerUsedLength, test it themselves.
GuideLineRec **findEndLine(void) {
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next)
    if (isEndLine(g)) return g;
  return nullptr;
}

GuideLineRec **firstSelectedGuideLine(void) {
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next)
    if ((*g)->flags & kGuideSelected) return g;
  return nullptr;
}

double markerUsedLength(void) {
  MrkOptionRec **opt = optionsOf(gCurMarker);
  // Both the option and the line are required. The option can be on without a line, because
  // setEndLine sets it even when the allocation fails, and the marker length then stands in.
  if ((*opt)->flags & kMrkOptEndLine)
    if (GuideLineRec **line = findEndLine()) return (*line)->position;
  return (*opt)->markerLength;
}

void usedLengthAndArea(double *length, double *area, MrkDoc **doc) {
  *area = (*(*doc)->params)->usedArea;
  MrkOptionRec **opt = optionsOf(doc);
  GuideLineRec **end = nullptr;
  // The document may differ from the current marker, so findEndLine, which searches gCurMarker,
  // cannot be used here.
  for (GuideLineRec **g = (*doc)->guides; g && !end; g = (*g)->next)
    if (isEndLine(g)) end = g;
  if (!((*opt)->flags & kMrkOptEndLine) || !end) {
    *length = (*opt)->markerLength;
    return;
  }
  *length = (*end)->position;
  MrkCursor cursor;
  // The loop stops at the first piece that does not reach past the end line, so it relies on the
  // walk going from the largest right edge downwards. With the line at 1000, a piece with right
  // 1001 ends it, while one with right 1050 loses its whole area even if it straddles the line.
  for (PatInstance **p = getFirstPatInstance(kOrderRight, doc, &cursor);
       p && *length < (double)((*p)->right - 1); p = getNextPatInstance(&cursor)) {
    if ((*p)->flags & (kInstHidden | kInstSetAside)) continue;
    // A piece's own area, when not zero, takes precedence over its entry's. Otherwise a folded
    // piece counts half: an entry area of 500 takes off 250.
    if (fabs((*p)->ownArea) >= kTolerance) *area -= (*p)->ownArea;
    else if ((*p)->orientation >= kOrientFoldFirst) *area -= (*(*p)->entry)->area / 2.0;
    else *area -= (*(*p)->entry)->area;
  }
}

/* ---- Bumping lines, and lines as obstacles ---- */

double gapToGuideLine(GuideLineRec **line, PatInstance **piece, int dir) {
  const double *box = (*(*piece)->outline)->box;
  const DPoint at = (*piece)->position;
  const double p = (*line)->position;
  switch (dir) {
    case 1: return box[2] + at.x - p;
    case 2: return box[0] + at.x - p;
    case 4: return box[3] + at.y - p;
    case 8: return box[1] + at.y - p;
    default: return 0.0;
  }
}

bool guideLineBumpDistance(int dir, GuideLineRec **line, double *dist, DPoint *move) {
  *move = DPoint{0.0, 0.0};
  MrkCursor cursor;
  PatInstance **p = firstPatInstanceBeyond(gCurMarker, (*line)->position, dir, &cursor);
  /* Pieces taken off the marker (kept for undo) are in the lists but in nobody's way. */
  while (p && ((*p)->flags & kInstHidden)) p = getNextPatInstance(&cursor);
  if (!p) {
    *dist = 0.0;
    return false;
  }
  // The move keeps the signed gap in model units, while the distance is its size divided by 10: a
  // gap of -120 gives a move of -120 and a distance of 12. Compare distances only with distances.
  const double g = gapToGuideLine(line, p, dir);
  if (movesAlongX(dir)) move->x = g;
  else move->y = g;
  *dist = fabs(g / 10.0);
  return true;
}

bool guideLinesBumpMove(int dir, DPoint *move, int beep) {
  *move = DPoint{0.0, 0.0};
  // Distances are never negative, so -1 can stand for no candidate yet.
  double best = -1.0;
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next) {
    // A fixed-y line can only move along y and a fixed-x line along x, so lines of the other axis
    // are passed over.
    if (!isGuideLineSelectedLive(g) || isFixedY(g) == movesAlongX(dir)) continue;
    double dist;
    DPoint m;
    // The returned false is not needed: a line with no piece ahead gives distance 0, which becomes
    // the smallest and leads to the refusal below. One such line therefore holds back the whole
    // selection. With distances 12 and 7, all lines take the move belonging to 7.
    guideLineBumpDistance(dir, g, &dist, &m);
    if (best == -1.0 || dist < best) {
      best = dist;
      *move = m;
    }
  }
  /* No selected line of the direction's axis moves nothing: that is a refusal as well. */
  if (best == -1.0 || fabs(best) < kTolerance) {
    if (beep) SysBeep(1);
    *move = DPoint{0.0, 0.0};
    return false;
  }
  return true;
}

bool bumpSelectedGuideLines(int dir) {
  DPoint move;
  if (!guideLinesBumpMove(dir, &move, 1)) return false;
  MrkDoc **doc = gCurMarker;
  int32_t h, v;
  markerOrigin(doc, &h, &v);
  // Strips are marked at the old positions and again at the new ones; leaving out the first would
  // keep the old lines on screen.
  invalSelectedGuideLines(h, v, 3);
  moveSelectedGuideLines(move.x, move.y);
  invalSelectedGuideLines(h, v, 3);
  GuideLineRec **end = findEndLine();
  if (((*optionsOf(doc))->flags & kMrkOptEndLine) && end && ((*end)->flags & kGuideSelected))
    gMrkShellHooks.invalStatusStrip(gMrkShellHooks.findMarkerWindow(doc));
  // The selection is marked and the displacement recorded after the move has been made, with the
  // same values, so a refused bump leaves no undo record.
  gMrkShellHooks.markSelection();
  gMrkShellHooks.recordMoveUndo(move.x, move.y);
  return true;
}

GuideLineRec **guideLineInWay(int dir, PatInstance **piece) {
  MrkDoc **doc = gCurMarker;
  if (!((*stateOf(doc))->flags & kMrkStateGuidesShown) || !(*doc)->guides) return nullptr;
  const MrkDRect fabric = (*optionsOf(doc))->fabricRect;
  double limit, facing;
  switch (dir) {
    case 1: limit = (double)(int32_t)fabric.left; facing = (*piece)->left; break;
    case 2: limit = (double)(int32_t)fabric.right; facing = (*piece)->right; break;
    case 4: limit = (double)(int32_t)fabric.top; facing = (*piece)->top; break;
    case 8: limit = (double)(int32_t)fabric.bottom; facing = (*piece)->bottom; break;
    default: return nullptr;
  }
  // Directions 1 and 4 run towards smaller coordinates, so there the limit lies below the facing
  // side. A line exactly on the facing side is not between the two and does not stop the piece.
  const bool towardsLess = dir == 1 || dir == 4;
  GuideLineRec **found = nullptr;
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) {
    if (!isGuideLineUnselectedLive(g) || isFixedY(g) == movesAlongX(dir)) continue;
    const double p = (*g)->position;
    const bool between = towardsLess ? p < facing && p > limit : p > facing && p < limit;
    // Each hit pulls the limit in, so list order does not matter. For direction 1 with the piece's
    // left at 300 and the fabric's at 0, a line at 100 is found first, then one at 250 replaces
    // it.
    if (between) {
      found = g;
      limit = (double)(int32_t)p;
    }
  }
  return found;
}

bool guideLineGap(int dir, PatInstance **piece, double *limit, DPoint *move) {
  if (gGroupFillBumping) return false;
  GuideLineRec **line = guideLineInWay(dir, piece);
  if (!line) return false;
  // The gap is measured as if the line moved towards the piece, hence the opposite direction and
  // the changed sign below. A piece with left 300 going in direction 1 to a line at 250 has gap
  // 50, distance 5 and move -50.
  const double g = gapToGuideLine(line, piece, opposite(dir));
  const double dist = fabs(g / 10.0);
  if (*limit == -1.0 || dist < *limit) {
    *move = movesAlongX(dir) ? DPoint{-g, 0.0} : DPoint{0.0, -g};
    *limit = dist;
  }
  // True means that a line is in the way, even if something nearer had already set limit; limit
  // and move then keep the caller's values.
  return true;
}
