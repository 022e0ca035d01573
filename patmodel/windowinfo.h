/*
 * windowinfo.h: the window information record of the program's own windows, the current
 * pattern window and the layout rectangles of a pattern window.
 *
 * The record and the two globals live here, beside the pattern document that makes a pattern
 * window's record with its document (patwindow.h) and reads the layout; making, placing, laying
 * out and disposing the windows belong to the shell's windows (shell/windows/docwindows.h).
 *
 * Owns WindowInfoRec, gCurPatWindow and gPWinRects.
 */
#ifndef VESTAMO_PATMODEL_WINDOWINFO_H
#define VESTAMO_PATMODEL_WINDOWINFO_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct PatDoc;
struct ScrollInfoRec;
struct WinBuffersRec;

/* Window types (the type byte) */
enum {
  kWinGarment = 1,     /* garment window */
  kWinPattern = 2,     /* pattern window */
  kWinPatternAlt = 3,  /* treated like 2; no window of this type is made */
  kWinHelp = 4,        /* help window */
  kWinTable = 5,       /* table editor */
  kWinSplash = 6       /* splash window */
};

/* Held by handle in the window's reference value; a relocatable block, zero-filled. */
struct WindowInfoRec {
  uint8_t winType;               /* kWin... */
  int32_t placeSlot;             /* placement slot, 0 to 2 */
  ScrollInfoRec *scrollInfo;     /* pointer block, nil until set (and for the splash window) */
  WinBuffersRec *buffers;        /* offscreen layers, may be nil */
  PatDoc **doc;                  /* the document of a pattern window */
  uint8_t active;                /* 1 while the window is active */
};

/* The layout rectangles of the current pattern window, in window coordinates. */
constexpr int kPWinRectCount = 11;

extern WindowPtr gCurPatWindow;          /* window of the current pattern document, or nil */
/* The layout regions, entry 0 the drawing view; kept by the layout (the click dispatcher's
   gLayoutRects). */
extern Rect gPWinRects[kPWinRectCount];

#endif
