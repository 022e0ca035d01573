/*
 * pointinfo.cpp: the point information records (see pointinfo.h).
 *
 * Leaves numbering, the dialog and the commands to the point information commands.
 */
#include "geometry/pointinfo.h"

#include <string.h>

#include "geometry/vertex.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

PointInfoRec *newPointInfoRec(void) {
  Ptr p = NewPtrClear((Size)sizeof(PointInfoRec));
  if (allocFailed(p)) return nullptr;
  return (PointInfoRec *)p;
}

void disposePointInfoRec(PointInfoRec *info) {
  if (info != nullptr) DisposePtr((Ptr)info);
}

void setPointInfoRec(PointInfoRec *info, ConstStringPtr name, int32_t type, double value1,
                     double value2, int32_t choice1, int32_t choice2) {
  memcpy(info->name, name, (size_t)name[0] + 1);
  info->type = type;
  info->value1 = value1;
  info->value2 = value2;
  info->choice1 = choice1;
  info->choice2 = choice2;
}

void copyPointInfoRec(const PointInfoRec *src, PointInfoRec *dst) {
  memcpy(dst, src, sizeof(PointInfoRec));
}

int copyPointInfo(const VertexRec *src, VertexRec *dst) {
  if (src->info == nullptr) return 1;
  /* A block of another size (older code made them so) cannot hold the copy. */
  if (dst->info != nullptr && GetPtrSize((Ptr)dst->info) != (Size)sizeof(PointInfoRec)) {
    disposePointInfoRec(dst->info);
    dst->info = nullptr;
  }
  if (dst->info == nullptr) {
    dst->info = newPointInfoRec();
    if (dst->info == nullptr) return 0;
  }
  if (GetPtrSize((Ptr)src->info) < (Size)sizeof(PointInfoRec)) {
    memset(dst->info, 0, sizeof(PointInfoRec));
    memcpy(dst->info, src->info, (size_t)GetPtrSize((Ptr)src->info));
  } else {
    copyPointInfoRec(src->info, dst->info);
  }
  return 1;
}

void disposeVertexInfo(VertexRec *v) {
  disposePointInfoRec(v->info);
  v->info = nullptr;
}
