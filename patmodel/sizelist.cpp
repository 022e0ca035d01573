/*
 * sizelist.cpp: making, copying and freeing pattern size lists (see sizelist.h).
 */
#include "patmodel/sizelist.h"

#include <string.h>

#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

SizeListRec *newSizeList(void) {
  SizeListRec *list = (SizeListRec *)NewPtrClear(sizeof(SizeListRec));
  if (allocFailed(list)) return nullptr;
  return list;
}

void disposeSizeList(SizeListRec *list) {
  if (!list) return;
  for (int i = 0; i < list->count && i < kMaxSizes; i++) DisposePtr(list->names[i]);
  DisposePtr((Ptr)list);
}

int copySizeList(const SizeListRec *src, SizeListRec *dst) {
  dst->count = src->count;
  dst->baseSize = src->baseSize;
  for (int i = 0; i < src->count && i < kMaxSizes; i++) {
    dst->sizeFlags[i] = src->sizeFlags[i];
    if (!src->names[i]) continue;
    size_t n = strlen(src->names[i]) + 1;
    dst->names[i] = NewPtr((Size)n);
    if (allocFailed(dst->names[i])) {
      /* Leave dst as the caller gave it: no names, so disposing it stays safe. */
      for (int j = 0; j < i; j++) {
        DisposePtr(dst->names[j]);
        dst->names[j] = nullptr;
      }
      dst->count = 0;
      return 0;
    }
    memcpy(dst->names[i], src->names[i], n);
  }
  return 1;
}

void copySizeFlags(const SizeListRec *src, SizeListRec *dst) {
  memcpy(dst->sizeFlags, src->sizeFlags, sizeof dst->sizeFlags);
}
