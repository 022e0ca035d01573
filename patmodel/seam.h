/*
 * seam.h: the seam allowance of a pattern: building its cut line from the outline and the seam
 * widths of its edges, the cut line of another ring, and deciding when the cut line is rebuilt,
 * replaced or removed.
 *
 * The cut line is the outline moved outwards by each edge's seam width, with the corners joined
 * (geometry/seamcorner.h), reversed runs and crossings removed (geometry/seamcusp.h), curve
 * points and darts carried over (geometry/seamcarry.h, cutdarts.h). The builder works on
 * private copies: the pattern changes only when the new ring is complete, and on failure it
 * keeps its outline, darts and widths.
 *
 * In marker a piece with both ends of its mirror line on the outline (not as neighbours) gets
 * the cut line of one half, unfolded about the mirror line; the line-offset modes do not
 * exist there, and disposeCutLine never erases.
 *
 * Owns the cut-line build; the pattern owns the ring it makes (PatRec.cutLine, cutDarts).
 */
#ifndef VESTAMO_PATMODEL_SEAM_H
#define VESTAMO_PATMODEL_SEAM_H

#include <stdint.h>

struct PatRec;
struct VertexRec;
struct EdgeRec;
struct DartRec;

/* Erases the drawn cut line of a pattern; installed by the drawing code. Nil: nothing drawn. */
extern void (*gEraseCutLineHook)(PatRec **pat);

/* Set while an offset spline may still hold a loop; the builder's own state. */
extern uint8_t gSplineLoopPending;

/* The signed offset of an edge of a pattern's working ring: ringSeamWidth - seamWidth (the
   line-offset distance for selected edges in those modes), negated while the owner pattern's
   lines are exchanged. Installed as the geometry kernel's edge-offset rule. */
double patEdgeSeamOffset(const EdgeRec *edge);
void installSeamRules(void);

/* ---- The builder ---- */
/* 1 success; 0 in refresh mode when no edge has an applied width (nothing changes); -1
   failure: target keeps its outline, darts and widths, and has no cut line (status 0x08
   cleared). */
int buildCutLine(PatRec **reference, PatRec **target, int variant, int intoOutline, int refresh);
VertexRec *makeSeamWorkRing(PatRec **pat, int variant);
int offsetSplineEdges(VertexRec *sew, VertexRec *offset);
/* The finished offset ring, or nil; on nil the offset ring has been freed. */
VertexRec *buildOffsetRing(VertexRec *sew, VertexRec *offset);

/* A growable list of (sew vertex, offset vertex) pairs whose rules are relative. */
struct RelRulePairs {
  VertexRec **sew;
  VertexRec **offset;
  long count;
  long capacity;
  int failed;  /* a growth failed: later pairs were not recorded */
};
int recordRelativeGRulePair(VertexRec *s, VertexRec *v, int slot, RelRulePairs *list);
void disposeRelRulePairs(RelRulePairs *list);
void fixRelativeGRules(VertexRec *s, VertexRec *v, VertexRec *ring);
int shiftRelativeGRule(VertexRec *s, VertexRec *v, int slot);

/* The cut line pat would have with ring (and inner points inner) as its outline, as a new ring
   owned by the caller, with its dart list through darts when that is given; nil when it cannot
   be built. The pattern is left exactly as it was. */
VertexRec *computeCutLineFor(PatRec **pat, VertexRec *ring, VertexRec *inner, DartRec **darts);

/* ---- Upkeep ---- */
int refreshCutLine(PatRec **pat);        /* 0 without seam allowance or with an open outline */
int disposeCutLine(PatRec **pat, int erase);  /* ring and dart list freed; 1 */
int applySeamChange(PatRec **reference, PatRec **pat, int mode);
int applySeamToOutline(PatRec **reference, PatRec **pat);
int buildSeamExchanged(PatRec **reference, PatRec **pat);
void removeSeamAllowance(PatRec **pat);

/* ---- Seam widths of a pattern ---- */
void commitPatSeamWidths(PatRec **pat);
void clearSeamWidths(PatRec **pat, int clearAttrs);
int patHasEdgeSeamWidth(PatRec **pat);
int patHasSeamWidth(PatRec **pat);
int patHasAnySeamWidth(PatRec **pat);
int patHasNegSeamWidth(PatRec **pat);
int patHasSeamChange(PatRec **pat);
int patSeamSideFlag(const VertexRec *v);
/* Set by the plot and print output while it generates (the seam side then ignores seamMode
   0x08). */
extern uint8_t gGeneratingPlot;
/* Set by the marker shell's outline working tool while it recomputes a seam: the seam side is
   then always true. */
extern int32_t gForceSeamStep;

#endif
