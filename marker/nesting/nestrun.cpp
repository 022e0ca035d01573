/*
 * nestrun.cpp: the job on the worker thread, its clock and the engine's callbacks (nestrun.h).
 */
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestprefs.h"

#include <math.h>
#include <stdio.h>

#include <string.h>

#include <map>

#include "marker/app/shell/mrkhooks.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/versions.h"
#include "marker/model/queries.h"
#include "marker/nesting/altwidth.h"
#include "marker/nesting/nestapply.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestpolygons.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestsections.h"
#include "marker/nesting/nestshow.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "platform/winsvc/ossvc.h"
#include "platform/toolbox/tbthreads.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/keystate.h"

/* The queue runs only once the user starts it (Queue and Start): a job added with Queue waits. */
uint8_t gNestQueueRunning = 0;
uint8_t gNestStopNow = 0;
uint8_t gNestStopAll = 0;
uint8_t gNestEndAsStopped = 0;
uint8_t gNestStopAtNextSolution = 0;
uint8_t gNestTimeUp = 0;
uint8_t gNestAutoSave = 0;
uint8_t gNestMultiPass = 0;
uint8_t gNestHoldRedraw = 0;
MrkDoc **gNestVersionsMarker = nullptr;
int32_t gNestBudgetSec = 0, gNestElapsedSec = 0, gNestLastSec = 0;
int32_t gNestRunSeconds = 0;

namespace {

std::map<MrkDoc **, NestRunRec> &runRecs() {
  static auto *m = new std::map<MrkDoc **, NestRunRec>;
  return *m;
}

constexpr int16_t kSpaceKey = 49;

int32_t currentThreadId() {
  ThreadID t = kNoThreadID;
  if (GetCurrentThread(&t) != noErr) return -1;
  return (int32_t)t;
}

/* The marker's used length, model units. */
double currentLength(MrkDoc **doc) {
  return doc && (*doc)->options ? (*(*doc)->options)->markerLength : 0.0;
}

/* The engine writes its dump files only into the user's data folder, set before the first run. */
void setDumpFolderOnce() {
  static bool done = false;
  if (done) return;
  char folder[1024];
  if (appDataFolderPath(folder, sizeof folder) && textile_nesting_set_dump_folder(folder) == 0)
    done = true;
}

int32_t roundHalfAway(double x) { return (int32_t)(x > 0 ? x + 0.5 : x - 0.5); }

/* The minutes and limit the job display shows, from the seconds counted so far. */
void reportElapsed(NestRequest *req) {
  if (!req) req = findBusyNestRequest();
  if (!req || !req->marker) return;
  double m = gNestElapsedSec / 60.0;
  addEarlierPassMinutes(&m, req->marker);
  NestRunRec *r = nestRunRec(req->marker);
  if (!r) return;
  r->elapsedMinutes = m;
  r->limitMinutes = r->timeLimitSetting;
}

}  // namespace

NestRunRec *nestRunRec(MrkDoc **doc) {
  if (!doc) return nullptr;
  auto &m = runRecs();
  auto it = m.find(doc);
  if (it == m.end()) {
    NestRunRec r{};
    r.timeLimitSetting = 30;
    r.versionLimitSetting = 15;
    r.stopYieldPct = 100;
    it = m.emplace(doc, r).first;
  }
  return &it->second;
}

void forgetNestRunRec(MrkDoc **doc) { runRecs().erase(doc); }

void addEarlierPassMinutes(double *minutes, MrkDoc **doc) {
  NestRunRec *r = doc ? nestRunRec(doc) : nullptr;
  if (!r || !minutes) return;
  if (r->passMinutes > 0.0001 && *minutes < r->passMinutes) *minutes += r->passMinutes;
}

int32_t nestInterruptCallback(void) {
  const int32_t s0 = (int32_t)(TickCount() / 60u);
  int32_t last = s0, paused = 0;
  NestRequest *req = nullptr;
  while (!gNestQueueRunning) {
    const int32_t now = (int32_t)(TickCount() / 60u);
    const int32_t d = now - last;
    if (d > 0) {
      req = findBusyNestRequest();
      if (req) req->pausedSec += d;
      last = now;
      paused += d;
    }
    YieldToAnyThread();
  }
  gNestElapsedSec += (s0 - gNestLastSec) - paused;
  const int32_t wallBudget = gNestRunSeconds > 0 ? kNestWallAllowance * gNestBudgetSec
                                                 : gNestBudgetSec;
  if (gNestElapsedSec > wallBudget) {
    reportElapsed(req);
    return 1;
  }
  if (gNestTimeUp) {
    gNestTimeUp = 0;
    reportElapsed(req);
    return 1;
  }
  if (gMarkerWindow) {
    MrkDoc **cur = gCurMarker;
    if (gNestStopNow) {
      gNestStopNow = 0;
      if (!isAltWidthMarker(cur)) gNestAutoSave = 0;
      gNestVersionsMarker = nullptr;
      gNestStopAll = 1;
      reportElapsed(req);
      return 1;
    }
    if (cur && (*cur)->busy && isKeyPressed(kSpaceKey)) (*cur)->restartRequest = 1;
  }
  gNestLastSec = s0;
  YieldToAnyThread();
  return 0;
}

int32_t nestSolutionCallback(const int32_t *placed, const double *x, const double *y,
                             const double *rot, const int32_t *, double, double,
                             double yield) {
  MrkVersionRec *v = nullptr;
  NestRequest *req = nullptr;
  ThreadBeginCritical();
  const int32_t tid = currentThreadId();
  if (tid >= 0) req = findNestRequestByThread(tid);
  if (req && req->marker && !(yield < req->minYield)) {
    if (placed) req->solutionCount += 1;
    MrkDoc **doc = req->marker;
    /* A version shown already is the best the marker measured so far (showNewSolutions): it
       stays the marker's layout until a later one, shown in turn, does better. Until then it
       must survive the version limit, if need be beside one version more than the limit. */
    MrkVersionRec *best = nestBestVersion(doc);
    const bool held = best && best->text[0] != 0;
    const uint8_t bestKeep = held ? best->keep : 0;
    const int32_t limit = (*doc)->versionLimit;
    if (held) {
      best->keep = 1;
      if (limit <= 1) (*doc)->versionLimit = 2;
    }
    v = addMarkerVersion(doc, 0);
    if (held) {
      best->keep = bestKeep;
      (*doc)->versionLimit = limit;
    }
    if (v) {
      const int32_t n = req->polyCount < (*doc)->versionPieceCount ? req->polyCount
                                                                  : (*doc)->versionPieceCount;
      for (int32_t i = 0; placed && i < n; i++) {
        v->pieceInts[i] = placed[i];
        v->pieceX[i] = x[i];
        v->pieceY[i] = y[i];
        v->pieceAngle[i] = rot[i];
      }
      /* An unshown version keeps the minutes at which it arrived; its efficiency stays 0
         until it is shown. */
      setNestVersionValues(v, (*doc)->versionPieceCount, nestRunMinutes(req), 0.0, 0.0);
      (*doc)->newVersionFlag = 1;
      if (!held) setNestBestVersion(doc, v);
      if (NestRunRec *r = nestRunRec(doc)) r->versionsMade++;
    }
  }
  ThreadEndCritical();
  if (gNestStopAtNextSolution) {
    /* The poller shows the version; the budget ends the run at the next poll. */
    gNestBudgetSec = 0;
  }
  return 0;
}

int32_t nestErrorCallback(NestErrorDetails *details) {
  ThreadBeginCritical();
  const int32_t tid = currentThreadId();
  NestRequest *req = tid >= 0 ? findNestRequestByThread(tid) : nullptr;
  if (req && details && (details->code == kNestEngineSurfaceTooShort ||
                         details->code == kNestEngineNoRunFitsSurface)) {
    /* The refusal is told to the user when the job ends: its text names the length. */
    char text[NEST_ERROR_TEXT_SIZE];
    textile_nesting_generate_error_message_from_error_details(details, 0, text);
    if (NestRunRec *r = nestRunRec(req->marker)) {
      const size_t n = strnlen(text, sizeof r->refusal - 1);
      memcpy(r->refusal, text, n);
      r->refusal[n] = '\0';
      r->refusalCode = details->code;
    }
  }
  if (req && !req->errorBeeped) {
    char text[NEST_ERROR_TEXT_SIZE];
    if (details) textile_nesting_generate_error_message_from_error_details(details, 0, text);
    SysBeep(10);
    req->errorBeeped = 1;
    if (NestRunRec *r = nestRunRec(req->marker)) r->beeps++;
  }
  ThreadEndCritical();
  return 0;
}

void nestRunBudgets(int32_t T, uint8_t multiPass, int32_t *t0, int32_t *t1, int32_t *t2) {
  *t1 = *t2 = 0;
  if (!multiPass) {
    *t0 = T;
    return;
  }
  *t1 = roundHalfAway(T * (1.0 - 0.55) / 2.0);
  *t0 = roundHalfAway(T * 0.55);
  *t2 = roundHalfAway((T - *t1 - *t0) / (double)(kNestPasses - 1));
}

void startNestClock(int32_t seconds, NestRequest *req) {
  req->solutionCount = 0;
  gNestTimeUp = 0;
  NestMarkerRec *m = nestMarkerRec(req->marker);
  const int32_t sections = m && m->sectionCount > 1 ? m->sectionCount : 1;
  gNestBudgetSec = seconds / sections;
  gNestElapsedSec = 0;
  req->startTicks = TickCount();
  gNestLastSec = (int32_t)req->startTicks / 60;
}

void passCutWindow(NestRequest *req, double *lo, double *hi) {
  const double length = currentLength(req->marker);
  const double d = length / (req->passCount + 1);
  *lo = (req->passIndex + 1) * d - d / 2.0;
  *hi = (req->passIndex + 1) * d + d / 2.0;
}

void prepareNestEngineCall(const NestRequest *req) {
  textile_nesting_enable_vertex_number_adaption(1);
  textile_nesting_enable_compaction(1);
  textile_nesting_set_surface_length(req->surfaceLength);
}

int32_t callNestEngine(NestRequest *req) {
  setDumpFolderOnce();
  const int32_t dump = gNestDumpOrder ? NESTING_DUMP_THEN_RUN : NESTING_DUMP_NONE;
  gNestHoldRedraw = 1;
  prepareNestEngineCall(req);
  /* A stop the user asked for while the worker was between runs stays pending. */
  if (!gNestEndAsStopped) gNestStopAll = 0;
  /* The engine is told the run's seconds: it leaves the last part of them to its compaction. */
  const double seconds = gNestBudgetSec > 0 ? (double)gNestBudgetSec : 100000.0;
  return textile_nesting_api(
      req->polygonPoints, req->vertexCounts, req->rotAngles, req->flips, req->rotTolerances,
      req->placeGroups, req->polyCount, req->surfaceWidth, req->patternType, req->xRepeat,
      req->yRepeat, 0.0, 0.0, req->layerType, req->lengthOption, nullptr, nullptr, 0,
      req->productType, req->productPieces, req->combiType, seconds, req->stopYield,
      nestInterruptCallback, nestSolutionCallback, nestErrorCallback, req->constraints,
      req->constraintCount, req->outPlaced, req->outX, req->outY, req->outRot, req->outFlip,
      &req->outLength1, &req->outLength2, &req->outYield, dump);
}

double nestRunMinutes(NestRequest *req) {
  double m = (double)(TickCount() - req->startTicks) / 3600.0 - req->pausedSec / 60.0;
  addEarlierPassMinutes(&m, req->marker);
  return m;
}

void formatNestProgress(int32_t solutionCount, double minutes, char *text) {
  snprintf(text, 64, "%d Time (min): %5.1f", (int)solutionCount, minutes);
}

int offsetSectionSolution(MrkDoc **doc, MrkVersionRec *v) {
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m || !v || m->sectionIndex < 2) return 0;
  NestSectionSlot *slot = nestSectionSlot(doc, m->sectionIndex - 2);
  double d = slot ? nestVersionLength(slot->version, slot->count) : 0.0;
  /* The marker's gap between sections, centimetres. */
  const double gap = (*doc)->nestGap;
  if (fabs(gap) > 0.0001) d += gap * 10.0;
  d /= 10.0;
  for (int32_t i = 0; i < (*doc)->versionPieceCount; i++) v->pieceX[i] += d;
  return 1;
}

namespace {

/* Takes over the newest request of the run after a rebuild; nil when it is gone. */
NestRequest *takeRequest(int32_t runId, int32_t passIndex) {
  NestRequest *req = findNestRequestById(runId);
  if (!req) return nullptr;
  req->threadId = currentThreadId();
  req->passIndex = passIndex;
  req->passCount = kNestPasses;
  return req;
}

bool stopRequested() { return gNestStopAll || gNestEndAsStopped; }

/* The section's result kept once every solution it got is shown: the best of them is the one
   the marker measured laid. */
int saveShownSectionResult(NestRequest *req) {
  ThreadBeginCritical();
  flushPendingSolutions(req);
  ThreadEndCritical();
  return saveSectionResult(req);
}

/* A request build with the busy byte cleared for the call; its run id, or -1. */
int32_t rebuildRequest(NestRequest *req, NestRunRec *run, NestMarkerRec *m, double minYield) {
  MrkDoc **doc = req->marker;
  const uint8_t busy = (*doc)->busy;
  (*doc)->busy = 0;
  const int32_t id = buildNestRequest(req->timeLimitMin, minYield, run->versionLimitSetting,
                                      run->productIndex, run->stopYieldPct, m->combiType,
                                      m->heldCount, m->heldMembers, 0);
  (*doc)->busy = busy;
  return id;
}

/* The improvement passes: each cuts the marker near a quarter of its length, nests the tail
   again and keeps the result only when a solution at least as good as the kept placement
   came. 0, the engine's result, or 1 when a request could not be built; *gone when the job's
   request went while the main thread ran. */
int32_t runPasses(int32_t runId, NestRequest *req, NestRunRec *run, NestMarkerRec *m,
                  int32_t t1, int32_t t2, bool *gone) {
  MrkDoc **doc = req->marker;
  const double keptMinYield = run->minYieldSetting;
  const int32_t keptLimit = (*doc)->versionLimit;
  int32_t err = 0;
  for (int32_t pass = 0; pass < kNestPasses && !stopRequested() && err == 0; pass++) {
    double lo, hi;
    passCutWindow(req, &lo, &hi);
    ThreadBeginCritical();
    flushPendingSolutions(req);
    ThreadEndCritical();
    double cut = 0, cutEfficiency = 0;
    if (!bestCutBetween(lo, hi, &cut, &cutEfficiency, doc) || cut <= 0.0001) continue;
    ThreadBeginCritical();
    savePassStart(req);
    run->minYieldSetting = nestMarkerEfficiency(doc);
    const uint8_t busy = (*doc)->busy;
    (*doc)->busy = 0;
    removePiecesBeyond(cut, 0, 0, 1, doc);
    (*doc)->busy = busy;
    ThreadEndCritical();
    YieldToAnyThread();
    if (!findNestRequestById(runId)) {
      *gone = true;
      return 0;
    }
    m->nestKeepPlaced = 1;
    clearNestMarks(doc);
    const int32_t id = rebuildRequest(req, run, m, run->minYieldSetting);
    NestRequest *next = id <= -1 ? nullptr : takeRequest(runId, pass + 1);
    if (!next) {
      /* The kept placement comes back: a failed build loses nothing. */
      ThreadBeginCritical();
      if (NestRequest *old = findNestRequestById(runId)) restoreSavedPass(old);
      ThreadEndCritical();
      err = 1;
      break;
    }
    req = next;
    const int32_t seconds = pass == 0 ? t1 : t2;
    startNestClock(seconds, req);
    err = callNestEngine(req);
    if (pass < kNestPasses - 1) run->passMinutes += seconds / 60.0;
    req = findNestRequestById(runId);
    if (!req) {
      *gone = true;
      return err;
    }
    ThreadBeginCritical();
    flushPendingSolutions(req);
    if ((*doc)->versionCount <= 0)
      restoreSavedPass(req);
    else
      dropSavedPass(req);
    ThreadEndCritical();
  }
  run->minYieldSetting = keptMinYield;
  (*doc)->versionLimit = keptLimit;
  applyMarkerVersion(doc, nestBestVersion(doc));
  return err;
}

}  // namespace

void runNesting(int32_t runId) {
  NestRequest *req = findNestRequestById(runId);
  if (!req) return;
  req->threadId = currentThreadId();
  /* The Windows thread priority has no counterpart here: every thread waits for the baton. */
  YieldToAnyThread();
  req = findNestRequestById(runId);
  if (!req) return;
  MrkDoc **doc = req->marker;
  NestRunRec *run = nestRunRec(doc);
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!run || !m) {
    failNestJob(doc, 1);
    return;
  }
  gNestAutoSave = run->saveWhenDone;
  gNestMultiPass = run->multiPassSetting;
  run->refusal[0] = '\0';
  run->refusalCode = 0;
  if (m->sectionCount > 1 || nestFolded(doc)) gNestMultiPass = 0;
  for (MGarmentRec **g = (*doc)->garments; gNestMultiPass && g; g = (*g)->next)
    if (isFlaggedGarment(g)) gNestMultiPass = 0;
  const int32_t T = gNestRunSeconds > 0 ? gNestRunSeconds : req->timeLimitMin * 60;
  req->passIndex = 0;
  req->passCount = kNestPasses;
  int32_t t0, t1, t2;
  nestRunBudgets(T, gNestMultiPass, &t0, &t1, &t2);
  run->passMinutes = 0.0;
  startNestClock(t0, req);
  int32_t err = callNestEngine(req);
  run->passMinutes = t0 / 60.0;

  if (gNestMultiPass && err == 0 && !gNestStopAll) {
    req = findNestRequestById(runId);
    if (!req) return;
    bool gone = false;
    err = runPasses(runId, req, run, m, t1, t2, &gone);
    if (gone) return;
  }

  /* One run per further section. The user's stop ends the job after the section that ran. */
  while (err == 0 && !stopRequested() && m->sectionCount > m->sectionIndex) {
    YieldToAnyThread();
    req = findNestRequestById(runId);
    if (!req) return;
    saveShownSectionResult(req);
    m->sectionIndex += 1;
    const int32_t id = buildNestRequest(req->timeLimitMin, req->minYield,
                                        run->versionLimitSetting, run->productIndex,
                                        run->stopYieldPct, m->combiType, m->heldCount,
                                        m->heldMembers, 0);
    req = id <= -1 ? nullptr : takeRequest(runId, 0);
    if (!req) {
      err = 1;
      break;
    }
    startNestClock(t0, req);
    err = callNestEngine(req);
  }

  YieldToAnyThread();
  /* The request may have gone while the main thread ran (the job was cleared). */
  req = findNestRequestById(runId);
  if (req && err == 0) saveShownSectionResult(req);
  ThreadBeginCritical();
  if (err == 0) {
    mergeSectionResults(doc, 0);
    finishNestJob(doc);
  } else {
    failNestJob(doc, err);
  }
  ThreadEndCritical();
}

int32_t nestThreadEntry(int32_t runId) {
  runNesting(runId);
  return 0;
}

int addNestSeed(NestRequest *req, int32_t seed) {
  const int32_t n = req->constraintCount;
  NestConstraint *list = (NestConstraint *)NewPtrClear((long)sizeof(NestConstraint) * (n + 1));
  int32_t *data = (int32_t *)NewPtrClear((long)sizeof(int32_t));
  if (!list || !data) {
    if (list) DisposePtr((Ptr)list);
    if (data) DisposePtr((Ptr)data);
    return 0;
  }
  *data = seed;
  if (n > 0) memcpy(list, req->constraints, sizeof(NestConstraint) * n);
  list[n] = NestConstraint{RANDOM_SEED, data};
  if (req->constraints) DisposePtr((Ptr)req->constraints);
  req->constraints = list;
  req->constraintCount = n + 1;
  return 1;
}
