// fuzz_marker_check.cpp: a whole marker file read from a memory stream into a new current
// marker, then what `marker --check` and `marker --nest` do with an accepted one before and
// after they nest it: the counts and saved versions the check reports, the placement a job
// keeps (taken and laid again), and the independent layout check of the placed pieces. None of
// it may crash, throw or leave memory allocated, whatever the file holds.
#include "marker/files/fuzz/markerfuzz.h"
#include "marker/files/mrkfile.h"
#include "marker/files/mrkkept.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestcommand.h"
#include "marker/nesting/nestsnapshot.h"
#include "patmodel/garment.h"

namespace {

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
  return fuzzMarkerRun(data, size, [](const uint8_t *bytes, size_t n) {
    MrkDoc **doc = fuzzReadMarkerBytes(bytes, n);
    if (!doc) return;
    volatile long figures = checkFigures(doc);
    (void)figures;
    checkMarkerLayout(doc);
    /* The placement a nesting job keeps, laid again as a failed run lays it. */
    if (PlacementSnapshot *s = takePlacementSnapshot(doc)) {
      if (restorePlacementSnapshot(s, doc)) checkMarkerLayout(doc);
      freePlacementSnapshot(s);
    }
    disposeMarkerDoc(doc);
  });
}
