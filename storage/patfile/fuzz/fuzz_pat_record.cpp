// fuzz_pat_record.cpp: one pattern record read from a memory stream holding the input, into a
// document of its own. The first byte chooses the file version the record is read as. A
// refused record must leave the document without a pattern; a record read must give a pattern
// that keeps the list invariants and, written again, reads back to the same bytes. Nothing may
// stay allocated.
#include <cstdlib>
#include <vector>

#include "patmodel/current.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileheader.h"
#include "storage/patfile/patrecord.h"
#include "storage/patfile/pendinglinks.h"

namespace {

/* The record written from the first pattern of the current document; empty on failure. */
std::vector<unsigned char> rewrite() {
  MemStreamRec mem;
  std::vector<unsigned char> out;
  short ref = memStreamOpen(&mem, nullptr, 0);
  if (ref == 0) return out;
  Boolean skip;
  if (writePat((*gCurPatDoc)->firstPat, ref, &skip)) out.assign(mem.aData, mem.aData + mem.nLen);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  return out;
}

/* readPat over bytes into the current document: 1 when a pattern was added. */
int readBytes(const unsigned char *data, long size) {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, data, size);
  if (ref == 0) return 0;
  int ok = readPat(ref);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  return ok;
}

/* What the document reader does for a record read alone: no parent and no group exist. */
void dropLinks() {
  PatRec **pat = (*gCurPatDoc)->firstPat;
  if (gPendingLinks[kPendingCopies].count > 0) (*pat)->attrs &= (uint8_t)~kAttrLinkedCopy;
  resetPendingLinks();
  disposePatInfoBlock(pat);
  gGroupIdsPending = 0;
}

}  // namespace

int fuzz_pat_record(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static const long kVersions[] = {kCurFileVersion, 3005, 3012, 3030, 3036, 3110, 3127};
  static bool portMade = false;
  if (!portMade) {  /* the toolbox's default port lasts for the program */
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
    portMade = true;
  }
  long before = tbMemLiveBlocks();
  long quiet = gQuietAlerts;
  long version = gReadFileVersion;
  PatDoc **saved = gCurPatDoc;
  gQuietAlerts = 1;
  gReadFileVersion = kVersions[data[0] % (sizeof kVersions / sizeof kVersions[0])];
  gCurPatDoc = newPatDoc();
  if (gCurPatDoc != nullptr) {
    resetPendingLinks();
    int ok = readBytes(data + 1, (long)size - 1);
    if (!ok && ((*gCurPatDoc)->firstPat != nullptr || gPendingLinks[kPendingCopies].count != 0))
      std::abort();
    if (ok) {
      dropLinks();
      if (!checkPatList((*gCurPatDoc)->firstPat)) std::abort();
      gReadFileVersion = kCurFileVersion;
      std::vector<unsigned char> once = rewrite();
      if (once.empty()) std::abort();
      if (!readBytes(once.data(), (long)once.size())) std::abort();
      dropLinks();
      if (rewrite() != once) std::abort();
    }
    freePendingLinks();
    disposePatDoc(gCurPatDoc);
  }
  gCurPatDoc = saved;
  alertLogClear();
  gQuietAlerts = quiet;
  gReadFileVersion = version;
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
