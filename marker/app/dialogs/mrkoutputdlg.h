/*
 * mrkoutputdlg.h: the marker's output settings dialog (404) on the current marker's
 * MrkOutputRec: check boxes, radio groups, check boxes with two radios, lengths with their
 * ranges, and the two output factors (along the marker's used length and across the fabric
 * width), typed as percentages or as the lengths the marker is to become.
 *
 * Lengths are centimetres in the record and shown in the unit the dialog's own unit radio
 * chooses (items 14 cm, 15 inches); switching the radio converts the lengths shown, so OK
 * stores what the user sees. The bases of the factors are the used length L (model units / 5)
 * and the width W ((fabricWidth - 0.0001) / 10), both cm; while a base is 0 (an empty marker)
 * lengths cannot be typed for the factors: the switch and OK in length mode beep, and the
 * factors stay as they are.
 *
 * OK checks everything first; a refusal beeps and stores nothing. gOutputChanged is 1 once OK
 * changed a field; gRedrawAfterOutput is set when the length-marker width changed while the
 * marker shows a length-marker line.
 */
#ifndef VESTAMO_MARKER_APP_DIALOGS_MRKOUTPUTDLG_H
#define VESTAMO_MARKER_APP_DIALOGS_MRKOUTPUTDLG_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"

struct GuideLineRec;
struct MrkDoc;

enum { kMarkerOutputDialog = 404, kFactorAlong = 0, kFactorAcross = 1 };

extern int32_t gOutputChanged;
extern uint8_t gRedrawAfterOutput;

/* File > Output Settings: dialog 404 on the current marker's record; gOutputChanged. */
long doOutputSettings(void);
/* The procedure runDialogWithProc runs dialog 404 with: 1 after a stored OK, 2 after Cancel. */
short markerOutputDialogProc(DialogPtr dialog);
int initMarkerOutputItems(DialogPtr dialog);
int readMarkerOutputItems(DialogPtr dialog);   /* 1 stored, 0 refused after a beep */
/* One item hit other than OK and Cancel, after the dialog flipped a clicked check box or chose a
   clicked radio button in its run of radio items. */
void markerOutputItemHit(DialogPtr dialog, short item);
void setOutputUnitLabels(DialogPtr dialog, bool percent, bool metric);
Boolean markerOutputFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
/* The boxes of items 80 and 66 to 69 framed with a one-pixel pen. */
void frameOutputGroups(DialogPtr dialog);

/* The factors and the lengths they stand for (shown units: inches when not metric). Each answers
   0 when the base of the direction is 0 and then leaves the factor 1.0. */
double factorBase(int direction);
int lengthToFactor(double length, int direction, bool metric, double *factor);
void factorToLength(double factor, int direction, bool metric, double *length);
void factorsToTexts(double lengthFactor, double widthFactor, bool metric, unsigned char *lengthText,
                    unsigned char *widthText);
int textsToFactors(const unsigned char *lengthText, const unsigned char *widthText, bool metric,
                   bool proportional, double *length, double *width, double *lengthFactor,
                   double *widthFactor);

/* The marker's first shown guide line with a length marker, nil when none. */
GuideLineRec **findLengthMarkerLine(MrkDoc **doc);

#endif
