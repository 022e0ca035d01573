/*
 * labelgrid.h: the search grid that finds where a piece's label fits inside its outline, shared
 * by design's pattern labels and marker's piece labels. At level L the box is cut into 2^L cells
 * a side (cell sizes rounded half away from zero) and the candidates are the (2^L - 1)^2 inner
 * nodes; each candidate is the centre of a label rectangle whose score (0 to 8) the caller's
 * probe gives: how many of its corners and side midpoints lie inside the piece.
 *
 * The nodes are kept in one block, in scan order: column i from 2^L - 1 down to 1, and in each
 * column row j from 2^L - 1 down to 1.
 *
 * The anchor of the best rectangle is a corner chosen by the text direction and, in design, by
 * the document's label orientation (marker has no such setting: gProgram).
 *
 * Owns LabelGridRec, makeLabelGrid, scanLabelCells and disposeLabelGrid; the entry points and
 * probes are the programs' own.
 */
#ifndef VESTAMO_OUTPUT_PLOT_LABELGRID_H
#define VESTAMO_OUTPUT_PLOT_LABELGRID_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct LabelBox {
  int32_t left, top, right, bottom;
};

struct LabelGridPt {
  int32_t h, v;
};

struct LabelGridRec {
  int32_t count;
  LabelGridPt nodes[1];  /* count of them */
};

/* The label orientation setting that exchanges the anchor corners (design only). */
enum { kLabelOrientationSwapped = 2 };

/* How many of the rectangle's eight probe points lie inside the piece. */
typedef int (*LabelProbeProc)(double left, double top, double right, double bottom,
                              const void *piece);

/* The nodes of level (1 to 16) over the box, with the cell sizes; nil with gMemFailed set
   when memory is short. A level whose grid could not be held gives nil the same way. */
LabelGridRec **makeLabelGrid(const LabelBox &box, int level, int32_t *cellWidth,
                             int32_t *cellHeight);
/* Scores the rectangle of height by width (halves rounded half away from zero) round every node
   in order until one scores 8: a score above best makes it best and sets anchor (ties keep the
   earlier one). 1 when a rectangle fitted. A nil grid scans nothing. */
int scanLabelCells(LabelGridRec **grid, double height, double width, LabelProbeProc probe,
                   const void *piece, int orientation, int vertical, int *best, DPoint *anchor);
void disposeLabelGrid(LabelGridRec **grid);  /* nil does nothing */

#endif
