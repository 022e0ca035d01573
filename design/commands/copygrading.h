/*
 * copygrading.h: passing grading on from one point to others: the grading of a clicked point
 * copied onto, added to or subtracted from the selected points (edit modes 42 and 59,
 * command 43), and the rules of a run of outline vertices copied vertex by vertex onto the
 * selected vertices of another pattern (edit mode 60, command 44).
 *
 * A point's rules are its position rule and, for a curve point, its direction rule, in the set
 * that the grading display mode selects. With alternate sets in display mode 0 each command
 * runs once in mode 1 and once in mode 2, so both sets receive the grading, and the document
 * ends in mode 0. A target pattern whose size list differs from the source rule's is reported
 * (alert 502) and left alone.
 *
 * Refusals end the mode without recording: beep 20 (modes 42 and 59) when the clicked point has
 * no grading; beep 3 (mode 60) when no outline vertex is at the first click; the plain beep when
 * the run's source is selected or lies in the target's pattern, or when no selected outline
 * vertex is the target.
 *
 * Owns these modes' routines and commands; the rule arithmetic is patmodel/grule.h's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_COPYGRADING_H
#define VESTAMO_DESIGN_COMMANDS_COPYGRADING_H

#include "design/commands/undocmd.h"
#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct VertexRec;

enum { kModeCopyGrade = 42, kModeAddGrade = 59, kModeCopyGradeRun = 60 };
enum { kCodeCopyGrade = 43, kCodeCopyGradeRun = 44 };
enum { kBeepNoVertexAtClick = 3, kBeepSourceUngraded = 20 };
/* The modifier bit that turns adding into subtracting in mode 59. */
enum { kSubtractModifier = 0x200 };

/* ---- Copying, adding, subtracting (modes 42 and 59) ---- */

/* Sets the edit mode (42 or 59) with the axes (kGRuleAxis...) in the mode's slot; 1. */
long enterCopyGradeMode(int32_t axes, int32_t mode);
/* Mode 0, the axes slot cleared; the finishing routine of modes 42 and 59. */
void exitCopyGradeMode(void);
/* The click of modes 42 and 59: the point at pt is the source; runs command 43. 1 when
   recorded. */
long clickCopyGradeSource(Point where, DPoint pt, int16_t modifiers);
/* The body of command 43 in the set shown: the source's rules merged (kGRuleOp...) into every
   selected point's but the reference points' and the source's own. 1 when any changed. */
int32_t copyGRuleToSelPoints(VertexRec *source, int32_t axes, int32_t op);

/* ---- Copying a run (mode 60) ---- */

long enterCopyGradeRunMode(void);
void exitCopyGradeRunMode(void);
/* The click of mode 60: the source start, then (a second click) a selected target start;
   runs command 44. 1 when recorded. */
long clickCopyGradeRun(Point where, DPoint pt, int16_t modifiers);
/* The body of command 44: walking target's ring from target, every selected vertex gets a full
   copy of the rules of the next source vertex, starting at source. 0 when the source run's
   sizes do not fit target's pattern (reported). */
int32_t copyGradeRun(VertexRec *source, VertexRec *target);

/* The callbacks of codes 43 (ref2 the source, mode the axes, param the operation) and 44
   (ref1 the source, ref2 the target): run once, or once per alternate grade set in mode 0. */
int32_t copyGradeCallback(CmdArgsRec args);
int32_t copyGradeRunCallback(CmdArgsRec args);

#endif
