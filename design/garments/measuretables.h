/*
 * measuretables.h: the tables of a pattern's measurements, one row per measurement and one
 * column per size: the single-pattern table (whose names and keep marks the user edits, written
 * back as one undoable command), the table of the selected patterns and the table of the current
 * garment's patterns (both read only, with a title row per pattern).
 *
 * The rows are built into TableBlocks (tableeditor.h); every column is 80 pixels wide and read
 * only. A pattern shows all its sizes only when every pattern of the table is graded with the
 * same size names (the base size may differ); otherwise every pattern shows one column, its
 * current shape.
 *
 * Owns these tables. The values come from patdims.h, the editor is tableeditor.h, printing is
 * printtables.h.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_MEASURETABLES_H
#define VESTAMO_DESIGN_GARMENTS_MEASURETABLES_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct PatRec;
struct TableBlocks;

enum { kDimColumnWidth = 80 };
enum { kErrDimNameTaken = 61 };   /* entry of the error list: a rename to a name in use */

/* Appends pat's rows to t (t->rows grows; t->cols becomes the pattern's column count): with
   titleRow a row with the pattern's name and blank cells first and the measurement names
   indented by five spaces; marks "+" without the title row, else a space. The column blocks are
   made for the first pattern. 1, or 0 when a block could not grow (reportResError shown). */
int appendPatDimRows(PatRec **pat, TableBlocks *t, int titleRow, int useGrading);

/* Empty blocks in t (rows and cols 0); 0 when one could not be made (the others are freed). */
int newTableBlocks(TableBlocks *t);
void disposeTableBlocks(TableBlocks *t);

/* true when pat does not fit the size list (count, names; the base is not compared) or has no
   graded outlines; gradedSeen is set when it has them. */
bool patSizesDiffer(PatRec **pat, int32_t count, int32_t base, char *const *names,
                    int *gradedSeen);

/* Writes the edited table back into pat, rows matched to measurements by position: a row
   title that differs (byte for byte) becomes the name, unless another measurement of the
   pattern keeps that name (the row keeps its old name and error kErrDimNameTaken is shown);
   a row whose mark is not "+" deletes its measurement. 1 when pat changed. */
int applyDimTableEdits(PatRec **pat, Handle rowTitles, Handle rowMarks);

/* The single-pattern table of pat: 1 when the user's edits changed it. */
int showPatDimTable(PatRec **pat);
/* Command 84's body: the table of the first selected visible pattern; 0 when none. */
int editPatDimTable(void);

/* The read-only table of count patterns (each with a title row); 0. */
int showDimTableOfPats(PatRec ***pats, int32_t count, int useGrading);
/* Menu entries: the table of the selected visible patterns with measurements, and of the
   current garment's patterns with measurements (beep 2 when there is none). */
void showSelPatsDimTable(void);
void showGarmentDimTable(void);

#endif
