/*
 * plotrec.h: the plot record, what one read of an HP-GL plot file yields.
 *
 * While a file is read the interpreter records plot points (pen-up moves and drawn points, in
 * plotter units, y growing upwards) and labels into the current record; afterwards
 * splitPlotPolylines cuts the points into polylines in model units (5 per centimetre, y growing
 * downwards), at gHpglUnitsPerCm plotter units per centimetre.
 *
 * The record and its three arrays are pointer blocks of the platform; each polyline's points are
 * a handle of DPoints. A point or label that cannot be stored is dropped; a polyline whose
 * points cannot be allocated is left out with gMemFailed set.
 *
 * Owns the record, gCurPlotRec and gHpglUnitsPerCm. The reading is plotreader.h's.
 */
#ifndef VESTAMO_EXCHANGE_HPGL_PLOTREC_H
#define VESTAMO_EXCHANGE_HPGL_PLOTREC_H

#include <stdint.h>

#include "platform/toolbox/memory.h"

struct HpglPoint {
  uint8_t move;  /* 1: the pen is lifted and moved here (starts a polyline); 0: drawn to */
  int32_t x;     /* plotter units */
  int32_t y;     /* plotter units, growing upwards */
};

struct HpglLabel {
  double x, y;       /* the text reference point, plotter units */
  double direction;  /* radians, counter-clockwise from the x axis */
  double width;      /* character size, plotter units */
  double height;
  char *text;        /* owned zero-terminated copy; nil when it could not be allocated */
};

struct HpglPolyline {
  int32_t count;   /* number of points */
  Handle points;   /* count DPoints in model units, y growing downwards */
  uint8_t open;    /* 1 open; 0 closed (the first point is not repeated at the end) */
};

struct HpglPlotRec {
  HpglPolyline *polylines;
  int32_t polylineCount, polylineCapacity;
  HpglLabel *labels;
  int32_t labelCount, labelCapacity;
  HpglPoint *points;
  int32_t pointCount, pointCapacity;
  uint8_t overLimit;   /* a point or label beyond the limits below was refused */
  uint8_t truncated;   /* the file ends inside a command, a pair, a PE block or a label */
  long peErrors;       /* PE numbers that could not be decoded */
};

/* What one plot may make: a file beyond these is refused as too large, not read until memory
   runs out (a few bytes of CI make hundreds of points). */
constexpr int32_t kHpglMaxPlotPoints = 4000000;
constexpr int32_t kHpglMaxPlotLabels = 200000;

/* The record points and labels go to while a file is read; nil otherwise. */
extern HpglPlotRec *gCurPlotRec;
/* Plotter units per centimetre of the conversion into model units; 400 until the import options
   choose another scale. */
extern double gHpglUnitsPerCm;

HpglPlotRec *newPlotRec(void);            /* empty; nil (nothing left behind) on failure */
void disposePlotRec(HpglPlotRec *rec);    /* nil is ignored */
/* Into gCurPlotRec: 1, or 0 when there is no record, the array cannot grow or the record holds
   kHpglMaxPlotPoints points (then overLimit is set). */
int addPlotPoint(int32_t x, int32_t y, uint8_t move);
/* Into gCurPlotRec, with a copy of text (nil text: no text): the record, or nil when there is no
   record, the array cannot grow or the record holds kHpglMaxPlotLabels labels (overLimit). */
HpglPlotRec *addPlotLabel(double x, double y, double direction, double height, double width,
                          const char *text);

/* The cut of rec's points into polylines (appended to its polyline array). */
void splitPlotPolylines(HpglPlotRec *rec);
/* One run of points first..last (indices) as a polyline; nothing for one point. */
void addPlotPolyline(HpglPlotRec *rec, int32_t first, int32_t last);
/* The last index of the run once a tail retracing its beginning is cut off: the pen came back
   to the first point (not merely repeated it) and drew the start's strokes again. */
int32_t trimRetrace(const HpglPlotRec *rec, int32_t first, int32_t last);

#endif
