/*
 * graderulectls.h: the controls of the point grading dialog that change the working rule
 * itself rather than its values: the explicit box of each row, the graded axes, the steps box,
 * the kind radios with their offset fields and the set-all items that write one increment into
 * every explicit size.
 *
 * The dialog manager has already turned a clicked check box over, or moved a radio group to the
 * clicked radio, when these run; the working rule's kind and the dialog's axes say what was on
 * before the click.
 *
 * Owns nothing: the state is the dialog's (gradedialog.h).
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GRADERULECTLS_H
#define VESTAMO_DESIGN_GARMENTS_GRADERULECTLS_H

#include "platform/toolbox/dialogs.h"

/* Items 15 + 5i. On the base row: beep 23 and the box stays off. */
void toggleExplicitSize(DialogPtr dialog, short item);
/* Items 81 to 83. */
void chooseGradedAxes(DialogPtr dialog, short item);
/* Item 89. */
void toggleGradeSteps(DialogPtr dialog);
/* Items 90, 91, and 92 or 93. */
void chooseAbsoluteKind(DialogPtr dialog);
void chooseProportionalKind(DialogPtr dialog);
void chooseRelativeKind(DialogPtr dialog, short item);
/* Offset field 94 or 95: an offset whose reference vertex is relative itself is replaced by the
   smallest valid one (the field stays as it was when there is none). */
void fixRelativeOffset(DialogPtr dialog, short item);
/* Items 101 and 104 to 107; 1 when the rule was changed (Apply follows), 0 after the beep of a
   proportional rule. */
int setAllGradeValues(DialogPtr dialog, short item);

#endif
