// fuzz_marker_check.cpp: a whole marker file read from a memory stream into a new current
// marker, then what `marker --check` and `marker --nest` do with an accepted one before and
// after they nest it: the counts and saved versions the check reports, the placement a job
// keeps (taken and laid again), and the independent layout check of the placed pieces. None of
// it may crash, throw or leave memory allocated, whatever the file holds.
#include <cstdlib>

#include "marker/files/mrkfile.h"
#include "marker/files/mrkkept.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestcommand.h"
#include "marker/nesting/nestsnapshot.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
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

/* Reads bytes into a new current marker; nil when refused (the marker disposed). */
MrkDoc **readBytes(const uint8_t *data, size_t size) {
  MrkDoc **doc = newMarkerDoc();
  if (!doc) return nullptr;
  gCurMarker = doc;
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, data, (long)size);
  int ok = 0;
  if (ref) {
    ok = readMarkerDoc(ref);
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  if (!ok) {
    disposeMarkerDoc(doc);
    return nullptr;
  }
  return doc;
}

/* What the check reports of an accepted marker, walked as it walks it. */
long checkFigures(MrkDoc **doc) {
  long n = 0;
  for (MrkListNode **l = (*doc)->outlines; l; l = (*l)->next) n++;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if ((*g)->garmentRec) n += (*(*g)->garmentRec)->sizeCount;
  for (MrkListNode **l = (*doc)->listByLeft; l; l = (*l)->next)
    n += ((*(PatInstance **)(*l)->item)->flags & kInstHidden) ? 1 : 2;
  for (MrkVersionRec *v = (*doc)->versions; v; v = v->next)
    n += mrkVersionKept(v, (*doc)->versionPieceCount).efficiency > 0 ? 1 : 0;
  return n;
}

}  // namespace

int fuzz_marker_check(const uint8_t *data, size_t size) {
  static bool primed = false;
  long quiet = gQuietAlerts;
  int answer = gQuestionAnswer;
  gQuietAlerts = 1;
  gQuestionAnswer = 1;
  if (!primed) {
    /* What lasts for the program once made: the size tables and the string lists of the
       first messages. */
    if (!initSizeTables()) std::abort();
    MrkDoc **d = readBytes(data, 0);
    (void)d;
    freePendingLinks();
    primed = true;
  }
  long before = tbMemLiveBlocks();
  MrkDoc **saved = gCurMarker;
  MrkDoc **doc = readBytes(data, size);
  if (doc) {
    volatile long figures = checkFigures(doc);
    (void)figures;
    const LayoutReport first = checkMarkerLayout(doc);
    /* The placement a nesting job keeps, laid again as a failed run lays it. */
    if (PlacementSnapshot *s = takePlacementSnapshot(doc)) {
      if (restorePlacementSnapshot(s, doc)) {
        const LayoutReport again = checkMarkerLayout(doc);
        (void)again;
      }
      freePlacementSnapshot(s);
    }
    (void)first;
    disposeMarkerDoc(doc);
  }
  gCurMarker = saved;
  gCurGarment = nullptr;
  gCurPatDoc = nullptr;
  freePendingLinks();  /* the link tables a read made are not kept between inputs */
  gMemFailed = 0;
  alertLogClear();
  clearMessageLog();
  clearQuestionLog();
  gQuietAlerts = quiet;
  gQuestionAnswer = answer;
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
