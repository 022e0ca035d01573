// fuzz_marker_file.cpp: a whole marker file read from a memory stream into a new current
// marker. An accepted marker must hold together (every reference inside its own lists, every
// count its list's length), write, and read back what it wrote; nothing may stay allocated
// either way.
#include <cstdlib>
#include <set>
#include <vector>

#include "marker/files/fuzz/markerfuzz.h"
#include "marker/files/mrkfile.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "patmodel/current.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/patfile/pendinglinks.h"

namespace {

bool markerHolds(MrkDoc **doc) {
  std::set<Handle> outlines, entries, garments;
  /* A rebuilt entry's old records are emptied and stay listed until the marker goes (every
     reader of the list passes over empty ones); what an entry names must hold data. */
  for (MrkListNode **n = (*doc)->outlines; n; n = (*n)->next) {
    PieceOutlineRec **o = (PieceOutlineRec **)(*n)->item;
    if (!outlineHoldsData(o)) continue;
    if (!(*o)->main || (*o)->main->count < 0) return false;
    outlines.insert((Handle)o);
  }
  int32_t gc = 0, pc = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next, gc++) garments.insert((Handle)g);
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next, pc++) entries.insert((Handle)e);
  if (gc != (*doc)->garmentCount || pc != (*doc)->pieceCount) return false;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    MPieceRec *r = *e;
    if (!garments.count((Handle)r->garment)) return false;
    if (r->partner && !entries.count((Handle)r->partner)) return false;
    if (r->outline && !outlines.count((Handle)r->outline)) return false;
    for (PieceOutlineRec **o : r->orientOutlines)
      if (o && !outlines.count((Handle)o)) return false;
  }
  return true;
}

std::vector<uint8_t> writeCurrent(bool *ok) {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  *ok = ref && writeMarkerDoc(ref);
  std::vector<uint8_t> out;
  if (ref) {
    out.assign(mem.aData, mem.aData + mem.nLen);
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  return out;
}

}  // namespace

int fuzz_marker_file(const uint8_t *data, size_t size) {
  return fuzzMarkerRun(data, size, [](const uint8_t *bytes, size_t n) {
    MrkDoc **doc = fuzzReadMarkerBytes(bytes, n);
    if (!doc) return;
    if (!markerHolds(doc)) std::abort();
    bool ok = false;
    std::vector<uint8_t> first = writeCurrent(&ok);
    /* A marker that holds placed pieces is refused by the writer, with a message. */
    if (ok) {
      MrkDoc **again = fuzzReadMarkerBytes(first.data(), first.size());
      if (!again) std::abort();  /* what the writer wrote must read back */
      if (!markerHolds(again)) std::abort();
      disposeMarkerDoc(again);
    }
    disposeMarkerDoc(doc);
  });
}
