/*
 * guidedialog.h: the dialog of a new guide line (template 412): a distance typed in the
 * marker's units, measured from the start or the end of the marker (a line across the fabric)
 * or from the top or the bottom edge of the fabric (a line along it), and the split-line box,
 * which makes the line a split line across the fabric.
 *
 * Items: 1 OK, 2 Cancel, 4 the distance, 5 its unit label, 7 the heading of the choices along
 * the fabric, 8 to 11 the choices, 12 the split-line box. A distance that is negative, cannot
 * be read or lies beyond the fabric beeps and keeps the dialog open.
 *
 * Owns the dialog's routines; the line itself is made by guidelines.h.
 */
#ifndef VESTAMO_MARKER_MODEL_GUIDEDIALOG_H
#define VESTAMO_MARKER_MODEL_GUIDEDIALOG_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"

enum {
  kNewGuideDialogId = 412,
  kNewGuideDistance = 4,
  kNewGuideUnit = 5,
  kNewGuideAlongTitle = 7,
  kNewGuideFromStart = 8,     /* across the fabric, from the start of the marker */
  kNewGuideFromEnd = 9,       /* across the fabric, from the marker's end */
  kNewGuideFromTop = 10,      /* along the fabric, from its top edge */
  kNewGuideFromBottom = 11,   /* along the fabric, from its bottom edge */
  kNewGuideSplitBox = 12
};

/* The unit label of the current marker: entry 2 ("cm") or 4 ("in") of string list 1005. */
enum { kUnitLabelList = 1005, kUnitLabelCm = 2, kUnitLabelIn = 4 };
short markerUnitLabelEntry(void);

/* Runs the dialog on the current marker; true when a line was added. */
bool runNewGuideLineDialog(void);
void initNewGuideLineDialog(DialogPtr dialog);
void setGuideLineChoice(DialogPtr dialog, short item);
short getGuideLineChoice(DialogPtr dialog);   /* 8 to 11, or -1 */
/* Adds the line the dialog describes; false (after a beep, unless nothing is chosen) when the
   distance is refused. */
bool applyNewGuideLineDialog(DialogPtr dialog);

#endif
