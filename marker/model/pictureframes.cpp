/*
 * pictureframes.cpp: picture frames as linked children (see pictureframes.h).
 */
#include "marker/model/pictureframes.h"

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "output/images/imagegeom.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

constexpr int kFramePoints = 8;
/* The frame and both diagonals in one closed walk. */
constexpr int kFrameOrder[kFramePoints] = {0, 1, 2, 3, 0, 2, 1, 3};

}  // namespace

int addPictureFrames(PatRec **pat) {
  // A pattern without pictures needs no frames, which counts as success.
  if (!pat || !(*pat)->imageLinks) return 1;
  // One block of eight points is refilled for every picture and disposed of once, after the loop,
  // on success and failure alike.
  Handle pts = NewHandle((Size)(kFramePoints * sizeof(DPoint)));
  if (allocFailed(pts)) return 0;
  // Without a reference point, zero is subtracted and the corners keep their coordinates.
  const DPoint ref = (*pat)->refPoint ? (*pat)->refPoint->pos : makeDPt(0, 0);
  int ok = 1;
  for (AttachLinkRec *l = (*pat)->imageLinks; l && ok; l = l->next) {
    DPoint c[4];
    imageObjCorners((const ImageObjRec *)l->object, c);
    // The handle is dereferenced anew for each picture, because allocations made for the previous
    // frame may have moved the block.
    DPoint *p = (DPoint *)*pts;
    for (int i = 0; i < kFramePoints; i++)
      p[i] = makeDPt(c[kFrameOrder[i]].x - ref.x, c[kFrameOrder[i]].y - ref.y);
    VertexRec *ring = makeBoundFromPts(pat, kFramePoints, pts);
    PatRec **child = ring ? addLinkedCopy(pat, ring, 1, 0, 1) : nullptr;
    // A failed ring and a failed child end the loop alike.
    if (!child) {
      ok = 0;
      break;
    }
    (*child)->options |= kOptPictureFrame;
  }
  DisposeHandle(pts);
  return ok;
}

bool hasPictureFrames(PatRec **pat) {
  if (!pat) return false;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **child = (PatRec **)l->object;
    // Links without an object are passed over.
    if (child && ((*child)->options & kOptPictureFrame)) return true;
  }
  return false;
}
