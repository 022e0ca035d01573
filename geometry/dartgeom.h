/*
 * dartgeom.h: the geometry of darts: their caps, legs, opening angle, and the upkeep of a
 * pattern's two dart lists.
 *
 * A dart is closed on the outline: the outline runs from one leg vertex over the cap vertex
 * (mid) to the other, and the legs run from those two vertices to the tip, an inner point.
 * The cap is the point of outline that continues the neighbouring edge without a step once the
 * dart is folded: the cap vertex is the mirror image, in the leg line at A, of the point P1
 * where the line through the tip at the mirrored centre-line angle meets the edge beyond A.
 *
 * Lengths of legs are compared in centimetres (model length / gPickRadius). Result codes of the
 * operations that build geometry (kDart...): 1 done, 0 nothing done or a failed step, negative
 * codes for the reasons below. A failed makeDartCap leaves the outline and the pattern's dart
 * lists as they were.
 *
 * Owns these operations; the dart record, its marks and the list primitives are in
 * patmodel/darts.h, the grading of darts in dartgrade.h.
 */
#ifndef VESTAMO_GEOMETRY_DARTGEOM_H
#define VESTAMO_GEOMETRY_DARTGEOM_H

#include "geometry/dpoint.h"

struct DartRec;
struct EdgeRec;
struct PatRec;
struct VertexRec;

enum {
  kDartOK = 1,
  kDartNothing = 0,
  kDartLegsDiffer = -1,     /* the legs differ by more than kDartLegTolCm */
  kDartCapMissesEdge = -2,  /* the construction line misses the neighbouring edge */
  kDartZeroLeg = -3,        /* a leg of zero length */
  kDartCapAtFarEnd = -4,    /* the cap point falls on the far end of the neighbouring edge */
  kDartNoMemory = -99,
  kDartDegenerate = -999    /* a degenerate line or intersection */
};

/* Legs whose lengths differ by more than this many centimetres make no cap. */
constexpr double kDartLegTolCm = 0.075;

/* ---- Caps ---- */
/* The two cap points of a dart whose cap lies between leg vertex a and the other leg vertex b:
   p1 on the edge beyond a (a's outgoing edge when side is set, else its incoming edge) and p2,
   the cap vertex's place. A result code. */
int dartCapPoints(const VertexRec *tip, const VertexRec *a, const VertexRec *b, int side,
                  DPoint *p1, DPoint *p2);
/* Inserts the cap vertex between the neighbours a and b and fills dart (or a new dart when nil)
   with the four references; the dart, or nil with *code. */
DartRec *makeDartCap(VertexRec *tip, VertexRec *a, VertexRec *b, DartRec *dart, int *code);
/* makeDartCap with a new dart pushed on the outline (cutList 0) or cut-line (1) dart list of
   a's pattern and selected; the dart, or nil with *code. */
DartRec *addDartAtLegs(VertexRec *tip, VertexRec *a, VertexRec *b, int cutList, int *code);
/* Shapes the two cap edges from the spline edge e1 beyond legStart, cut at p1. */
int fitDartCapSpline(DartRec *dart, int side, EdgeRec *e1, DPoint p1);
/* Makes a and b curve points whose direction points lie on their leg lines. */
int setDartLegDirections(const VertexRec *tip, VertexRec *a, VertexRec *b);
/* Takes the cap out and builds it again, truing legEnd first when the legs differ; 1 or 0 (the
   dart then has no cap vertex). cutLine says which ring start the pattern keeps. */
int rebuildDartCap(DartRec *dart, int cutLine);
/* Rebuilds the cap with the legs exchanged; the dart or nil with *code. */
DartRec *flipDartCap(DartRec *dart, int *code);
/* Replaces the cap vertex by a vertex at the tip, so that the outline follows the legs, and
   hides the dart and its cut-line partner. 1, or 0 with nothing changed. */
int openDartIntoOutline(DartRec *dart);

/* ---- Legs and angles ---- */
/* Moves b (with its spline ends) so that |tip b| = |tip a|, keeping |a b|; 1 with the move in
   *delta, 0 when the circles do not meet. */
int trueDartLeg(const VertexRec *tip, const VertexRec *a, VertexRec *b, DPoint *delta);
/* Cosine and signed sine of the opening at the tip, between the cap's neighbours; 0 for a
   dart without a cap or tip. */
int dartOpening(const DartRec *dart, double *cosA, double *sinA);

/* ---- The dart lists ---- */
int hideDart(DartRec *dart);                          /* sets kDartHidden; 1 */
void purgeHiddenDartChain(DartRec **head);            /* frees the hidden darts of a list */
void purgeHiddenDarts(PatRec **pat);                  /* frees the hidden outline darts */
void purgeHiddenCutDarts(PatRec **pat);               /* and those of the cut line */
void purgeHiddenDartsInList(PatRec **pat);            /* pat and every pattern after it */
long dartIndex(const DartRec *dart, PatRec **pat, int cutList);  /* -1 when absent */
DartRec *dartAtIndex(long index, PatRec **pat, int cutList);     /* nil past the end */
DartRec *findDartAtVertex(const VertexRec *v, PatRec **pat);     /* first visible outline dart */
int isDartIncomplete(const DartRec *dart);            /* no tip or no cap; false for nil */
/* Clears each reference that is not where it must be (legs and cap on the outline from
   outlineStart with their marks, the tip among the inner points from innerStart); a nil start
   skips its checks. True when any reference was missing or cleared. */
int validateDartRefs(DartRec *dart, const VertexRec *outlineStart, const VertexRec *innerStart);

#endif
