/*
 * rectclip.cpp: the rectangle clipper (see rectclip.h).
 *
 * Walking the polygon, every segment is clipped on its own. A visible piece is output as it
 * stands. A segment wholly outside can still wind around the rectangle: from the region beyond
 * one side to the region beyond a neighbouring side the polygon passes outside the corner
 * between them, so that corner is output. The turning table gives, for a plain code, what to
 * add to a corner code to reach the corner the walk turns around; the corner table maps a
 * two-side code onto the corner's index. A point beyond two sides outputs its own corner, as
 * the boundary path from where the polygon left to where it comes back runs through it.
 */
#include "marker/app/prefs/rectclip.h"

#include <math.h>

namespace {

/* Indexed by an outcode without the corner bit. kTurn: for two plain codes on neighbouring
   sides (their union) 1 marks a corner region; for a plain code, the step from a corner code
   that shares no side with it to the corner between them. kCornerOf: the corner index of a
   two-side code. */
const int kTurn[16] = {0, -3, -6, 1, 3, 0, 1, 0, 6, 1, 0, 0, 1, 0, 0, 0};
const int kCornerOf[16] = {-1, -1, -1, 2, -1, -1, 3, -1, -1, 1, -1, -1, 0, -1, -1, -1};

constexpr int kSideBits = 15;
constexpr int kHalvingSteps = 64; /* the halving of a diagonal run stops here at the latest */

void emit(RectClip *clip, DPoint p) {
  if (clip->count < clip->capacity) clip->out[clip->count++] = p;
}

void emitCorner(RectClip *clip, int code) {
  const int i = kCornerOf[code & kSideBits];
  if (i >= 0) emit(clip, clip->corner[i]);
}

/* The corner reached from corner code c past the region of plain code p (no common side). */
int turnFromCorner(int c, int p) { return c + kTurn[p & kSideBits]; }

/* An outside run between two corner regions that share no side passes beyond one of the two
   other corners; halving finds which. */
void emitDiagonalTurn(RectClip *clip, DPoint a, int ca, DPoint b, int cb) {
  for (int i = 0; i < kHalvingSteps; i++) {
    const DPoint m = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    const int cm = outcode(clip, m);
    if (cm == ca) {
      a = m;
      continue;
    }
    if (cm == cb) {
      b = m;
      continue;
    }
    if (cm & kClipCorner) {
      emitCorner(clip, cm);
    } else if (cm == 0) {
      /* The run grazes the rectangle: the corner it touches. */
      int best = 0;
      double bestD = INFINITY;
      for (int k = 0; k < 4; k++) {
        const double dx = clip->corner[k].x - m.x, dy = clip->corner[k].y - m.y;
        if (dx * dx + dy * dy < bestD) {
          bestD = dx * dx + dy * dy;
          best = k;
        }
      }
      emit(clip, clip->corner[best]);
    } else {
      emitCorner(clip, turnFromCorner((cm & ca) ? cb : ca, cm));
    }
    return;
  }
}

/* The corner (if any) that an invisible segment from code cl to code cp turns around. */
void emitTurn(RectClip *clip, DPoint a, int cl, DPoint b, int cp) {
  const bool lc = (cl & kClipCorner) != 0, pc = (cp & kClipCorner) != 0;
  if (cl & cp & kSideBits) return; /* both beyond one side: no turn */
  if (!lc && !pc) {
    const int code = cl | cp;
    if (kTurn[code] == 1) emitCorner(clip, code | kClipCorner);
  } else if (lc != pc) {
    emitCorner(clip, lc ? turnFromCorner(cl, cp) : turnFromCorner(cp, cl));
  } else {
    emitDiagonalTurn(clip, a, cl, b, cp);
  }
}

bool samePt(DPoint a, DPoint b) { return a.x == b.x && a.y == b.y; }

/* p lies on one axis-parallel line with both neighbours and beyond both along it. */
bool isAxisSpike(DPoint prev, DPoint p, DPoint next) {
  if (prev.x == p.x && p.x == next.x)
    return (p.y > prev.y && p.y > next.y) || (p.y < prev.y && p.y < next.y);
  if (prev.y == p.y && p.y == next.y)
    return (p.x > prev.x && p.x > next.x) || (p.x < prev.x && p.x < next.x);
  return false;
}

}  // namespace

void setClipRect(RectClip *clip, double xmin, double ymin, double xmax, double ymax) {
  clip->xmin = xmin;
  clip->ymin = ymin;
  clip->xmax = xmax;
  clip->ymax = ymax;
  clip->corner[0] = {xmin, ymin};
  clip->corner[1] = {xmax, ymin};
  clip->corner[2] = {xmax, ymax};
  clip->corner[3] = {xmin, ymax};
  clip->last = {0, 0};
  clip->lastCode = 0;
  clip->out = nullptr;
  clip->count = 0;
  clip->capacity = 0;
}

int outcode(const RectClip *clip, DPoint p) {
  int c = 0;
  if (p.x < clip->xmin) c |= kClipLeft;
  else if (p.x > clip->xmax) c |= kClipRight;
  if (p.y < clip->ymin) c |= kClipBelow;
  else if (p.y > clip->ymax) c |= kClipAbove;
  if ((c & (kClipLeft | kClipRight)) && (c & (kClipAbove | kClipBelow))) c |= kClipCorner;
  return c;
}

int clipSegment(const RectClip *clip, DPoint *a, DPoint *b) {
  int ca = outcode(clip, *a) & kSideBits, cb = outcode(clip, *b) & kSideBits;
  int moved = 0;
  /* Each step puts one end on one side's line; four sides need at most four steps per end. */
  for (int step = 0; step < 8; step++) {
    if (!(ca | cb)) return kClipVisible | (moved ? kClipStartMoved : 0);
    if (ca & cb) return 0;
    const int c = ca ? ca : cb;
    const double dx = b->x - a->x, dy = b->y - a->y;
    DPoint q;
    if (c & kClipAbove) q = {a->x + dx * (clip->ymax - a->y) / dy, clip->ymax};
    else if (c & kClipBelow) q = {a->x + dx * (clip->ymin - a->y) / dy, clip->ymin};
    else if (c & kClipRight) q = {clip->xmax, a->y + dy * (clip->xmax - a->x) / dx};
    else q = {clip->xmin, a->y + dy * (clip->xmin - a->x) / dx};
    if (c == ca) {
      *a = q;
      ca = outcode(clip, q) & kSideBits;
      moved = 1;
    } else {
      *b = q;
      cb = outcode(clip, q) & kSideBits;
    }
  }
  return 0;
}

long clipCapacity(long n) { return 3 * n + 2; }

void startClip(RectClip *clip, DPoint first, DPoint *out, long capacity) {
  clip->out = out;
  clip->count = 0;
  clip->capacity = capacity;
  clip->last = first;
  clip->lastCode = outcode(clip, first);
  if (clip->lastCode == 0) emit(clip, first);
}

void clipToPoint(RectClip *clip, DPoint p) {
  const int cp = outcode(clip, p);
  DPoint a = clip->last, b = p;
  const int r = clipSegment(clip, &a, &b);
  if (r) {
    if (r & kClipStartMoved) emit(clip, a);
    emit(clip, b);
  } else {
    emitTurn(clip, clip->last, clip->lastCode, p, cp);
  }
  if (cp & kClipCorner) emitCorner(clip, cp);
  clip->last = p;
  clip->lastCode = cp;
}

long dropClipSpikes(DPoint *pts, long n) {
  long m = n - 1; /* the open cycle without its closing repeat */
  if (m < 1) return n;
  bool changed = true;
  while (changed && m > 1) {
    changed = false;
    long k = 0;
    for (long i = 0; i < m; i++) {
      const DPoint prev = k > 0 ? pts[k - 1] : pts[m - 1];
      const DPoint next = i + 1 < m ? pts[i + 1] : pts[0];
      const DPoint p = pts[i];
      if (samePt(p, prev) || isAxisSpike(prev, p, next)) {
        changed = true;
        continue;
      }
      pts[k++] = p;
    }
    if (k == 0) k = 1; /* every point was the same one */
    m = k;
  }
  pts[m] = pts[0];
  return m + 1;
}

long clipPolygon(RectClip *clip, const DPoint *pts, long n, DPoint *out) {
  if (n < 2) return 0;
  startClip(clip, pts[0], out, clipCapacity(n));
  for (long i = 1; i < n; i++) clipToPoint(clip, pts[i]);
  if (clip->count == 0) return 0;
  emit(clip, out[0]);
  const long m = dropClipSpikes(out, clip->count);
  return m < 4 ? 0 : m;
}
