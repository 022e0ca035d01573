/*
 * mrkframe.h: everything of the marker window that is neither the marker pane nor the piece
 * palette: the tool bar of 13 buttons left of the pane, the state indicator under it (the zoom
 * tool's button, or the marks of a marker being nested or queued for nesting), the value box
 * with the display scale in percent of the true size, the cursor read-out along the bottom, the
 * frame lines, the divider handle, and the tool tips of the 14 buttons.
 *
 * Pictures: tool n shows picture 600 + 100 n, + 10 while it is the current tool; the indicator
 * 508 while the marker is nested, 509 while a job for it is queued, else 2100 (+ 10 while the
 * zoom tool is current). The button size is picture 600's. Tool tips are entries 1 to 14 of
 * string list 1011. Pane rectangles come from mrklayout.h; the status strip is mrkstatus.h's.
 *
 * The screen scale (pixels per model unit at true size) is the view code's gRealSizeZoom: one
 * variable for both programs.
 *
 * The names under the pointer come from the marker model's describePieceAt, reached through
 * gMrkFrameHooks (default: the model's labelsAtPoint). The tool tips of each marker window are
 * kept here, per window, until disposeToolTips.
 *
 * Owns the tool bar geometry (gToolBarWidth, gToolBarHeight, gToolButtonRects), the read-out
 * labels and memory, the tool tip table, gMrkFrameHooks and these routines.
 */
#ifndef VESTAMO_MARKER_APP_PALETTE_MRKFRAME_H
#define VESTAMO_MARKER_APP_PALETTE_MRKFRAME_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;
struct ToolInfoRec;
typedef struct Tooltip *TooltipPtr;

enum {
  kToolPictureBase = 600, kToolPictureStep = 100, kToolPictureCurrent = 10,
  kPictureNesting = 508, kPictureQueued = 509, kPictureIndicator = 2100,
  kToolTipList = 1011, kToolTipCount = 14,
  kReadoutRestTicks = 10
};

extern short gToolBarWidth, gToolBarHeight;
extern Rect gToolButtonRects[13];  /* relative to the tool bar's top-left corner */

struct MrkFrameHooks {
  /* The piece, garment and size names (length-prefixed) of the placed piece under the window
     point; empty texts where none lies. */
  void (*describePieceAt)(WindowPtr window, Point pt, StringPtr piece, StringPtr garment,
                          StringPtr size);
};
extern MrkFrameHooks gMrkFrameHooks;

/* Start-up: layoutToolBar, initScreenScale, initStatusStripLabels, initReadoutLabels. */
void initMarkerFrame(void);
/* Button size from picture 600 (24 x 24 when there is none); the tool bar's size and buttons. */
void layoutToolBar(void);
void initScreenScale(void);
void initReadoutLabels(void);

/* The picture the indicator shows for the marker now. */
int32_t stateIndicatorPicture(MrkDoc **doc);
/* The value box's text: scale / gRealSizeZoom x 100 with "%2.1f". */
void valueBoxText(double scale, char out[32]);

void drawMarkerFrame(void);
void drawToolBar(void);
void drawStateIndicator(void);
void drawValueBox(void);
void invalStateIndicator(WindowPtr window);

void updateCursorReadout(WindowPtr window);
void drawCursorReadout(WindowPtr window, Point pt, ConstStringPtr piece, ConstStringPtr garment,
                       ConstStringPtr size);
void drawTwoValueReadout(double a, double b);
void drawThreeValueReadout(double a, double b, double c);
/* A note in the window's read-out, kept there (also through redraws) until the pointer moves:
   what a command wants the user to see without a dialog that would wait for an answer. */
void showReadoutNote(WindowPtr window, ConstStringPtr text);
/* The window's note, when it holds one, drawn into the current port's read-out strip (the
   window's frame drawing). */
void drawReadoutNote(WindowPtr window);
/* What the read-out showed last: its texts joined by single spaces. */
const char *lastReadoutText(void);

/* A tip for the rectangle of the window with the text; its record into *tool. */
TooltipPtr addToolTip(WindowPtr window, const Rect *r, const char *text, ToolInfoRec **tool);
void moveToolTip(TooltipPtr tip, ToolInfoRec *tool, const Rect *r);
void createToolTips(WindowPtr window);
void moveToolTips(WindowPtr window);
void disposeToolTips(WindowPtr window);
/* Tip n (0 to 13) of the window and its record; nil when it has none. */
TooltipPtr windowToolTip(WindowPtr window, int n, ToolInfoRec **tool);

/* The frame's routines into the marker windows, the idle work and the model's hooks. */
void installMarkerFrame(void);

#endif
