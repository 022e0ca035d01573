/*
 * scrollbars.h: the scroll bars and scroll geometry of the program's scrolling windows,
 * scrolling a window's pixels, the drawing origin of a pattern window, and autoscroll while a
 * tool tracks the mouse.
 *
 * Bar units: a bar's reference value is its step, the pixels per bar unit; the vertical bar
 * stores it as it is, the horizontal bar negated, so a negative reference marks the horizontal
 * bar. A bar's value is the scroll position in bar units from 0; its maximum is total -
 * visible, never below 0.
 *
 * Views: hView is the area whose pixels move when the window scrolls sideways, vView the area
 * that moves up and down. In a pattern window they take in the ruler bands, so the rulers
 * scroll with the drawing and only their uncovered strips are drawn afterwards.
 *
 * Drawing origin of a pattern window: a document pixel (x, y) of the scrolled picture shows at
 * window pixel (x - h + gRulerLeft, y - v + gRulerTop), with (h, v) the bar values times their
 * steps.
 *
 * Owns ScrollInfoRec, gCurScrollInfo and the scroll state of the bar being tracked.
 */
#ifndef VESTAMO_SHELL_WINDOWS_SCROLLBARS_H
#define VESTAMO_SHELL_WINDOWS_SCROLLBARS_H

#include <stdint.h>

#include "platform/toolbox/controls.h"
#include "platform/toolbox/textedit.h"
#include "platform/toolbox/windows.h"

/* A nonrelocatable block, owned by the window's record and freed with it. */
struct ScrollInfoRec {
  ControlHandle hBar;   /* horizontal bar, nil when none */
  int32_t hTotal;       /* total horizontal extent, bar units */
  int32_t hVisible;     /* visible width of hView, bar units */
  Rect hView;           /* moves when scrolling sideways */
  int16_t hViewTop;     /* top inset of hView from the port's top */
  int16_t hViewLeft;    /* left inset of hView */
  int32_t hBarLeft;     /* inset of the horizontal bar's left end, plus one */
  ControlHandle vBar;   /* vertical bar, nil when none */
  int32_t vTotal;
  int32_t vVisible;
  Rect vView;           /* moves when scrolling up or down */
  int16_t vViewTop;
  int16_t vViewLeft;
  int32_t vBarTop;      /* inset of the vertical bar's top end, plus one */
  TEHandle text;        /* a text that scrolls with the bars, nil otherwise */
};

enum { kScrollHorizontal = 1, kScrollVertical = 2 };
constexpr short kScrollBarWidth = 15;   /* the strip inside the port */

extern ScrollInfoRec *gCurScrollInfo;
extern int16_t gScrollDir;        /* 1 horizontal, 2 vertical */
extern int32_t gScrollUnit;       /* pixels per bar unit of the tracked bar */
extern int32_t gScrollPage;       /* its visible size, bar units */
extern int32_t gScrollCount;      /* signed steps of the current action */
extern int16_t gScrollPart;       /* part being tracked, 0 during autoscroll */
extern int32_t gScrollArrowStep;  /* bar units per arrow step: 40 */
extern int32_t gAutoScrollRounds; /* consecutive autoscroll waits outside the view */

ScrollInfoRec *newScrollInfo(WindowPtr window, ScrollInfoRec *info, int hasText, int32_t vStep,
                             int32_t vTotal, int16_t vViewLeft, int16_t rulerLeft, int32_t vBarTop,
                             int32_t hStep, int32_t hTotal, int16_t hViewTop, int16_t rulerTop,
                             int32_t hBarLeft, TEHandle text);  /* nil when none could be made */
void setCurScrollInfo(ScrollInfoRec *info);
ScrollInfoRec *getCurScrollInfo(void);
void activateScrollBars(ScrollInfoRec *info);
void deactivateScrollBars(ScrollInfoRec *info);
void calcVScrollView(ScrollInfoRec *info, WindowPtr window, int32_t step, int32_t otherStep);
void calcHScrollView(ScrollInfoRec *info, WindowPtr window, int32_t step, int32_t otherStep);
void layoutScrollBars(WindowPtr window);
void invalScrollBars(WindowPtr window);
void setScrollTotal(ScrollInfoRec *info, int32_t total, int which);
void getScrollPos(ScrollInfoRec *info, int32_t *h, int rawH, int32_t *v, int rawV);
void setScrollValues(ScrollInfoRec *info, int32_t h, int32_t v);
void scrollViewBy(ScrollInfoRec *info, int32_t dh, int32_t dv);
void shiftScrollInsets(ScrollInfoRec *info, WindowPtr window, int16_t pixels, int add);
void getScrollFrameRect(ScrollInfoRec *info, WindowPtr window, Rect *out);
void getScrollContentRect(ScrollInfoRec *info, WindowPtr window, Rect *out);
RgnHandle newViewRgn(ScrollInfoRec *info, WindowPtr window);  /* nil when out of memory */
void drawGrowBox(ScrollInfoRec *info, WindowPtr window);
Boolean isScrollBarAt(WindowPtr window, Point global);  /* the click dispatcher's isInScrollBar */
int scrollBarClick(WindowPtr window, Point global);
void scrollActionProc(ControlHandle bar, short part);
void scrollContentsBy(WindowPtr window, int32_t oldValue, int32_t newValue);
void scrollWindowContents(WindowPtr window, int32_t delta);
void setOriginFromScroll(WindowPtr window);
void resetOriginAndClip(WindowPtr window); /* the window's port current, its origin at (0, 0) and
                                              its clip the whole port */
void getScrollOrigin(WindowPtr window, short *h, short *v);
void disposePtrIfAny(void *p);

/* Autoscroll. The wait goes through gAutoScrollWait (the toolbox's Delay by default). */
int isOutsideView(Point pt);
int32_t autoScrollDelay(int32_t round);   /* ticks waited at the n-th wait: 30, 10, 6, ... 0 */
int waitAutoScroll(Point pt);
int autoScrollView(void);
void beginScrollOnBar(ControlHandle bar);
void autoScrollStep(int32_t count);
Boolean textAutoScroll(void);
extern void (*gAutoScrollWait)(int32_t ticks);

/* The scroll info of one of the program's windows, nil for others. */
ScrollInfoRec *scrollInfoOf(WindowPtr window);

#endif
