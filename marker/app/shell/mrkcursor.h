/*
 * mrkcursor.h: the cursor over the marker window, which tells what a click will do: the current
 * tool's shape over the marker pane (tool 0's while the option key is held, the hand while the
 * space bar is), the resize arrows over the palette's divider and cell edges, the arrow
 * elsewhere; and the four frames of the busy cursor.
 *
 * Shapes come from 'CURS' resources (resources/marker/cursors.txt), loaded by loadMarkerCursors:
 * 505 move (tool 1), 506 flip left-right (tool 2, also the horizontal resize), 507 flip
 * top-bottom (tool 3, also the vertical resize), 508 turn by 180 (tool 4), 509 turn (tool 5;
 * tool 6 mirrored), 510 fold (tool 7; tool 8 mirrored), 2 the guide line (tool 9), 511 the guide
 * line with shift, 512 bump (tool 10), 513 the pen (tools 11 and 12), 514 zoom (tool 13), 515 the
 * hand, 4 the watch (busy frame 1; frames 2 to 4 turn it a quarter each). Tool 0 is the arrow. A
 * missing resource leaves the arrow for its shape.
 *
 * The palette's edges are the piece palette's to say (gMrkCursorHooks; defaults: no edges and
 * no grab points, as no palette cells exist without it).
 *
 * Owns the shapes, gMrkBusyFrame, gMrkCursorHooks and these routines.
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKCURSOR_H
#define VESTAMO_MARKER_APP_SHELL_MRKCURSOR_H

#include <stdint.h>

#include "platform/toolbox/cursors.h"
#include "platform/toolbox/types.h"

/* The shapes by role. */
constexpr int kCursTool0 = 0;          /* tools 0 to 10 at kCursTool0 + tool */
constexpr int kCursGuideShift = 11;    /* tool 9 with shift held */
constexpr int kCursPen = 12;           /* tools 11 and 12 */
constexpr int kCursZoom = 13;          /* tool 13 */
constexpr int kCursHand = 14;
constexpr int kCursResizeV = 15;
constexpr int kCursResizeH = 16;
constexpr int kCursBusy1 = 17;         /* the watch; 18 to 20 the other busy frames */
constexpr int kMrkCursorShapes = 21;

struct MrkCursorHooks {
  int (*isOnCellBottomEdge)(Point pt);  /* within 4 pixels of the cells' image bottom */
  int (*isOnCellRightEdge)(Point pt);   /* within 4 pixels of a cell's right edge */
  int (*isPaletteGrabPoint)(Point pt);  /* a piece can be picked from the palette here */
  /* The space bar held now (the platform's key state). */
  int (*spaceHeld)(void);
};
extern MrkCursorHooks gMrkCursorHooks;

/* The next busy frame (1 to 4); any other value shows the watch next. */
extern short gMrkBusyFrame;

void loadMarkerCursors(void);
const Cursor *markerCursor(int shape);
/* The shape for a window point (the current marker window's panes laid out): the rules above. */
int markerCursorShapeAt(Point pt, int32_t tool, int optionHeld, int shiftHeld, int spaceHeld);
/* Only over the front marker window: the shape under the mouse set. */
void adjustMrkCursor(void);
/* The next busy frame shown: 2, 3, 4, then 1 (the watch). */
void stepBusyCursor(void);

#endif
