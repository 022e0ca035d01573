/*
 * bumphooks.h: the marker shell's services that the bump command and the measuring tool call
 * and that no other hook record holds: the vertical step of a folded selection, the status
 * read-outs of the measuring tool and the marker pane the tool draws into. The shell sits above
 * this folder and installs its routines at start-up; the defaults refuse, or keep what they were
 * asked to show, and claim nothing.
 *
 * The other services of the bump (the selection marks, the undo record of a move, the redraws)
 * are gMrkShellHooks' (markerhooks.h); the pane origin is gMarkerQueryHooks' (queries.h).
 *
 * Owns gBumpHooks, its defaults and the record of the last read-outs.
 */
#ifndef VESTAMO_MARKER_MODEL_BUMPHOOKS_H
#define VESTAMO_MARKER_MODEL_BUMPHOOKS_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct BumpHooks {
  /* The up or down step of a selection holding folded pieces on a fabric of layout 3, given the
     bump direction code (4 up, 8 down); true when it moved the selection (it then keeps the
     selection marked and records its own undo step). Default: refuses with the alert beep. */
  bool (*stepSelectionAcross)(int code);
  /* The horizontal and vertical free span in the status strip. Default: kept in
     gBumpReadouts. */
  void (*showSpanInStatus)(double h, double v);
  /* The measured offsets and distance in the status strip. Default: kept in gBumpReadouts. */
  void (*showMeasureInStatus)(double dx, double dy, double distance);
  /* The marker pane of the front marker window in the current port's coordinates. Default: the
     current port's rectangle. */
  void (*markerPaneRect)(Rect *pane);
};

extern BumpHooks gBumpHooks;

/* What the default read-outs were last asked to show, and how often. */
struct BumpReadouts {
  double spanH, spanV;
  int32_t spanCount;
  double dx, dy, distance;
  int32_t measureCount;
};

extern BumpReadouts gBumpReadouts;

#endif
