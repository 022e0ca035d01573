/*
 * refreshhooks.cpp: the defaults of the refresh hooks (see refreshhooks.h).
 */
#include "marker/model/refreshhooks.h"

#include <cmath>
#include <cstring>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "marker/model/fabricmatch.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pictureframes.h"
#include "marker/model/refresh.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/hooktrace.h"

namespace {

double noEdgeBuffer(const EdgeRec *) { return 0; }

/* The distance of the side the edge faces: its outward normal's strongest component (the ring
   runs counter-clockwise, so the outside lies to the right of every edge). */
double sideDistance(const EdgeRec *e, const double d[4]) {
  const double dx = e->end->pos.x - e->start->pos.x, dy = e->end->pos.y - e->start->pos.y;
  const double nx = dy, ny = -dx;
  if (std::fabs(nx) >= std::fabs(ny)) return nx < 0 ? d[0] : d[1];
  return ny < 0 ? d[2] : d[3];
}

void traceBusy(void) {
  traceHookDefault("gRefreshHooks.traceBusy");
  traceCmd("advanceBusyCursor", 0, 0, 0, 0);
}
void traceSyncPalette(void) {
  traceHookDefault("gRefreshHooks.traceSyncPalette");
  traceCmd("syncPaletteSizes", 0, 0, 0, 0);
}
void traceInvalBar(void) {
  traceHookDefault("gRefreshHooks.traceInvalBar");
  traceCmd("invalPieceBar", 0, 0, 0, 0);
}
void traceInvalStatus(void) {
  traceHookDefault("gRefreshHooks.traceInvalStatus");
  traceCmd("invalStatusStrip", 0, 0, 0, 0);
}
void traceRebuildImages(MPieceRec **, MrkDoc **) {
  traceHookDefault("gRefreshHooks.traceRebuildImages");
  traceCmd("rebuildPaletteImages", 0, 0, 0, 0);
}
/* The pattern document whose list holds the pattern: the current one, else a garment's. */
PatDoc **docHoldingPat(PatRec **pat) {
  auto holds = [pat](PatDoc **d) {
    for (PatRec **p = d ? (*d)->firstPat : nullptr; p; p = (*p)->next)
      if (p == pat) return true;
    return false;
  };
  if (holds(gCurPatDoc)) return gCurPatDoc;
  for (MGarmentRec **g = gCurMarker ? (*gCurMarker)->garments : nullptr; g; g = (*g)->next)
    if (holds((*g)->patDoc)) return (*g)->patDoc;
  return nullptr;
}

/* Frames are made once per pattern: every size's ring is built from the same pattern. */
int makePictureFramesOnce(PatRec **pat, VertexRec *, int32_t sizeIndex) {
  if (!(*pat)->imageLinks || hasPictureFrames(pat)) return 1;
  PatDoc **doc = docHoldingPat(pat);
  if (!doc) {
    traceCmd("addPictureFrames", (*pat)->id, sizeIndex, 0, 0);
    return 0;
  }
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = doc;
  const int ok = addPictureFrames(pat);
  gCurPatDoc = saved;
  return ok;
}

}  // namespace

int defaultNeedsBuffer(PatRec **pat, uint32_t mode, const double d[4]) {
  if (mode & kBufferAlways) return 1;
  if (mode & kBufferBySides) return d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != 0;
  if (!pat || !(*pat)->outline) return 0;
  const VertexRec *v = (*pat)->outline;
  do {
    if (v->outEdge && gRefreshHooks.edgeBufferWidth(v->outEdge) != 0) return 1;
    v = v->next;
  } while (v && v != (*pat)->outline);
  return 0;
}

VertexRec *defaultMakeBufferedRing(VertexRec *ring, uint32_t mode, const double d[4]) {
  if (!ring) return nullptr;
  VertexRec *w = copyBound(ring, nullptr);
  if (!w) return nullptr;
  /* The widths go onto the copy and onto the edges of the ring they came from, in step. */
  const VertexRec *s = ring;
  VertexRec *v = w;
  do {
    EdgeRec *e = v->outEdge;
    double width;
    if (mode & (kBufferAlways | kBufferFirstDistance))
      width = d[0];
    else if (mode & kBufferBySides)
      width = sideDistance(e, d);
    else
      width = gRefreshHooks.edgeBufferWidth(s->outEdge);
    e->seamWidth = 0;
    e->ringSeamWidth = width;
    s = s->next;
    v = v->next;
  } while (v != w);
  VertexRec *c = copyBound(w, nullptr);
  if (!c) {
    disposeBound(w);
    return nullptr;
  }
  if (!offsetSplineEdges(w, c)) {
    disposeBound(c);
    disposeBound(w);
    return nullptr;
  }
  VertexRec *r = buildOffsetRing(w, c);
  disposeBound(w);
  return r;
}

bool defaultIsFabricMatch(const char *garmentFabric, const char *articleFabric) {
  return isFabricMatch(garmentFabric, articleFabric);
}

RefreshHooks gRefreshHooks = {defaultNeedsBuffer, defaultMakeBufferedRing, noEdgeBuffer,
                              defaultIsFabricMatch, traceBusy,     traceSyncPalette,
                              traceInvalBar,        traceInvalStatus, traceRebuildImages,
                              makePictureFramesOnce};
