/*
 * selsummary.h: what is selected in the current document, as the menus and commands ask it:
 * one bit per object kind, the per-kind counts, and the tests the menu enabling uses.
 *
 * Kinds: 1 annotation, 2 image, 3 inner point, 4 vertex, 5 edge (6 a straight edge, 9 a spline
 * edge, both with 5), 10 dart, 11 pattern, 12 construction line. Only visible objects of
 * selection 1 count; a pattern that is hidden counts with none of its nodes.
 *
 * PROVISIONAL in part. The selection model that keeps the summary is not built yet, so the
 * summary is counted afresh on every question through the object-kind accessors (objkinds.h).
 * Kind 8 and the run and group bits 13 to 17 (a split line selected, a selected pattern with a
 * split, a connected run of edges, a straight run, a grouped pattern) need that model and
 * answer 0.
 *
 * Owns gToolWaiting and gSplineToggleState.
 */
#ifndef VESTAMO_DESIGN_TOOLS_SELSUMMARY_H
#define VESTAMO_DESIGN_TOOLS_SELSUMMARY_H

#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

struct PatDoc;
struct PatRec;
struct VertexRec;

constexpr int kSummaryKinds = 18;   /* bits 1 to 17 */

extern unsigned char gToolWaiting;        /* set while a tool waits for its next event */
extern unsigned char gSplineToggleState;  /* set by the spline command after it ran */

int isKindSelected(int kind);      /* the kind's bit of the summary */
int isOnlyKindSelected(int kind);  /* no other bit but the ones the kind implies */
long selCount(int kind);           /* selected visible objects of the kind */
void invalSelSummary(void);        /* the summary is stale; also clears gSplineToggleState */

/* The first selected visible object of a kind (4, 3, 5, 10, 11, 1, 2, 12), nil when none. */
void *getFirstSelVisObj(int kind);

int innerPointSelected(void);
int isAnyPatSelected(void);
int selVertsInOnePat(void);        /* every selected vertex in one pattern (and there is one) */
/* A selected edge of pat whose both ends are selected. */
int hasSelEdge(PatRec **pat, int32_t flags);
int scrapHasData(void);            /* the clipboard holds pieces or text */

/* Every object of the document out of selection sel; every pattern into it. */
void deselectAll(PatDoc **doc, int sel);
void selectAllPats(PatDoc **doc, int sel);

/* The event wait of the tools: gToolWaiting follows the tracking flag (set while a tool waits
   for its next event, cleared by the next wait that is not a tool's), then the toolbox waits. */
Boolean waitEvent(EventMask mask, EventRecord *event, uint32_t sleep, RgnHandle mouseRgn,
                  short tracking);

/* The document of a pattern window is marked changed (and due for its automatic save). */
void setDocModified(WindowPtr window);
int isDocModified(WindowPtr window);

#endif
