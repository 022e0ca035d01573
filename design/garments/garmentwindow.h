/*
 * garmentwindow.h: the garment window and its article list.
 *
 * PROVISIONAL. The garment window comes with the garment module. Until then the window is a
 * plain document window (type 1) listing one text row per article, "%3d.  %s", drawn as text;
 * rows can be selected by the calls below but not by the mouse. It is what the garment file
 * commands (storage/commands/garmentcmds.h) need to make, fill and close a garment, reached
 * through their hooks, which installGarmentWindowHooks fills. The size-list comparison dialog
 * only counts its calls.
 *
 * Owns the window's rows; gGarmentWindow is the garment commands'.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GARMENTWINDOW_H
#define VESTAMO_DESIGN_GARMENTS_GARMENTWINDOW_H

#include <stdint.h>

#include "platform/toolbox/windows.h"
#include "storage/commands/garmentcmds.h"  /* gGarmentWindow */

struct GarmentRec;

int hasSelGarmentRow(void);

/* The window with a new default garment as gCurGarment; 0 with neither left on failure. */
int newGarmentWindow(ConstStringPtr name);
void disposeGarmentWindow(void);       /* the window, its rows and gCurGarment */
void fillGarmentList(void);            /* one row per article of gCurGarment */
short garmentRowCount(void);
void getGarmentListRowText(short row, char *text, int cap);
void addGarmentListRow(int32_t number, const char *name);
short findGarmentListRow(const char *name);   /* -1 when none */
void selectGarmentRow(short row);             /* -1: none */
short getSelGarmentRow(void);
void deleteGarmentListRow(short row);
void clearGarmentListRow(short row);
void insertGarmentListRow(short row, int32_t number, const char *name);
/* The article of that name leaves the garment; 1 when it was there. */
int removePatFromGarment(const char *name, short row);
extern long gSizeMismatchShown;         /* calls of the size-list comparison */

void installGarmentWindowHooks(void);

#endif
