/*
 * patscale.h: scaling the selected patterns along the document's axes (command 63), giving
 * them fabric shrinkage (command 119) and forgetting it (command 120), with dialog 412 that
 * the first two share, and the re-application of a pattern's shrinkage when the document's
 * grain axis is switched (command 115).
 *
 * Axes. The document's axis byte (PatDoc.grainDir) says along which axis the grain runs: 1 x,
 * 2 y. The first value of the dialog and the across-grain percentage act on the other axis,
 * the second value and the along-grain percentage on the grain's own.
 *
 * Shrinkage. A pattern with shrinkage p (percent) is enlarged by 100 / (100 - p) in that
 * direction, so that it shrinks back to its drawn size; the percentages are kept in the pattern
 * (PatRec.shrinkAcross, shrinkAlong) so that a later shrinkage first takes the old one out by
 * multiplying by (100 - p) / 100, the exact inverse. Percentages of 100 or more are refused
 * everywhere: they would give an infinite or negative factor.
 *
 * Scaling keeps each pattern's centre (the middle of its region's box) in place and carries its
 * linked copies and attached annotations along, their distances to the pattern scaled.
 *
 * Owns these commands, the dialog's globals and the scaling of a whole pattern. The ring,
 * spline and grade-rule scaling primitives are patmodel/geommove.h's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_PATSCALE_H
#define VESTAMO_DESIGN_COMMANDS_PATSCALE_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/dialogs.h"

struct PatRec;

enum { kCodeScalePats = 63, kCodeShrinkPats = 119, kCodeClearShrinkage = 120 };
enum { kScaleDialogId = 412 };
/* Dialog 412: 1 OK, 2 Cancel, 3 to 5 labels, 6 and 7 the values, 10 "with grading", 11 a line,
   12 "seam widths too" (the two values must then be equal). */
enum { kScOK = 1, kScCancel = 2, kScLabel3 = 3, kScLabel4 = 4, kScLabel5 = 5, kScFirst = 6,
       kScSecond = 7, kScGrading = 10, kScLine = 11, kScSeams = 12 };
/* Entries of the prompt list (1005) that label the dialog in shrinkage mode. */
enum { kPromptShrinkAcross = 54, kPromptShrinkAlong = 55, kPromptShrinkTitle = 56 };
/* Beep explanations (list 1006). */
enum { kBeepScaleNotNumber = 54, kBeepScaleUnequal = 74, kBeepShrinkTooLarge = 124 };
/* The help variant of dialog 412 in shrinkage mode. */
enum { kShrinkHelpVariant = 5 };

/* The dialog's results, kept from the dialog to the command. */
extern int32_t gScaleMode;          /* 0 scale, 1 shrinkage */
extern double gScaleFirst;          /* factor (mode 0) or percentage (mode 1) across the grain */
extern double gScaleSecond;         /* the same along the grain */
extern uint8_t gScaleWithGrading;   /* check box 10 */
extern uint8_t gScaleWithSeams;     /* check box 12 */
extern uint8_t gScaleConfirmed;

/* ---- Commands ---- */
/* Menu 1007 items 28 (mode 0) and 30 (mode 1): dialog 412, then command 63 or 119 when it was
   confirmed; the command's result, or 0. */
long doScaleCmd(int32_t mode);
/* Menu 1007 item 29: command 120. */
long doClearShrinkageCmd(void);
/* The bodies of commands 63 and 119, and of 120: 1 when at least one pattern was handled. */
int32_t scaleSelPats(int32_t mode);
int32_t clearSelPatsShrinkage(void);
/* The callback the recorder registers for codes 63, 119 and 120. */
int32_t scaleCmdCallback(CmdArgsRec args);
int32_t clearShrinkageCallback(CmdArgsRec args);

/* ---- The dialog ---- */
/* The item procedure of dialog 412 for gScaleMode; leaves its results in the globals. */
void scaleDlgProc(DialogPtr dialog);
/* The OK check: 1 and the globals set when the values are accepted, else 0 after the beep
   with *badItem the text to select. */
int checkScaleDialog(DialogPtr dialog, short *badItem);

/* ---- One pattern ---- */
/* Both stored percentages 0, the shape unchanged. 1. */
int clearPatShrinkage(PatRec **pat);
/* Scales by (first, second) across and along the grain, along the document's axes as they
   lie in the pattern's reference orientation: a turned pattern is turned back about its
   centre, scaled and turned again. 1. */
int scalePatUnrotated(PatRec **pat, double first, double second, int withGrading, int withSeams);
/* Replaces the pattern's shrinkage by (across, along) percent: the old one taken out, the new
   one put in, both along the reference orientation's axes. With switchAxis the old one is
   taken out along the axes of the other axis byte (the byte was just switched). 1, or 0 with
   nothing changed when a percentage is 100 or more. */
int setPatShrinkage(PatRec **pat, double across, double along, int switchAxis);
/* The pattern's own percentages put in again after the axis byte was switched (command 115):
   setPatShrinkage(pat, across, along, switchAxis). */
int applyPatPercentScale(PatRec **pat, double across, double along, int switchAxis);
/* The same with the pattern's stored percentages and switchAxis on: the tool entry. */
int applyPatPercentScaleEntry(PatRec **pat);
/* The pattern, its linked copies (their distances to it scaled) and attached annotations
   (anchors moved, text scales multiplied). 1. */
int scalePatAll(PatRec **pat, double sx, double sy, int withGrading, int withSeams, int keepCentre);
/* The pattern's own geometry: outline with its splines and grade rules, inner points, grain
   line, split line, seam widths and cut line; with keepCentre the offset moves by the change
   that keeps the region's centre in place (offsetChange gets it; may be nil). 1, or 0 when a
   factor is not positive (nothing changes). */
int scalePatGeometry(PatRec **pat, double sx, double sy, int withGrading, int withSeams,
                     int keepCentre, DPoint *offsetChange);
/* Both seam widths of every outline edge times factor. */
void scaleEdgeSeams(PatRec **pat, double factor);
void scalePatGrainPts(PatRec **pat, double sx, double sy);
/* The shrinkage the dialog starts from: one selected pattern's, else the one every selected
   visible pattern with shrinkage shares (differ set when two disagree); 0 and 0 when none. */
void getSelShrinkage(double *across, double *along, int *differ);

#endif
