/*
 * altwidth.h: alternative-width markers. A saved marker (the master) is copied into markers of
 * other fabric widths (and, optionally, other garment counts), each written beside the master
 * as a file of its own, saved, and queued for automatic nesting when asked. The master keeps a
 * table of its alternatives (AltWidthRec entries in its parameter record) that the results of
 * their runs are later written into (altlist.h).
 *
 * Names: <base>-<whole width>[-<repeat>][-(x<count>)][.MRK], where base is the master's file
 * name without a ".MRK" ending (any letter case) and the extension is given only when the
 * master had one. The whole width is in centimetres, or inches for an imperial marker,
 * truncated; widths of the same whole number after the first take a repeat number. Every
 * count of one width shares that width's name part.
 *
 * Safety of the files: a name over 255 bytes is refused; a file of a generated name that is
 * open in a window stops the run before anything is written; one that exists on disk and is
 * not one of this master's alternatives is replaced only after a question. Each alternative
 * gets its table entry as soon as it is made, so a run stopped part-way leaves no queued job
 * whose result has nowhere to go.
 *
 * Owns the dialog's program-wide settings (gAlt...), the field names below and these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_ALTWIDTH_H
#define VESTAMO_MARKER_NESTING_ALTWIDTH_H

#include <stdint.h>

#include "marker/model/mrkdoc.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"

/* One entry of a master's table. */
typedef MrkAlternativeRec AltWidthRec;
static_assert(sizeof(AltWidthRec) == 296, "entries of the table are 296 bytes");

/* The marker's parameter record, nil for a nil marker or one without. */
MrkParamRec *altParams(MrkDoc **doc);
/* The marker is an alternative of a master. */
bool isAltWidthMarker(MrkDoc **doc);
/* The marker's table emptied (its block freed). */
void clearAltTable(MrkDoc **doc);
/* The marker as it is in memory written under the name into the folder of its own file (made
   or replaced only once complete): 1, or 0 after the error was shown. */
int32_t writeMarkerAs(MrkDoc **marker, ConstStringPtr name);
/* The marker file of that name in the folder of the marker's own file opened in a new window;
   the opened marker becomes current. 1, or 0 when it could not be opened. */
int openMarkerAs(ConstStringPtr name, MrkDoc **marker);

enum {
  kAltWidthDialogId = 435,
  kMaxAltWidths = 200,
  /* The dialog's items. */
  kAltOK = 1, kAltCancel = 2, kAltUnitFrom = 7, kAltUnitTo = 8, kAltUnitStep = 9,
  kAltFromItem = 12, kAltToItem = 13, kAltStepItem = 14, kAltCountsBox = 15,
  kAltCountFromItem = 16, kAltCountToItem = 17, kAltMakeOnly = 18, kAltMakeAndQueue = 19,
  kAltMakeAndStart = 20, kAltReport1 = 21, kAltReport2 = 22
};

/* The settings the dialog keeps for the program run. */
extern double gAltBelow, gAltAbove, gAltStep;   /* cm */
extern uint8_t gAltUseCounts;
extern int32_t gAltCountFrom, gAltCountTo;
extern int32_t gAltAfterMaking;                 /* 1 make, 2 and queue, 3 and start the queue */
extern int32_t gAltReportChoice;                /* 1 or 2 */
extern double gAltFromWidth, gAltToWidth;       /* cm */

/* One planned alternative. */
struct AltWidthPlan {
  Str255 name;
  double width;                 /* cm */
  int32_t count;                /* count factor */
};
enum { kAltPlanTooMany = -1, kAltPlanNameTooLong = -2 };
/* The alternatives of a master of that file name, in order, into plan (room for
   kMaxAltWidths): their number, kAltPlanTooMany when there would be more than kMaxAltWidths,
   or kAltPlanNameTooLong when a name would pass 255 bytes. */
int32_t planAltWidths(ConstStringPtr masterName, bool imperial, double from, double to,
                      double step, int32_t countFrom, int32_t countTo, AltWidthPlan *plan);

/* Automatic-marker menu item 4: the dialog, then makeAltWidthMarkers; 0 on Cancel. */
int32_t makeAltWidthMarkersCmd(void);
/* Makes the alternatives of gCurMarker: their number, 0 when it refused or made none. */
int32_t makeAltWidthMarkers(double from, double to, double step, uint8_t useCounts,
                            int32_t countFrom, int32_t countTo, int32_t reportChoice,
                            int32_t afterMaking);
/* Every garment quantity of gCurMarker times factor, the pieces still to place with them. */
void multiplyGarmentCounts(int32_t factor);

void initAltWidthDialog(DialogPtr dialog);
/* 1 when the values are accepted (and stored), 0 after the alert beep. */
int32_t readAltWidthDialog(DialogPtr dialog);
/* 1 for OK, 0 for Cancel. */
int32_t runAltWidthDialog(void);

#endif
