/*
 * jointool.h: the pattern join tools (602 and 603): the user picks four outline vertices, two
 * on each of two patterns, and the patterns become one along the seam between them.
 *
 * Tool 602 wants two seams of the same shape: the picks may come in either order on each
 * pattern; the second pattern is turned so that its seam lies on the first one's, and the
 * outlines are spliced. Tool 603 takes the picks as two meeting pairs (the first vertex meets
 * the second, the fourth the third) and splices the outlines as they lie. The join is undoable
 * command 12; the splice is the model's joinPatsAtLine.
 *
 * Lengths and coordinates are compared in centimetres: two values agree when they differ by
 * at most 0.2 cm. Every pick is highlighted until a refusal or the fourth pick.
 *
 * Refusals (string list 1006): 3 no vertex; 34 tool 602's second or fourth pick finds none;
 * 4 a vertex picked twice; 27, 28, 29 tool 602's second pick off the first pattern, third on
 * it, fourth off the second; 85, 86, 87 tool 603's second pick on the first pattern, third off
 * the second, fourth off the first; 38 a pattern with a split line; 47 a vertex of a dart; 48 a
 * seam passes a dart vertex; 55 locked; 70 linked copy; 71 open outline; 75 the patterns
 * differ in their cut-line flags. Messages (list 1001): 48 the first pattern's cut line does not
 * follow its outline; 7 the seams' chords differ; 8 the seams do not match in any order; 27 the
 * patterns differ in alternate grading or in their sizes; 28 a graded size's chords differ.
 *
 * The seam's dart test is the model's spanHasDartVertex (patmodel/darts.h).
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_TOOLS_JOINTOOL_H
#define VESTAMO_DESIGN_TOOLS_JOINTOOL_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"

struct EdgeRec;
struct VertexRec;

enum { kCodeJoinPats = 12 };
enum { kToolJoinShape = 602, kToolJoinPairs = 603 };
enum {
  kBeepJoinNoVertex = 3, kBeepJoinSame = 4, kBeepJoinNotFirst = 27, kBeepJoinOnFirst = 28,
  kBeepJoinNotSecond = 29, kBeepJoinNoPick = 34, kBeepJoinSplit = 38, kBeepJoinDart = 47,
  kBeepJoinSeamDart = 48, kBeepJoinLocked = 55, kBeepJoinLinked = 70, kBeepJoinOpen = 71,
  kBeepJoinFlags = 75, kBeepJoinPairOnFirst = 85, kBeepJoinPairNotSecond = 86,
  kBeepJoinPairNotFirst = 87
};
enum {
  kMsgJoinChords = 7, kMsgJoinNoMatch = 8, kMsgJoinSizes = 27, kMsgJoinGraded = 28,
  kMsgJoinNotEligible = 48
};

/* The tool from its first click p (model point); it waits for the other three clicks itself.
   The command's result, or 0 when a pick was refused. */
long joinPatsTool(int32_t tool, DPoint p);
/* The work of command 12: 1 after the join, 0 when a pattern has a split line (beep 38). */
int joinPatsCmd(int32_t tool, VertexRec *j1, VertexRec *j2, VertexRec *j3, VertexRec *j4,
                double cosA, double sinA);
/* 1 when the grading allows the join, else the message to show (27 or 28). */
int checkJoinGrading(int32_t tool, VertexRec *j1, VertexRec *j2, VertexRec *j3, VertexRec *j4);
/* 1 when the seam of the second pattern (j4 back to j3), turned about j4 and moved onto j1,
   lies on the seam of the first (j1 forward to j2); the turn's cosine and sine. */
int matchSeamRotation(VertexRec *j1, VertexRec *j2, VertexRec *j3, VertexRec *j4, double *cosA,
                      double *sinA);
/* 1 when e2, turned about centre by (cosA, sinA) and moved by move, runs back along e1. */
int matchEdgePair(const EdgeRec *e1, const EdgeRec *e2, DPoint centre, double cosA, double sinA,
                  DPoint move);

#endif
