/*
 * patview.h: what geometry asks of the pattern document's view: the current document's zoom
 * and a pattern's pending translation.
 *
 * PROVISIONAL. The pattern document and the pattern record are not built yet, so no document
 * is current and no pattern record can be read. A nil pattern has no pending translation; any
 * other question is reported and answered with 0, never with an invented value.
 *
 * Owns nothing yet; the real answers come with the pattern document and pattern record.
 */
#ifndef VESTAMO_PATMODEL_PATVIEW_H
#define VESTAMO_PATMODEL_PATVIEW_H

#include "geometry/dpoint.h"

struct PatRec;

/* 1 with the zoom of the current document, 0 (reported) when there is none. */
int getCurDocZoom(double *zoom);

/* 1 with the pattern's pending translation ((0, 0) for nil), 0 (reported) when it cannot be
   read. */
int getPatPendingOffset(PatRec **pat, DPoint *offset);

#endif
