/*
 * refgrading.h: grading points from other points instead of from typed values:
 *   - between two points (edit mode 43, command 45): every selected point keeps, in every
 *     size, its place relative to the graded positions of two clicked points;
 *   - by distance ratio (edit mode 70, command 48): every selected point moves away from the
 *     first clicked point, along the line through it, in the ratio in which the distance
 *     between the two clicked points grows from size to size;
 *   - along a line (Align Sizes, command 49): the sizes of a pattern are turned and shifted so
 *     that a selected edge (or two selected vertices) lies on the same line in every size.
 *
 * Deltas are centimetres and positions model units (kGradeUnit per centimetre); a point's
 * pattern offset is added wherever graded positions of different patterns are compared.
 *
 * Refusals (explanations of list 1006) end the mode without recording: 3 no point at a click,
 * 4 the second click missed or hit the first point's place, 21 neither point is graded (mode
 * 43), 97 a selected point whose pattern's size list is not the clicked points' (skipped),
 * 22 no selected point was graded (mode 43), 108 the two points of Align Sizes lie in
 * different patterns; message 48 of list 1001 when the pattern's cut line does not follow its
 * outline (Align Sizes).
 *
 * Owns these modes' routines and commands; the rule operations are the model's
 * (patmodel/insertgrules.h, gradeops.h, altsets.h).
 */
#ifndef VESTAMO_DESIGN_COMMANDS_REFGRADING_H
#define VESTAMO_DESIGN_COMMANDS_REFGRADING_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct VertexRec;

enum { kModeGradeBetween = 43, kModeGradeByRatio = 70 };
enum { kCodeGradeBetween = 45, kCodeGradeByRatio = 48, kCodeAlignSizes = 49 };
enum { kBeepNoPointAtClick = 3, kBeepSecondPointMissed = 4, kBeepPointsUngraded = 21,
       kBeepNothingGraded = 22, kBeepSizesDiffer = 97, kBeepAlignTwoPats = 108 };
enum { kMsgAlignNotEligible = 48 };

/* ---- Between two points (mode 43) ---- */
long enterGradeBetweenMode(void);
void exitGradeBetweenMode(void);
/* The click of mode 43: A at pt, then B at the next click; runs command 45. */
long clickGradeBetween(Point where, DPoint pt, int16_t modifiers);
/* The body of command 45. 1 when any selected point was graded, else beep 22 and 0. */
int32_t gradeSelPointsBetween(VertexRec *a, VertexRec *b);

/* ---- By distance ratio (mode 70) ---- */
long enterGradeByRatioMode(void);
void exitGradeByRatioMode(void);
/* The click of mode 70: A at pt, then B at the next click; runs command 48. */
long clickGradeByRatio(Point where, DPoint pt, int16_t modifiers);
/* The body of command 48: every selected visible point P but A, B and the reference points
   gets a new rule that puts it, in size s, at ratio(s) times its distance from A along the
   line A-P. 1 when any point was graded; 0 when neither A nor B is graded or they coincide. */
int32_t gradeSelPointsByRatio(VertexRec *a, VertexRec *b);

/* ---- Along a line (Align Sizes) ---- */
/* Menu 1006 item 21; 1 when command 49 was recorded. */
long doAlignSizesCmd(void);
/* The body of command 49 on the pattern of a and b. 1. */
int32_t alignSizesAlongLine(VertexRec *a, VertexRec *b);

#endif
