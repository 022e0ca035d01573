/*
 * patjoin.h: joining a second pattern to a first along a common line, and unfolding a pattern
 * about one of its edges (its mirror line) into one pattern that holds both halves.
 *
 * The common line is a run A1 ... A2 of the first pattern's outline and a run B1 ... B2 of the
 * second's, B2 standing for A1 and B1 for A2 (the second runs the other way along the line).
 * The second pattern is moved onto the first, both lines and everything strictly between their
 * ends are freed, the rings are spliced at A1 and A2, and the second pattern's inner points,
 * darts, copies and attachments pass to the first; the second pattern is deleted.
 *
 * Grading across the line: each size of each half is first turned so that its graded line
 * keeps the base direction, both halves are re-referenced to the line's first vertex, and (mode
 * 0) the joined pattern is turned back into the first half's own graded direction, so that the
 * joined half follows it.
 *
 * Owns these operations.
 */
#ifndef VESTAMO_PATMODEL_PATJOIN_H
#define VESTAMO_PATMODEL_PATJOIN_H

struct EdgeRec;
struct PatRec;
struct VertexRec;

/* Join modes: how the grading crosses the line */
enum {
  kJoinCarryGrading = 0,    /* straightened, joined, turned back into the first half's grading */
  kJoinKeepGrading = 1,     /* grade rules left alone */
  kJoinStraightenOnly = 2   /* straightened only; the caller applies its own grading step */
};

/* Joins the pattern of B2 to the pattern of A1 along the line A1-A2 / B1-B2 and deletes it;
   1, or 0 with nothing changed when memory is short from the start. B1 is taken to coincide
   with A2 once moved: the caller passes matching lines. */
int joinPatsAtLine(int mode, VertexRec *a1, VertexRec *a2, VertexRec *b1, VertexRec *b2);

/* second, a copy of first, is mirrored about the line with normal (a, b) and joined to first
   along the images of edge (an edge of second's outline) in both; with gradeFlag the grading
   is only straightened and the fold-line grading step runs on first. 1 when done; 0 with
   both patterns as they were when edge is not on second or memory ran short (gMemFailed). */
int unfoldPatAtLine(PatRec **first, PatRec **second, EdgeRec *edge, double a, double b,
                    double c, int gradeFlag);

/* A new pattern (the first of the document) holding pat unfolded about its mirror line; pat
   itself is consumed. Without a mirror line pat itself; nil when the copy cannot be made. */
PatRec **makeUnfoldedCopy(PatRec **pat);

#endif
