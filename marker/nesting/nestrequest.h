/*
 * nestrequest.h: the nesting requests of marker: one request per running job, in one list
 * (newest first) with the run-id counter, built from the current marker (polygons, result
 * arrays, surface, constraints, combination, held members, product and limits) and freed with
 * everything it owns; the lookups by run id, worker thread and marker.
 *
 * A request built to replace the newest one (newId 0, a further section or pass of the same
 * job) is built beside it and takes its place, with its run id, only when the build succeeded:
 * a failed rebuild leaves the previous request and the list as they were.
 *
 * Owns gNestRequests, gNestRunCounter, gNestSectionsAtStart and these routines; the record is
 * nestdata.h's, its polygons nestpolygons.h's, its constraints nestconstraints.h's.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTREQUEST_H
#define VESTAMO_MARKER_NESTING_NESTREQUEST_H

#include <stdint.h>

#include "marker/nesting/nestdata.h"

struct MrkDoc;
struct MrkVersionRec;

extern NestRequest *gNestRequests;   /* newest first */
extern int32_t gNestRunCounter;      /* the run id the next new run gets */
/* The sections of the marker when its job started (set by the job start). */
extern int32_t gNestSectionsAtStart;

enum { kNestProductChoices = 19, kNestPasses = 3 };

/* The engine's product code of the marker's product choice 0 .. 18, or -1 outside. */
int32_t nestProductCode(int32_t productIndex);

/* A cleared request for the current marker, or nil (allocFailed). newId nonzero: a new run id,
   pushed on the list. newId 0: the run id of the newest request, not yet linked; it replaces
   the newest request through replaceNewestNestRequest once it is complete. */
NestRequest *newNestRequest(uint8_t newId);
/* Frees the newest request and puts req (made by newNestRequest(0)) in its place. */
void replaceNewestNestRequest(NestRequest *req);
/* The request of the current marker: its run id, or -1 when it could not be built (nothing
   to nest, or memory short); a failed build leaves no new request behind. */
int32_t buildNestRequest(int32_t timeMin, double minYield, int32_t versionLimit,
                         int32_t productIndex, int32_t stopYieldPct, int32_t combiType,
                         int32_t heldCount, HeldMemberRec *heldMembers, uint8_t newId);
/* Frees the request with the run id and unlinks it; nothing when none has it. */
void disposeNestRequest(int32_t runId);
/* The five result arrays of polyCount elements: 1, or 0 when memory is short. */
int allocNestResults(NestRequest *req);
/* Surface width, pattern type and repeats, layer type from the marker's parameters: 1. */
int setNestSurface(NestRequest *req);

NestRequest *findNestRequestById(int32_t runId);
NestRequest *findNestRequestByThread(int32_t threadId);
int32_t findRunIdOfMarker(MrkDoc **doc);
/* The first request whose marker is busy with its nesting. */
NestRequest *findBusyNestRequest(void);

/* The marker's best version (the placement it shows), nil when none. */
MrkVersionRec *nestBestVersion(MrkDoc **doc);
void setNestBestVersion(MrkDoc **doc, MrkVersionRec *v);

#endif
