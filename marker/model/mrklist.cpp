/*
 * mrklist.cpp: list nodes of the marker document (see mrklist.h).
 */
#include "marker/model/mrklist.h"

#include <atomic>

#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {
/* Atomic so that a worker making nodes of its own lists never races the count. */
std::atomic<uint64_t> gListEdits{0};
}  // namespace

uint64_t mrkListEdits(void) { return gListEdits.load(std::memory_order_relaxed); }
// Relaxed ordering makes each increment atomic but orders no other memory, so the count cannot be
// used to hand list data to another thread.
void noteMrkListEdit(void) { gListEdits.fetch_add(1, std::memory_order_relaxed); }

MrkListNode **newMrkListNode(Handle item) {
  noteMrkListEdit();
  MrkListNode **n = (MrkListNode **)NewHandleClear((Size)sizeof(MrkListNode));
  if (allocFailed(n)) return nullptr;
  (*n)->item = item;
  return n;
}

void disposeMrkNodeChain(MrkListNode **first) {
  noteMrkListEdit();
  while (first) {
    // The link lives inside the node, so it must be read before the handle is freed.
    MrkListNode **next = (*first)->next;
    DisposeHandle((Handle)first);
    first = next;
  }
}

MrkListNode **copyMrkList(MrkListNode **head) {
  MrkListNode **first = nullptr, **tail = nullptr;
  for (MrkListNode **n = head; n; n = (*n)->next) {
    MrkListNode **c = newMrkListNode((*n)->item);
    if (!c) {
      // Nodes come cleared, so the partial copy already ends in nil and can be freed as a whole
      // chain.
      disposeMrkNodeChain(first);
      return nullptr;
    }
    if (tail) (*tail)->next = c;
    else first = c;
    tail = c;
  }
  return first;
}

int sameMrkLists(MrkListNode **a, MrkListNode **b) {
  while (a && b) {
    if ((*a)->item != (*b)->item) return 0;
    a = (*a)->next;
    b = (*b)->next;
  }
  // At least one list has ended here; they are equal only if both have, so A B against A B C gives
  // 0.
  return a == b;
}

// The head has no predecessor and gives nil; a nil node gives the list's last node.
MrkListNode **findPredecessor(MrkListNode **head, MrkListNode **node) {
  for (MrkListNode **n = head; n; n = (*n)->next)
    if ((*n)->next == node) return n;
  return nullptr;
}

int moveNodeAfter(MrkListNode ***head, MrkListNode **after, MrkListNode **node) {
  noteMrkListEdit();
  if (!node || node == after) return 0;
  if (*head == node) {
    *head = (*node)->next;
  } else {
    MrkListNode **pred = findPredecessor(*head, node);
    if (!pred) return 0;
    (*pred)->next = (*node)->next;
  }
  // The node is already unlinked, so *head is the remaining list: moving C in A B C with after nil
  // gives C A B.
  if (!after) {
    (*node)->next = *head;
    *head = node;
  } else {
    (*node)->next = (*after)->next;
    (*after)->next = node;
  }
  return 1;
}
