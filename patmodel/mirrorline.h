/*
 * mirrorline.h: the mirror (fold) line of a pattern: a straight outline edge whose two end
 * vertices carry the mirror mark (VertexRec.flags2 kVFlag2MirrorEnd).
 *
 * Marks can go astray as the outline is edited: a marked vertex with no marked neighbour, a
 * mark far off the line, or a line that grew into a run of collinear marked vertices. Finding
 * the line with the fix flag tidies them: stray marks are cleared and a collinear run is
 * collapsed into one edge. The split line's ends carry the marks too when they stand on the
 * mirror line, so that both parts of a split pattern unfold about the same line.
 *
 * Owns these operations.
 */
#ifndef VESTAMO_PATMODEL_MIRRORLINE_H
#define VESTAMO_PATMODEL_MIRRORLINE_H

struct EdgeRec;
struct PatRec;
struct VertexRec;

/* ---- Finding ---- */
/* The first marked outline vertex V and its marked neighbour along a straight edge (the one
   before V first, else the one after); 1 with the two ends. Without such a neighbour the marks
   are stray: they are cleared and 0 returned. With fix (and both outputs given) the marks
   around the line are tidied first (cleanMirrorMarks) and the tidied line is given. */
int getPatMirrorLine(PatRec **pat, VertexRec **first, VertexRec **second, int fix);
/* The normalised line through the two ends; 0 without a line or when its ends coincide. */
int getPatMirrorLineEq(PatRec **pat, double *a, double *b, double *c, int fix);

/* ---- Setting and clearing ---- */
/* Makes a straight edge the pattern's only mirror line: its ends marked, its seam widths and
   their corner attributes cleared, their grading made to slide along the line, the pattern
   and its copies refreshed. 0 for an edge that is not straight (nothing changes). */
int setMirrorLineEdge(EdgeRec *edge);
/* Clears the mark on every outline and cut-line vertex, then on the split line's ends; 1 when
   an outline or cut-line mark was cleared. */
int clearMirrorMarks(PatRec **pat);
/* With a visible split line: clears the mark of its first vertex and of the one before it
   (its last); 1 when one was cleared. */
int clearSplitMirrorMarks(PatRec **pat);

/* ---- Tidying ---- */
/* Around the line a-b: clears marks off the line, extends the line over marked neighbours and
   removes the vertices inside the extended line (not the split line's ends); refreshes the
   pattern when anything changed, and returns 1 then. */
int cleanMirrorMarks(PatRec **pat, VertexRec *a, VertexRec *b);
/* Carries the mirror marks onto the ends of a visible split line that stand on the mirror
   line; 1 when anything changed. */
int markSplitOnMirrorLine(PatRec **pat);

#endif
