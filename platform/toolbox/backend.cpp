/*
 * backend.cpp: the display backend in use, and the one without a screen that stands in until
 * the program installs its own (see backend.h).
 */
#include "platform/toolbox/backend.h"

namespace {

void noPumpInput() {}
void noWaitForInput(uint32_t) {}
Point noMouseLocation() { return Point{0, 0}; }
bool noButtonIsDown() { return false; }
uint16_t noModifiers() { return 0; }
bool noStart() { return true; }
void noPresent(bool) {}
void noPutClipboardText(const char *, size_t) {}
size_t noGetClipboardText(char *, size_t) { return 0; }
long noReadScreen(uint32_t *, long, short *pWidth, short *pHeight) {
  *pWidth = 0;
  *pHeight = 0;
  return 0;
}
void noKeyMap(uint8_t aMap[16]) {
  for (int i = 0; i < 16; i++) aMap[i] = 0;
}
void noSetCursor(const uint16_t[16], const uint16_t[16], Point, bool) {}

const DisplayBackend kNoScreenBackend = {
    "none", false, noPumpInput, noWaitForInput, noMouseLocation, noButtonIsDown, noModifiers,
    noStart, noPresent, noPutClipboardText, noGetClipboardText, noReadScreen, noKeyMap,
    noSetCursor,
};
const DisplayBackend *gpBackend = &kNoScreenBackend;

}  // namespace

const DisplayBackend *displayBackend(void) { return gpBackend; }

void installDisplayBackend(const DisplayBackend *pBackend) {
  gpBackend = pBackend ? pBackend : &kNoScreenBackend;
}
