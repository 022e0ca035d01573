/*
 * tabletext.h: the tables that four dialogs show, as tab-separated text on the clipboard, so
 * that a spreadsheet receives them as a table: the measurement dialog of the measuring tools,
 * the grading dialog's rule of one point, the table editor of sizes and measurements and the
 * garment dialog's article list. Each dialog's filter calls its builder on the F5 key.
 *
 * A builder writes the dialog's column titles as one header line (line breaks inside the
 * titles become spaces) and then one line per element, each cell ended by a tab and each line
 * by a carriage return, into a text handle that starts at 1 KB and grows by 1 KB; the text
 * goes to the clipboard through copyTextToScrap. When the handle cannot grow, nothing reaches
 * the clipboard. Each copy routine is its build routine followed by the copy; the build
 * routines give the text (a handle the caller frees, its length in *length) or nil.
 *
 * Lengths are shown through inchesToText: code 52 ("%5.2f") in the measurement table, 22
 * ("%2.2f") in the grade rule; inches with fractions in an imperial document.
 *
 * Owns these builders and GarmentTableRow.
 */
#ifndef VESTAMO_SHELL_TABLETEXT_TABLETEXT_H
#define VESTAMO_SHELL_TABLETEXT_TABLETEXT_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct GRuleRec;

/* One article row of the garment dialog. */
struct GarmentTableRow {
  const char *name;     /* the article name */
  int32_t number1;      /* its first, second and third whole numbers */
  int32_t number2;
  int32_t number3;
  const char *text2;    /* its second text */
  uint32_t flags;       /* bit 1 and bit 0 are shown as the yes or no texts */
  const char *text82;   /* the texts of the two optional columns (items 82 and 93) */
  const char *text93;
};

/* The titles of the garment dialog's columns and the texts around its rows. */
struct GarmentTableTexts {
  ConstStringPtr garmentText;  /* shown first when not empty */
  ConstStringPtr name;         /* the garment's name */
  ConstStringPtr folder;       /* its folder, colon form */
  ConstStringPtr items[7];     /* items 5 to 11 */
  ConstStringPtr yes, no;      /* entries 8 and 9 of string list 1003 */
  ConstStringPtr item82, item93;
  Boolean show82;              /* the column of item 82 is shown */
  Boolean hide93;              /* the column of item 93 is hidden */
};

/* The measurement dialog: rows of names (zero-terminated) with three lengths each; titles the
   texts of items 4, 5, 6 and 7, title item 80, rowEnd item 64. */
Handle buildMeasureTable(long rows, const char *const *names, ConstStringPtr const titles[4],
                         ConstStringPtr title, ConstStringPtr rowEnd, const double *a,
                         const double *b, const double *c, long *length);
void copyMeasureTable(long rows, const char *const *names, ConstStringPtr const titles[4],
                      ConstStringPtr title, ConstStringPtr rowEnd, const double *a,
                      const double *b, const double *c);

/* The grading dialog's rule; titles the texts of items 7, 8, 9 and 84. */
Handle buildGradeRuleTable(GRuleRec **rule, ConstStringPtr const titles[4], long *length);
void copyGradeRuleTable(GRuleRec **rule, ConstStringPtr const titles[4]);

/* The table editor: rows x cols cells (256-byte length-prefixed strings, row by row). */
Handle buildTableEditorTable(long rows, long cols, const Str255 *rowTitles,
                             const Str255 *colTitles, const Str255 *cells, long *length);
void copyTableEditorTable(long rows, long cols, const Str255 *rowTitles, const Str255 *colTitles,
                          const Str255 *cells);

/* The garment dialog's article list. */
Handle buildGarmentTable(const GarmentTableTexts *texts, long rows, const GarmentTableRow *row,
                         long *length);
void copyGarmentTable(const GarmentTableTexts *texts, long rows, const GarmentTableRow *row);

#endif
