/*
 * annotframe.h: editing an annotation's frame by its handles (edit mode 63).
 *
 * A double-click with an arrow tool on one selected annotation draws eight square handles
 * around its frame (its rotated bounds when rotated), joined by a gray outline, all in
 * exclusive-or, so that drawing them again erases them. Dragging a handle with an arrow tool
 * resizes the frame and scales the text with it; with tool 1001 (which entering the mode makes
 * palette group 10 show) it turns the annotation about the frame's centre. Each drag is one
 * undoable command, code 89; a click that misses every handle records nothing and ends the
 * mode.
 *
 * The handles are eight toolbox points in model coordinates in the document state's point
 * list (pointCount 8 while the mode is on), clockwise from the top-left corner: 0 top-left,
 * 1 top middle, 2 top-right, 3 right middle, 4 bottom-right, 5 bottom middle, 6 bottom-left,
 * 7 left middle. A handle is hit within 6 window pixels (squared distance below 36).
 *
 * A frame of zero width or height keeps that scale factor at 1 while it is resized: the drag
 * never divides by zero.
 *
 * Owns the two drag records and the frame-changed flag.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_ANNOTFRAME_H
#define VESTAMO_DESIGN_COMMANDS_ANNOTFRAME_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "platform/toolbox/types.h"

enum { kCodeAnnotFrame = 89 };
enum { kFrameHandles = 8, kDragFrameResize = 16, kDragFrameRotate = 17 };
enum { kFrameRotateTool = 1001, kFrameRotateGroup = 10 };

/* The drag of one handle. */
struct FrameDragRec {
  void (*proc)(FrameDragRec *drag, Point where, int32_t phase);  /* phases 1 start, 2 move,
                                                                    3 end; where in window
                                                                    pixels */
  Point start;        /* the handle's model point at the click */
  Point startWindow;  /* its window point */
  /* Resizing */
  int32_t handle;     /* the index of the dragged handle */
  Rect frame;         /* the frame as dragged so far, model units */
  double sx, sy;      /* the scale factors found so far, in the text's own axes */
  uint8_t moveLeft, moveTop, moveRight, moveBottom;  /* the edges that follow the mouse */
  int32_t width, height;  /* the frame's size at the click */
  /* Rotating */
  Point centre;       /* the frame's centre (v of handle 7, h of handle 1) */
  Point last;         /* the last moving point, model units */
  Point turned[kFrameHandles];  /* the handles turned so far */
};

/* ---- The mode ---- */
/* Mode 63 on the first selected visible annotation: 1, or 0 when none is selected or memory
   runs out. */
int enterAnnotFrameEdit(void);
/* The finishing routine of mode 63: the handles erased, the mode and the handle list gone.
   Answers the frame-changed flag; with mode 0 it only answers it. */
int exitAnnotFrameEdit(void);
/* Ends the mode, draws the document again and enters it anew: when an arrow tool or tool 1001
   is chosen while the mode runs. */
void restartAnnotFrameEdit(void);

/* ---- Handles ---- */
/* The handles of the list (count from the document state) in exclusive-or. */
void drawFrameHandles(const Point *handles);
void drawModeFrameHandles(void);  /* the mode's own list: its marks */
void setFrameHandles(Point topLeft, Point bottomRight, Point *handles);
/* The first handle within the hit radius of the window point: 1 and its index, else 0. */
int findFrameHandle(Point where, int32_t *index);

/* ---- Dragging ---- */
/* Resizes (arrow tools) or rotates (any other tool) from a click at the window point; the
   frame-changed flag. */
int trackAnnotFrame(Point where);
int trackFrameResize(Point where);
int trackFrameRotate(Point where);
/* The drag record of the handle under *where (nil: none); *where becomes the handle's window
   point and *offset the handle's point less the click. */
FrameDragRec *hitFrameResize(Point *where, Point *offset);
FrameDragRec *hitFrameRotate(Point *where, Point *offset);
void resizeFrameProc(FrameDragRec *drag, Point where, int32_t phase);
void rotateFrameProc(FrameDragRec *drag, Point where, int32_t phase);

/* Command 89: the drag, the mode ended and, when the frame changed, entered again. */
int32_t annotFrameCallback(CmdArgsRec args);

#endif
