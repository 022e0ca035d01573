/*
 * zoomctl.h: the controls of a pattern window's view: the zoom control at the bottom of the
 * palette strip (zoom out, zoom mode, zoom in), the zoom box under it (one click jumps between
 * the 1:1 view and the last view, a double click lets the user type a percentage), the real-size
 * button, the zoom mode (edit mode 49, in which a dragged rectangle is zoomed to), the zoom key
 * (the middle button: one press toggles the zoom mode, two quick presses fit the drawing), the
 * wheel (one step about the pointer) and the space bar held with a drag (the hand pan).
 *
 * The wheel, the middle button and a left press with the space bar held come from the display
 * backend as raw input (platform/toolbox/events.h); docWndProc, installed at start, turns them
 * into key-downs that the pattern window's key handler routes (viewKeyDown):
 *   middle button   0xFF5A  "Z" with key code 0xFF  ->  doZoomKey
 *   wheel away      0xF15A  "Z" with key code 0xF1  ->  zoomByStep(in), about gWheelPoint
 *   wheel towards   0xF05A  "Z" with key code 0xF0  ->  zoomByStep(out)
 *   space + press   0xF120  " " with key code 0xF1  ->  rubberBandFromMouse
 * each only for a current document whose window is in front, the command key not held, and for
 * the wheel and the pan not while tool 8 is current. The wheel keeps where it turned on the
 * screen in gWheelScreenPoint and in the window in gWheelPoint.
 *
 * The space bar: gSpaceArmed (1 at start) says that its next press saves the snap mode for the
 * pan; the press clears it, and the release (viewKeyUp) sets it again. gSpacePanning is set when
 * a press with the bar held starts the pan and cleared with the release; until then the bar's
 * repeated key-downs are swallowed.
 *
 * The zoom percentage shown is zoom / gRealSizeZoom x 100.
 *
 * Owns gSpaceArmed, gSpacePanning, the saved modes of the zoom mode and of typing, the last zoom-key press and the one-shot
 * flag that keeps the percentage from being redrawn once after typing began.
 */
#ifndef VESTAMO_SHELL_VIEWS_ZOOMCTL_H
#define VESTAMO_SHELL_VIEWS_ZOOMCTL_H

#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

enum {
  kZoomKeyMsg = 0xFF5A,
  kWheelInKeyMsg = 0xF15A,
  kWheelOutKeyMsg = 0xF05A,
  kPanKeyMsg = 0xF120
};
constexpr int32_t kNoWheelTool = 8;   /* the tool with which the wheel and the pan do nothing */
constexpr int32_t kSnapOff = 64;

extern unsigned char gSpaceArmed;    /* the next press of the space bar saves the snap mode */
extern unsigned char gSpacePanning;  /* a press with the space bar held started the pan */

/* ---- Zoom mode ---- */
void toggleZoomMode(void);
void enterZoomMode(void);
void leaveZoomMode(void);

/* ---- Clicks ---- */
void zoomControlClick(Point p);                 /* window point */
void zoomBoxClick(const EventRecord *event);
void zoomRealSizeClick(void);                   /* the real-size button */
/* A click in a pattern window that belongs to the view: on the zoom control, the zoom box or
   the real-size button, a drag in zoom mode, or the click that ends typing. 1 when taken. */
int viewWindowClick(WindowPtr window, const EventRecord *event);

/* ---- Typed zoom ---- */
void startZoomEntry(void);
void zoomEntryClick(const EventRecord *event);
void valueEntryKey(short ch, short keyCode);
void finishValueEntry(void);
void zoomEntryIdle(WindowPtr window);

/* ---- Keys ---- */
void doZoomKey(const EventRecord *event);
/* A key-down of the view: the zoom key, the wheel's keys, the pan key, and typing in the zoom
   box. 1 when taken. */
int viewKeyDown(const EventRecord *event);
/* A key-up: the space bar's release arms the bar again and ends its pan. */
void viewKeyUp(const EventRecord *event);

/* ---- Raw input to key events ---- */
void postZoomKey(void);
void postWheelZoomKey(Point global, short delta);
void postPanKey(void);
void saveSnapForPan(void);
/* The document windows' handler of the input that events cannot carry (what a window procedure
   of theirs answered): installed with SetRawInputProc. */
Boolean docWndProc(short kind, Point where, short delta);
int postedKeyAllowed(int forWheel);  /* the conditions of the table above */

/* The hand pan. */
int rubberBandFromMouse(void);

/* The percentage the zoom box shows, formatted by realToText1. */
void zoomPercentText(StringPtr out);

#endif
