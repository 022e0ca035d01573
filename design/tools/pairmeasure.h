/*
 * pairmeasure.h: the vertex-pair measuring tool (702). The user clicks pairs of outline
 * vertices of one pattern; each pair is measured along the outline (or straight, with the
 * option key) in every size, numbered, drawn on the pattern in its own colour, and added up
 * (or, with shift at its first vertex, subtracted) into a running total. A click beside the
 * pattern ends the tool and shows the measurements in the table window, one row per pair and
 * the final total, one column per size.
 *
 * The records grow with the pairs (nothing bounds their number). A stretch from a vertex on the
 * pattern's mirror line is doubled across it.
 *
 * Refusals (string list 1006): 3 no vertex under the first click or a second-vertex click,
 * 24 the second vertex on another pattern, 57 a further pair on a pattern with another size
 * range.
 *
 * The table window belongs to the garments' size tables, a layer up: it is reached through
 * gRunTableEditor, which the program installs (its default records the call and shows
 * nothing). The table window's callbacks are refillMeasureTable (the cells of a kind and
 * quantity; the measurement's form of fillMeasureCells) and getMeasureRowColour (a row's
 * colour, through setTableRowColor and clearTableRowColor).
 *
 * Owns MeasureRec, the record list, the table data and the tool.
 */
#ifndef VESTAMO_DESIGN_TOOLS_PAIRMEASURE_H
#define VESTAMO_DESIGN_TOOLS_PAIRMEASURE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct VertexRec;

enum { kMeasureMaxSizes = 80 };
enum { kMeasureKindTotal = 0, kMeasureKindStraight = 2, kMeasureKindOutline = 3 };
enum { kBeepPairNoVertex = 3, kBeepPairOtherPattern = 24, kBeepPairOtherSizes = 57 };
enum { kEditModePairFirst = 61, kEditModePairSecond = 62 };

/* One measurement, zero-filled when made. */
struct MeasureRec {
  double values[3][3][kMeasureMaxSizes];  /* [kind - 1][quantity - 1][size], centimetres */
  uint8_t leftOut[kMeasureMaxSizes];      /* 1: the size is left out of the table */
  uint8_t mirrored;
  int32_t sizeCount;
  int32_t kind;                           /* kMeasureKind... */
  int32_t op1, op2;                       /* the records a total combines, -1 for a pair */
  int32_t baseSize;
  VertexRec *v1, *v2;                     /* nil for a total */
  Str255 name;
};

extern MeasureRec **gMeasureRecs;   /* gMeasureRecCount records (a growing pointer block) */
extern int32_t gMeasureRecCount;
extern int32_t gMeasureNameCounter;

MeasureRec *newMeasureRecord(void);   /* appended to the list; nil when memory is short */
void freeMeasureRecords(void);        /* every record, the list, the count and the counter */
int checkMirrorMeasure(VertexRec *v1, VertexRec *v2, int *doubleLength, int *doubleDX,
                       int *doubleDY);
void computeRecordDiffs(void);
/* Fills one record (and from the second pair on the running total); 0 when a graded pattern
   has no graded outlines. */
int measureVertexPair(VertexRec *v1, VertexRec *v2, int sum, int kind, int noMirror, int useCut,
                      int first, int ungraded);
double *getMeasureArray(int kind, int quantity, int32_t record);

/* The table handed to the table window. Cells are Str31s, row by row. */
struct MeasureTableData {
  long rows, cols;
  Handle colTitles;   /* cols Str31s */
  Handle rowTitles;   /* rows Str31s */
  Handle rowFlags;    /* rows bytes: 1 for a running total */
  Handle cells;       /* rows x cols Str31s */
  int32_t tableKind;  /* 4, a measurement */
  int kindControl;    /* 1: the window offers absolute, relative and step values */
};
extern void (*gRunTableEditor)(MeasureTableData *table);
/* 1 with the table built, 0 (after the memory report) when a handle could not be sized. */
int buildMeasureTableData(MeasureTableData *table, int ungraded);
void disposeMeasureTableData(MeasureTableData *table);
int showMeasureTable(int ungraded);
/* The table window's callbacks. */
void refillMeasureTable(MeasureTableData *table, int kind, int quantity);
void getMeasureRowColour(long row, long rowCount, RGBColor *colour);

/* Every measured pair in its colour with its number: along the outline its edges drawn thick
   (hiliteMeasurePath), straight a thick line between its vertices (drawMeasureChord); a
   mirrored pair also shows its image across the pattern's mirror line. */
void drawMeasureRecords(void);
void hiliteMeasurePath(const MeasureRec *r);
void drawMeasureChord(const MeasureRec *r);
/* The colour of measured pair n (size colour n mod 8), and the foreground set to it. */
void getMeasureColor(long n, RGBColor *colour);
void setMeasureColor(long n);
/* The table window's row colours: row n of the pairs in its pair's colour, the total black. */
void setTableRowColor(long n, RGBColor *colour);
void clearTableRowColor(RGBColor *colour);
void invalPatWindow(void);   /* the whole port of the current pattern window */
/* Tool 702: 1 when it ran, 0 when the first click found no vertex. */
long measureVertexPairsTool(DPoint p);

#endif
