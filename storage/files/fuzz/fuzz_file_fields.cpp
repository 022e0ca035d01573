// fuzz_file_fields.cpp: a native file's header and fields read from a memory stream holding the
// input. The header is offered to the acceptance test of each document kind, then read again
// and followed by fields, each chosen by a kind byte read from the file itself, until a read
// fails: the file describes its own layout, so any mutation stays a readable file. Counts and
// sizes read from the file are bounded by what is left of it, as the readers' own checks do.
#include <cstdlib>
#include <vector>

#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"

namespace {

/* One field of the kind given; 0 when a read failed. */
int readField(uint8_t kind, short ref, long left) {
  switch (kind % 12) {
    case 0: { uint8_t b; return readFileByte(&b, ref); }
    case 1: { int16_t v; return readBEShort(&v, ref); }
    case 2: { int32_t v; return readBELong(&v, ref); }
    case 3: { double v; return readBEDouble(&v, ref); }
    case 4: { DRect r; return readBEDRect(&r, ref); }
    case 5: { Rect r; return readBERect(&r, ref); }
    case 6: { TextStyle s; return readTextStyle(&s, ref); }
    case 7: { Str255 s; return readPString(s, ref); }
    case 8: {
      char *name = readName(ref);
      if (name == kReadNameFailed) return 0;
      if (name) DisposePtr(name);
      return 1;
    }
    case 9: {  // a count, then that many points
      int16_t n;
      if (!readBEShort(&n, ref) || n < 0 || n > left / 16) return 0;
      std::vector<DPoint> a((size_t)n + 1);
      return readBEDPointArray(a.data(), n, ref);
    }
    case 10: {  // a size, then a handle of that many bytes
      int32_t n;
      if (!readBELong(&n, ref) || n < 0 || n > left) return 0;
      Handle h = readNewHandle(n, ref);
      if (!h) return 0;
      DisposeHandle(h);
      return 1;
    }
    default: {
      unsigned char c1, c2, c3, c4;
      return readFileTag(&c1, &c2, &c3, &c4, ref);
    }
  }
}

}  // namespace

int fuzz_file_fields(const uint8_t *data, size_t size) {
  long before = tbMemLiveBlocks();
  long quiet = gQuietAlerts;
  gQuietAlerts = 1;
  alertLogClear();
  static const char kTags[][4] = {"PAT", "GAR", "GRL"};
  for (const char *tag : kTags) {
    MemStreamRec mem;
    short ref = memStreamOpen(&mem, data, (long)size);
    if (!ref) continue;
    long version = 0;
    acceptFileHeader(ref, tag[0], tag[1], tag[2], kMsgNotPatDoc, &version);
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, data, (long)size);
  if (ref) {
    long version = readFileHeader(ref);
    if (version < -1 || version > 65535) std::abort();
    for (int field = 0; field < 4096; field++) {
      uint8_t kind;
      if (!readFileByte(&kind, ref) || !readField(kind, ref, (long)size - mem.iPos)) break;
    }
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  alertLogClear();
  gQuietAlerts = quiet;
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
