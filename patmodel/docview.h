/*
 * docview.h: the view set-up of a pattern document: zoom limit, display options, bounds.
 *
 * PROVISIONAL. calcMaxZoom and calcPatBounds have their full behaviour for what exists so far
 * (calcPatBounds covers the outline; attached annotations and images come with their modules);
 * initDocViewFlags keeps the bits newDocState set until the display preferences exist.
 *
 * Owns these four routines; setPatBBox has its full behaviour.
 */
#ifndef VESTAMO_PATMODEL_DOCVIEW_H
#define VESTAMO_PATMODEL_DOCVIEW_H

#include "platform/toolbox/types.h"

struct PatDoc;
struct PatRec;

void calcMaxZoom(PatDoc **doc);      /* 30000 / (5 x larger page side in cm) x 0.95 */
void initDocViewFlags(PatDoc **doc);
void calcPatBounds(PatRec **pat, Rect *out);  /* also stored in the pattern's bounds */
/* Stores in the pattern's bounds the box of its outline and of its graded outlines. */
void setPatBBox(PatRec **pat);

#endif
