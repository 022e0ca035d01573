/*
 * patxform.cpp: flips, rotations and mirrors of whole patterns (see patxform.h).
 *
 * A flip runs in two phases. Preparing makes the reversed copies of the outline and the cut
 * line of every member of the family, which is all that can fail; committing installs them
 * and mirrors the coordinates, which cannot. A failure while preparing releases what was made
 * and undoes the dart and reference-point references that revBound moved onto the copies, so
 * the family is left exactly as it was.
 */
#include "patmodel/patxform.h"

#include <math.h>

#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/nodexform.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/grainline.h"
#include "patmodel/patdoc.h"
#include "patmodel/imageobj.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/ringcopy.h"
#include "patmodel/ringutil.h"
#include "patmodel/split.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/shapeprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"

/* Radians to degrees, to the digits the stored image angles were always computed with. */
static const double kDegreesPerRadian = 57.29577951308232;

static bool isHidden(PatRec **pat) { return ((*pat)->status & kStatusHidden) != 0; }

bool isIdentityRotation(double c, double s) {
  return fabs(s) < kGeomTol && fabs(c - 1.0) < kGeomTol;
}

/* Image records are not built yet, so no pattern can hold a link to one; a link met here is
   reported rather than acted on with a guess at its record. */
/* ---- The attached images of a transformed pattern ---- */

static void flipPatImages(PatRec **pat, double axis, int mode) {
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next)
    flipImageObj((ImageObjRec *)l->object, axis, mode);
}

static void turnPatImages(PatRec **pat, DPoint centre, double c, double s) {
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next)
    rotateImageObjAbout((ImageObjRec *)l->object, centre, c, s);
}

/* ---- The attached annotations of a transformed pattern ----

   Each annotation's new state is worked out on a copy of its record that shares its text and
   has no picture; the steps move the copy's rectangle and set its rotation, and the new
   pictures are made only once the copies are final. Making a picture is what can fail, so
   the annotations are changed (new state in, old picture out) only after every picture was
   made, and a failure leaves them as they were. */

enum { kAnnotRuleTurn = 0, kAnnotRuleFlip = 1 };

struct AnnotStep {
  AnnotRec *annot;   /* the attached annotation */
  AnnotRec target;   /* its new state */
  int rule;          /* which rule decides whether the result counts as rotated */
};

struct AnnotPlan {
  AnnotStep *steps;  /* nil when there are none */
  long count;
};

/* The plan for pat's attached annotations; 0 when its table cannot be allocated. */
static int planAnnots(PatRec **pat, AnnotPlan *plan) {
  plan->steps = nullptr;
  plan->count = 0;
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) plan->count++;
  if (plan->count == 0) return 1;
  plan->steps = (AnnotStep *)NewPtrClear((Size)(plan->count * (long)sizeof(AnnotStep)));
  if (allocFailed(plan->steps)) {
    plan->count = 0;
    return 0;
  }
  long i = 0;
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next, i++) {
    AnnotStep *st = &plan->steps[i];
    st->annot = (AnnotRec *)l->object;
    st->target = *st->annot;
    st->target.rotPicture = nullptr;
  }
  return 1;
}

/* Mirrors each target's rectangle about the line at A (x = A in mode 1, y = A in mode 2), in
   document coordinates, keeping its size, and flips its rotation; where its rest put it is
   mirrored. */
static void flipAnnotSteps(AnnotPlan *plan, int mode, double A) {
  for (long i = 0; i < plan->count; i++) {
    AnnotRec *t = &plan->steps[i].target;
    const Rect &r = t->textRect;
    const DPoint rest = t->moveRest;
    DPoint d = mode == 1 ? makeDPt(2.0 * A - r.right - r.left - 2.0 * rest.x, 0.0)
                         : makeDPt(0.0, 2.0 * A - r.bottom - r.top - 2.0 * rest.y);
    moveAttachedAnnot(t, d);
    flipAnnotRotation(mode, &t->rotCos, &t->rotSin);
    plan->steps[i].rule = kAnnotRuleFlip;
  }
}

/* Turns each target's rectangle centre about p (document coordinates) and composes its
   rotation. */
static void turnAnnotSteps(AnnotPlan *plan, DPoint p, double c, double s) {
  for (long i = 0; i < plan->count; i++) {
    AnnotRec *t = &plan->steps[i].target;
    const Rect &r = t->textRect;
    DPoint centre = makeDPt(((double)r.left + r.right) / 2.0, ((double)r.top + r.bottom) / 2.0);
    /* Turned from where the earlier turns put it, not from its rounded rectangle: a frame of
       odd width turned a quarter about a half-unit centre cannot land in whole units, and
       rounding each turn anew would move the text by a unit over a turn and its turn back. */
    const DPoint from = makeDPt(centre.x + t->moveRest.x, centre.y + t->moveRest.y);
    DPoint moved;
    rotateDPtAbout(p, from, c, s, &moved.x, &moved.y);
    turnAnnotRotation(c, s, &t->rotCos, &t->rotSin);
    moveAttachedAnnot(t, makeDPt(moved.x - from.x, moved.y - from.y));
    plan->steps[i].rule = kAnnotRuleTurn;
  }
}

static void releaseAnnotPlan(AnnotPlan *plan) {
  for (long i = 0; i < plan->count; i++) releaseAnnotPicture(&plan->steps[i].target);
  DisposePtr((Ptr)plan->steps);
  plan->steps = nullptr;
  plan->count = 0;
}

/* Makes the pictures of the final targets. After a flip, a rotation within the geometry
   tolerance of the identity counts as unrotated and needs none; after a turn, rotateAnnot
   decides. 0 when a picture cannot be made, with the plan released. */
static int finishAnnotPlan(AnnotPlan *plan) {
  for (long i = 0; i < plan->count; i++) {
    AnnotRec *t = &plan->steps[i].target;
    t->flags &= (uint16_t)~kAnnotRotated;
    if (plan->steps[i].rule == kAnnotRuleFlip) {
      setAnnotBounds(t, 0);
      if (isIdentityRotation(t->rotCos, t->rotSin)) {
        t->rotRect = t->textRect;
        continue;
      }
    }
    if (!rotateAnnot(t, t->rotCos, t->rotSin, 0)) {
      releaseAnnotPlan(plan);
      return 0;
    }
  }
  return 1;
}

/* Gives every annotation its new state; the old pictures go. Cannot fail. */
static void commitAnnotPlan(AnnotPlan *plan) {
  for (long i = 0; i < plan->count; i++) {
    AnnotRec *a = plan->steps[i].annot;
    const AnnotRec &t = plan->steps[i].target;
    releaseAnnotPicture(a);
    a->textRect = t.textRect;
    a->rotCos = t.rotCos;
    a->rotSin = t.rotSin;
    a->rotCentre = t.rotCentre;
    a->rotRect = t.rotRect;
    a->rotPicture = t.rotPicture;
    a->moveRest = t.moveRest;
    a->flags = (uint16_t)((a->flags & ~kAnnotRotated) | (t.flags & kAnnotRotated));
  }
  DisposePtr((Ptr)plan->steps);
  plan->steps = nullptr;
  plan->count = 0;
}

/* The cut line is worked on as the outline: the split set aside so that the walks see only
   the ring, the two lines exchanged, and both restored afterwards. */
struct CutLineWork {
  SplitRec *split;
};
static void beginCutLineWork(PatRec **pat, CutLineWork *w) {
  w->split = (*pat)->split;
  (*pat)->split = nullptr;
  swapSewCutLines(pat);
}
static void endCutLineWork(PatRec **pat, const CutLineWork *w) {
  swapSewCutLines(pat);
  (*pat)->split = w->split;
}

/* A cut line that belongs to the pattern this one was duplicated from is not this pattern's
   to change. */
static bool hasOwnCutLine(PatRec **pat) {
  return (*pat)->cutLine != nullptr && !((*pat)->upkeep & kUpkeepSharedSeam);
}

/* ---- Walkers of the flip ---- */

static void flipVerticesX(PatRec **pat, double s) {
  for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat)) flipNodeX(v, s);
}
static void flipVerticesY(PatRec **pat, double s) {
  for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat)) flipNodeY(v, s);
}
static void flipPointsX(PatRec **pat, double s) {
  for (VertexRec *p = (*pat)->innerPoints; p; p = nextPatPoint(p, pat)) flipNodeX(p, s);
}
static void flipPointsY(PatRec **pat, double s) {
  for (VertexRec *p = (*pat)->innerPoints; p; p = nextPatPoint(p, pat)) flipNodeY(p, s);
}
static void flipSplinesX(PatRec **pat, double s) {
  if (!(*pat)->outline) return;
  for (EdgeRec *e = (*pat)->outline->outEdge; e; e = nextEdge(e, pat)) flipEdgeX(e, s);
}
static void flipSplinesY(PatRec **pat, double s) {
  if (!(*pat)->outline) return;
  for (EdgeRec *e = (*pat)->outline->outEdge; e; e = nextEdge(e, pat)) flipEdgeY(e, s);
}
static void flipGrainLineX(PatRec **pat, double s) {
  PatRec *p = *pat;
  p->grainStart.x = s - p->grainStart.x;
  p->grainEnd.x = s - p->grainEnd.x;
  p->grainArrow.x = s - p->grainArrow.x;
}
static void flipGrainLineY(PatRec **pat, double s) {
  PatRec *p = *pat;
  p->grainStart.y = s - p->grainStart.y;
  p->grainEnd.y = s - p->grainEnd.y;
  p->grainArrow.y = s - p->grainArrow.y;
}

/* ---- Preparing and committing one pattern's flip ---- */

struct FlipPrep {
  PatRec **pat;           /* the pattern, nil for a slot that is skipped */
  double s;               /* its axis value in its own coordinates */
  VertexRec *revOutline;  /* reversed copy of the outline, or nil without one */
  VertexRec *revCutLine;  /* reversed copy of the cut line, or nil */
  SplitEdgesNote note;    /* the split's ends as ring positions of the old outline */
};

/* revBound moved the dart references and the reference point from ring onto its copy (the
   copy's last vertex being the image of ring's first); this moves them back. */
static void undoRevRefs(PatRec **pat, VertexRec *ring, VertexRec *copy) {
  VertexRec *src = ring, *dst = copy->prev;
  do {
    remapDartRefs(dst, src, 1);
    if ((*pat)->refPoint == dst) (*pat)->refPoint = src;
    src = src->next;
    dst = dst->prev;
  } while (src != ring);
}

static void releaseFlip(FlipPrep *f) {
  PatRec **pat = f->pat;
  if (f->revCutLine) {
    CutLineWork w;
    beginCutLineWork(pat, &w);
    undoRevRefs(pat, (*pat)->outline, f->revCutLine);
    endCutLineWork(pat, &w);
    disposeBound(f->revCutLine);
  }
  if (f->revOutline) {
    undoRevRefs(pat, (*pat)->outline, f->revOutline);
    disposeBound(f->revOutline);
  }
  f->revOutline = f->revCutLine = nullptr;
}

/* Rules are copied, not moved, so that the old rings stay whole until the commit. */
static int prepareFlip(FlipPrep *f) {
  PatRec **pat = f->pat;
  int open = (*pat)->attrs & kAttrOpen;
  f->revOutline = f->revCutLine = nullptr;
  noteSplitEdges(pat, &f->note);
  if ((*pat)->outline) {
    f->revOutline = revBound((*pat)->outline, pat, open, 0);
    if (!f->revOutline) return 0;
  }
  if (hasOwnCutLine(pat)) {
    CutLineWork w;
    beginCutLineWork(pat, &w);
    f->revCutLine = revBound((*pat)->outline, pat, open, 0);
    endCutLineWork(pat, &w);
    if (!f->revCutLine) {
      releaseFlip(f);
      return 0;
    }
  }
  return 1;
}

/* A closed ring keeps the image of its old first vertex first, which is the copy's last; an
   open one starts after its gap, which in the copy is its first vertex. */
static VertexRec *startOfReversed(PatRec **pat, VertexRec *rev) {
  return ((*pat)->attrs & kAttrOpen) ? rev : rev->prev;
}

static void flipRingsAndEdges(PatRec **pat, double s, int mode) {
  if (mode == 1) {
    flipVerticesX(pat, s);
    flipSplinesX(pat, s);
  } else {
    flipVerticesY(pat, s);
    flipSplinesY(pat, s);
  }
}

/* The reversed copies take the place of the rings, coordinates unchanged. */
static void swapInReversed(FlipPrep *f) {
  PatRec **pat = f->pat;
  if (f->revOutline) {
    VertexRec *old = (*pat)->outline;
    remapPatDims(pat, f->revOutline->prev, 1);
    (*pat)->outline = f->revOutline;
    restoreSplitEdges(pat, &f->note);  /* reads the copy from its first vertex */
    (*pat)->outline = startOfReversed(pat, f->revOutline);
    disposeBound(old);
  }
  if (f->revCutLine) {
    CutLineWork w;
    beginCutLineWork(pat, &w);
    VertexRec *old = (*pat)->outline;
    (*pat)->outline = startOfReversed(pat, f->revCutLine);
    disposeBound(old);
    endCutLineWork(pat, &w);
  }
}

/* The flip proper on rings already reversed by swapInReversed. */
static void flipSwapped(FlipPrep *f, int mode) {
  PatRec **pat = f->pat;
  double s = f->s;
  if (mode == 1) flipGrainLineX(pat, s); else flipGrainLineY(pat, s);
  flipRingsAndEdges(pat, s, mode);
  if (mode == 1) flipPointsX(pat, s); else flipPointsY(pat, s);
  if (f->revCutLine) {
    CutLineWork w;
    beginCutLineWork(pat, &w);
    flipRingsAndEdges(pat, s, mode);
    endCutLineWork(pat, &w);
  }
  f->revOutline = f->revCutLine = nullptr;

  PatRec *p = *pat;
  if (!isIdentityRotation(p->rotCos, p->rotSin)) p->rotSin = -p->rotSin;
  if (gProgram == kProgramMarker) return;
  if (gTrackFlips) {
    p->upkeep ^= kUpkeepMirrored;
    if (gCurPatDoc && (*gCurPatDoc)->grainDir == mode) addPatRotation(pat, -1.0, 0.0);
  } else if (gCurPatDoc && ((*(*gCurPatDoc)->state)->dispC & kDispCGrainLines)) {
    calcPatGrainLine(gCurPatDoc, pat);
  }
}

static void commitFlip(FlipPrep *f, int mode) {
  swapInReversed(f);
  flipSwapped(f, mode);
}

static bool isSkipped(PatRec **pat) { return pat == nullptr || isHidden(pat); }

int flipPatGeometry(PatRec **pat, double s, int mode) {
  if (isSkipped(pat)) return 1;
  FlipPrep f = {pat, s, nullptr, nullptr, {}};
  if (!prepareFlip(&f)) return 0;
  commitFlip(&f, mode);
  return 1;
}

static double modeCoord(DPoint p, int mode) { return mode == 1 ? p.x : p.y; }

/* The reversed rings of every member of the family, made before anything changes. Nil when
   memory is short, with nothing left made. */
static FlipPrep *prepareFamilyFlip(PatRec **pat, double s, int mode, long *count) {
  long n = 1;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) n++;
  FlipPrep *prep = (FlipPrep *)NewPtrClear((Size)(n * (long)sizeof(FlipPrep)));
  if (allocFailed(prep)) return nullptr;
  prep[0].pat = pat;
  prep[0].s = s;
  long i = 1;
  double parentAt = modeCoord((*pat)->pendingOffset, mode);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next, i++) {
    PatRec **copy = (PatRec **)l->object;
    if (isSkipped(copy)) continue;
    prep[i].pat = copy;
    /* The same line in document coordinates, expressed in the copy's own. */
    prep[i].s = s + 2.0 * (parentAt - modeCoord((*copy)->pendingOffset, mode));
  }
  for (i = 0; i < n; i++) {
    if (prep[i].pat && !prepareFlip(&prep[i])) {
      while (--i >= 0)
        if (prep[i].pat) releaseFlip(&prep[i]);
      DisposePtr((Ptr)prep);
      return nullptr;
    }
  }
  *count = n;
  return prep;
}

static void releaseFamilyFlip(FlipPrep *prep, long n) {
  for (long i = 0; i < n; i++)
    if (prep[i].pat) releaseFlip(&prep[i]);
  DisposePtr((Ptr)prep);
}

static void commitFamilyFlip(FlipPrep *prep, long n, int mode) {
  for (long i = 0; i < n; i++)
    if (prep[i].pat) commitFlip(&prep[i], mode);
  DisposePtr((Ptr)prep);
}

static void swapInFamilyReversed(FlipPrep *prep, long n) {
  for (long i = 0; i < n; i++)
    if (prep[i].pat) swapInReversed(&prep[i]);
}

static void flipSwappedFamily(FlipPrep *prep, long n, int mode) {
  for (long i = 0; i < n; i++)
    if (prep[i].pat) flipSwapped(&prep[i], mode);
  DisposePtr((Ptr)prep);
}

/* The line of a family flip in document coordinates: the annotations' axis. */
static double flipAxisInDoc(PatRec **pat, double s, int mode) {
  return modeCoord((*pat)->pendingOffset, mode) + s / 2.0;
}

int flipPatFamily(PatRec **pat, double s, int mode) {
  if (pat == nullptr || (mode != 1 && mode != 2)) return 0;
  if (isHidden(pat)) return 1;
  AnnotPlan plan;
  if (!planAnnots(pat, &plan)) return 0;
  long n = 0;
  FlipPrep *prep = prepareFamilyFlip(pat, s, mode, &n);
  if (!prep) {
    releaseAnnotPlan(&plan);
    return 0;
  }
  flipAnnotSteps(&plan, mode, flipAxisInDoc(pat, s, mode));
  if (!finishAnnotPlan(&plan)) {
    releaseFamilyFlip(prep, n);
    return 0;
  }
  commitFamilyFlip(prep, n, mode);
  commitAnnotPlan(&plan);
  flipPatImages(pat, flipAxisInDoc(pat, s, mode), mode);
  return 1;
}

/* The centre of the bounds of the pattern's region, built first when it has none. */
static int patRegionCentre(PatRec **pat, DPoint *centre) {
  if ((*pat)->region == nullptr && !makePatRgn(pat)) return 0;
  return getPatCenter(pat, centre);
}

int flipPat(PatRec **pat, int mode) {
  if (pat == nullptr || (mode != 1 && mode != 2)) return 0;
  if (isHidden(pat)) return 1;
  DPoint c;
  if (!patRegionCentre(pat, &c)) return 0;
  return flipPatFamily(pat, 2.0 * modeCoord(c, mode), mode);
}

/* ---- Rotations ---- */

static void rotateRing(PatRec **pat, DPoint centre, double c, double s) {
  for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat)) rotateNode(v, centre, c, s);
}
static void rotateSplines(PatRec **pat, DPoint centre, double c, double s) {
  if (!(*pat)->outline) return;
  for (EdgeRec *e = (*pat)->outline->outEdge; e; e = nextEdge(e, pat)) rotateEdge(e, centre, c, s);
}

void rotatePatGeometry(PatRec **pat, DPoint centre, double c, double s) {
  if (isSkipped(pat)) return;
  PatRec *p = *pat;
  rotateRing(pat, centre, c, s);
  for (VertexRec *q = p->innerPoints; q; q = nextPatPoint(q, pat)) rotateNode(q, centre, c, s);
  rotateSplines(pat, centre, c, s);
  rotateDPtAbout(centre, p->grainStart, c, s, &p->grainStart.x, &p->grainStart.y);
  rotateDPtAbout(centre, p->grainEnd, c, s, &p->grainEnd.x, &p->grainEnd.y);
  rotateDPtAbout(centre, p->grainArrow, c, s, &p->grainArrow.x, &p->grainArrow.y);
  p->status |= kStatusRgnStale;
  if (hasOwnCutLine(pat)) {
    CutLineWork w;
    beginCutLineWork(pat, &w);
    rotateRing(pat, centre, c, s);
    rotateSplines(pat, centre, c, s);
    endCutLineWork(pat, &w);
  }
}

static bool isValidTurn(double c) { return c >= -1.0 && c < 1.0; }

/* The pattern and its linked copies, each about the same point in document coordinates. */
static void rotateFamilyGeometry(PatRec **pat, DPoint centre, double c, double s) {
  rotatePatGeometry(pat, centre, c, s);
  DPoint off = (*pat)->pendingOffset;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    DPoint at = makeDPt(centre.x + off.x - (*copy)->pendingOffset.x,
                        centre.y + off.y - (*copy)->pendingOffset.y);
    rotatePatGeometry(copy, at, c, s);
  }
}

static DPoint centreInDoc(PatRec **pat, DPoint centre) {
  return makeDPt(centre.x + (*pat)->pendingOffset.x, centre.y + (*pat)->pendingOffset.y);
}

int rotatePat(PatRec **pat, DPoint centre, double c, double s) {
  if (isSkipped(pat) || !isValidTurn(c)) return 1;
  AnnotPlan plan;
  if (!planAnnots(pat, &plan)) return 0;
  turnAnnotSteps(&plan, centreInDoc(pat, centre), c, s);
  if (!finishAnnotPlan(&plan)) return 0;
  rotateFamilyGeometry(pat, centre, c, s);
  commitAnnotPlan(&plan);
  turnPatImages(pat, centreInDoc(pat, centre), c, s);
  return 1;
}

void addPatRotation(PatRec **pat, double c, double s) {
  PatRec *p = *pat;
  if (isIdentityRotation(p->rotCos, p->rotSin)) {
    p->rotCos = c;
    p->rotSin = s;
    return;
  }
  double c0 = p->rotCos, s0 = p->rotSin;
  p->rotCos = c * c0 - s * s0;
  p->rotSin = s * c0 + c * s0;
}

void addPatFamilyRotation(PatRec **pat, double c, double s, int refresh) {
  addPatRotation(pat, c, s);
  xformCopies(pat, c, s);
  if (!refresh) return;
  refreshPatRgn(pat);
  refreshCopyRgns(pat);
}

int rotatePatBack(PatRec **pat, DPoint centre, double c, double s) {
  if (pat == nullptr || !rotatePat(pat, centre, c, s)) return 0;
  if ((*pat)->upkeep & kUpkeepMirrored) {
    const int mode = gCurPatDoc && (*gCurPatDoc)->grainDir == 1 ? 2 : 1;
    flipPat(pat, mode);
    (*pat)->upkeep &= (uint8_t)~kUpkeepMirrored;
    s = -s;
  }
  addPatFamilyRotation(pat, c, s, 1);
  calcPatGrainLine(gCurPatDoc, pat);
  return 1;
}

/* ---- Mirrors about a line ---- */

int mirrorPatAbout(PatRec **pat, double a, double b, double) {
  if (pat == nullptr) return 0;
  if (isHidden(pat)) return 1;
  /* Every step below reads the centre of the region as it is now: none rebuilds it. */
  DPoint c;
  if (!patRegionCentre(pat, &c)) return 0;
  if (fabs(a) >= kGeomTol && fabs(b) >= kGeomTol) {
    /* Turn the normal onto the x axis, flip about x = cx, turn back. The annotations take the
       three steps on their plan and get their pictures once, at the end; then the reversed
       rings are made, before any coordinate changes. Either failure leaves everything. */
    DPoint origin = makeDPt(0.0, 0.0);
    AnnotPlan plan;
    if (!planAnnots(pat, &plan)) return 0;
    turnAnnotSteps(&plan, centreInDoc(pat, origin), a, -b);
    flipAnnotSteps(&plan, 1, flipAxisInDoc(pat, 2.0 * c.x, 1));
    turnAnnotSteps(&plan, centreInDoc(pat, origin), a, b);
    if (!finishAnnotPlan(&plan)) return 0;
    /* The reversed rings are made and put in place before the first turn (a turn moves
       every vertex alike, whatever the order of the ring), so that a failure changes
       nothing: a turn undone by the turn back would not restore the coordinates exactly. */
    long n = 0;
    FlipPrep *prep = prepareFamilyFlip(pat, 2.0 * c.x, 1, &n);
    if (!prep) {
      releaseAnnotPlan(&plan);
      return 0;
    }
    swapInFamilyReversed(prep, n);
    const bool turns = isValidTurn(a);
    if (turns) rotateFamilyGeometry(pat, origin, a, -b);
    addPatRotation(pat, a, -b);
    xformCopies(pat, a, -b);
    flipSwappedFamily(prep, n, 1);
    addPatRotation(pat, a, b);
    xformCopies(pat, a, b);
    if (turns) rotateFamilyGeometry(pat, origin, a, b);
    commitAnnotPlan(&plan);
    /* The images take the same three steps: turn, flip about x = cx, turn back. */
    if (turns) turnPatImages(pat, centreInDoc(pat, origin), a, -b);
    flipPatImages(pat, flipAxisInDoc(pat, 2.0 * c.x, 1), 1);
    if (turns) turnPatImages(pat, centreInDoc(pat, origin), a, b);
    return 1;
  }
  return flipPat(pat, fabs(b) < kGeomTol ? 1 : 2);
}

void movePatToMirrorLine(PatRec **pat, double a, double b, double d) {
  if (isSkipped(pat)) return;
  DPoint c;
  if (!getPatCenter(pat, &c)) return;
  DPoint off = (*pat)->pendingOffset;
  double dx = 0.0, dy = 0.0;
  if (fabs(a) < kGeomTol) {
    dy = -2.0 * b * d - 2.0 * c.y;
  } else if (fabs(b) < kGeomTol) {
    dx = -2.0 * a * d - 2.0 * c.x;
  } else {
    double k = -2.0 * d - 2.0 * c.x;
    dx = k * a;
    dy = k * b;
  }
  setPatOffset(pat, off.x + dx, off.y + dy);
  moveCopiesWithPat(pat, dx, dy);
}

/* ---- Rules that annotations and images follow ---- */

void flipAnnotRotation(int mode, double *cosA, double *sinA) {
  double c = *cosA, s = *sinA;
  bool alongX = fabs(fabs(c) - 1.0) < kGeomTol;  /* 0 or 180 degrees */
  bool alongY = fabs(fabs(s) - 1.0) < kGeomTol;  /* 90 or 270 degrees */
  if (alongX || alongY) {
    /* Axis angles keep their exact values: they stay, or swap by negating both parts. */
    bool swaps = mode == 1 ? alongY : alongX;
    if (swaps) {
      c = -c;
      s = -s;
    }
  } else if (mode == 1) {
    s = -s;
  } else {
    c = -c;
  }
  *cosA = c;
  *sinA = s;
}

void turnAnnotRotation(double cosA, double sinA, double *ca, double *sa) {
  if (isIdentityRotation(*ca, *sa)) {
    *ca = cosA;
    *sa = sinA;
    return;
  }
  double c0 = *ca, s0 = *sa;
  *ca = cosA * c0 - sinA * s0;
  *sa = sinA * c0 + cosA * s0;
}

double turnImageAngle(double angle, double cosA, double sinA) {
  double turn = acos(cosA < -1.0 ? -1.0 : cosA > 1.0 ? 1.0 : cosA) * kDegreesPerRadian;
  double sum = angle + (sinA < 0.0 ? -turn : turn);
  return sum > 360.0 ? sum - 360.0 : sum;
}
