/*
 * nestcommand.cpp: the --nest command and the layout check of a marker (nestcommand.h).
 */
#include "marker/nesting/nestcommand.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "marker/files/mrkcheck.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/files/mrkfile.h"
#include "platform/toolbox/windows.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileinfo.h"
#include "services/ui/questions.h"
#include "services/ui/alerts.h"
#include "services/ui/messages.h"
#include "marker/nesting/nestprefs.h"
#include "marker/nesting/nestqueuecheck.h"
#include "marker/nesting/nestqueue.h"
#include "marker/nesting/nestjobs.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/piecepoly.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/nesting/nestapply.h"
#include "marker/nesting/nestcheck.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestengine.h"
#include "marker/nesting/nestpolygons.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "marker/nesting/nestshow.h"
#include "marker/model/versions.h"
#include "platform/toolbox/tbthreads.h"
#include "platform/toolbox/tbtime.h"
#include "nestengine/placement/nesting_api.h"
#include "patmodel/garment.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "storage/files/docfiles.h"
#include "storage/files/grulerec.h"

namespace fs = std::filesystem;

namespace {

/* The run of the command: one request at a time on this thread. */
clock_t gDeadline = 0;
int32_t gSolutions = 0;
int32_t gFindings9 = 0;

/* The run ends at its deadline, or early at a termination request. */
int32_t stopAtDeadline() { return clock() >= gDeadline || tbTerminationRequested() ? 1 : 0; }
int32_t countSolution(const int32_t *, const double *, const double *, const double *,
                      const int32_t *, double, double, double) {
  gSolutions++;
  return 0;
}
int32_t noteError(NestErrorDetails *d) {
  if (d && d->level >= 9) gFindings9++;
  return 0;
}

bool locate(const char *path, Str255 name, short *vol, long *dirID) {
  /* The file's folder must exist; the file itself need not yet. */
  FSSpec spec;
  const OSErr err = PathToFSSpec(path, &spec);
  if (err != noErr && err != fnfErr) return false;
  memcpy(name, spec.name, (size_t)spec.name[0] + 1);
  *vol = spec.vRefNum;
  *dirID = spec.parID;
  return true;
}

int refuse(const std::string &text) {
  fprintf(stderr, "marker --nest: %s\n", text.c_str());
  return 1;
}

/* A refusal of the checks before queueing: the message number and its text (the marker's name
   filled in) as one JSON line; the command ends with 1. */
int printRefusal(int n, const char *text, size_t length) {
  std::string json;
  for (size_t i = 0; i < length; i++) {
    const char c = text[i];
    if (c == '"' || c == '\\') json += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) json += c;
  }
  printf("{\"refused\": %d, \"text\": \"%s\"}\n", n, json.c_str());
  return 1;
}

int refuseWithMessage(MrkDoc **doc, short n) {
  Str255 text;
  nestMessageText(n, doc, text);
  return printRefusal(n, (const char *)text + 1, text[0]);
}

/* The saved versions a marker held before its run. A run drops them for its own, so a result
   written over its own file would lose them: they follow the run's versions there, as the
   oldest, when they are versions of as many pieces. */
struct EarlierVersions {
  MrkVersionRec *list = nullptr;
  int32_t count = 0, pieceCount = 0;
};

EarlierVersions takeVersions(MrkDoc **doc) {
  EarlierVersions e{(*doc)->versions, (*doc)->versionCount, (*doc)->versionPieceCount};
  (*doc)->versions = nullptr;
  (*doc)->versionCount = 0;
  return e;
}

void keepEarlierVersions(MrkDoc **doc, EarlierVersions e) {
  if (!e.list) return;
  if ((*doc)->versionPieceCount != e.pieceCount) {
    disposeVersionChain(e.list);
    return;
  }
  MrkVersionRec **tail = &(*doc)->versions;
  while (*tail) tail = &(*tail)->next;
  *tail = e.list;
  (*doc)->versionCount += e.count;
  while ((*doc)->versionLimit > 0 && (*doc)->versionCount > (*doc)->versionLimit) {
    const int32_t before = (*doc)->versionCount;
    dropOldestVersion(doc);
    if ((*doc)->versionCount == before) break;
  }
}

/* Every piece of the marker that is to be laid is placed. */
bool nothingLeftToLay(MrkDoc **doc) {
  bool any = false;
  for (MPieceRec **e = firstNestEntry(doc); e; e = (*e)->next) {
    if ((*e)->requested <= 0) continue;
    if ((*e)->remaining > 0) return false;
    any = true;
  }
  return any;
}

bool parseNumber(const char *s, double lo, double hi, double *out) {
  char *end = nullptr;
  const double v = strtod(s, &end);
  if (!end || *end || !(v >= lo) || !(v <= hi)) return false;
  *out = v;
  return true;
}

}  // namespace

NestRunSummary nestCurrentMarker(double seconds, int32_t seed) {
  NestRunSummary s;
  MrkDoc **doc = gCurMarker;
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m) return s;
  const int32_t minutes = (int32_t)ceil(seconds / 60.0);
  s.runId = buildNestRequest(minutes > 0 ? minutes : 1, 0.0, 15, 0, 100, m->combiType, 0,
                             nullptr, 1);
  NestRequest *req = findNestRequestById(s.runId);
  if (!req) return s;

  /* The request's constraints and the seed of this run. */
  std::vector<NestConstraint> constraints(req->constraints,
                                          req->constraints + req->constraintCount);
  int32_t seedValue = seed;
  if (seed >= 0) constraints.push_back(NestConstraint{RANDOM_SEED, &seedValue});

  gSolutions = 0;
  gFindings9 = 0;
  gDeadline = clock() + (clock_t)(seconds * CLOCKS_PER_SEC);
  installNestEngine();
  prepareNestEngineCall(req);
  s.result = textile_nesting_api(
      req->polygonPoints, req->vertexCounts, req->rotAngles, req->flips, req->rotTolerances,
      req->placeGroups, req->polyCount, req->surfaceWidth, req->patternType, req->xRepeat,
      req->yRepeat, 0, 0, req->layerType, req->lengthOption, nullptr, nullptr, 0,
      req->productType, req->productPieces, req->combiType, seconds, req->stopYield,
      stopAtDeadline, countSolution, noteError, constraints.data(), (int32_t)constraints.size(),
      req->outPlaced, req->outX, req->outY, req->outRot, req->outFlip, &req->outLength1,
      &req->outLength2, &req->outYield, NESTING_DUMP_NONE);
  s.solutions = gSolutions;
  s.findings9 = gFindings9;
  if (s.result == 0)
    applyNestSolution(doc, req->outPlaced, req->outX, req->outY, req->outRot, nullptr, 0);
  return s;
}

NestWorkerSummary nestMarkerOnWorker(double seconds, int32_t seed) {
  NestWorkerSummary s;
  MrkDoc **doc = gCurMarker;
  NestMarkerRec *m = nestMarkerRec(doc);
  NestRunRec *run = nestRunRec(doc);
  if (!m || !run) return s;
  const int32_t minutes = (int32_t)ceil(seconds / 60.0);
  s.runId = buildNestRequest(minutes > 0 ? minutes : 1, 0.0, 15, 0, 100, m->combiType, 0,
                             nullptr, 1);
  NestRequest *req = findNestRequestById(s.runId);
  if (!req || (seed >= 0 && !addNestSeed(req, seed))) return s;
  installNestEngine();
  (*doc)->busy = 1;
  ThreadID t = kNoThreadID;
  if (NewThread(kCooperativeThread, nestThreadEntry, s.runId, 0, 4, nullptr, &t) != noErr) {
    (*doc)->busy = 0;
    return s;
  }
  /* The main thread shows the solutions and signals the time-up; the worker runs between. */
  const uint32_t start = TickCount();
  ThreadState st;
  while (GetThreadState(t, &st) == noErr) {
    YieldToThread(t);
    if (showNewSolutions(req))
      s.yields.push_back(nestVersionEfficiency((*doc)->versions, (*doc)->versionPieceCount));
    if ((TickCount() - start) / 60.0 >= seconds) gNestTimeUp = 1;
  }
  if (showNewSolutions(req))
    s.yields.push_back(nestVersionEfficiency((*doc)->versions, (*doc)->versionPieceCount));
  s.result = run->jobState == kNestJobFailed ? run->jobError : 0;
  s.solutions = req->solutionCount;
  s.versionsMade = run->versionsMade;
  if (MrkVersionRec *best = nestBestVersion(doc); best && s.result == 0)
    applyNestSolution(doc, best->pieceInts, best->pieceX, best->pieceY, best->pieceAngle,
                      nullptr, 0);
  return s;
}

namespace {

/* What the command reports of the run, gathered while the request exists. */
struct QueueRunReport {
  int32_t pieces = 0, solutions = 0;
};

/* Turns of the event loop until the queue is empty: the worker runs between them, the poller
   finishes the run; after seconds of processor time (or four times that on the tick clock) the
   run is told its time is up. */
void runQueueUntilEmpty(double seconds, QueueRunReport *out) {
  const uint32_t start = TickCount();
  const clock_t cpuStart = clock();
  EventRecord e{};
  e.what = nullEvent;
  while (hasPendingJobs() || anyMarkerNesting()) {
    YieldToAnyThread();
    if (NestRequest *r = findBusyNestRequest()) {
      out->pieces = r->polyCount;
      out->solutions = r->solutionCount;
    }
    pollNestJobs(&e);
    /* A termination request ends the run as its time running out does. */
    const double cpu = (double)(clock() - cpuStart) / CLOCKS_PER_SEC;
    if (cpu >= seconds || (TickCount() - start) / 60.0 >= kNestWallAllowance * seconds ||
        tbTerminationRequested())
      gNestTimeUp = 1;
  }
}

const char *jsonBool(bool b) { return b ? "true" : "false"; }

}  // namespace

int runNestCommand(int argc, char **argv, void (*installProgram)(void)) {
  if (argc < 2 || strcmp(argv[1], "--nest") != 0) return -1;
  const char *in = nullptr, *out = nullptr;
  double seconds = 60, seed = -1;
  bool ok = true;
  for (int i = 2; i < argc && ok; i++) {
    if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
    else if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
      ok = parseNumber(argv[++i], 0.001, 86400, &seconds);
    else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
      ok = parseNumber(argv[++i], 0, 2147483647, &seed);
    else if (!in && argv[i][0] != '-') in = argv[i];
    else ok = false;
  }
  if (!ok || !in) {
    fprintf(stderr, "usage: marker --nest FILE.MRK [--seconds S] [--seed N] [--out OUT.MRK]\n");
    return 2;
  }
  startMarkerHeadless();
  if (installProgram) installProgram();
  gMarkerGRuleNames = 1;
  std::error_code ec;
  if (!fs::is_regular_file(in, ec))
    return refuse(std::string("the marker file ") + in + " could not be found.");
  /* --out: the marker is read from IN, which stays as it was, and OUT is written once, with
     the result, through a temporary file; nothing touches OUT before there is a result. Without
     it (or with IN itself) the result is saved over IN, with IN's saved versions behind the
     run's. */
  const bool toOther = out && !fs::equivalent(in, out, ec);
  Str255 outName;
  short outVol = 0;
  long outDir = 0;
  if (toOther && !locate(out, outName, &outVol, &outDir))
    return refuse(std::string("the folder of ") + out + " could not be found.");
  const char *path = in;
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!locate(path, name, &vol, &dirID))
    return refuse(std::string("the folder of ") + path + " could not be found.");
  FileInfo info;
  memset(&info, 0, sizeof info);
  setFileInfo(&info, name, vol, dirID);
  gQuietAlerts++;
  const int opened = openMarkerDoc(name, vol, dirID, &info);
  gQuietAlerts--;
  if (!opened || !gCurMarker) return refuse(std::string(path) + " is not a marker that can be read.");
  MrkDoc **doc = gCurMarker;
  WindowPtr window = gMarkerWindow;
  ShowWindow(window);
  SelectWindow(window);
  const int32_t minutes = (int32_t)ceil(seconds / 60.0);
  nestTimeMin(*doc) = minutes > 0 ? minutes : 1;
  /* The command writes the result itself; the marker's own setting is written as it was. */
  const uint8_t saveSetting = nestSaveWhenDone(*doc);
  nestSaveWhenDone(*doc) = 0;
  gNestSeed = (int32_t)seed;
  gNestRunSeconds = (int32_t)ceil(seconds);
  /* Nobody answers here: questions go on, dialogs take their default. */
  gQuestionAnswer = 1;
  clearMessageLog();
  /* A marker whose every piece is placed: kept as it lies, the placement would hand the engine
     only fixed pieces, and the run would give back the same layout whatever its seed. The run
     starts from an empty marker instead and keeps only layouts at least as good as the
     marker's own (its minimum yield raised to that efficiency for the run). */
  const bool relay = nothingLeftToLay(doc);
  const double minYieldSetting = nestMinYield(*doc);
  const double ownEfficiency = relay ? nestMarkerEfficiency(doc) : 0.0;
  if (relay) nestMinYield(*doc) = ownEfficiency;
  gNestUnansweredStartsEmpty = relay ? 1 : 0;
  EarlierVersions earlier;
  if (!toOther) earlier = takeVersions(doc);
  const bool queued = queueCurrentMarker(1);
  gNestUnansweredStartsEmpty = 0;
  if (!queued) {
    nestMinYield(*doc) = minYieldSetting;
    keepEarlierVersions(doc, earlier);
    if (gLastMessage > 0) return refuseWithMessage(doc, (short)gLastMessage);
    return refuse("the marker cannot be nested.");
  }
  NestJobRec *job = findJobOfMarker(doc);
  QueueRunReport report;
  gLastFileErr = noErr;  /* a failed save of the result is told with its reason */
  runQueueUntilEmpty(seconds, &report);
  gNestRunSeconds = 0;
  nestMinYield(*doc) = minYieldSetting;
  /* The engine refused the request (its pieces need a longer marker: at once by their area,
     or when no run laid them all) and the job got no layout: its text, with the engine's
     code, as the refusals before queueing give theirs. */
  const bool failed = !job || job->state == kJobFailed || job->state == kJobFailedHandled;
  if (NestRunRec *refused = nestRunRec(doc); refused && refused->refusal[0] && failed) {
    keepEarlierVersions(doc, earlier);
    printRefusal(refused->refusalCode, refused->refusal, strlen(refused->refusal));
    fflush(stdout);
    while (gNestJobs) unlinkNestJob(gNestJobs);
    forgetNestRunRec(doc);
    forgetNestRecords(doc);
    gMrkWindowServices.disposeMarkerWindow(window);
    return 1;
  }
  const int32_t state = job ? job->state : 0;
  const bool done = state == kJobDoneHandled || state == kJobStoppedHandled;
  /* A run over a marker whose every piece was placed that kept nothing as good as that layout
     ended as failed, and the failure put the layout back: it stays the result, written to OUT;
     IN is left as it was. */
  const NestRunRec *ended = nestRunRec(doc);
  const bool ownKept = relay && state == kJobFailedHandled && ended && ended->jobError == 0;
  bool saved = false;
  keepEarlierVersions(doc, earlier);
  if ((done && !job->illegal) || ownKept) {
    nestSaveWhenDone(*doc) = saveSetting;
    gLastFileErr = noErr;
    gQuietAlerts++;
    if (toOther) saved = writeMarkerFileAt(doc, outName, outVol, outDir) == 1;
    else if (ownKept) saved = true;
    else saved = saveMarkerCmd(window) && !isMarkerDirty(doc);
    gQuietAlerts--;
  }
  int32_t placed = 0, sizes = 0;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cur); p; p = getNextVisPatInstance(&cur))
    placed++;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if ((*g)->garmentRec && (*(*g)->garmentRec)->sizeCount > sizes) sizes = (*(*g)->garmentRec)->sizeCount;
  /* The pieces of the order the layout leaves unplaced, as the status strip counts them. */
  int32_t orderPlaced = 0, ordered = 0;
  countPlacedAndRequired(doc, &orderPlaced, &ordered);
  const int32_t left = ordered > orderPlaced ? ordered - orderPlaced : 0;
  const LayoutReport r = checkMarkerLayout(doc);
  NestRunRec *run = nestRunRec(doc);
  /* The figures are those of the marker as the run left it (and saved it): its used length
     and efficiency, and the yields of the saved versions it holds, oldest first. */
  double used = 0.0, area = 0.0;
  gMrkStatusHooks.getUsedLength(doc, &used, &area);
  std::vector<double> yields;
  for (MrkVersionRec *v = (*doc)->versions; v; v = v->next)
    yields.insert(yields.begin(), nestVersionEfficiency(v, (*doc)->versionPieceCount));
  printf("{\"pieces\": %d, \"placed\": %d, \"sizes\": %d, \"length\": %.4f, "
         "\"efficiency\": %.4f, \"solutions\": %d, \"versions_made\": %d, \"yields\": [",
         report.pieces, placed, sizes, placed ? used / 5.0 : 0.0, placed ? calcMarkerEfficiency(doc) : 0.0,
         report.solutions, run ? run->versionsMade : 0);
  for (size_t k = 0; k < yields.size(); k++) printf("%s%.4f", k ? ", " : "", yields[k]);
  printf("], \"legal\": %s, \"state\": %d, \"saved\": %s}\n", jsonBool(r.legal()), state,
         jsonBool(saved));
  for (const std::string &f : r.findings) fprintf(stderr, "%s\n", f.c_str());
  fflush(stdout);
  while (gNestJobs) unlinkNestJob(gNestJobs);
  forgetNestRunRec(doc);
  forgetNestRecords(doc);
  gMrkWindowServices.disposeMarkerWindow(window);
  /* Only a legal layout of all the ordered pieces, on the disk, is a result; one that leaves
     pieces over is saved all the same as the best the run found. */
  const bool result = (done || ownKept) && placed > 0 && r.legal() && saved && left == 0;
  if (ownKept && placed > 0)
    fprintf(stderr, "marker --nest: no layout as good as the marker's own (%.2f %%) was found; it is kept.\n",
            ownEfficiency);
  if ((!done && !ownKept) || placed == 0) fprintf(stderr, "marker --nest: the nesting engine found no solution.\n");
  else if (!r.legal()) fprintf(stderr, "marker --nest: the nested layout is not legal; it was not saved.\n");
  else if (!saved) {
    const char *why = fileErrorReason(gLastFileErr);
    fprintf(stderr, "marker --nest: the result could not be saved in %s%s%s.\n", out ? out : in,
            why ? ": " : "", why ? why : "");
  }
  if ((done || ownKept) && placed > 0 && left > 0)
    fprintf(stderr, "marker --nest: %d of the %d pieces ordered are not placed.\n", (int)left,
            (int)ordered);
  return result ? 0 : 1;
}
