/*
 * dragpieces.h: dragging the selected placed pieces (and selected guide lines) of the current
 * marker with the mouse, and nudging them one screen pixel at a time with the arrow keys.
 *
 * The drag keeps the selection inside the marker area (fabricRect): the mouse's model point is
 * clamped to limits computed from the selection's box, so the pieces stop at the edge while
 * the mouse goes on. A selection holding a folded piece (orientation 5 to 8) moves only along
 * the marker. The drag loop polls the event queue and yields to the other threads on every
 * pass: the keypad turns, flips and zooms the selection, an arrow key ends the drag with a bump
 * in its direction, Delete, Clear and forward Delete end it and send the pieces back to the
 * palette (they keep their old positions for undo). With Control held on release a single piece
 * is centred on the placed piece it was dropped onto. With the check-on-drop preference a drop
 * that leaves an overlap beeps and the drag goes on.
 *
 * Points of the window are window pixels; the marker pane's origin (getMarkerOrigin) turns them
 * into pane pixels, and the view scale into model units. Layers of invalWindowBuffers: 1 base,
 * 2 overlay, 3 both.
 *
 * Owns DragTrackRec, gDragTrack, the drag-in-progress and view-changed flags and these
 * routines; the shell's services are draghooks.h's and markerhooks.h's.
 */
#ifndef VESTAMO_MARKER_MODEL_DRAGPIECES_H
#define VESTAMO_MARKER_MODEL_DRAGPIECES_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatInstance;

enum { kDragEndAtMouseDown = 1, kDragEndAtMouseUp = 2 };
enum { kDragPhaseStart = 1, kDragPhaseMove = 2, kDragPhaseEnd = 3 };
/* Results of dragKeyDown. */
enum { kDragKeyNothing = 0, kDragKeyHandled = 1, kDragKeyArrow = 2, kDragKeyDelete = 3 };
/* The cursor shown while dragging (a resource of the marker). */
enum { kDragCursorId = 517 };
/* Key codes the drag and the nudge read from the key map: Command, and the nudge key. */
enum { kKeyCodeCommand = 55, kKeyCodeNudge = 1 };

struct DragTrackRec {
  DPoint start;                 /* model point where the drag began */
  DPoint prev;                  /* model point of the last applied move */
  DPoint next;                  /* model point of the mouse being processed */
  Point mouse;                  /* window point of the first press */
  Point lastMouse;              /* window point of the last applied move */
  Rect rect;                    /* window rectangle of the moved selection */
  int32_t originH, originV;     /* window origin of the marker pane */
  uint8_t force;                /* apply the next move even without change */
  double minX, maxX, minY, maxY;  /* limits of the mouse's model point */
  uint8_t hasPieces, hasGuides, snap, cancelled;
  DPoint total;                 /* sum of all moves applied */
  void (*tracker)(DragTrackRec *rec, Point point, int phase);
};

extern DragTrackRec gDragTrack;
extern uint8_t gDragInProgress;
/* Set by the shell's view operations when they change the view during a drag: the next move
   initialises the record again. */
extern uint8_t gDragViewChanged;
/* The piece the last snap centred the selection on, nil when none. */
extern PatInstance **gDragSnappedOnto;

/* Runs a drag from the window point, ending at the next mouse-down (endKind 1) or mouse-up (2):
   true when something changed, with the total move and the piece a snap centred onto. */
bool dragSelection(Point point, int endKind, DPoint *total, PatInstance ***snappedOnto);
DragTrackRec *beginDragTrack(Point point);
void dragTrackProc(DragTrackRec *rec, Point point, int phase);
/* Clamps rec->next to the limits; true when anything was clamped. */
bool clampDragPoint(DragTrackRec *rec);
/* One key during a drag: kDragKey... */
int dragKeyDown(DragTrackRec *rec, short keyCode, short ch);
/* The single selected piece centred on the nearest placed piece it overlaps; *move the
   displacement (0, 0 when there is none). */
void snapDraggedToMatch(DPoint *move);

/* Moves with redraw and overlap check. */
void moveSelectionBy(double dx, double dy);
void movePieceRedraw(PatInstance **piece, double dx, double dy);
/* One-pixel moves while the arrow key (its key code) is held and repeats, recorded as one
   undoable move; false when nothing is selected. */
bool nudgeSelectionKey(short keyCode);

#endif
