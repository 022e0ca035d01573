/*
 * groups.cpp: rings of grouped patterns (see groups.h).
 */
#include "patmodel/groups.h"

#include <math.h>

#include "patmodel/docview.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patlinks.h"
#include "patmodel/patxform.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/regions.h"

namespace {

long patCount(void) {
  long n = 0;
  if (gCurPatDoc)
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
  return n;
}

/* The members from pat on, at most limit steps of the ring (pat first). */
template <class Fn>
void walkRing(PatRec **pat, Fn fn) {
  long limit = patCount() + 1;
  PatRec **m = pat;
  do {
    fn(m);
    // The link is read after fn has run, so fn must neither dispose of m nor change its groupNext;
    // unlinking m there would end the walk early.
    m = (*m)->groupNext;
  } while (m && m != pat && limit-- > 0);
}

Rect frameRect(PatRec **m) {
  if (!(*m)->region) makePatRgn(m);
  Rect r = {0, 0, 0, 0};
  if ((*m)->region) GetRegionBounds((*m)->region, &r);
  short dx = 0, dy = 0;
  DPoint o = (*m)->pendingOffset;
  // The cast drops the fraction, so adding or subtracting 0.5 first rounds halves away from zero:
  // 2.5 gives 3 and -2.5 gives -3.
  dx = (short)(o.x < 0 ? o.x - 0.5 : o.x + 0.5);
  dy = (short)(o.y < 0 ? o.y - 0.5 : o.y + 0.5);
  OffsetRect(&r, dx, dy);
  return r;
}

}  // namespace

int forEachGroupPat(PatRec **pat, int (*fn)(PatRec **pat)) {
  if (!pat) return 0;
  int any = 0;
  walkRing(pat, [&](PatRec **m) {
    // A nonzero answer does not stop the walk; the remaining members are still visited.
    if (fn(m)) any = 1;
  });
  return any;
}

int removeFromGroup(PatRec **pat) {
  if (!pat || !(*pat)->groupNext) return 0;
  PatRec **next = (*pat)->groupNext;
  // Links run one way only, so the member in front of pat is found by going round from its
  // successor.
  PatRec **prev = next;
  /* Not bounded by the document's list: patterns leave rings while that list is freed. */
  long limit = 1L << 24;
  while ((*prev)->groupNext && (*prev)->groupNext != pat && limit-- > 0) prev = (*prev)->groupNext;
  // If the walk never came back to pat, the other members' links stay as they are and only pat's
  // own is cleared.
  if ((*prev)->groupNext == pat) {
    if (prev == next) (*prev)->groupNext = nullptr;  /* a ring of two */
    else (*prev)->groupNext = next;
  }
  (*pat)->groupNext = nullptr;
  return 1;
}

int addToGroupOf(PatRec **pat, PatRec **member) {
  if (!pat || !member || !(*member)->groupNext) return 0;
  // pat has a single link, so its old ring must be closed before that link is overwritten.
  if ((*pat)->groupNext) removeFromGroup(pat);
  (*pat)->groupNext = (*member)->groupNext;
  (*member)->groupNext = pat;
  return 1;
}

void clearGroupLink(PatRec **pat) {
  if (pat) (*pat)->groupNext = nullptr;
}

int selectGroup(PatRec **pat) {
  walkRing(pat, [](PatRec **m) { selectPat(m, 1); });
  gSelectionChangedHook();
  return 1;
}

int selectWholeGroups(void) {
  if (gCurPatDoc == nullptr) return 0;
  int any = 0;
  // The selected patterns are marked before any group is selected, so the second pass works from
  // the selection as it was on entry. The marks must be clear when this is called, as a leftover
  // one would select its group too.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && isPatSelected(p, 1)) {
      (*p)->seamMode |= kSeamCmdMark;
      any = 1;
    }
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (((*p)->seamMode & kSeamCmdMark) && (*p)->groupNext) selectGroup(p);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) (*p)->seamMode &= (uint8_t)~kSeamCmdMark;
  return any;
}

int isSameGroup(PatRec **a, PatRec **b, int throughParents) {
  if (!a || !b) return 0;
  if (throughParents) {
    if (((*a)->attrs & kAttrLinkedCopy) && (*a)->parent) a = (*a)->parent;
    if (((*b)->attrs & kAttrLinkedCopy) && (*b)->parent) b = (*b)->parent;
  }
  // A pattern counts as in its own group even without a link; two different ungrouped patterns do
  // not.
  if (a == b) return 1;
  if (!(*a)->groupNext || !(*b)->groupNext) return 0;
  long limit = patCount() + 1;
  for (PatRec **m = (*a)->groupNext; m && m != a && limit-- > 0; m = (*m)->groupNext)
    if (m == b) return 1;
  return 0;
}

void getGroupCenter(PatRec **pat, DPoint *centre) {
  Rect u = frameRect(pat);
  walkRing(pat, [&](PatRec **m) {
    if (m == pat) return;
    Rect r = frameRect(m);
    UnionRect(&u, &r, &u);
  });
  // The union is in document coordinates; subtracting the first member's offset brings the centre
  // into its frame.
  DPoint o = (*pat)->pendingOffset;
  centre->x = (u.left + u.right) / 2.0 - o.x;
  centre->y = (u.top + u.bottom) / 2.0 - o.y;
}

int flipGroup(PatRec **pat, int axis, int mark, int rebuild) {
  DPoint c;
  getGroupCenter(pat, &c);
  // A reflection maps x to 2c - x, so the doubled centre is what gets passed on.
  const double k = 2 * (axis == 1 ? c.x : c.y);
  const DPoint first = (*pat)->pendingOffset;
  walkRing(pat, [&](PatRec **m) {
    const DPoint o = (*m)->pendingOffset;
    // Moves the line into m's frame. With the centre at 50, a first offset of 0 and m's offset 20,
    // k is 100 and d is -20; the sum 60 puts the line at 30 in m's frame, which is 50 in the
    // document.
    const double d = axis == 1 ? first.x - o.x : first.y - o.y;
    flipPatFamily(m, 2 * d + k, axis);
    if (mark) (*m)->seamMode |= kSeamCmdMark;
    if (rebuild) {
      refreshPatRgn(m);
      refreshCopyRgns(m);
    }
  });
  return 1;
}

int rotateGroup(PatRec **pat, DPoint centre, double cosA, double sinA, int mark, int grading,
                int rebuild) {
  // Copied before the walk, because pat is the first member to be changed and the others still
  // need its original offset.
  const DPoint first = (*pat)->pendingOffset;
  walkRing(pat, [&](PatRec **m) {
    const DPoint o = (*m)->pendingOffset;
    DPoint c = {centre.x + first.x - o.x, centre.y + first.y - o.y};
    rotatePat(m, c, cosA, sinA);
    if (grading) addPatFamilyRotation(m, cosA, sinA, rebuild);
    if (mark) (*m)->seamMode |= kSeamCmdMark;
  });
  return 1;
}

void rotateGroupGrading(PatRec **pat, double cosA, double sinA, int rebuild) {
  walkRing(pat, [&](PatRec **m) { addPatFamilyRotation(m, cosA, sinA, rebuild); });
}

void unrotateGroup(PatRec **pat) {
  DPoint centre;
  getGroupCenter(pat, &centre);
  const DPoint first = (*pat)->pendingOffset;
  // The inverse turn is read once from the first member and used for all. The members thus keep
  // their arrangement even where their own rotations differ.
  const double c = (*pat)->rotCos, s = -(*pat)->rotSin;
  walkRing(pat, [&](PatRec **m) {
    const DPoint o = (*m)->pendingOffset;
    rotatePatBack(m, DPoint{centre.x + first.x - o.x, centre.y + first.y - o.y}, c, s);
    (*m)->seamMode |= kSeamCmdMark;
  });
}

int mirrorGroupAbout(PatRec **pat, double a, double b, double c, int mark, int rebuild, int shift) {
  const DPoint first = (*pat)->pendingOffset;
  walkRing(pat, [&](PatRec **m) {
    const DPoint o = (*m)->pendingOffset;
    // The same line written for m's frame: x = 50 (a = 1, b = 0, c = -50) with m's offset 20
    // greater gives cm = -30, so x = 30 there.
    const double cm = a * (o.x - first.x) + b * (o.y - first.y) + c;
    mirrorPatAbout(m, a, b, 0);
    if (mark) (*m)->seamMode |= kSeamCmdMark;
    // mirrorPatAbout is given only the direction of the line; its position, cm, takes effect only
    // here.
    if (shift) movePatToMirrorLine(m, a, b, cm);
    if (rebuild) {
      refreshPatRgn(m);
      refreshCopyRgns(m);
    }
  });
  return 1;
}

void makeGroupRgns(PatRec **pat) {
  walkRing(pat, [](PatRec **m) {
    makePatRgn(m);
    makeCopyRgns(m);
  });
}

void groupScreenRect(PatRec **pat, Rect *out) {
  bool started = false;
  Rect u = {0, 0, 0, 0};
  walkRing(pat, [&](PatRec **m) {
    Rect r;
    calcPatBounds(m, &r);
    InsetRect(&r, -1, -1);
    DPoint o = (*m)->pendingOffset;
    OffsetRect(&r, (short)(o.x < 0 ? o.x - 0.5 : o.x + 0.5), (short)(o.y < 0 ? o.y - 0.5 : o.y + 0.5));
    // The first member replaces the zero rectangle; uniting with it could stretch the result
    // towards the origin.
    if (!started) u = r;
    else UnionRect(&u, &r, &u);
    started = true;
  });
  // Converted before the last growth, so the 30 is in pixels at every zoom.
  modelRectToView(&u);
  InsetRect(&u, -30, -30);
  *out = u;
}

bool checkGroupRings(void) {
  if (!gCurPatDoc) return true;
  const long n = patCount();
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!(*p)->groupNext) continue;
    if ((*p)->groupNext == p) return false;
    long steps = 0;
    PatRec **m = (*p)->groupNext;
    while (m && m != p && steps <= n) {
      bool listed = false;
      // A link is looked up among the document's patterns by address before it is followed, so a
      // stale one is reported and never dereferenced.
      for (PatRec **q = (*gCurPatDoc)->firstPat; q && !listed; q = (*q)->next) listed = q == m;
      if (!listed) return false;
      m = (*m)->groupNext;
      steps++;
    }
    // Fails for a chain that ends in nil and for one that runs into a ring without p, as with A to
    // B, B to C, C to B when starting from A.
    if (m != p) return false;
  }
  return true;
}
