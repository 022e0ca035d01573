/*
 * backend.h: the table of functions through which the toolbox reaches the display backend that
 * is in use (headless.cpp; an SDL backend joins later). Each backend fills one DisplayBackend; the
 * toolbox never asks which one it has.
 *
 * Only the toolbox layer includes this header; programs see display.h.
 */
#ifndef VESTAMO_DISPLAY_BACKEND_H
#define VESTAMO_DISPLAY_BACKEND_H

#include <stddef.h>
#include <stdint.h>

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
};

/* Shared by the backends (display.cpp): copying rows of 32-bit pixels out for xReadScreen, and
   keeping a dropped file's path for displayNextDroppedFile. */
long displayCopyRows(const void *pBase, long rowBytes, int width, int height, uint32_t *aPixel,
                     long nCap, short *pWidth, short *pHeight);
void displayQueueDroppedFile(const char *zPath);

/* Called by every backend's xPumpInput: the frame's close asked for by a signal, and the next
   line of the event script when the program has caught up with the input before it. */
void displayPumpCommon(void);
/* An event script is running: more input will come although no person may give it. */
bool displayScriptActive(void);

/* The backend in use, chosen on the first call (display.h). Never nil. */
const DisplayBackend *displayBackend(void);

extern const DisplayBackend kHeadlessBackend;
extern const DisplayBackend kSdlBackend;

#endif
