/*
 * headless.cpp: the headless display backend: no screen, and input only from headlessPostEvent.
 *
 * Pumping has nothing to move (posted events are queued at once) and waiting returns at once,
 * since nothing can arrive while the program waits; so a program run headless never sleeps.
 * The clipboard is a string in memory, so copy and paste work within the run.
 */
#include "platform/display/headless.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/display/backends.h"
#include "platform/toolbox/windows.h"
#include "platform/toolbox/tbtime.h"

namespace {

Point gMouse = {0, 0};        /* where the last mouse event posted put the pointer */
bool gbButtonDown = false;    /* set by mouse-down, cleared by mouse-up */
bool gbPointerPosted = false; /* a mouse event was posted since the last reset */
uint16_t gModifiers = 0;      /* modifiers of the last event posted */

void pumpInput() { displayPumpCommon(); }

void waitForInput(uint32_t nTicks) {
  if (nTicks > 0) displayNoteInputWait();
}

Point mouseLocation() { return gMouse; }

bool buttonIsDown() { return gbButtonDown; }

uint16_t modifiers() { return gModifiers; }

bool start() { return true; }

void present(bool) {}  /* the frame surface in memory is all there is to see */

std::string gClipboard;       /* the system clipboard stands in memory */

void putClipboardText(const char *pText, size_t nText) { gClipboard.assign(pText, nText); }

size_t getClipboardText(char *pBuf, size_t nCap) {
  if (pBuf && nCap) std::memcpy(pBuf, gClipboard.data(), std::min(nCap, gClipboard.size()));
  return gClipboard.size();
}

uint8_t gaKeyMap[16] = {0};  /* keys held, from the key events posted */

void setKey(unsigned code, bool bDown) {
  if (code >= 128) return;
  if (bDown) gaKeyMap[code / 8] |= static_cast<uint8_t>(1u << (code % 8));
  else gaKeyMap[code / 8] &= static_cast<uint8_t>(~(1u << (code % 8)));
}

/* The modifier keys count as held while the last event said so. */
void keyMap(uint8_t aMap[16]) {
  std::memcpy(aMap, gaKeyMap, 16);
  if (gModifiers & cmdKey) aMap[0x37 / 8] |= 1u << (0x37 % 8);
  if (gModifiers & shiftKey) aMap[0x38 / 8] |= 1u << (0x38 % 8);
  if (gModifiers & optionKey) aMap[0x3A / 8] |= 1u << (0x3A % 8);
}

void setCursor(const uint16_t *, const uint16_t *, Point, bool) {}

/* The screen is the frame surface itself. */
long readScreen(uint32_t *aPixel, long nCap, short *pWidth, short *pHeight) {
  const PixMap *pm = *tbGetFramePixMap();
  return displayCopyRows(pm->baseAddr, pm->rowBytes & rowBytesMask, pm->bounds.right - pm->bounds.left,
                         pm->bounds.bottom - pm->bounds.top, aPixel, nCap, pWidth, pHeight);
}

/* The screen in memory is as large as the frame surface starts; the frame has no caption. */
const Rect kDesktop = {0, 0, 768, 1024};
Rect gFramePlace = kDesktop;  /* where the frame was placed */
bool gbMaximized = false;

void desktopArea(Rect *pArea, short *pCaption) {
  *pArea = kDesktop;
  *pCaption = 0;
}

void placeFrame(const Rect *pBounds, bool bMaximized) {
  gbMaximized = bMaximized;
  if (bMaximized || !pBounds) gFramePlace = kDesktop;
  else gFramePlace = *pBounds;
  SetFrameSize(static_cast<short>(gFramePlace.right - gFramePlace.left),
               static_cast<short>(gFramePlace.bottom - gFramePlace.top));
}

void framePlacement(Rect *pBounds, bool *pMaximized) {
  *pBounds = gFramePlace;
  *pMaximized = gbMaximized;
}

void beep(short) {}  /* no audio */

} // namespace

const DisplayBackend kHeadlessBackend = {
    "headless", false, pumpInput, waitForInput, mouseLocation, buttonIsDown, modifiers,
    start, present, putClipboardText, getClipboardText, readScreen, keyMap, setCursor,
    desktopArea, placeFrame, framePlacement, beep, displayScriptActive,
};

namespace {
constexpr unsigned kSpaceKeyCode = 0x31;
constexpr uint32_t kMouseMovedCode = 0xFA;  /* high byte of a mouse-moved osEvt's message */
bool spaceHeld() { return (gaKeyMap[kSpaceKeyCode / 8] >> (kSpaceKeyCode % 8)) & 1; }
} // namespace

OSErr headlessPostEvent(EventKind what, uint32_t message, Point where, EventModifiers mods) {
  EventRecord event{what, message, TickCount(), where, mods};
  if (what == mouseDown && spaceHeld()) {
    gMouse = where;
    gModifiers = mods;
    gbPointerPosted = true;
    if (tbRawInput(kRawSpaceClick, where, 0)) {
      gbButtonDown = true;  /* the press goes on; its mouse-up is posted as usual */
      return noErr;
    }
  }
  if (what == keyDown && ((message & keyCodeMask) >> 8) == kSpaceKeyCode && !spaceHeld())
    tbRawInput(kRawSpaceDown, where, 0);
  OSErr err = tbQueueEvent(&event);
  if (err != noErr) return err;
  if (what == mouseDown || what == mouseUp) {
    gMouse = where;
    gbButtonDown = what == mouseDown;
    gbPointerPosted = true;
  }
  if (what == osEvt && (message >> 24) == kMouseMovedCode) {
    gMouse = where;  /* a posted move takes the pointer along, as a real one does */
    gbPointerPosted = true;
  }
  if (what == keyDown || what == autoKey || what == keyUp)
    setKey((message & keyCodeMask) >> 8, what != keyUp);
  gModifiers = mods;
  return noErr;
}

void headlessPostWheel(Point where, short delta) {
  gMouse = where;
  gbPointerPosted = true;
  tbRawInput(kRawWheel, where, delta);
}

void headlessPostMiddle(Point where) {
  gMouse = where;
  gbPointerPosted = true;
  tbRawInput(kRawMiddleDown, where, 0);
}

bool displayPostedPointer(Point *pWhere, bool *pbDown) {
  if (!gbPointerPosted) return false;
  *pWhere = gMouse;
  *pbDown = gbButtonDown;
  return true;
}

void displayForgetPostedPointer(void) { gbPointerPosted = false; }

void headlessReset(void) {
  gMouse = Point{0, 0};
  gbButtonDown = false;
  gbPointerPosted = false;
  gModifiers = 0;
  std::memset(gaKeyMap, 0, sizeof gaKeyMap);
}
