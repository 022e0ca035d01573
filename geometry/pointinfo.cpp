/*
 * pointinfo.cpp: provisional copyInfoRec and disposeInfoRec over flat pointer blocks.
 *
 * Leaves the record's fields, numbering and dialog to the point information commands.
 */
#include "geometry/pointinfo.h"

#include <string.h>

#include "geometry/vertex.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

int copyInfoRec(const VertexRec *src, VertexRec *dst) {
  if (src->info == nullptr) return 1;
  Ptr pSrc = (Ptr)src->info;
  Size nSize = GetPtrSize(pSrc);
  if (dst->info != nullptr && GetPtrSize((Ptr)dst->info) != nSize) {
    disposeInfoRec(dst->info);  /* a block of another size cannot hold the copy */
    dst->info = nullptr;
  }
  if (dst->info == nullptr) {
    Ptr pNew = NewPtr(nSize);
    if (allocFailed(pNew)) return 0;
    dst->info = (PointInfoRec *)pNew;
  }
  memcpy((Ptr)dst->info, pSrc, (size_t)nSize);
  return 1;
}

void disposeInfoRec(PointInfoRec *info) {
  if (info != nullptr) DisposePtr((Ptr)info);
}
