/*
 * nestjobrows.h: the texts of the job list window: one row per job under a header, columns
 * made by padding with blanks (widened by a fixed rule when the window's font is proportional,
 * where a blank is narrower than an average character), the state texts of string list 1008,
 * and the whole list as tab-separated text for the clipboard (fields ending in a tab, lines in
 * a carriage return).
 *
 * A row shows a running or finished job's best version as it is now: its minutes, efficiency
 * and length (centimetres, or feet for an imperial marker) are copied into the job first.
 *
 * Owns gJobListMono, gJobListHeader and these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTJOBROWS_H
#define VESTAMO_MARKER_NESTING_NESTJOBROWS_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct NestJobRec;

enum { kJobStateList = 1008, kJobRowLength = 250 };

extern uint8_t gJobListMono;     /* the job window's font is monospaced */
extern Str255 gJobListHeader;

/* The character cells a column of nominal width w takes for a text of n characters. */
int32_t padColumnWidth(int32_t n, int32_t w);
/* Row rowNumber (from 1) of the job, always kJobRowLength characters. */
void formatJobRow(NestJobRec *job, int32_t rowNumber, StringPtr out);
void formatJobHeader(void);
void getJobStateText(int32_t state, StringPtr out);
/* The widths of "W" and "i" in the current port's font are equal. */
uint8_t isFontMonospaced(void);
/* The list as text: one line per job, each field followed by a tab, lines ended by CR; nil
   without jobs or when memory is short. The caller disposes the handle; *length its length. */
Handle jobListText(long *length);
/* Edit > Copy while the job window is in front: the list's text on the clipboard. */
void copyJobListText(void);

#endif
