/*
 * patlinks.h: what a pattern holds of other modules that are not built yet: split line,
 * attachment links, grain line and the seam rebuild.
 *
 * PROVISIONAL. Each routine is the one its module will provide. No split or link can be made
 * yet, so the disposers report a non-nil argument as an internal error instead of guessing;
 * the refresh routines do nothing, which is exact while the pattern has none of those data;
 * refreshCutLine marks the seam stale rather than claiming it rebuilt.
 *
 * Owns nothing; each routine moves to its module.
 */
#ifndef VESTAMO_PATMODEL_PATLINKS_H
#define VESTAMO_PATMODEL_PATLINKS_H

#include "patmodel/gradedbound.h"  /* graded outlines have their own module */

struct PatRec;
struct SplitRec;
struct AttachLinkRec;

void disposePatSplit(PatRec **pat);                    /* split line */
void disposeAttachLinkList(AttachLinkRec *first);      /* attachment links */
void calcPatGrainLine(PatRec **pat);                   /* grain line */
int refreshCutLine(PatRec **pat);                      /* seam allowance */

#endif
