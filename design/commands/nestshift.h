/*
 * nestshift.h: spreading the nest of a pattern's graded sizes by a fixed shift per size step
 * (menu 1006 item 4, dialog 412 in its nest-shift form).
 *
 * The shift is made as the rule of a temporary point that moves k shift steps in the size k
 * steps from the base; anchoring the grading at that point subtracts its deltas from every
 * point of the pattern and its linked copies, so each size moves as a whole and keeps its
 * shape. Not recorded for undo, like the other anchoring commands.
 *
 * Owns gNestShiftX/Y, makeNestShiftRule, shiftPatNest, the dialog's item routines and
 * doShiftNestCmd; anchoring itself is the model's (patmodel/gradeops.h).
 */
#ifndef VESTAMO_DESIGN_COMMANDS_NESTSHIFT_H
#define VESTAMO_DESIGN_COMMANDS_NESTSHIFT_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"

struct PatRec;
struct VertexRec;

/* The shift per size step last entered, in centimetres; kept between uses. */
extern double gNestShiftX;
extern double gNestShiftY;

/* Help variant of dialog 412 in this form; items of the dialog as this form uses them. */
enum { kNestShiftHelpVariant = 4 };
enum { kNsOK = 1, kNsCancel = 2, kNsTitle = 3, kNsLabelX = 4, kNsLabelY = 5, kNsX = 6,
       kNsY = 7, kNsUnitX = 8, kNsUnitY = 9, kNsCheck10 = 10, kNsLine = 11, kNsCheck12 = 12 };
/* Entry of string list 1006: a shift that is no number. */
enum { kBeepBadNestShift = 129 };
/* Prompts of string list 1005: the labels of the two fields. */
enum { kPromptNestShiftX = 58, kPromptNestShiftY = 59 };

/* Gives v, in its slot of set (kGRuleSet...), a rule over that set's sizes of pat in which
   the size k steps from the base moves k times the shift, on the side of the base's explicit
   neighbour (the size below, or the size above when the base is the first), and minus k times
   it on the other side. 0 when memory is short. */
int makeNestShiftRule(PatRec **pat, VertexRec *v, int32_t set);

/* Moves every size of pat's nest (and its linked copies') by the shift per size step; 0 when
   both shifts are below 0.0001 or nothing changed. */
int shiftPatNest(PatRec **pat);

/* Dialog 412's nest-shift form: the items filled from the globals, and on OK read back (a
   decimal comma counts as a point). OK with a field that holds no number is refused with
   explanation kBeepBadNestShift and the field selected. */
void fillNestShiftDialog(DialogPtr dialog);
void readNestShiftDialog(DialogPtr dialog);
void nestShiftDialogProc(DialogPtr dialog);
/* Set by nestShiftDialogProc: 1 when the dialog was confirmed. */
extern int gNestShiftAccepted;

/* Menu 1006 item 4: the dialog, then shiftPatNest on every selected visible pattern; 1 when
   any changed (the caller marks the document changed). */
int32_t doShiftNestCmd(void);

#endif
