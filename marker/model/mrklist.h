/*
 * mrklist.h: the list node of the marker document's lists: the five placed-piece lists and the
 * outline list. A node holds one record handle and the next node; the lists own their nodes,
 * not always what the nodes point to (each list says).
 *
 * Owns MrkListNode and the operations on whole lists; the sorted placed-piece lists and their
 * queries are in placedlists.h.
 */
#ifndef VESTAMO_MARKER_MODEL_MRKLIST_H
#define VESTAMO_MARKER_MODEL_MRKLIST_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct MrkListNode {
  Handle item;                  /* the record the node stands for */
  MrkListNode **next;
};

/* A node for item with no successor; nil when memory is short. */
MrkListNode **newMrkListNode(Handle item);
/* Frees the nodes of the chain (not their items); nil does nothing. */
void disposeMrkNodeChain(MrkListNode **first);
inline void disposeMrkList(MrkListNode **head) { disposeMrkNodeChain(head); }
/* A new list of the same items in the same order; nil when the list is empty or memory is
   short (nothing left behind). */
MrkListNode **copyMrkList(MrkListNode **head);
/* 1 when both lists hold the same items in the same order (two empty lists are the same). */
int sameMrkLists(MrkListNode **a, MrkListNode **b);
/* The node whose next is node, or nil. */
MrkListNode **findPredecessor(MrkListNode **head, MrkListNode **node);
/* Unlinks node and relinks it after `after` (both in the list headed *head): 1, or 0 when node
   is not in the list. */
int moveNodeAfter(MrkListNode ***head, MrkListNode **after, MrkListNode **node);

/* A count moved on by every change to the placed-piece lists or to a placed piece's box: the
   node operations here, the sorted insertions and the box updates of placed pieces call
   noteMrkListEdit. Code that relinks nodes or sets a box by other means calls it too: the band
   queries keep a side index of the sorted lists (placedlists.cpp) that is trusted only while
   the count stands where it was when the index was built. */
uint64_t mrkListEdits(void);
void noteMrkListEdit(void);

#endif
