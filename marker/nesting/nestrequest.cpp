/*
 * nestrequest.cpp: the request list, building and freeing requests (nestrequest.h).
 */
#include "marker/nesting/nestrequest.h"

#include <math.h>

#include <initializer_list>

#include "marker/model/markerhooks.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestconstraints.h"
#include "marker/nesting/nestheld.h"
#include "marker/nesting/nestpolygons.h"
#include "marker/nesting/nestsections.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

// Builds the requests that describe a marker to the nesting engine and keeps them in a linked
// list, newest first. buildNestRequest makes a record for the current marker, fills it stage by
// stage and returns its run id, or -1 after releasing it when a stage fails. A request with a new
// id is linked at once, while one that reuses the newest id stays outside the list until it is
// complete and then takes the place of the head. The find functions walk the same list by id,
// thread, marker or busy state.
NestRequest *gNestRequests = nullptr;
// The id the next new request gets; the newest one given out is therefore this minus 1.
int32_t gNestRunCounter = 0;
int32_t gNestSectionsAtStart = 0;

namespace {

// Indexed by product choice: choice 3 gives code 2 and choice 7 gives code 13. The order matters,
// since nestProductCode looks codes up by position.
const int32_t kProductCodes[kNestProductChoices] = {0, 1,  3,  2,  4,  5,  6,  13, 7, 8,
                                                    9, 10, 11, 12, 15, 16, 18, 19, 17};

template <typename T>
T *clearedArray(int32_t n) {
  // At least one element is allocated even for n 0, so a null result means failure and not an
  // empty array.
  return (T *)NewPtrClear((Size)(n > 0 ? n : 1) * (Size)sizeof(T));
}

}  // namespace

int32_t nestProductCode(int32_t productIndex) {
  if (productIndex < 0 || productIndex >= kNestProductChoices) return -1;
  return kProductCodes[productIndex];
}

NestRequest *newNestRequest(uint8_t newId) {
  NestRequest *r = newNestRequestRecord(gCurMarker);
  if (!r) return nullptr;
  if (newId) {
    r->runId = gNestRunCounter++;
    r->next = gNestRequests;
    gNestRequests = r;
  } else {
    // Shares the id of the newest request and is not linked, so until replaceNewestNestRequest
    // runs a search by that id still finds the old one.
    r->runId = gNestRunCounter - 1;
  }
  return r;
}

void replaceNewestNestRequest(NestRequest *req) {
  NestRequest *old = gNestRequests;
  // The head must be the request being replaced. With a list of ids 5 and 4, the new request 5
  // takes over the link to 4 before the old 5 is freed.
  req->next = old ? old->next : nullptr;
  if (old) freeNestRequestRecord(old);
  gNestRequests = req;
}

int allocNestResults(NestRequest *req) {
  const int32_t n = req->polyCount;
  req->outPlaced = clearedArray<int32_t>(n);
  req->outX = clearedArray<double>(n);
  req->outY = clearedArray<double>(n);
  req->outRot = clearedArray<double>(n);
  req->outFlip = clearedArray<int32_t>(n);
  // Arrays that were made before a failure stay attached to the request, which buildNestRequest
  // then releases.
  for (void *p : {(void *)req->outPlaced, (void *)req->outX, (void *)req->outY,
                  (void *)req->outRot, (void *)req->outFlip})
    if (allocFailed(p)) return 0;
  return 1;
}

int setNestSurface(NestRequest *req) {
  MrkDoc **doc = req->marker;
  const bool folded = nestFolded(doc);
  const MrkParamRec *p = doc && (*doc)->params ? *(*doc)->params : nullptr;
  // Folded fabric is described opened out: a width of 75 becomes 150. A length of 0 stands for a
  // marker with no maximum length.
  req->surfaceWidth = nestFabricWidth(doc) * (folded ? 2.0 : 1.0);
  req->surfaceLength = p && p->maxLength > 0.0 ? p->maxLength / 10.0 : 0.0;
  req->xRepeat = p ? p->stripeRepeatX / 10.0 : 0.0;
  req->yRepeat = p ? p->stripeRepeatY / 10.0 : 0.0;
  // A repeat along x decides alone, whatever the y repeat is. With stripeRepeatX 0 and
  // stripeRepeatY 50, yRepeat is 5 and the type is 1.
  if (fabs(req->xRepeat) >= 0.0001) req->patternType = 2;
  else if (fabs(req->yRepeat) >= 0.0001) req->patternType = 1;
  else req->patternType = 0;
  req->layerType = folded ? 1 : 0;
  req->lengthOption = 0;
  return 1;
}

/* Everything that fills a request after its record is made: 1, or 0 on failure. */
static int fillNestRequest(NestRequest *req, int32_t timeMin, double minYield,
                           int32_t versionLimit, int32_t productIndex, int32_t stopYieldPct,
                           int32_t combiType, int32_t heldCount, HeldMemberRec *heldMembers) {
  MrkDoc **doc = req->marker;
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m) return 0;
  req->window = gMrkShellHooks.findMarkerWindow ? gMrkShellHooks.findMarkerWindow(doc) : nullptr;
  req->errorBeeped = 0;
  req->passCount = kNestPasses;
  // The record takes the caller's array itself, not a copy, so it must stay allocated while the
  // record points to it.
  m->heldCount = heldCount;
  m->heldMembers = heldMembers;
  if (!buildNestPolygons(req) || !allocNestResults(req) || !setNestSurface(req) ||
      !buildNestConstraints(req))
    return 0;

  // Type 0 leaves the choice open: a marker with more than one section is treated as type 1, and
  // one with a single section stays 0.
  int32_t c = combiType;
  if (c == 1 || (c == 0 && m->sectionCount > 1)) {
    spreadSectionGroups(req);
    c = 1;
  }
  if (!restoreHeldMembers(heldCount, heldMembers, req)) return 0;
  // When held pieces may turn on their own, each simultaneous-rotation list is resized to exactly
  // its count of 4-byte entries.
  if (!m->nestTurnWithAnchor) {
    for (int32_t k = 0; k < req->constraintCount; k++) {
      NestConstraint &cr = req->constraints[k];
      if (cr.type != SIMULT_ROTATION || !cr.data) continue;
      SimultRotationData *d = (SimultRotationData *)cr.data;
      if (d->polygons && d->count > 0) SetPtrSize((Ptr)d->polygons, (Size)d->count * 4);
    }
  }
  req->productPieces = 1;
  /* Mix combination lays every polygon as one group. */
  if (gNestSectionsAtStart < 2 && c == 2)
    for (int32_t i = 0; i < req->polyCount; i++) req->placeGroups[i] = 1;
  // Equal groups throughout give type 2 whatever was asked: groups 1, 1, 1 become 2, while 1, 1, 2
  // keep c. A request with one polygon or none also counts as equal.
  bool allEqual = true;
  for (int32_t i = 1; i < req->polyCount && allEqual; i++)
    allEqual = req->placeGroups[i] == req->placeGroups[i - 1];
  req->combiType = allEqual ? 2 : c;
  // Only product choice 1 has code 1; the other choices, and an index out of range, give 20.
  req->productType = nestProductCode(productIndex) == 1 ? 1 : 20;
  req->timeLimitMin = timeMin;
  req->minYield = minYield;
  req->stopYield = (double)stopYieldPct;

  /* The versions of an earlier run are dropped; the new ones hold a placement per polygon. */
  disposeVersionList(doc);
  // The best version may point into the list just dropped, so it is cleared with it. All stages
  // that can fail lie above, so a failed build keeps the earlier versions.
  setNestBestVersion(doc, nullptr);
  (*doc)->versionLimit = versionLimit;
  (*doc)->versionPieceCount = req->polyCount;
  m->nestPieceCount = req->polyCount;
  return 1;
}

int32_t buildNestRequest(int32_t timeMin, double minYield, int32_t versionLimit,
                         int32_t productIndex, int32_t stopYieldPct, int32_t combiType,
                         int32_t heldCount, HeldMemberRec *heldMembers, uint8_t newId) {
  NestRequest *req = newNestRequest(newId);
  if (!req) {
    allocFailed(nullptr);
    return -1;
  }
  if (!req->marker || !fillNestRequest(req, timeMin, minYield, versionLimit, productIndex,
                                       stopYieldPct, combiType, heldCount, heldMembers)) {
    // A linked request must be taken out through the list. An unlinked one shares its id with the
    // previous request, so disposing by id would remove that one instead.
    if (newId) disposeNestRequest(req->runId);
    else freeNestRequestRecord(req);   /* never linked: the previous request stays */
    return -1;
  }
  if (!newId) replaceNewestNestRequest(req);
  return req->runId;
}

void disposeNestRequest(int32_t runId) {
  // Walking the links rather than the records lets the head be removed like any other element. An
  // unknown id changes nothing.
  NestRequest **link = &gNestRequests;
  while (*link && (*link)->runId != runId) link = &(*link)->next;
  NestRequest *r = *link;
  if (!r) return;
  *link = r->next;
  freeNestRequestRecord(r);
}

NestRequest *findNestRequestById(int32_t runId) {
  for (NestRequest *r = gNestRequests; r; r = r->next)
    if (r->runId == runId) return r;
  return nullptr;
}

NestRequest *findNestRequestByThread(int32_t threadId) {
  for (NestRequest *r = gNestRequests; r; r = r->next)
    if (r->threadId == threadId) return r;
  return nullptr;
}

int32_t findRunIdOfMarker(MrkDoc **doc) {
  // New requests go in at the head, so a marker with several gets the id of its newest; -1 means
  // it has none.
  for (NestRequest *r = gNestRequests; r; r = r->next)
    if (r->marker == doc) return r->runId;
  return -1;
}

NestRequest *findBusyNestRequest(void) {
  // Busy is a flag of the marker, not of the request, so requests without a marker are passed
  // over.
  for (NestRequest *r = gNestRequests; r; r = r->next)
    if (r->marker && (*r->marker)->busy) return r;
  return nullptr;
}

/* The model's newestVersion field holds the version the marker shows: the last accepted
   solution, which need not be the head of the version list. */
MrkVersionRec *nestBestVersion(MrkDoc **doc) { return doc ? (*doc)->newestVersion : nullptr; }
// Only the pointer is stored; null clears it, as fillNestRequest does after dropping the versions.
void setNestBestVersion(MrkDoc **doc, MrkVersionRec *v) {
  if (doc) (*doc)->newestVersion = v;
}
