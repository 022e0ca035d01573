/*
 * layerinfo.cpp: routines of the layer and the version texts (see layerinfo.h).
 *
 * 'vers' layout (bytes): 0-2 major, minor and fix number, 3 zero, 4-5 region code, then the
 * short and the long version text, length-prefixed.
 */
#include "services/util/layerinfo.h"

#include <string.h>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sysenv.h"

int isToolboxRoutineNumber(unsigned short routineNumber) { return (routineNumber & 0x0800) != 0; }

int numLayerRoutines(void) {
  return tbRoutineAvailable(0xAA6E) == tbRoutineAvailable(0xA86E) ? 0x200 : 0x400;
}

Boolean layerRoutineAvailable(unsigned short routineNumber) {
  if (isToolboxRoutineNumber(routineNumber) && (routineNumber & 0x07FF) >= numLayerRoutines())
    return 0;
  return tbRoutineAvailable(routineNumber);
}

short gWinVersion = 0;

void checkWindowsVersion(void) { gWinVersion = 4; }

void getVersionInfo(StringPtr versionText, StringPtr hotFixText, StringPtr thirdText) {
  if (versionText) versionText[0] = 0;
  if (hotFixText) hotFixText[0] = 0;
  if (thirdText) thirdText[0] = 0;
  Handle hVers = GetResource(kVersionResType, 1);
  long size = hVers ? GetHandleSize(hVers) : 0;
  const unsigned char *p = hVers ? reinterpret_cast<const unsigned char *>(*hVers) : nullptr;
  if (size < 7) return;
  long at = 6;
  long nShort = p[at];
  if (at + 1 + nShort > size) return;
  if (versionText) memcpy(versionText, p + at, (size_t)nShort + 1);
  at += 1 + nShort;
  if (at >= size) return;
  long nLong = p[at];
  if (at + 1 + nLong > size) return;
  if (thirdText) memcpy(thirdText, p + at, (size_t)nLong + 1);
}
