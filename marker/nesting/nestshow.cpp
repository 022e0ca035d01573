/*
 * nestshow.cpp: showing the solutions of a running job (nestshow.h).
 */
#include "marker/nesting/nestshow.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "marker/app/edit/mrklists.h"
#include "marker/files/mrkkept.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestapply.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "platform/toolbox/tbthreads.h"

namespace {

double shownLength(MrkDoc **doc) {
  return (*doc)->options ? (*(*doc)->options)->markerLength / 5.0 * 10.0 : 0.0;
}

/* A version's values once shown; its list text marks it as shown. */
void recordShown(MrkDoc **doc, MrkVersionRec *v, int32_t number, double minutes) {
  const int32_t n = (*doc)->versionPieceCount;
  MrkVersionKept k = mrkVersionKept(v, n);
  k.minutes = minutes;
  k.value2 = number;
  k.efficiency = nestMarkerEfficiency(doc);
  k.value4 = shownLength(doc);
  setMrkVersionKept(v, n, k);
  snprintf(v->text, sizeof v->text, "%d", (int)number);
}

}  // namespace

double nestMarkerEfficiency(MrkDoc **doc) {
  PatInstance **last = nullptr;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextVisPatInstance(&cur))
    if (!last || (*p)->right > (*last)->right) last = p;
  return last ? efficiencyUpTo(last, doc) : 0.0;
}

int32_t nestVersionNumber(const MrkVersionRec *v, int32_t pieceCount) {
  return v ? mrkVersionKept(v, pieceCount).value2 : 0;
}

void showNestSolution(NestRequest *req, MrkVersionRec *v) {
  if (!req || !req->marker || !v || !v->pieceInts) return;
  MrkDoc **doc = req->marker;
  MrkDoc **keptMarker = gCurMarker;
  gCurMarker = doc;
  gNestHoldRedraw = 0;
  offsetSectionSolution(doc, v);
  applyNestSolution(doc, v->pieceInts, v->pieceX, v->pieceY, v->pieceAngle, nullptr, 0);
  resortInstanceLists(doc);
  /* The newest version is shown now: its minutes are those of the progress line. */
  recordShown(doc, v, req->solutionCount, nestRunMinutes(req));
  double cutX = 0, cutE = 0;
  findPassCut(req, v, &cutX, &cutE);
  gCurMarker = keptMarker;
}

int showNewSolutions(NestRequest *req) {
  if (!req) req = findBusyNestRequest();
  if (!req || !req->marker) return 0;
  MrkDoc **doc = req->marker;
  MrkVersionRec *newest = (*doc)->versions;
  if (!newest || !(*doc)->newVersionFlag) return 0;
  ThreadBeginCritical();
  const int32_t n = (*doc)->versionCount;
  const int32_t pieces = (*doc)->versionPieceCount;
  int32_t k = 2;
  for (MrkVersionRec *v = newest->next; v && k <= n; v = v->next, k++) {
    if (v->text[0]) continue;
    const double arrived = nestVersionMinutes(v, pieces);
    MrkDoc **keptMarker = gCurMarker;
    gCurMarker = doc;
    offsetSectionSolution(doc, v);
    applyNestSolution(doc, v->pieceInts, v->pieceX, v->pieceY, v->pieceAngle, nullptr, 0);
    resortInstanceLists(doc);
    recordShown(doc, v, n - k + 1, arrived);
    gCurMarker = keptMarker;
  }
  showNestSolution(req, newest);
  (*doc)->newVersionFlag = 0;
  ThreadEndCritical();
  return 1;
}

void flushPendingSolutions(NestRequest *req) {
  if (!req || !req->marker) return;
  MrkDoc **doc = req->marker;
  MrkVersionRec *newest = (*doc)->versions;
  if (!newest || fabs(nestVersionEfficiency(newest, (*doc)->versionPieceCount)) > 0.0001)
    return;
  showNewSolutions(req);
  purgeHiddenInstances(doc);
}

int findPassCut(NestRequest *req, MrkVersionRec *v, double *cutX, double *cutEfficiency) {
  *cutX = *cutEfficiency = 0;
  (void)v;
  double lo, hi;
  passCutWindow(req, &lo, &hi);
  return bestCutBetween(lo, hi, cutX, cutEfficiency, req->marker) ? 1 : 0;
}

MrkDoc **anyMarkerNesting(void) {
  NestRequest *r = findBusyNestRequest();
  return r ? r->marker : nullptr;
}
