/*
 * mrkinval.h: the redraw requests of marker editing and its two exclusive-or figures.
 *
 * Editing never draws the marker pane itself: it marks the screen area it changed for redraw in
 * both offscreen layers of the marker window (layers argument 3 of invalWindowBuffers) and the
 * next update draws it. Requests are kept here for one placed piece, for the whole selection
 * and for one guide line. The measure line between two marked points and the working polyline
 * of the polyline and cut-order tools are drawn straight onto the window in exclusive-or mode
 * and erased by drawing them a second time, so each drawn twice leaves the pixels as they were.
 *
 * Owns these routines and gMrkRedrawHooks: the requests of the window frame, the status strip,
 * and the palette that belong to other parts of the marker program. Until those install
 * theirs, each default records itself in the command trace and marks nothing. The guide lines'
 * strips are the marker model's (guidelines.h) from the start.
 */
#ifndef VESTAMO_MARKER_APP_DRAW_MRKINVAL_H
#define VESTAMO_MARKER_APP_DRAW_MRKINVAL_H

#include <stdint.h>

#include "platform/toolbox/windows.h"

struct GuideLineRec;
struct MrkDoc;
struct PatInstance;

struct MrkRedrawHooks {
  /* The two-pixel strip at the marker length (unless the end line is off). */
  void (*invalEndLine)(WindowPtr window);
  void (*invalStatusStrip)(void);
  /* The count areas of the piece palette. */
  void (*invalPaletteCounts)(void);
  /* The whole marker pane, both layers. */
  void (*invalMarkerPane)(void);
  /* The strips of the selected guide lines of the current marker, pane origin (h, v). */
  void (*invalSelectedGuideLines)(int32_t h, int32_t v, int layers);
  /* The strip of one guide line of the marker. */
  void (*invalGuideLineRect)(GuideLineRec **line, MrkDoc **doc);
};
extern MrkRedrawHooks gMrkRedrawHooks;

/* The piece's screen rectangle, both layers of the marker window. */
void invalPatInstance(PatInstance **piece);
/* The palette's counts, then the screen area of the current selection (pieces' rectangle,
   guide lines' strips); only the counts when nothing is selected. */
void invalSelection(void);
void invalDocSelection(MrkDoc **doc);  /* the same; doc is not used */
void invalGuideLine(GuideLineRec **line);

/* The measure line of the marker (the option record's shown byte and its two points) in
   exclusive-or mode, when it is shown: an 8 x 8 square at each end (one when the ends are
   less than 4 pixels apart both ways) and a 2 x 2 dark-grey line between them. */
void drawMeasureLine(MrkDoc **doc);
/* The current marker's working polyline in exclusive-or mode; nothing without points. */
void drawWorkingPolyline(void);

#endif
