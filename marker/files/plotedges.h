/*
 * plotedges.h: where the fabric is on a marker plot: the fabric edges (selvedges) along the
 * marker, the arrow marks where a page row ends inside the fabric, the guide lines, dashed,
 * with a boxed mark beside the fabric for every split line, and for the strip devices (26 and
 * 27) the strips of 100 cm, each framed just before the first piece that reaches into it.
 *
 * Measures (marker units, 5 to the centimetre): dashes 1 cm with gaps of 0.75 cm; edge marks
 * are triangles 1 cm deep and 1 cm wide with their tips 5 cm in from the span's ends; split
 * boxes are 2 cm high, 0.5 cm from the fabric edge, widened on both sides by splitMarkMargin.
 *
 * None of these is output on a plot file for the two-tool devices (plotpages.h); on the
 * printer they always are. Every point goes through pagePoint against the current page.
 *
 * Owns these decorations and splitZoneStart; the strip counter is the marker model's
 * gStripMode.counter, which the page writer resets for every page.
 */
#ifndef VESTAMO_MARKER_FILES_PLOTEDGES_H
#define VESTAMO_MARKER_FILES_PLOTEDGES_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct GuideLineRec;
struct PatInstance;

/* Marker units of the decorations. */
constexpr double kDashLength = 5.0;       /* 1 cm */
constexpr double kDashGap = 3.75;         /* 0.75 cm */
constexpr double kEdgeMarkInset = 25.0;   /* 5 cm */
constexpr double kEdgeMarkDepth = 5.0;    /* 1 cm */
constexpr double kEdgeMarkHalfWidth = 2.5;
constexpr double kSplitBoxGap = 2.5;      /* 0.5 cm from the edge */
constexpr double kSplitBoxHeight = 10.0;  /* 2 cm */
constexpr double kStripLength = 500.0;    /* 100 cm */

/* The fabric edges of the current page; the lower also writes the page number unless the
   print is fitted to one page. */
void plotLowerEdge(int32_t page, uint8_t fitToPage);
void plotUpperEdge(void);
void plotEdgeLine(double xFrom, double xTo, double y, DPoint pageOffset);
void plotEdgeMarks(double xFrom, double xTo, double y, DPoint pageOffset, uint8_t upwards);

/* The guide lines of the page rectangle (x0, y0)..(x1, y1). */
void plotGuideLines(double x0, double y0, double x1, double y1);
void plotDashedGuide(double x);
void plotDashedSpan(double xFrom, double xTo, double y, DPoint pageOffset);
void plotSplitMark(double xFrom, double xTo, uint8_t side);
void plotLengthGuide(double position);

/* The start of a split line's zone (where the section before it is cut): 1 with *start, or 0
   when the line is not a live split line or no piece lies before it. */
int splitZoneStart(GuideLineRec **line, double *start);

/* Strip mode: frames every strip up to the one holding the piece's right end; 1. */
int advanceStrips(PatInstance **piece);
void plotStripFrame(double x0, double x1);

#endif
