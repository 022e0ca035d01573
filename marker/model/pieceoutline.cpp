/*
 * pieceoutline.cpp: the piece outline record's release (see pieceoutline.h).
 */
#include "marker/model/pieceoutline.h"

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
  traceCmd("outlineMeasures", outlineHoldsData(rec) ? (*rec)->index : -1, 0, 0, 0);
  *area = *perimeter = *third = 0;
  return 0;
}

PieceOutlineRec **rotatePieceOutline(PieceOutlineRec **rec, double cosA, double sinA) {
  traceCmd("rotatePieceOutline", rec && outlineHoldsData(rec) ? (*rec)->index : -1,
           (int32_t)cosA, (int32_t)sinA, 0);
  return nullptr;
}
