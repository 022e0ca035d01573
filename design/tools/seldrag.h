/*
 * seldrag.h: the arrow tool's drag of the selection (command 19): its record, its tracking
 * loop and the three feedback styles.
 *
 * In a window without offscreen layers a selection of whole patterns and annotations is shown
 * as a picture drawn once into the second scratch world (services/ui/popupitems.h) and copied onto
 * the window in exclusive-or at every step; the model moves once, at the end. Any other
 * selection is shown by its moving parts drawn in exclusive-or, and the model moves with every
 * step. A window drawn through offscreen layers moves the model with every step and redraws its
 * overlay layer where the selection was and is; that loop runs with the port origin at (0, 0)
 * and window-relative view coordinates, the scroll origin kept in the record.
 *
 * While the pointer is outside the view the view scrolls one step towards it at every step of
 * the loop (after the shell's accelerating wait), and the selection follows the pointer's model
 * position in the scrolled view.
 *
 * The drag cannot be cancelled: it ends at a release in the view, or at a click in the view
 * after the button was released over the palette or rulers, or at Return or Enter at the mouse;
 * Undo takes it back. The drop point is snapped in the current snap mode with the dragged
 * patterns hidden from the snap, so that the point never snaps onto itself. Marked vertices
 * stay out of the move and are stretched after it (movesel.h).
 *
 * Coordinates: platform points are window pixels of the current port; view coordinates are
 * model units times the zoom, as doubles.
 *
 * Owns DragRec, gDragRec, gDragImageRect, gDragCursor and gEraseBeforeEdit.
 */
#ifndef VESTAMO_DESIGN_TOOLS_SELDRAG_H
#define VESTAMO_DESIGN_TOOLS_SELDRAG_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/types.h"

enum { kDragStart = 1, kDragMove = 2, kDragEnd = 3 };
enum { kDragKindSelection = 13 };

struct DragRec;
typedef void (*DragFeedbackProc)(DragRec *rec, Point q, DPoint v, int phase);

struct DragRec {
  Point clickPt;            /* start, window pixels */
  Point curPt;              /* present position */
  DPoint startView;         /* start, view coordinates */
  DPoint curView;           /* present position, view coordinates */
  int32_t scrollH, scrollV; /* scroll origin (layered windows, updated after auto-scroll) */
  Rect selRect;             /* the selection's window rectangle after the last step (layered) */
  DPoint anchor;            /* the start less the scroll origin (layered) */
  DPoint relCur;            /* the present position less the scroll origin (layered) */
  Point relClick;           /* the click less the scroll origin (layered) */
  Point lastMouse;          /* the last mouse point seen */
  uint8_t buffered;         /* the window draws through offscreen layers */
  DragFeedbackProc feedback;
};

extern DragRec gDragRec;
extern Rect gDragImageRect;   /* window rectangle of the drag picture */
extern Cursor gDragCursor;    /* shown while the selection is dragged */
extern int32_t gEraseBeforeEdit;  /* 1: edits erase what they change from the window at once */

/* A drag of the selection is redrawing the window (the views' isDragging). */
int isSelectionDragRedraw(void);

/* The undo callback of command 19 from the dispatcher: pt1 the click (model), scrPt1 the grab
   offset; 1 when the selection moved. */
int32_t arrowDragCallback(CmdArgsRec args);
/* The drag from the model point p; delta gets the total move. 1 when the selection moved. */
int trackSelDrag(DPoint p, Point grab, DPoint *delta);
/* Nil when the selection may not be dragged (beep 44 or 47). */
DragRec *beginSelectionDrag(Point w, DPoint v);
DragRec *beginBufferedDrag(Point w, DPoint v);
/* 1 when the drag ended at q; 0 when the drop point could not be snapped. */
int finishSelectionDrag(Point q, DragRec *rec, DPoint *end, int32_t *snapOut);

void dragImageFeedback(DragRec *rec, Point q, DPoint v, int phase);
void dragOutlineFeedback(DragRec *rec, Point q, DPoint v, int phase);
void dragBufferedFeedback(DragRec *rec, Point q, DPoint v, int phase);
/* The picture of the selected patterns and annotations drawn into the second scratch world;
   out gets its window rectangle. 0 when nothing is visible or there is no memory. */
int makeDragImage(Point w, Rect *out);

#endif
