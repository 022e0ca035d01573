/*
 * seamwidth.h: the two seam-width fields of an edge, the signed offset by which the cut-line
 * builder moves an edge, and the line-offset modes of the edit commands that reuse the builder.
 *
 * Every EdgeRec carries seamWidth (what the current cut line already reflects) and
 * ringSeamWidth (what is to be applied). A width counts as present at a magnitude of 0.0001 or
 * more; the builder moves an edge by the difference, with a sign that depends on the owner
 * pattern's seam mode (the pattern model supplies that rule, see gEdgeSeamOffsetRule).
 *
 * Owns the ring-level width operations, the offset rule hook and the line-offset mode state
 * (set by the edit commands while one of their offset commands runs, read here).
 */
#ifndef VESTAMO_GEOMETRY_SEAMWIDTH_H
#define VESTAMO_GEOMETRY_SEAMWIDTH_H

#include <stdint.h>

struct EdgeRec;
struct VertexRec;

constexpr double kSeamWidthTol = 0.0001;  /* a width or offset below this counts as zero */

/* Line-offset modes 0 to 4 of the edit commands and the distances they typed; while any is set
   the builder offsets the edges that carry the offset mark only. The commands set and clear
   them around one build. gOffsetDist is the first distance in model units (negative:
   inward), gOffsetDist2 the second one of a spread (0 otherwise). */
extern uint8_t gLineOffsetMode0, gLineOffsetMode1, gLineOffsetMode2, gLineOffsetMode3,
    gLineOffsetMode4;
extern double gOffsetDist;
/* A second distance, at the far end of a spread's opening; 0 for a parallel opening. */
extern double gOffsetDist2;
int lineOffsetModeActive(void);  /* some mode is set (never in marker, which has none) */

/* The offset mark of an edge (a free bit of EdgeRec.flags): the edges an offset command moves.
   The commands mark the run they offset and clear the marks when they are done. */
constexpr uint16_t kEFlagOffsetMark = 0x0001;
void markEdge(EdgeRec *edge);
void unmarkEdge(EdgeRec *edge);
int isEdgeMarked(const EdgeRec *edge);
/* The signed distance by which an edge of a working ring moves, to the right of its direction
   for a positive value. The pattern model installs the rule that knows the owner's seam mode;
   the default is the rule of a pattern whose lines are not exchanged. */
extern double (*gEdgeSeamOffsetRule)(const EdgeRec *edge);
double getEdgeSeamOffset(const EdgeRec *edge);
/* The default rule: while mode 0 or 4 is set, the line-offset distance for marked edges that
   are not gap edges; while mode 1, 2 or 3 is set, the distance for every marked edge; other
   edges 0 under a mode. Without a mode ringSeamWidth - seamWidth, negated when exchanged is
   set. */
double edgeSeamOffset(const EdgeRec *edge, int exchanged);

/* ---- The two widths over a ring (first vertex; nil does nothing or answers false) ---- */
void setRingSeamWidth(VertexRec *first, double width);
/* On every edge whose ringSeamWidth is not exactly 0.0: negates it, and zeroes seamWidth when
   zeroApplied is set, else negates that too. */
void negateRingSeamWidths(VertexRec *first, int zeroApplied);
void commitRingSeamWidths(VertexRec *first);  /* seamWidth := ringSeamWidth */
/* On every edge whose seamWidth is not exactly 0.0: copies it into ringSeamWidth when copy is
   set, then zeroes it. True when some edge had a non-zero applied width. */
int restoreAppliedSeamWidths(VertexRec *first, int copy);
int ringHasSeamWidth(const VertexRec *first);   /* some |ringSeamWidth| >= 0.0001 */
int ringHasSeamChange(const VertexRec *first);  /* some |ringSeamWidth - seamWidth| >= 0.0001 */

#endif
