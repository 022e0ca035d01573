/*
 * mrkparamdlg.h: the marker settings dialog (402) on the current marker's parameter record:
 * marker and fabric codes, fabric width and length, fold, piece angle and offsets, gaps,
 * spacing, the two stripe repeats with their steps, the direction choice, the lane margin, the
 * numbering base, sizes matched across garments and the partner choice.
 *
 * OK checks every item before it stores anything: a refusal (an angle on folded fabric, a
 * declined fold or width question, unequal size counts, a bad numbering base) leaves the
 * record exactly as it was. Values out of range that are not refused beep once each and store
 * their stated replacement. After a stored OK the undo is emptied, the selection cleared, and
 * the pieces follow the new angle, offsets, fold and width.
 *
 * The dialogs flip a clicked check box and choose a clicked radio button among the run of radio
 * items it stands in; the item routines react to the state they find.
 *
 * Units: widths, lengths and repeats are millimetres in the record and shown in cm or inches
 * (the length in metres); spacing and the lane margin are centimetres; offsets, gaps and the
 * angle are shown as stored.
 */
#ifndef VESTAMO_MARKER_APP_DIALOGS_MRKPARAMDLG_H
#define VESTAMO_MARKER_APP_DIALOGS_MRKPARAMDLG_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"

enum {
  kMarkerSettingsDialog = 402,
  kDirectionMenu = 129,
  kAskFoldChange = 4,        /* question: change the fold of a marker with placed pieces */
  kMsgAngleOnFold = 87,      /* message: no piece angle on folded fabric */
  kMsgSizeCounts = 74,       /* message: the garments' numbers of sizes differ */
  kMsgSizesByDirection = 73  /* message: sizes matched across garments with flips per size */
};

/* The result of a stored OK that the steps after it need. */
struct MrkSettingsOutcome {
  int32_t newFoldMode;
  int widthChanged;          /* the fabric width or length changed */
  double oldWidth;           /* mm, before the change */
  uint8_t keepEdge;          /* answers of the width-change dialog */
  double shift;
};

/* 1 when the user pressed OK and the values were applied, 0 for Cancel. */
long doMarkerSettings(void);

/* Fills the items from gCurMarker; *radioItem is the fold-mode radio item turned on. */
void initMarkerSettingsItems(DialogPtr dialog, short *radioItem);
/* Checks every item, then stores them: 1 to close the dialog, 0 to keep it open (refused,
   nothing stored). */
int readMarkerSettingsItems(DialogPtr dialog, short *radioItem, MrkSettingsOutcome *out);
/* The steps after a stored OK: undo, selection, pieces, fold, repeats, numbering, width. */
void applyMarkerSettings(const MrkSettingsOutcome &out);
void selectFoldModeRadio(DialogPtr dialog, short newItem, short *radioItem);
/* The radio item of a fold mode: 25, 26, 27 for modes 0, 1, 2, and 28 for any other. */
short foldModeRadioItem(int32_t foldMode);
/* The fabric name as the settings show it: the wildcard "VariousFabrics" reads as string 35 of
   list 1004, any other name is copied; a nil name leaves text as it is. */
void fabricNameToText(const char *name, Str255 text);
/* Check box 57 or 59 was clicked (the dialog flips it): its group shown or hidden with it. */
void toggleRepeatGroup(DialogPtr dialog, short item);
Boolean markerSettingsFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
int confirmFoldModeChange(void);
void alertGarmentSizeMismatch(int code);

/* The dialog whose own update events the settings filter answers by drawing all its items; nil
   while none is open. */
extern DialogPtr gFilterDialog;

#endif
