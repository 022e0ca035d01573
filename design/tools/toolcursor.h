/*
 * toolcursor.h: the pointer shape of a pattern window, which tells the user what a click would
 * do.
 *
 * adjustToolCursor runs on every idle turn and every turn of a tool's waiting loop: it looks at
 * the front window, the mouse, the edit mode, the current tool as the option and command keys
 * change it, and for most tools at what lies under the mouse (one hover test, one walk over the
 * document), and installs one of the cursor records below. adjustCursorAt is the lighter form
 * of rubber-band tracking, adjustDigitizerCursor the one used while a digitizer drives the
 * pointer.
 *
 * The records are the 'CURS' resources kCursorBaseId + role (resources/design/cursors.txt),
 * loaded by initToolCursors; a missing resource leaves that role with the standard arrow.
 * gCurCursor holds a copy of the chosen record (image, mask and hot spot together) and
 * gCurCursorRole says which role it was copied from (kCursorArrow for the arrow).
 *
 * The shift, command and option keys and the space bar are read from the display backend's key
 * map (isKeyPressed).
 *
 * Owns the cursor records, gCurCursorRole and the hover tests; gCurCursor, which the busy
 * cursor shares, is the dialog items'.
 */
#ifndef VESTAMO_DESIGN_TOOLS_TOOLCURSOR_H
#define VESTAMO_DESIGN_TOOLS_TOOLCURSOR_H

#include "platform/toolbox/cursors.h"
#include "platform/toolbox/types.h"
#include "services/ui/dialogitems.h"

/* Cursor roles; each is resource kCursorBaseId + role. */
enum CursorRole {
  kCursorHit = 0,          /* over something the tool or edit mode accepts */
  kCursorCross,            /* drawing tools, edge sequences, most edit modes */
  kCursorPick,             /* the picking tools, edit modes 52, 63, 79 */
  kCursorPointArrow,       /* arrow 0; 51 and 52 with option alone; a shown state's strip */
  kCursorPatArrow,         /* arrows 51 and 52; 0 with option alone */
  kCursorHand,             /* the space bar held */
  kCursorDeleteVertex,     /* 4 and 401 with shift */
  kCursorInsertVertex,     /* 4 */
  kCursorInsertVertex2,    /* 401 */
  kCursorSplit,            /* 6, 601, 1201 */
  kCursorJoin,             /* 602, 603 away from a boundary vertex */
  kCursorMeasure,          /* 7, 701, 702, 402; mode 62 away from a vertex */
  kCursorGrade,            /* 15 away from a vertex; mode 48 over a vertex */
  kCursorTextEdit,         /* 8 over an annotation; mode 51 */
  kCursorText,             /* 8 elsewhere */
  kCursorMode49,           /* the zoom mode */
  kCursorDigitizer,        /* mode 50, the digitizer-driven window */
  kCursorMode,             /* modes 59, 61, 66 away from a target */
  kCursorShiftMode,        /*   59 and 61 with shift */
  kCursorSplineDel,        /* mode 41, tool 4 with shift, away from a handle */
  kCursorSplineAdd,        /* mode 41, tool 4, away from the edited edge */
  kCursorHelp,             /* the help pointer mode */
  kCursorRoleCount,
  kCursorArrow = -1        /* the standard arrow */
};
constexpr short kCursorBaseId = 2000;

extern Cursor gHitCursor, gCrossCursor, gPickCursor, gPointArrowCursor, gPatArrowCursor,
    gHandCursor, gDeleteVertexCursor, gInsertVertexCursor, gInsertVertex2Cursor, gSplitCursor,
    gJoinCursor, gMeasureCursor, gGradeCursor, gTextEditCursor, gTextCursor, gMode49Cursor,
    gDigitizerCursor, gModeCursor, gShiftModeCursor, gSplineDelCursor, gSplineAddCursor,
    gHelpCursor;
extern int gCurCursorRole;     /* the role gCurCursor (services/ui/dialogitems.h) was copied
                                  from, kCursorArrow for the arrow */

/* Loads the records from the resource file (start-up). */
void initToolCursors(void);

void adjustToolCursor(void);
void adjustCursorAt(Point where);   /* window point, rubber-band tracking */
void adjustDigitizerCursor(void);

/* ---- Hover tests: a window point of the current pattern window ---- */
int isOverAnnotText(Point where);
int isOverBoundVertex(Point where);
int isOverAnyVertex(Point where);
int isOverStraightEdge(Point where);
int isOverEdge(Point where);
int isOverPattern(Point where);
int isOverGradedVertex(Point where);
int isOverInfoVertex(Point where);
int isOverSelBoundVertex(Point where);
int isOverGrainLine(Point where);
int isNearPointHandle(Point where);
int isNearModePoint(Point where);
int isNearEditEdge(Point where);

/* The space bar is held. */
int isSpaceKeyDown(void);

#endif
