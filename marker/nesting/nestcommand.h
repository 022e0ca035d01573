/*
 * nestcommand.h: nesting a marker without a visible window: `marker --nest FILE.MRK [--seconds S]
 * [--seed N] [--out OUT.MRK]` takes the user's road: it opens the marker in a headless window,
 * queues it for automatic nesting (the checks before queueing first, questions going on and
 * dialogs taking their default; save when done on), and turns the event loop until the queue is
 * empty, the run told its time is up once it has used S seconds of processor time, the clock
 * of the engine's own limit (as the strip-packing driver counts them), or at four times S on
 * the tick clock on a machine so loaded that the processor time lags far behind. --out copies
 * the file first and nests the copy. It prints one JSON line: {"pieces": P, "placed": N,
 * "sizes": S, "length": L, "efficiency": E, "solutions": K, "versions_made": V, "yields":
 * [y, ...], "legal": true|false, "state": J, "saved": true|false}: the used length in
 * centimetres and the efficiency in percent of the marker as the run left it (the saved
 * marker's when saved is true), the yields of the saved versions it holds, oldest first,
 * legal from the layout check of the outlines the marker then holds, J the job's final state.
 * A layout that is not legal is never saved. A refusal of the checks prints
 * {"refused": N, "text": "..."}, and so does the engine's refusal of pieces that cannot fit
 * into the marker's longest length (N 158, the engine's text naming the length).
 *
 * Also the layout check of a marker's placed pieces (their outlines in engine units, each
 * as it lies), which the --check command reports through its hook, and two ways of nesting the
 * current marker's one section directly (on this thread, and on the worker).
 *
 * Owns these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTCOMMAND_H
#define VESTAMO_MARKER_NESTING_NESTCOMMAND_H

#include <stdint.h>

#include <vector>

#include "marker/nesting/layoutcheck/layoutcheck.h"

struct MrkDoc;

struct NestRunSummary {
  int32_t result = -1;          /* the engine's result; -1 when no request could be built */
  int32_t runId = -1;           /* the request, left in the request list */
  int32_t solutions = 0;
  int32_t findings9 = 0;        /* findings of level 9 the engine reported */
};

/* Nests the current marker's one section: builds the request, runs the engine for at most
   seconds of processor time (RANDOM_SEED seed when seed >= 0) and applies its result. */
NestRunSummary nestCurrentMarker(double seconds, int32_t seed);

/* The same on the nesting worker thread: the main thread shows the solutions until the worker
   ends, and signals the time-up once seconds have passed on the tick clock. */
struct NestWorkerSummary {
  int32_t result = -1;
  int32_t runId = -1;
  int32_t solutions = 0;
  int32_t versionsMade = 0;     /* saved versions the run made */
  std::vector<double> yields;   /* the efficiency of each shown solution, in order */
};
NestWorkerSummary nestMarkerOnWorker(double seconds, int32_t seed);
/* The visible placed pieces of the marker checked as they lie, within the fabric width. */
LayoutReport checkMarkerLayout(MrkDoc **doc);
/* The same as 1 (legal) or 0, the form the --check command's hook takes. */
int markerLayoutLegal(MrkDoc **doc);

/* When argv is "--nest ...": runs the command and gives its exit status (0 done with a legal
   layout of every ordered piece, 1 refused, failed, nothing placed, pieces of the order left
   unplaced (said on stderr, the layout saved all the same) or not legal, 2 usage); -1 for any other command line. installProgram puts the program's services
   in place (its windows, file commands and the job queue), as a start does. */
int runNestCommand(int argc, char **argv, void (*installProgram)(void));

#endif
