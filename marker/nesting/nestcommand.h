/*
 * nestcommand.h: nesting a marker without a window: `marker --nest FILE.MRK [--seconds S]
 * [--seed N] [--out OUT.MRK]` reads the marker, builds the request of its one section, runs
 * the engine on the nesting worker until S seconds have passed on the tick clock,
 * puts the returned solution onto the marker's placed pieces, writes the marker and prints one
 * JSON line: {"pieces": P, "placed": N, "sizes": S, "length": L, "efficiency": E,
 * "solutions": K, "versions_made": V, "yields": [y, ...], "legal": true|false}, the length in centimetres and the efficiency in
 * percent as the engine reports them, legal from the layout check of the outlines the marker
 * then holds.
 *
 * Also the layout check of a marker's placed pieces (their outlines in engine units, each
 * as it lies), which the --check command reports through its hook.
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

/* When argv is "--nest ...": runs the command and gives its exit status (0 done, 1 refused,
   2 usage); -1 for any other command line. */
int runNestCommand(int argc, char **argv);

#endif
