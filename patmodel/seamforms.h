/*
 * seamforms.h: the small seam helpers that marker needs beside the cut-line builder: finding
 * the two vertices marked as the ends of a fold, carrying the applied seam widths from one
 * ring onto a parallel one, and the two swaps of sew and cut line that the marker's pattern
 * writer makes before it writes a pattern.
 *
 * The marker forms of the seam routines whose marker behaviour differs from design (the seam
 * side, the edge offset, the working ring, the relative grade-rule pairs): the routines of
 * seam.h hand over to them while the program is marker, which has no editing modes and grades
 * with the first grade-rule slot only.
 *
 * Owns these helpers and the seam-mode bit kSeamCutLineOutput; the swap itself is
 * geometry/cutlineswap.h.
 */
#ifndef VESTAMO_PATMODEL_SEAMFORMS_H
#define VESTAMO_PATMODEL_SEAMFORMS_H

struct EdgeRec;
struct PatRec;
struct RelRulePairs;
struct VertexRec;

/* Bit of PatRec.seamMode: the cut line is the outline the pattern is output with. */
enum { kSeamCutLineOutput = 0x04 };

/* The first two vertices of the ring, walking from its start, that carry the fold-end mark
   (kVFlag2MirrorEnd); each nil when not found. True when both exist and are not neighbours. */
bool findTwoMarkedVertices(VertexRec *ring, VertexRec **first, VertexRec **second);

/* Walks both rings in step from their starts and gives each edge of b the applied seam width
   (seamWidth) of the corresponding edge of a, until b is round; true when a came round at the
   same time. False for a nil ring. */
bool copyEdgeSeamWidths(VertexRec *a, VertexRec *b);

/* When the pattern (or, for a linked copy, its parent) asks for output along the cut line
   (kSeamCutLineOutput) and it has a cut line: sew and cut line swapped, kSeamExchanged set,
   true. Else false, nothing changed. */
bool useCutLineForOutput(PatRec **pat);
/* Sew and cut line swapped and kSeamExchanged set. */
void swapForOutput(PatRec **pat);

/* ---- Marker forms ---- */
/* The seam side of the vertex's pattern: true while gForceSeamStep is set; else not the
   negative-seam mark, inverted when the lines are not exchanged or the command mark is set.
   False for a vertex without a pattern. */
bool seamStepApplies(const VertexRec *v);
/* ringSeamWidth - seamWidth of the edge, negated while its pattern's lines are exchanged. */
double edgeSeamWidthDiff(const EdgeRec *edge);
/* The working ring of the pattern's cut line: its outline copied for it with coincident
   neighbours removed; unless keepMarks, every vertex the seam made (kVFlag2SeamMade) has its
   attributes cleared and, when it is a curve point with a computed direction, becomes a
   corner. Nil when memory is short. */
VertexRec *seamWorkingRing(PatRec **pat, int keepMarks);
/* w's first grade rule, when it is relative, paired with v for the fix after the build: true
   when the pair was recorded. */
bool collectGradedPair(VertexRec *v, VertexRec *w, RelRulePairs *pairs);
/* After the offset moved w away from v: nothing when v has no grade rule, w is not in the ring
   or has none; else shiftGradeRuleByArc(v, w). */
void keepGradeRuleOnMove(VertexRec *v, VertexRec *w, VertexRec *ring);
/* Every per-size value of w's first (relative) rule raised by the change of its outline
   distance to its reference against v's: false when w's rule is not relative or a reference
   vertex is missing. */
bool shiftGradeRuleByArc(VertexRec *v, VertexRec *w);

#endif
