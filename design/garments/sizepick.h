/*
 * sizepick.h: the size pick dialog (template 451), in which the user picks some sizes of a size
 * list in a list of several selectable rows.
 *
 * Two callers: making size patterns, in pattern mode, on the sizes of the first selected visible
 * pattern (with a check box for grading each size pattern in its own size only); and an export,
 * in garment mode (gSizePickForGarment set around the dialog), on the sizes of the current
 * garment's first article pattern. A pattern without grade rules offers the sizes a new rule of
 * it would have; the pattern itself is not changed. The picks stay in the tables below, which
 * the caller reads after the dialog.
 *
 * Owns the gSizePick... tables (kept between uses) and the dialog's list while it runs.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_SIZEPICK_H
#define VESTAMO_DESIGN_GARMENTS_SIZEPICK_H

#include <stdint.h>

#include "patmodel/sizename.h"
#include "platform/toolbox/dialogs.h"

enum { kSizePickDialogId = 451 };
enum { kSizePickOK = 1, kSizePickCancel = 2, kSizePickList = 3, kSizePickNote = 4, kSizePickOwnOnly = 5 };
enum { kSizePickStrGarment = 52 };  /* string list 1005: the garment mode's note */

extern int32_t gSizePickCount;              /* sizes offered */
extern int32_t gSizePickBase;               /* their base-size index */
extern char *gSizePickNames[kMaxSizes];     /* copies of their names (owned) */
extern uint8_t gSizePickFlags[kMaxSizes];   /* 1 for each picked size */
extern uint8_t gSizePickOwnSizeOnly;        /* the check box of pattern mode; 1 */
extern uint8_t gSizePickForGarment;         /* garment mode, set by the caller */
extern uint8_t gSizePickFirstGarmentUse;    /* garment mode picks the base alone; 1, set again
                                               when a garment window opens */
extern uint8_t gSizePickAccepted;           /* ended with OK; cleared by the caller */

/* The picks the dialog starts with for the sizes in the tables: every size in pattern mode; in
   garment mode the base alone on the first use, else the picks of the previous use. */
void initSizePicks(void);
/* The item procedure runModalDialog runs for template 451. */
void sizePickDialogProc(DialogPtr dialog);

#endif
