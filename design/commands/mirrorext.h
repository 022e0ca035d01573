/*
 * mirrorext.h: three commands that build new outline from a pattern's own shape:
 *
 *   - the mirror extension (command 58 from the offset dialog's mode 1): a strip of the typed
 *     width added along the selected edge, whose sides are the mirror images of the pattern's
 *     sides at that edge; with the seam-corner option the selected edges get the width as
 *     their seam width with corners that mirror the sides instead;
 *   - folding out (command 58 on a pattern with a split line): the part beyond the split line
 *     is mirrored about the selected split end edge and everything joined again;
 *   - extracting (command 57): the part beyond the selected split line becomes a new pattern,
 *     the pattern itself only loses its split line.
 *
 * The strip is cut from a mirrored duplicate along an offset line (offsetline.h) and joined to
 * the pattern along the edge.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_MIRROREXT_H
#define VESTAMO_DESIGN_COMMANDS_MIRROREXT_H

#include <stdint.h>

#include "design/commands/undocmd.h"

struct EdgeRec;
struct PatRec;
struct VertexRec;

enum {
  kBeepSplitEndApart = 44,     /* string list 1006 */
  kCornerTypeStart = 5, kCornerTypeEnd = 6, kCornerTypeCurve = 8
};

int mirrorExtendSelEdges(void);      /* 1 when any pattern was extended */
int mirrorExtendPatEdge(EdgeRec *edge);
int mirrorExtendEdge(EdgeRec *edge);
/* dup, a copy of pat, mirrored across an axis parallel to the straight edge (index k from the
   outline head's outgoing edge); *mirrored its image of the edge. 1 or 0. */
int mirrorDupAboutEdge(PatRec **pat, EdgeRec *edge, long k, PatRec **dup, EdgeRec **mirrored);
int mirrorDupAboutCurve(PatRec **pat, EdgeRec *edge, long k, PatRec **dup, EdgeRec **mirrored);
int32_t setSelEdgeEndCorners(void);
int setEdgeEndCorners(EdgeRec *edge);

long doFoldOutSplitCmd(void);
int32_t doFoldOutSplitCallback(CmdArgsRec args);
int foldOutSplitPart(EdgeRec *edge);

long doExtractSplitPartCmd(void);
int extractSplitPart(PatRec **pat);
int32_t extractSplitPartCallback(CmdArgsRec args);

/* The notch at v (which 1) or w (which 2) gets a grade rule for its direction point, so that
   in every size it lies along the graded line from v to w at its present length. */
int gradeNotchDirs(VertexRec *v, VertexRec *w, int which);

#endif
