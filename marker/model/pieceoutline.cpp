/*
 * pieceoutline.cpp: the piece outline record's release (see pieceoutline.h).
 */
#include "marker/model/pieceoutline.h"

#include <cmath>

#include "marker/model/piecepoly.h"
#include "patmodel/annot.h"
#include "patmodel/patlinks.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"

PieceOutlineRec **newEmptyPieceOutline(void) {
  PieceOutlineRec **rec = (PieceOutlineRec **)NewHandleClear((Size)sizeof(PieceOutlineRec));
  if (allocFailed(rec)) return nullptr;
  (*rec)->index = -1;
  return rec;
}

bool outlineHoldsData(PieceOutlineRec **rec) {
  return rec && GetHandleSize((Handle)rec) >= (Size)sizeof(PieceOutlineRec);
}

int freeOutlineData(PieceOutlineRec **rec) {
  if (!outlineHoldsData(rec)) return 0;
  PieceOutlineRec *r = *rec;
  freePiecePoly(r->main);
  freePiecePoly(r->sew);
  DisposeHandle(r->innerPoints);
  DisposeRgn(r->region);
  DisposeHandle(r->bumpInfo);
  DisposeHandle(r->sewBumpInfo);
  KillPoly(r->mainDraw);
  KillPoly(r->sewDraw);
  for (AttachLinkRec *l = r->innerLinks; l;) {
    AttachLinkRec *next = l->next;
    freePiecePoly((PiecePolyRec *)l->object);
    DisposePtr((Ptr)l);
    l = next;
  }
  for (AttachLinkRec *l = r->annotLinks; l;) {
    AttachLinkRec *next = l->next;
    disposeAnnot((AnnotRec *)l->object);
    DisposePtr((Ptr)l);
    l = next;
  }
  DisposePtr((Ptr)r->matches);
  SetHandleSize((Handle)rec, 0);
  return 1;
}

int outlineMeasures(PieceOutlineRec **rec, double *area, double *perimeter, double *third) {
  *area = *perimeter = *third = 0;
  if (!outlineHoldsData(rec)) return 0;
  /* The sew polygon is the piece itself; the buffered one only spaces it. */
  const PiecePolyRec *poly = (*rec)->sew ? (*rec)->sew : (*rec)->main;
  const DPoint *p = poly ? polyPoints(poly) : nullptr;
  if (!p) return 0;
  /* Five marker units to the centimetre: lengths /5, areas /25. The trapezoid sum is taken
     relative to point 0's height to keep large coordinates from swamping the small terms. */
  const double y0 = p[0].y;
  double a = 0, len = 0;
  for (int32_t i = 1; i <= poly->count; i++) {
    a += (p[i - 1].x - p[i].x) * ((p[i - 1].y - y0) + (p[i].y - y0));
    len += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  }
  *area = 0.5 * a / 25.0;
  *perimeter = len / 5.0;
  return 1;
}

PieceOutlineRec **rotatePieceOutline(PieceOutlineRec **rec, double cosA, double sinA) {
  traceCmd("rotatePieceOutline", rec && outlineHoldsData(rec) ? (*rec)->index : -1,
           (int32_t)cosA, (int32_t)sinA, 0);
  return nullptr;
}
