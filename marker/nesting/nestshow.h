/*
 * nestshow.h: showing the solutions of a running nesting job: applying a saved version to the
 * marker's placed pieces, giving every version that arrived since the last look its number,
 * efficiency, minutes and length, and finding where the next improvement pass would cut.
 *
 * Versions arrive from the engine's solution callback with only their placement and the
 * minutes at which they came; a version whose efficiency is still 0 has not been shown.
 *
 * Owns these routines; the versions are the marker model's, the callbacks nestrun.h's.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTSHOW_H
#define VESTAMO_MARKER_NESTING_NESTSHOW_H

#include <stdint.h>

struct MrkDoc;
struct MrkVersionRec;
struct NestRequest;

/* 1 when something was shown, else 0; nil: the request of the busy marker. */
int showNewSolutions(NestRequest *req);
/* The version laid on the request's marker and, when the marker has a window, that window
   redrawn with the progress line in its status strip; what was current is given back. */
void showNestSolution(NestRequest *req, MrkVersionRec *v);
/* A saved version laid on the marker (nil: none) and the marker's window redrawn; a marker
   without a window takes the version without any drawing. */
void applyMarkerVersion(MrkDoc **doc, MrkVersionRec *v);
void flushPendingSolutions(NestRequest *req);
/* The progress line ("7 Time (min):   1.5") drawn into the current port 60 pixels from its left
   and 4 above its bottom in the status strip's font; v takes the minutes shown. */
void drawNestProgress(NestRequest *req, MrkVersionRec *v);
/* The marker's efficiency in percent: the fabric used by all its visible placed pieces. */
double nestMarkerEfficiency(MrkDoc **doc);
/* The solution's number within its run, as the version keeps it. */
int32_t nestVersionNumber(const MrkVersionRec *v, int32_t pieceCount);
/* 1 when the version's cut for the next pass was found (its cut position and efficiency). */
int findPassCut(NestRequest *req, MrkVersionRec *v, double *cutX, double *cutEfficiency);
/* The marker busy with a job, or nil. */
MrkDoc **anyMarkerNesting(void);

#endif
