/*
 * backend.h: the table of functions through which the toolbox reaches the display backend that
 * is in use. The toolbox owns this interface; the backends (platform/display: headless.cpp,
 * sdl.cpp) each fill one DisplayBackend, and the program installs the one it picks at start
 * (displayStart, display.h). The toolbox never asks which one it has.
 *
 * Programs see display.h; the toolbox and the backends include this header.
 */
#ifndef VESTAMO_TOOLBOX_BACKEND_H
#define VESTAMO_TOOLBOX_BACKEND_H

#include <stddef.h>
#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"

struct DisplayBackend {
  const char *zName;                      /* the VESTAMO_DISPLAY value that selects it */
  bool bLiveInput;                        /* a person can add input; false for headless, where
                                             only what was posted ever arrives */
  void (*xPumpInput)(void);               /* moves pending input into the event queue */
  void (*xWaitForInput)(uint32_t nTicks); /* blocks at most nTicks until input is pending; may
                                             return early, and at once when none can come */
  Point (*xMouseLocation)(void);          /* mouse position, global pixels */
  bool (*xButtonIsDown)(void);            /* mouse button state now */
  uint16_t (*xModifiers)(void);           /* modifier keys held now, as event modifiers */
  bool (*xStart)(void);                   /* opens the backend; false when it cannot run here
                                             (no display), and the next one is taken */
  void (*xPresent)(bool bForce);          /* shows the frame surface; unforced calls may skip
                                             when the screen was refreshed a moment ago */
  void (*xPutClipboardText)(const char *pText, size_t nText); /* the system clipboard */
  size_t (*xGetClipboardText)(char *pBuf, size_t nCap); /* copies at most nCap bytes, returns
                                             the full length (0 when it holds no text) */
  long (*xReadScreen)(uint32_t *aPixel, long nCap, short *pWidth, short *pHeight); /* what the
                                             screen shows, as 0x00RRGGBB rows (display.h) */
  void (*xKeyMap)(uint8_t aMap[16]);      /* keys held now, by classic key code (cursors.h) */
  void (*xSetCursor)(const uint16_t aData[16], const uint16_t aMask[16], Point hotSpot,
                     bool bVisible);      /* the pointer's shape */
  void (*xDesktopArea)(Rect *pArea, short *pCaption); /* where frames may stand, screen pixels,
                                             and the height of a frame's caption */
  void (*xPlaceFrame)(const Rect *pBounds, bool bMaximized); /* nil bounds: the backend's own
                                             choice; the frame surface follows the new size */
  void (*xFramePlacement)(Rect *pBounds, bool *pMaximized); /* where the frame stands now */
  void (*xBeep)(short nTicks);            /* sounds the alert beep where there is audio */
  bool (*xScriptedInputLeft)(void);       /* scripted input remains to be fed: more input will
                                             come although no person may give it */
};

/* Appends a copy of *pEvent, an event the backend observed, to the event queue; drops the oldest
   event when the queue is full. paramErr (and nothing queued) for a kind that no mask can take
   out again. Events are stamped with TickCount() of the time manager. */
OSErr tbQueueEvent(const EventRecord *pEvent);

/* Nothing waits to be handled: no queued, activate or update event (while the button is held,
   no queued event: a tracking loop waits for the input and draws after it; while the program
   takes events of kinds without activate or update events, none of those). A script of input
   feeds its next line only then, so that each line meets a program that has caught up. */
bool tbInputIdle(void);

/* The backend in use. Never nil: until the program installs one, a backend without a screen or
   input (no events arrive, nothing is shown, the clipboard stays empty). */
const DisplayBackend *displayBackend(void);

/* Makes pBackend the one in use (the program's start-up does this, through display.h); nil
   goes back to the backend without a screen. */
void installDisplayBackend(const DisplayBackend *pBackend);

#endif
