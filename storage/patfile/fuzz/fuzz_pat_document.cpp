// fuzz_pat_document.cpp: a whole pattern document file (header, index, pattern, image and
// annotation records, saved states, settings, trailer) read from a memory stream into a new
// document. A refused file must leave nothing behind once the document is disposed; an
// accepted one must be a consistent document that writes, reads back and writes the same
// bytes again. The same bytes are then read through the object tables: every pattern of the
// table (the first few), and some patterns by id with their deferred copies, annotations and
// images, each into a new document that must be consistent and leave nothing behind.
#include <cstdlib>
#include <vector>

#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/pattables.h"
#include "storage/patfile/pendinglinks.h"

namespace {

/* Reads bytes into a new current document; nil when refused (the document disposed). */
PatDoc **readBytes(const uint8_t *data, size_t size) {
  PatDoc **doc = newPatDoc();
  if (!doc) return nullptr;
  gCurPatDoc = doc;
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, data, (long)size);
  int ok = 0;
  if (ref) {
    ok = readPatDoc(ref);
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  if (!ok) {
    disposePatDoc(doc);
    gCurPatDoc = nullptr;
    return nullptr;
  }
  return doc;
}

std::vector<uint8_t> writeCurrent(bool *ok) {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  *ok = ref && writePatDoc(ref);
  std::vector<uint8_t> out;
  if (ref) {
    out.assign(mem.aData, mem.aData + mem.nLen);
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  return out;
}

/* Reads through the object tables of the bytes, when they open. */
void readByTables(const uint8_t *data, size_t size) {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, data, (long)size);
  if (!ref) return;
  if (readPatObjTables(ref)) {
    PatDoc **doc = newPatDoc();
    if (doc) {
      gCurPatDoc = doc;
      readAllTablePats(ref);
      resolveDeferredLinks(nullptr, ref);
      if (!checkPatDoc(doc)) std::abort();
      disposePatDoc(doc);
    }
    const SectionIndexList &pats = gPatObjTables[kIndexPats];
    for (int i = 0; i < 2 * pats.count && i < 6; i++) {
      doc = newPatDoc();
      if (!doc) break;
      gCurPatDoc = doc;
      int32_t id = pats.entries[i / 2].id;
      if (readTablePatById(id, (Boolean)(i & 1), ref) == 1)
        resolveDeferredLinks((*doc)->firstPat, ref);
      /* ids the tables may not hold, and the objects alone */
      readTableAnnotById(id, ref);
      readTableImageById(id, ref);
      resolveDeferredLinks(nullptr, ref);
      if (!checkPatDoc(doc)) std::abort();
      disposePatDoc(doc);
    }
  }
  freePatObjTables();
  freePendingLinks();
  closeDocFile(ref, 0);
  memStreamFree(&mem);
}

}  // namespace

int fuzz_pat_document(const uint8_t *data, size_t size) {
  static bool primed = false;
  long quiet = gQuietAlerts;
  gQuietAlerts = 1;
  if (!primed) {
    /* What lasts for the program once made: the string list of the first message, and the
       toolbox's default port, made on the first use of a region. */
    PatDoc **d = readBytes(data, 0);
    (void)d;
    internalMessageC("");
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
    primed = true;
  }
  long before = tbMemLiveBlocks();
  PatDoc **cur = gCurPatDoc;
  PatDoc **doc = readBytes(data, size);
  if (doc) {
    if (!checkPatDoc(doc)) std::abort();
    bool ok1 = false, ok2 = false;
    std::vector<uint8_t> first = writeCurrent(&ok1);
    PatDoc **again = ok1 ? readBytes(first.data(), first.size()) : nullptr;
    gCurPatDoc = again ? again : doc;
    if (ok1 && !again) std::abort();  /* what the writer wrote must read back */
    if (again) {
      std::vector<uint8_t> second = writeCurrent(&ok2);
      if (!ok2 || second != first) std::abort();
      disposePatDoc(again);
    }
    gCurPatDoc = doc;
    disposePatDoc(doc);
  }
  readByTables(data, size);
  gCurPatDoc = cur;
  gMemFailed = 0;
  alertLogClear();
  clearMessageLog();
  gQuietAlerts = quiet;
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
