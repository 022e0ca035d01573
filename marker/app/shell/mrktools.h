/*
 * mrktools.h: the marker window's fourteen tools: which tool is current, the clicks on the
 * tool bar, and what a mouse-down in the marker pane does with each tool.
 *
 *   0 arrow (select)            7 fold              (refused while the fabric is open)
 *   1 move (select, then drag)  8 fold at the sides (refused while the fabric is open)
 *   2 flip left-right (refused  9 guide line (Shift: along; Command passed on)
 *     while the nap mode is 1) 10 bump (press variant when the button is still held after
 *   3 flip top-bottom              20 ticks, else the click variant)
 *   4 rotate 180 degrees       11 polyline: draws a new piece, then the arrow is current
 *     (refused as tool 2)      12 cut order
 *   5, 6 turn by 0.1 degree    13 zoom into a dragged rectangle
 *     forwards and back
 *
 * Option makes every tool act as the arrow. Command with the arrow current brings back the last
 * other tool used in the pane and uses it. The steps after clickSelect run only when it found
 * a selected item under the point; a command that changed the marker marks its window changed.
 *
 * The placement commands, the bump, the guide lines, the cut order and the zoom belong to other
 * modules, some not written yet: they are reached through gMrkToolCmdHooks, whose defaults
 * record the call in the command trace, beep "not available yet" and change nothing. Delete and
 * group go to the menus' command routine (gMrkCmdHooks), so that keys and menus reach the same
 * command.
 *
 * The current tool is the first word of the marker's state record; the last other tool used is
 * kept here (gMrkPreviousTool), one for the program, since one pane is worked at a time.
 *
 * Owns gMrkToolCmdHooks, gMrkPreviousTool, gCutOrderByMenu and these routines.
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKTOOLS_H
#define VESTAMO_MARKER_APP_SHELL_MRKTOOLS_H

#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;

enum {
  kToolArrow = 0, kToolMove = 1, kToolFlipH = 2, kToolFlipV = 3, kToolRotate180 = 4,
  kToolTurn = 5, kToolTurnBack = 6, kToolFold = 7, kToolFoldSides = 8, kToolGuide = 9,
  kToolBump = 10, kToolPolyline = 11, kToolCutOrder = 12, kToolZoom = 13, kToolCount = 14,
  kToolButtons = 13
};

/* Option bit of the marker: the cut order is shown (tool 12 current). */
enum { kMrkOptCutOrderShown = 0x01000000 };

/* The 0.1 degree turn of tools 5 and 6, in radians. */
constexpr double kToolTurnAngle = 0.0017453292519943296;

struct MrkToolCmdHooks {
  long (*dragSelectionCmd)(Point point);
  long (*flipSelectionCmd)(int axis);               /* 1 left-right, 0 top-bottom */
  long (*rotateSelectionCmd)(double cosA, double sinA);
  long (*foldSelectionCmd)(int sides);
  long (*addGuideLineCmd)(Point point, int along, int flag);  /* along -1: the dialog */
  long (*bumpTool)(Point point, int press);
  long (*setCutOrderCmd)(Point point, int a, int b);
  void (*zoomIntoRect)(const Rect *rect);            /* marker pane coordinates */
  long (*deleteSelectionCmd)(void);
  long (*groupCmd)(int flag);
  void (*renumberCopies)(MrkDoc **doc);  /* default: the model's numberBundles */
  void (*prepareCutOrderDisplay)(MrkDoc **doc);
  /* The rubber band of the zoom tool and the polyline tool (the mouse trackers install
     theirs). Defaults: no band (0) and no piece drawn (0). */
  int (*trackSelectRect)(Point start, Rect *rect, int endEvent);
  int (*trackPolyline)(Point start);
  /* Ticks waited by the bump tool before it asks the button, and the button asked. */
  void (*delayTicks)(uint32_t ticks);
  Boolean (*stillDown)(void);
};
extern MrkToolCmdHooks gMrkToolCmdHooks;

extern int32_t gMrkPreviousTool;
/* Set by the cut-order commands of the menus around their setMarkerTool(12). */
extern uint8_t gCutOrderByMenu;

/* The current tool of the current marker; 0 without one. */
int32_t currentMarkerTool(void);
/* Button n (0 to 12) in window coordinates; 13 is the state indicator. */
Rect toolButtonRect(int32_t tool);

void setMarkerTool(int32_t tool);
/* A point in window coordinates on the tool bar: the button under it becomes the tool. */
void clickToolPalette(Point point);
void toolDoubleClick(void);
void clickWithTool(Point point, int16_t modifiers);
int applyToolAt(Point point, int32_t tool, int16_t modifiers);
int renumberAndRedraw(MrkDoc **doc);

/* The tools, keys, trackers, window frame and status strip put into the marker windows, the
   event loop (keys) and the model's hooks. */
void installMarkerTools(void);

#endif
