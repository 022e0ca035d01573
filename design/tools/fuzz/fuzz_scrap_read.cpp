// fuzz_scrap_read.cpp: a scrap pasted into an empty document of its own. The first byte chooses
// what the rest is: 0, a whole scrap file as it lies in the preferences folder (the envelope and
// its checksum are then tested first); any other value, a payload that is wrapped in a fresh
// envelope first, so that the record readers behind the checksum are reached. A refused scrap
// must leave the document exactly as it was; a pasted one must keep the document's invariants.
// Nothing may stay allocated.
#include <cstdlib>
#include <vector>

#include "design/tools/scrap.h"
#include "design/tools/scrapfile.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"

int fuzz_scrap_read(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static bool portMade = false;
  if (!portMade) {  /* the toolbox's default port lasts for the program */
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
    portMade = true;
  }
  std::vector<uint8_t> file;
  if (data[0] == 0) {
    file.assign(data + 1, data + size);
  } else {
    file.resize(kScrapHeaderSize + size - 1);
    std::copy(data + 1, data + size, file.begin() + kScrapHeaderSize);
    makeScrapHeader(kScrapMagic, file.data() + kScrapHeaderSize, (long)size - 1, file.data());
  }
  long before = tbMemLiveBlocks();
  long quiet = gQuietAlerts;
  PatDoc **saved = gCurPatDoc;
  gQuietAlerts = 1;
  gCurPatDoc = newPatDoc();
  if (gCurPatDoc != nullptr) {
    PatDoc **doc = gCurPatDoc;
    const int32_t nextPat = (*doc)->nextPatId, nextAnnot = (*doc)->nextAnnotId;
    int ok = readScrapBytesIntoDoc(file.data(), (long)file.size());
    if (gCurPatDoc != doc) std::abort();
    DocObjLists *lists = *(*doc)->objLists;
    if (!ok && ((*doc)->firstPat || lists->annots || lists->constrLines ||
                (*doc)->nextPatId != nextPat || (*doc)->nextAnnotId != nextAnnot))
      std::abort();
    if (!checkPatDoc(doc)) std::abort();
    disposePatDoc(doc);
  }
  gCurPatDoc = saved;
  alertLogClear();
  gQuietAlerts = quiet;
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
