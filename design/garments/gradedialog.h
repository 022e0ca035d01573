/*
 * gradedialog.h: the point grading dialog (template 402), in which the user edits the grade
 * rule of one point size by size: an outline vertex, an inner point or, in direction mode, the
 * direction rule of a curve point.
 *
 * The dialog shows 14 sizes to a page. It works on a copy of the point's rule (gGradeWorkRule),
 * which holds steps between neighbouring sizes instead of deltas while steps are shown
 * (gGradeAbsolute 0). Apply installs the copy in the point at once; OK, OK-and-next,
 * OK-and-previous and OK-and-save install it when it differs from the rule the dialog was
 * opened with. The dialog records no undo: the grade point command that runs it does.
 *
 * A value field is read back only when its text differs from the text the dialog put there, so
 * the sizes the user did not touch keep their stored values exactly. Relative distances and
 * direction lengths are kept in centimetres, as every length of a rule, and shown and read
 * through the document's length texts unchanged.
 *
 * The command that runs the dialog hands in the point and its own services through gGradeHost
 * before each run (design/commands/gradepoint.cpp); the dialog hands back the step request.
 *
 * Owns the dialog's state below, the reference marks while it runs (in the document state's
 * point list) and gradeDialogFilter. The rule controls are in graderulectls.h.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GRADEDIALOG_H
#define VESTAMO_DESIGN_GARMENTS_GRADEDIALOG_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"

struct GRuleRec;
struct VertexRec;

enum {
  kGradeDialogId = 402,
  kGradeRowsPerPage = 14,
  kGradeRowHeight = 20,
  kGradeShrinkRowsMax = 4
};

/* Items of template 402. Row i (0 to 13) has 11 + 5i to 15 + 5i. */
enum {
  kGradeItemOK = 1,
  kGradeItemCancel = 2,
  kGradeItemReadOnly = 3,
  kGradeItemOKSave = 4,
  kGradeItemInterpolate = 5,
  kGradeItemTitleSize = 7,
  kGradeItemTitle1 = 8,
  kGradeItemTitle2 = 9,
  kGradeItemRowBase = 11,   /* + 5i: base marker */
  kGradeItemRowName = 12,   /* + 5i: size name */
  kGradeItemRowValue1 = 13, /* + 5i: dx, or the distance */
  kGradeItemRowValue2 = 14, /* + 5i: dy */
  kGradeItemRowExplicit = 15,
  kGradeItemAxisX = 81,
  kGradeItemAxisY = 82,
  kGradeItemAxisBoth = 83,
  kGradeItemUnit1 = 84,
  kGradeItemUnit2 = 85,
  kGradeItemPrevPage = 86,
  kGradeItemNextPage = 87,
  kGradeItemApply = 88,
  kGradeItemSteps = 89,
  kGradeItemAbsolute = 90,
  kGradeItemProportional = 91,
  kGradeItemRelForward = 92,
  kGradeItemRelBackward = 93,
  kGradeItemOffsetForward = 94,
  kGradeItemOffsetBackward = 95,
  kGradeItemKindGroup = 96,
  kGradeItemOKPrev = 97,
  kGradeItemOKNext = 98,
  kGradeItemIncrement = 99,
  kGradeItemUnit3 = 100,
  kGradeItemSetZero = 101,
  kGradeItemLineH = 103,
  kGradeItemMinusDy = 104,
  kGradeItemPlusDx = 105,
  kGradeItemPlusDy = 106,
  kGradeItemMinusDx = 107,
  kGradeItemLineV = 108,
  kGradeItemSwatches = 109
};

/* Explanations of string list 1006 the dialog beeps with. */
enum {
  kGradeBeepBaseExplicit = 23,
  kGradeBeepBadRelative = 82,
  kGradeBeepReadOnly = 106,
  kGradeBeepBadDirRule = 110
};

/* Strings of string list 1005. */
enum {
  kGradeStrUnitCm = 2,
  kGradeStrUnitIn = 4,
  kGradeStrDeltaTitle = 26,
  kGradeStrDistTitle = 27,
  kGradeStrDirTitle = 28
};

/* What the command running the dialog hands in, filled before each run. */
struct GradeDialogHostRec {
  VertexRec *point;                             /* the point being graded */
  uint8_t notchDir;                             /* its direction rule is edited */
  uint8_t step;                                 /* out: 0 none, 1 next point, 2 previous */
  void (*installRule)(GRuleRec **rule);         /* puts a rule in the slot being edited */
  int32_t (*saveRuleFile)(ConstStringPtr name); /* writes the point's rule to a file */
};
extern GradeDialogHostRec gGradeHost;

/* Kept from one dialog to the next while the program runs. */
extern uint8_t gGradeAbsolute;      /* 0 steps shown (initially), 1 deltas */
extern double gGradeIncrement;      /* the increment field, centimetres; 0 */

/* State of the running dialog. */
extern GRuleRec **gGradeWorkRule;   /* the copy the dialog edits */
extern GRuleRec **gGradeOpenRule;   /* the rule it was opened with (the caller's) */
extern int32_t gGradePage;          /* 1-based */
extern int32_t gGradePageCount;
extern int32_t gGradeAxes;          /* kGRuleAxisX, kGRuleAxisY or kGRuleAxisBoth */
extern uint8_t gGradeReadOnly;
extern short gGradeLastField;       /* the last edit field that had the focus, 0 none */
extern uint8_t gGradeEdited;        /* a value or a control changed the copy */
extern uint8_t gInGradeDialog;      /* set while the dialog runs */

/* Results of the last run. */
extern uint8_t gGradeChanged;       /* a changed rule was installed */
extern uint8_t gGradeSaveFile;      /* closed with the save item */

/* Runs the dialog on rule, the rule the point holds (the caller guarantees one); readOnly makes
   every value read-only. Returns gGradeChanged; leaves the step request in gGradeHost.step. */
uint8_t runGradePointDialog(GRuleRec **rule, int readOnly);

/* ---- The parts of the dialog, for its controls and its tests ---- */

/* Makes the working copy of rule and sets the state up for dialog (pages, axes, steps); the
   dialog's items are filled by initGradeDialog. 0 when memory is short. */
int beginGradeWork(GRuleRec **rule, int readOnly);
/* Disposes the working copy unless it was installed in the point. */
void endGradeWork(void);
/* Fills the dialog for the working copy and shrinks it to the rule's rows. */
void initGradeDialog(DialogPtr dialog);
/* The rows of the shown page: the size of row 0 and the number of rows. */
int32_t gradePageFirstSize(void);
int32_t gradePageRows(void);
void showGradePage(DialogPtr dialog);
/* Reads the kind, the offset and the page's values into the working copy; 0 (beep 82) when the
   relative reference is invalid. */
int readGradePage(DialogPtr dialog);
void refreshGradePageValues(DialogPtr dialog);
/* In direction mode: a kind-3 rule needs distances of at least 0 and a base distance; 0 (beep
   110) otherwise. 1 outside direction mode. */
int checkNotchDirRule(void);
/* Interpolate: read, check, interpolate, show; 0 when a check failed. */
int checkGradePage(DialogPtr dialog);
int applyGradeDialog(DialogPtr dialog);
/* The work of OK: deltas, interpolation, and the copy installed when it differs. */
void acceptGradeDialog(void);
/* Handles one item of the running dialog; 1 when the dialog ends. */
int gradeDialogItem(DialogPtr dialog, short item);

/* Converts the copy to deltas when steps are shown, interpolates and converts back. */
void interpolateGradeWork(void);

/* The value texts of one row, as shown (the texts a read compares with). */
void setGradeValueText(DialogPtr dialog, short item, ConstStringPtr text);

/* Reference marks: made into the document state, drawn and removed in exclusive-or. */
void makeGradeRefMarks(void);
void toggleGradeRefMarks(void);
void freeGradeRefMarks(void);
int32_t gradeRefMarkCount(void);

void drawSizeSwatches(DialogPtr dialog, short item);
Boolean gradeDialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
void copyGradeTable(DialogPtr dialog);

#endif
