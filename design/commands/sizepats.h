/*
 * sizepats.h: converting between a graded pattern and one pattern per size:
 *   - grading from size patterns (edit mode 72, command 47): the user clicks the corresponding
 *     start vertex on the pattern of every size in use (and the base size), in size order; the
 *     base size's pattern gets the rules that reproduce the others, which are hidden, and an
 *     ungraded hidden copy of it is kept;
 *   - making size patterns (menu 1006 item 19, command 101): for every selected pattern and
 *     every size picked in the size pick dialog (451), a copy reshaped to that size and named
 *     NAME_SIZE.
 *
 * Refusals of mode 72 end it without recording: beeps (list 1006) 3 no outline vertex at the
 * first click, 92 no point at a later click, 90 a later click on an inner point, 4 a point
 * picked twice, 91 two picks in one pattern, 93 a pattern with other vertex counts than the
 * first, 107 the base size's pattern has alternate grade-rule sets. Command 101 refuses with
 * message 93 (list 1001) when the selected patterns have different size lists.
 *
 * Owns these routines; the rule derivation is patmodel/gradeops.h's, the reshaping
 * patmodel/gradetosize.h's, the dialog design/garments/sizepick.h's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_SIZEPATS_H
#define VESTAMO_DESIGN_COMMANDS_SIZEPATS_H

#include "design/commands/undocmd.h"
#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatRec;
struct VertexRec;

enum { kModeGradeFromSizes = 72 };
enum { kCodeGradeFromSizes = 47, kCodeMakeSizePats = 101 };
enum { kBeepNoVertexAtFirstPick = 3, kBeepPickTwice = 4, kBeepPickInnerPoint = 90, kBeepPickSamePat = 91, kBeepPickNoPoint = 92,
       kBeepPickCounts = 93, kBeepBaseAltSets = 107 };
enum { kMsgSizePatListsDiffer = 93 };

/* The size patterns mode 72 needs: the sizes in use and the base, in size order; their number
   and the place of the base among them. */
void countActiveSizes(int32_t *count, int32_t *basePlace);

long enterGradeFromSizesMode(void);
void exitGradeFromSizesMode(void);
/* The click of mode 72: the first size pattern's start vertex, then one click per further
   size pattern; runs command 47. 1 when recorded. */
long clickGradeFromSizes(Point where, DPoint pt, int16_t modifiers);
/* The body of command 47: picks[basePlace]'s pattern is graded from the n picked patterns. */
int32_t gradeFromSizePats(VertexRec **picks, int32_t n, int32_t basePlace);

/* Menu 1006 item 19; 1 when command 101 was recorded. */
long doMakeSizePatsCmd(void);
/* The size patterns of pat for the sizes picked (gSizePick...): 1. */
int32_t makeSizePats(PatRec **pat);

/* The callback of code 101: makeSizePats on every selected pattern; 1 when one was made. */
int32_t makeSizePatsCallback(CmdArgsRec args);

#endif
