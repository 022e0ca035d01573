/*
 * versioninfo.cpp: reading the program's version resource (see versioninfo.h).
 *
 * 'vers' layout (bytes): 0-2 major, minor and fix number, 3 zero, 4-5 region code (big-endian),
 * then the short and the long version text, length-prefixed.
 */
#include "services/util/versioninfo.h"

#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"

short gRegionCode = 0;

short getVersRegionCode(void) {
  Handle hVers = GetResource(kVersionResType, 1);
  /* A resource too short to hold the field counts as missing rather than being read past. */
  if (!hVers || GetHandleSize(hVers) < 6) return 0;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(*hVers);
  return static_cast<short>((p[4] << 8) | p[5]);
}
