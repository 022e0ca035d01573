/*
 * outfiles.cpp: names, whole-file writing and opening of the export and report files (see
 * outfiles.h).
 */
#include "output/svg/outfiles.h"

#include <string.h>

#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "platform/winsvc/opener.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"

namespace {

bool allowedNameChar(unsigned char ch) {
  if (ch >= 0x80) return true;  /* accented letters of the program's set */
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
    return true;
  return strchr(" -_.+()", ch) != nullptr && ch != 0;
}

}  // namespace

void makeOutputFileName(const char *stem, long n, const char *ext, StringPtr out) {
  const size_t nExt = strlen(ext);
  /* The extension always fits, so a long name keeps its forced type. */
  const long nMax = 255 - (long)nExt;
  if (n > nMax) {
    n = nMax;
    /* A cut inside a UTF-8 sequence would leave half a character: the cut goes before it. */
    while (n > 0 && ((unsigned char)stem[n] & 0xC0) == 0x80) n--;
  }
  if (n < 0) n = 0;
  unsigned char *p = out + 1;
  for (long i = 0; i < n; i++) {
    unsigned char ch = (unsigned char)stem[i];
    if (!allowedNameChar(ch) || (i == 0 && ch == '.')) ch = '-';
    *p++ = ch;
  }
  memcpy(p, ext, nExt);
  out[0] = (unsigned char)(n + (long)nExt);
}

namespace {

int writeText(short ref, void *ctx) {
  const std::string &text = *static_cast<std::string *>(ctx);
  long count = (long)text.size();
  return count == 0 || writeDocFile(ref, &count, text.data()) == 1;
}

}  // namespace

int writeWholeFile(ConstStringPtr name, short vol, long dirID, const std::string &text) {
  /* The text goes to a temporary file that takes the name only once it is complete, so a
     failed write leaves the earlier file of that name as it was. */
  OSErr err = noErr;
  if (writeFileThroughTemp(name, vol, dirID, kTextFileKind, kBufNone, writeText,
                           const_cast<std::string *>(&text), &err))
    return 1;
  if (err != noErr) reportFileError(err, kFileOpWrite, name, vol, dirID);
  return 0;
}

std::string outputFilePath(ConstStringPtr name, short vol, long dirID) {
  FSSpec spec;
  if (FSMakeFSSpec(vol, (int32_t)dirID, name, &spec) != noErr) return std::string();
  char path[4096];
  if (FSpGetPath(&spec, path, sizeof path) != noErr) return std::string();
  return path;
}

int openOutputFile(ConstStringPtr name, short vol, long dirID) {
  const std::string path = outputFilePath(name, vol, dirID);
  if (path.empty()) return 0;
  return openFileAtAnchor(path.c_str(), nullptr) == kOpenerStarted;
}
