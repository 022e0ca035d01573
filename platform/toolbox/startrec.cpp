/*
 * startrec.cpp: the toolbox layer's start record (see startrec.h).
 */
#include "platform/toolbox/startrec.h"

#include <string.h>

namespace {

// The member defaults are the stopped state, which tbStopLayer restores by assigning a fresh
// Started. Types and command line are copied in, so those need not outlive the caller's record.
struct Started {
  bool bStarted = false;
  IdentityHookProc identity = nullptr;
  NullHookProc null = nullptr;
  ResTypeProc resType = nullptr;
  OSType aType[kStartResTypes] = {};
  char zCmdLine[kCmdLineBytes] = "";
};
Started gStarted;

} // namespace

void *identityHook(void *arg) { return arg; }

void nullHook(void) {}

void initStartHooks(StartRec *rec) {
  if (!rec) return;
  rec->identityHook = identityHook;
  rec->nullHook = nullHook;
}

void clearStartHooks(void) {
  gStarted.identity = nullptr;
  gStarted.null = nullptr;
}

int tbStartLayer(const StartRec *rec) {
  // Checked before anything is written, so a refused record leaves a running layer as it was.
  if (!rec || rec->recSize != sizeof(StartRec) || rec->version != kStartRecVersion) return 0;
  gStarted.bStarted = true;
  gStarted.identity = rec->identityHook;
  gStarted.null = rec->nullHook;
  gStarted.resType = rec->resTypeCallback;
  memcpy(gStarted.aType, rec->resTypes, sizeof gStarted.aType);
  gStarted.zCmdLine[0] = 0;
  if (rec->cmdLine) {
    /* A longer line is cut at the last whole byte that fits. */
    size_t n = strlen(rec->cmdLine);
    // One byte is kept for the closing zero: a 1500-byte line is cut to 1023.
    if (n >= sizeof gStarted.zCmdLine) n = sizeof gStarted.zCmdLine - 1;
    memcpy(gStarted.zCmdLine, rec->cmdLine, n);
    gStarted.zCmdLine[n] = 0;
  }
  tbSetScrapExchange(rec->layerCallback);
  return 1;
}

void tbStopLayer(void) {
  // Without a start, an exchange procedure installed directly through tbSetScrapExchange stays in
  // place.
  if (!gStarted.bStarted) return;
  tbSetScrapExchange(nullptr);
  gStarted = Started{};
}

Boolean tbLayerStarted(void) { return gStarted.bStarted; }

const char *tbCmdLine(void) { return gStarted.zCmdLine; }

IdentityHookProc tbIdentityHook(void) { return gStarted.identity; }

NullHookProc tbNullHook(void) { return gStarted.null; }

void tbResourceLoaded(ResType type, Ptr data, long size) {
  if (!gStarted.resType || type == 0) return;
  for (short i = 0; i < kStartResTypes; i++) {
    // A zero entry ends the list. With types A, B, 0, loading B passes index 1; a type listed
    // twice gets its first index.
    if (gStarted.aType[i] == 0) return;
    if (gStarted.aType[i] == type) {
      gStarted.resType(i, data, size);
      return;
    }
  }
}
