/*
 * mrklist.h: the list node of the marker document's lists: the five placed-piece lists and the
 * outline list. A node holds one record handle and the next node; the lists own their nodes,
 * not always what the nodes point to (each list says).
 *
 * Owns MrkListNode; the sorted placed-piece lists and their queries come with the placed
 * pieces.
 */
#ifndef VESTAMO_MARKER_MODEL_MRKLIST_H
#define VESTAMO_MARKER_MODEL_MRKLIST_H

#include "platform/toolbox/types.h"

struct MrkListNode {
  Handle item;                  /* the record the node stands for */
  MrkListNode **next;
};

/* A node for item with no successor; nil when memory is short. */
MrkListNode **newMrkListNode(Handle item);
/* Frees the nodes of the chain (not their items); nil does nothing. */
void disposeMrkNodeChain(MrkListNode **first);

#endif
