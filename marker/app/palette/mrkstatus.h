/*
 * mrkstatus.h: the marker window's status strip and the marker statistics it shows.
 *
 * The strip is the 20-pixel strip under the piece palette band (pane 6 of mrklayout.h). From
 * left to right it shows the overlap indicator (a circle, red while a selected piece overlaps
 * another), the matching indicator (red bars while a matching link is broken), the used length,
 * the fabric width, the two offset percentages when offsets are set, the efficiency and the
 * placed pieces out of all ordered ones. Each text follows the previous one by a fixed gap, so
 * a wider figure pushes the rest to the right.
 *
 * The statistics count only garments that are not set aside. The used length and the counted
 * area come from getUsedLength, by default the model's usedLengthAndArea (with the end line
 * on, its position and the area of the pieces before it). Every division guards the divisor it
 * uses: a used length, an end line or a fabric width of 0 gives the empty marker's 100.0
 * percent.
 *
 * Owns the strip's labels and layout constants (initStatusStripLabels), gMrkStatusHooks and
 * these routines. The frame around the strip is mrkframe.h's.
 */
#ifndef VESTAMO_MARKER_APP_PALETTE_MRKSTATUS_H
#define VESTAMO_MARKER_APP_PALETTE_MRKSTATUS_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;

enum {
  kStatusLabelList = 1004,  /* labels of the strip and the read-out */
  kStatusUnitList = 1005,   /* unit texts */
  kStatusMetricUnit = 2,    /* "cm": entry 1 of the list is a prompt */
  kStatusImperialWidthUnit = 4,
  kStatusImperialLengthUnit = 5,
  kStatusStripHeight = 20
};

struct MrkStatusHooks {
  /* The used length (model units) and the counted area of the marker: with an end line, its
     position and the area of the pieces that end before it. Default: the model's
     usedLengthAndArea. */
  void (*getUsedLength)(MrkDoc **doc, double *usedLength, double *area);
  /* The two offset percentages shown while offsets are set. Default: the parameters' offsetX
     and offsetY, which hold them. */
  void (*getOffsets)(MrkDoc **doc, double *offsetX, double *offsetY);
};
extern MrkStatusHooks gMrkStatusHooks;

/* The strip's layout, relative to its top-left corner, as initStatusStripLabels measured it. */
struct StatusStripLayout {
  short margin, baseline;
  Rect overlapBox, matchingBox;
  short lengthLeft;
};
extern StatusStripLayout gStatusLayout;

/* Loads the labels and unit texts and measures the layout in gLabelFont at gLabelSizeLarge. */
void initStatusStripLabels(void);

/* The strip's rectangle (window coordinates) of the window's current layout. */
Rect statusStripRect(void);
/* Draws the strip of the current marker into the current port (the marker window's). */
void drawStatusStrip(void);
/* The strip inset by 1 marked for redraw in both layers of the window; nil does nothing. */
void invalStatusStrip(WindowPtr window);
/* The same for the current marker window (the editing's redraw request). */
void invalCurrentStatusStrip(void);
/* The marker's figures made to agree with its placement again after a change the editing does
   not follow piece by piece (Undo and Redo, a nesting result): the used length taken afresh,
   then recheckMarkerOverlaps. */
void recheckMarkerStatus(MrkDoc **doc);
/* The overlap light set from every pair of visible pieces (anyPiecesOverlap) and the strip of
   the marker's window marked for redraw: also for a marker just read, whose file may carry an
   old overlap flag. */
void recheckMarkerOverlaps(MrkDoc **doc);

/* Statistics of the current marker; length in display units (cm, or feet in imperial
   documents), efficiency in percent. */
void calcMarkerStats(double *length, double *efficiency, int32_t *placed, int32_t *total,
                     Boolean *overlap, Boolean *matching);
/* The efficiency of the given marker in percent, as the nesting driver asks it; 100.0 where a
   divisor is 0 (an empty marker). */
double calcMarkerEfficiency(MrkDoc **doc);
/* Placed and ordered pieces of the current marker's garments that are not set aside. */
void countMarkerPieces(int32_t *placed, int32_t *total);
void countPlacedAndRequired(MrkDoc **doc, int32_t *placed, int32_t *total);
/* The value with "%6.2f" as a length-prefixed string. */
void formatStatValue(double value, StringPtr buffer);
/* The rectangle erased in gPaneBackColor; the background colour is kept. */
void eraseInPaneColor(const Rect *r);

/* Where drawStatusStrip put its texts the last time (window coordinates), for tests and for the
   tool tips: the pen's h after the length, the width, the efficiency and the counts. */
struct StatusStripTrace {
  short afterLength, afterWidth, afterEfficiency, afterCounts;
  char length[16], width[16], efficiency[16], counts[32];
  char lengthUnit[16], widthUnit[16];
};
extern StatusStripTrace gStatusTrace;

void installStatusStrip(void);  /* invalStatusStrip into the model's and drawing's hooks */

#endif
