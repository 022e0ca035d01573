/*
 * patview.h: what geometry asks of the pattern document's view: the current document's zoom
 * and a pattern's pending translation.
 *
 * Geometry sits below the pattern model, so it asks through these two calls instead of reading
 * PatDoc and PatRec itself. Owns nothing.
 */
#ifndef VESTAMO_PATMODEL_PATVIEW_H
#define VESTAMO_PATMODEL_PATVIEW_H

#include "geometry/dpoint.h"

struct PatRec;

/* 1 with the zoom of the current document; 0 (reported) when no document is current. */
int getCurDocZoom(double *zoom);

/* 1 with the pattern's pending translation; (0, 0) for a nil pattern. */
int getPatPendingOffset(PatRec **pat, DPoint *offset);

#endif
