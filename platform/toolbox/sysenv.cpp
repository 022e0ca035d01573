/*
 * sysenv.cpp: the environment record and the routine table (see sysenv.h).
 */
#include "platform/toolbox/sysenv.h"

// Answers a program's questions about its machine from constants, without probing the host; the
// only state kept between calls is the counter that Gestalt raises and tbGestaltQueries reads.
OSErr SysEnvirons(short versionRequested, SysEnvRec *theWorld) {
  if (!theWorld) return paramErr;
  // Leaves before the record is cleared, so the caller's contents survive this error.
  if (versionRequested < 1) return envVersRequested;
  *theWorld = SysEnvRec{};
  theWorld->environsVersion = versionRequested > 2 ? 2 : versionRequested;
  theWorld->machineType = 0;
  theWorld->systemVersion = 0x0710;
  theWorld->processor = 0;
  theWorld->hasFPU = 1;
  theWorld->hasColorQD = 1;
  theWorld->keyBoardType = 0;
  theWorld->sysVRefNum = -1;
  // A request for 5 returns envBadVers, yet the record is fully filled as version 2.
  return versionRequested > 2 ? (OSErr)envBadVers : (OSErr)noErr;
}

namespace {
long gQueries = 0;
} // namespace

OSErr Gestalt(OSType selector, long *response) {
  // Counted before any check, so calls with a nil response or an unknown selector count too.
  gQueries++;
  if (!response) return paramErr;
  *response = 0;
  if (selector == gestaltFSAttr) {
    *response = gestaltFSExchangeFiles;
    return noErr;
  }
  if (selector == gestaltFindFolderAttr) {
    *response = gestaltFindFolderPresent;
    return noErr;
  }
  if (selector == gestaltAppleEventsAttr) {
    *response = gestaltAppleEventsPresent;
    return noErr;
  }
  // An unknown selector leaves *response at 0, set before the comparisons.
  return gestaltUndefSelectorErr;
}

long tbGestaltQueries(void) { return gQueries; }

Boolean tbRoutineAvailable(uint16_t routineNumber) {
  return routineNumber == 0xA860 || routineNumber == 0xA1AD;
}
