/*
 * fileheader.cpp: writing and checking the native file header (layout in fileheader.h).
 *
 * The acceptance test reads nothing beyond the header, so a refused file leaves no partly read
 * document behind; a header cut short is refused like a file too old to read.
 */
#include "storage/files/fileheader.h"

#include <stdio.h>

#include "platform/toolbox/pstrings.h"
#include "services/util/environment.h"
#include "services/ui/messages.h"
#include "storage/files/fileerrors.h"
#include "storage/files/primitives.h"

long gReadFileVersion = kCurFileVersion;
long gWriteFileVersion = kCurFileVersion;

int writeFileHeader(short ref) {
  gWriteFileVersion = kCurFileVersion;
  return writeBEShort(static_cast<int16_t>(kCurFileVersion), ref) && writeFileByte(gNeedsFPU, ref);
}

long readFileHeader(short ref) {
  int16_t stored = 0;
  if (!readBEShort(&stored, ref)) return -1;
  /* Versions are unsigned, so that no stored value reads as the -1 of a short read. */
  long version = static_cast<uint16_t>(stored);
  if (version >= kFlagByteVersion) {
    uint8_t flags = 0;
    if (!readFileByte(&flags, ref)) return -1;
  }
  return version;
}

int acceptFileHeader(short ref, unsigned char c1, unsigned char c2, unsigned char c3,
                     short tagMessage, long *versionOut) {
  *versionOut = -1;
  long version = readFileHeader(ref);
  if (version >= kMinFileVersion) {
    unsigned char t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    if (!readFileTag(&t1, &t2, &t3, &t4, ref)) {
      version = -1;  /* cut short inside the tag: as damaged as a missing version */
    } else if (t1 != c1 || t2 != c2 || t3 != c3) {
      doMessage(tagMessage);
      return 0;
    }
  }
  if (version < kMinFileVersion) {
    const unsigned char aEmpty[] = {0};
    fileErrorMessage(kErrVersionTooOld, aEmpty);
    return 0;
  }
  if (version > kCurFileVersion) {
    char aText[40];
    Str255 param;
    snprintf(aText, sizeof aText, "(version %ld)", version);
    CopyCStringToPascal(aText, param);
    fileErrorMessage(kErrVersionTooNew, param);
    return 0;
  }
  gReadFileVersion = version;
  *versionOut = version;
  return 1;
}
