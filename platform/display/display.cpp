/*
 * display.cpp: the choice of display backend (see display.h).
 *
 * The choice is made once, at start, before the first event is read, and kept for the run. The
 * table lists the backends in order of preference: SDL, taken when a display is there, then
 * headless.
 */
#include "platform/display/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/display/backends.h"

namespace {

const DisplayBackend *const kaBackend[] = {&kSdlBackend, &kHeadlessBackend};

/* The backend VESTAMO_DISPLAY names when it starts, else the first of the table that starts.
 * A name we do not have, or a backend that cannot start here, falls back the same way: a
 * program that cannot show its screen should still run. Headless always starts. */
const DisplayBackend *chooseBackend() {
  const char *zWanted = std::getenv("VESTAMO_DISPLAY");
  for (const DisplayBackend *pBackend : kaBackend) {
    if (zWanted && std::strcmp(pBackend->zName, zWanted) == 0 && pBackend->xStart()) return pBackend;
  }
  for (const DisplayBackend *pBackend : kaBackend)
    if (pBackend->xStart()) return pBackend;
  return &kHeadlessBackend;
}

std::deque<std::string> gaDropped;  /* dropped paths not yet taken, oldest first */

} // namespace

void displayStart(void) {
  static const DisplayBackend *pChosen = nullptr;
  if (!pChosen) pChosen = chooseBackend();
  installDisplayBackend(pChosen);
}

const char *displayBackendName(void) { return displayBackend()->zName; }

void displayPresent(void) { displayBackend()->xPresent(true); }

long displayReadScreen(uint32_t *aPixel, long nCap, short *pWidth, short *pHeight) {
  return displayBackend()->xReadScreen(aPixel, nCap, pWidth, pHeight);
}

long displayCopyRows(const void *pBase, long rowBytes, int width, int height, uint32_t *aPixel,
                     long nCap, short *pWidth, short *pHeight) {
  *pWidth = static_cast<short>(width);
  *pHeight = static_cast<short>(height);
  long n = 0;
  for (int y = 0; y < height; y++) {
    const uint8_t *pRow = static_cast<const uint8_t *>(pBase) + y * rowBytes;
    for (int x = 0; x < width && n < nCap; x++, n++) std::memcpy(&aPixel[n], pRow + 4 * x, 4);
  }
  return n;
}

void displayQueueDroppedFile(const char *zPath) { gaDropped.emplace_back(zPath); }

Boolean displayNextDroppedFile(char *zPath, size_t nCap) {
  if (gaDropped.empty() || nCap == 0) return 0;
  size_t n = std::min(nCap - 1, gaDropped.front().size());
  std::memcpy(zPath, gaDropped.front().data(), n);
  zPath[n] = 0;
  gaDropped.pop_front();
  return 1;
}
