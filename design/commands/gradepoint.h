/*
 * gradepoint.h: grading one point in the point grading dialog as undoable command 41, and
 * walking along its ring from point to point without leaving the command.
 *
 * The command edits the position rule of an outline vertex or inner point or, asked for the
 * direction of a curve point, its direction-point rule. The dialog works on a copy and installs
 * it through setGradePointRule on OK and on Apply; the command then keeps the snapshot when the
 * rule changed. Cancel after an Apply puts back exactly the rule the point had (none included),
 * so nothing is recorded and nothing is left behind. The dialog's OK-and-next and
 * OK-and-previous leave a step request (gGradeStep: 1 next, 2 previous), and the command moves
 * to that neighbour (over the pattern's reference point), selects it, scrolls it into view and
 * opens the dialog again.
 *
 * A pattern with alternate grade-rule sets is shown read-only in grading display mode 0; in
 * modes 1 and 2 an accepted position rule is also the rule of that set.
 *
 * Owns gGradePoint, gGradeNotchDir, gGradeStep and gGradePointDialog.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_GRADEPOINT_H
#define VESTAMO_DESIGN_COMMANDS_GRADEPOINT_H

#include <stdint.h>

#include "design/commands/undocmd.h"

struct GRuleRec;
struct VertexRec;

enum { kCodeGradePoint = 41 };
enum { kGradeStepNone = 0, kGradeStepNext = 1, kGradeStepPrev = 2 };

extern VertexRec *gGradePoint;    /* the point being graded; kept after the command */
extern uint8_t gGradeNotchDir;    /* set while one run edits a curve point's direction rule */
extern uint8_t gGradeStep;        /* the dialog's step request of its last run */

/* The point grading dialog on rule (the rule the point holds, which the dialog must not
   change: it works on a copy that it installs with setGradePointRule). 1 when the user
   accepted a change, 0 for Cancel or an unchanged OK. The default runs dialog 402
   (design/garments/gradedialog.h) on gGradePoint; tests put their own dialog here. */
typedef int (*GradePointDialogProc)(GRuleRec **rule, int readOnly);
extern GradePointDialogProc gGradePointDialog;
/* gGradePointDialog with the step request cleared first. */
int askGradePointDialog(GRuleRec **rule, int readOnly);

/* Menu 1006 item 7 and the arrow tool's double-click on a point: grades point (nil: the first
   selected visible outline vertex, else inner point), stepping as the dialog asks. 1 when some
   run was recorded. */
long doGradePointCmd(VertexRec *point);
/* The callback of command 41: mode 1 asks for a curve point's direction rule, ref1 the point
   (or 0 for the selection), ref2 the address of a step byte (or 0). 1 when the rule changed. */
int32_t gradePointCallback(CmdArgsRec args);

/* The rule the dialog edits: the grading point's position rule or, in direction mode, its
   direction rule, made when it has none. nil without a point or when memory is short. */
GRuleRec **getGradePointRule(void);
/* Installs rule in the slot being edited (in direction mode the point gets a position rule
   too when it has none) and marks the pattern for the graded-outline refresh. The rule that
   was in the slot is the caller's. */
void setGradePointRule(GRuleRec **rule);

#endif
