/*
 * display.cpp: the choice of display backend (see display.h).
 *
 * The choice is made on first use, before the first event is read, and kept for the run. The
 * table lists the backends in order of preference; an SDL backend will go in front of headless
 * and be taken when a display is there.
 */
#include "platform/display/display.h"

#include <cstdlib>
#include <cstring>

#include "platform/display/backend.h"

namespace {

const DisplayBackend *const kaBackend[] = {&kHeadlessBackend};

const DisplayBackend *gpBackend = nullptr;  /* chosen on first use */

/* The backend VESTAMO_DISPLAY names, else the first of the table. A name we do not have falls
 * back to that too: a program that cannot show its screen should still run. */
const DisplayBackend *chooseBackend() {
  const char *zWanted = std::getenv("VESTAMO_DISPLAY");
  for (const DisplayBackend *pBackend : kaBackend) {
    if (zWanted && std::strcmp(pBackend->zName, zWanted) == 0) return pBackend;
  }
  return kaBackend[0];
}

} // namespace

const DisplayBackend *displayBackend(void) {
  if (!gpBackend) gpBackend = chooseBackend();
  return gpBackend;
}

const char *displayBackendName(void) { return displayBackend()->zName; }
