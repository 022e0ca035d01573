/*
 * nestrun.h: one automatic nesting job on the cooperative worker thread: the engine's three
 * callbacks (interrupt, intermediate solution, error), the time budget of each engine run, the
 * one call of the engine, and the life of the job on the worker (the first run, then one run
 * per further section, then the merge under the critical region).
 *
 * Times: budgets, pauses and minutes are on the toolbox tick clock (TickCount, 60 to the
 * second), so tests move them with the test clock. The engine is given the run's budget as its
 * own time (processor seconds), so that it keeps the last part of it for compacting its best
 * marker; the job's limit is enforced by the interrupt callback against gNestBudgetSec.
 *
 * Every run asks the engine to compact (the nesting settings have no switch for it; the
 * engine leaves it out on folded fabric, pattern repeats, fixed pieces and the gear
 * combination of several groups, and below 4 s) and gives it the marker's longest length as
 * the surface, so that a marker whose pieces cannot fit into it is refused at once.
 *
 * The job's run state that the marker model does not hold (minutes of earlier runs, the
 * minutes and limit the job display shows, the job's settings) is kept here beside the marker.
 *
 * Owns the driver's run flags, NestRunRec and these routines; the request is nestrequest.h's,
 * the section slots nestsections.h's. The job's end is recorded by the job list (nestjobs.h,
 * finishNestJob and failNestJob), which also notes the outcome in the marker's NestRunRec.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTRUN_H
#define VESTAMO_MARKER_NESTING_NESTRUN_H

#include <stdint.h>

#include "nestengine/placement/nesting_api.h"

struct MrkDoc;
struct MrkVersionRec;
struct NestRequest;

/* The run flags of the driver, one set for the program. */
extern uint8_t gNestQueueRunning;       /* 0 while the job queue is paused */
extern uint8_t gNestStopNow;            /* the user's stop */
extern uint8_t gNestStopAll;            /* stop the engine run and run nothing further */
extern uint8_t gNestEndAsStopped;       /* the job ends as stopped, nothing further runs */
extern uint8_t gNestStopAtNextSolution; /* the next solution is shown and ends the run */
extern uint8_t gNestTimeUp;             /* the poller's overdue signal */
extern uint8_t gNestAutoSave;           /* save the marker when its run has ended */
extern uint8_t gNestMultiPass;          /* improvement passes are on for this job */
extern uint8_t gNestHoldRedraw;         /* set before each engine call, cleared when shown */
extern MrkDoc **gNestVersionsMarker;    /* the marker whose versions dialog is shown */
extern int32_t gNestBudgetSec, gNestElapsedSec, gNestLastSec;
/* Seconds a job runs in place of its marker's minutes (the --nest command's); 0: the minutes.
   Such a job's seconds are the engine's processor seconds: the command ends the run by that
   clock, and the interrupt ends it on the tick clock only at kNestWallAllowance times them. */
extern int32_t gNestRunSeconds;
constexpr int32_t kNestWallAllowance = 4;

enum { kNestJobRunning = 0, kNestJobDone = 1, kNestJobStopped = 2, kNestJobFailed = 3 };

/* What a job keeps beside its marker. */
struct NestRunRec {
  double passMinutes;           /* minutes of the finished first run and passes */
  double elapsedMinutes;        /* shown by the job display */
  int32_t limitMinutes;
  int32_t timeLimitSetting;     /* the marker's nesting time limit, minutes */
  double minYieldSetting;       /* percent */
  int32_t versionLimitSetting;
  int32_t productIndex, stopYieldPct;
  uint8_t multiPassSetting;     /* the improvement-pass byte */
  uint8_t saveWhenDone;
  uint8_t closeWhenDone;        /* the queue opened the marker for its job: closed after it */
  int32_t jobState;             /* kNestJob... as recorded by the job's end */
  int32_t jobError;
  int32_t beeps;                /* alert beeps sounded for the marker's runs */
  int32_t versionsMade;         /* saved versions the job's solutions made */
  /* The engine's text when it refused the job's request (its pieces do not fit into the
     marker's longest length, at once by their area or when no run could lay them all), shown
     when the job ends; "" otherwise. refusalCode: the engine's code of it. */
  char refusal[256];
  int32_t refusalCode;
};
/* The marker's record, made cleared on first use (limit 30 min, 15 versions, stop yield 100);
   nil for a nil marker. */
NestRunRec *nestRunRec(MrkDoc **doc);
void forgetNestRunRec(MrkDoc **doc);

/* The engine's callbacks. */
int32_t nestInterruptCallback(void);
int32_t nestSolutionCallback(const int32_t *placed, const double *x, const double *y,
                             const double *rot, const int32_t *flip, double length1,
                             double length2, double yield);
int32_t nestErrorCallback(NestErrorDetails *details);
/* The engine's codes of a request whose pieces cannot fit into the surface it was given: by
   their area, found before any run, and when no run laid them all. */
enum { kNestEngineSurfaceTooShort = 158, kNestEngineNoRunFitsSurface = 159 };
/* Adds the marker's pass minutes to minutes when they exceed 0.0001 and minutes is below. */
void addEarlierPassMinutes(double *minutes, MrkDoc **doc);

/* The seconds of the first run, the first pass and each later pass of a job of T seconds. */
void nestRunBudgets(int32_t T, uint8_t multiPass, int32_t *t0, int32_t *t1, int32_t *t2);
void startNestClock(int32_t seconds, NestRequest *req);
void passCutWindow(NestRequest *req, double *lo, double *hi);
/* The engine's switches for the request's call: vertex adaption and compaction on, the
   request's surface length. */
void prepareNestEngineCall(const NestRequest *req);
/* The one call of the engine with the request; its result (0 success). */
int32_t callNestEngine(NestRequest *req);
/* The whole job of the request with the run id, on the worker thread. */
void runNesting(int32_t runId);
/* The worker's entry: runNesting(runId). */
int32_t nestThreadEntry(int32_t runId);

/* The progress line of the request's run into text (at least 64 bytes): "n Time (min): m". */
void formatNestProgress(int32_t solutionCount, double minutes, char *text);
/* Minutes of the run of the request so far, earlier passes included. */
double nestRunMinutes(NestRequest *req);
/* Shifts every x of v behind the sections before the current one: 1 when it shifted. */
int offsetSectionSolution(MrkDoc **doc, MrkVersionRec *v);

/* Adds the engine's RANDOM_SEED constraint to the request: 1, or 0 when memory is short. */
int addNestSeed(NestRequest *req, int32_t seed);

#endif
