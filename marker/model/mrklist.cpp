/*
 * mrklist.cpp: list nodes of the marker document (see mrklist.h).
 */
#include "marker/model/mrklist.h"

#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

MrkListNode **newMrkListNode(Handle item) {
  MrkListNode **n = (MrkListNode **)NewHandleClear((Size)sizeof(MrkListNode));
  if (allocFailed(n)) return nullptr;
  (*n)->item = item;
  return n;
}

void disposeMrkNodeChain(MrkListNode **first) {
  while (first) {
    MrkListNode **next = (*first)->next;
    DisposeHandle((Handle)first);
    first = next;
  }
}
