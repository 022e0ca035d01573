/*
 * tableeditor.h: the modal table editor: a column of row titles, an optional column of row
 * marks and a grid of cells under column titles, with OK, Cancel and Print buttons. It changes
 * the caller's table blocks in place and tells which button ended it and whether a row title or
 * mark was touched; applying the changes is the caller's business.
 *
 * The table blocks are parallel relocatable blocks: column widths (int32_t pixels per column),
 * column flags (one byte per column, kTableColReadOnly), column titles, row titles, row marks
 * and cells (Str255 each, cells row by row).
 *
 * PROVISIONAL: the editor window is not built yet. Until it is, runTableEditor records itself in
 * the command trace, beeps with "not available yet", leaves the blocks alone and ends as Cancel
 * (result 2, changed 0), so no caller writes or prints anything.
 *
 * Owns runTableEditor.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_TABLEEDITOR_H
#define VESTAMO_DESIGN_GARMENTS_TABLEEDITOR_H

#include <stdint.h>

#include "platform/toolbox/types.h"

enum { kTableColReadOnly = 0x01 };
/* Results: the reference value of the button that ended the editor (1 also for a key). */
enum { kTableOK = 1, kTableCancel = 2, kTablePrint = 3 };

/* The blocks of one table and its size. */
struct TableBlocks {
  Handle colWidths;   /* int32_t per column */
  Handle colFlags;    /* uint8_t per column */
  Handle colTitles;   /* Str255 per column */
  Handle rowTitles;   /* Str255 per row */
  Handle rowMarks;    /* Str255 per row */
  Handle cells;       /* Str255 per cell, row by row */
  int32_t rows;
  int32_t cols;
};

/* Runs the editor on t (rowEmphasis: one byte per row, 1 for bold cells, or nil); result and
   changed as above. */
void runTableEditor(TableBlocks *t, Handle rowEmphasis, int titlesEditable, int marksEditable,
                    int withCancel, int withPrint, int marksShown, int measuringOptions,
                    int32_t *result, int32_t *changed);

#endif
