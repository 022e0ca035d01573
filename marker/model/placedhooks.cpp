/*
 * placedhooks.cpp: the defaults of the shell's services for placed pieces (see placedhooks.h).
 */
#include "marker/model/placedhooks.h"

#include <initializer_list>

#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/hooktrace.h"

namespace {

// kOrderPlaced is absent because addToLists appends to that list in the order of adding, which a
// sort would lose.
const int kSortedOrders[4] = {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom};

int32_t idOf(PatInstance **inst) { return inst ? (*inst)->id : -1; }

// All nodes are made before any list is touched, so a failure part way only has loose nodes to
// give back and the lists stay as they were.
int addToLists(PatInstance **inst, int sorted, MrkDoc **doc) {
  traceHookDefault("gPlacedHooks.addToLists");
  MrkListNode **nodes[5] = {};
  const bool placedToo = (*doc)->listPlaced != nullptr;
  for (int k = 0; k < (placedToo ? 5 : 4); k++) {
    nodes[k] = newMrkListNode((Handle)inst);
    if (!nodes[k]) {
      for (int j = 0; j < k; j++) disposeMrkNodeChain(nodes[j]);
      return 0;
    }
  }
  // placedListHead gives the address of the head field in the document, so writing through head
  // changes the document's own list.
  for (int k = 0; k < 4; k++) {
    MrkListNode ***head = placedListHead(kSortedOrders[k], doc);
    if (sorted) {
      *head = insertSorted(kSortedOrders[k], nodes[k], *head);
    } else {
      (*nodes[k])->next = *head;
      *head = nodes[k];
    }
  }
  if (placedToo) {
    // The walk to the last node needs a head to start from, which placedToo ensures.
    MrkListNode **tail = (*doc)->listPlaced;
    while ((*tail)->next) tail = (*tail)->next;
    (*tail)->next = nodes[4];
  }
  return 1;
}

/* The hidden pieces' nodes out of one list. */
void unlinkHidden(MrkListNode ***head) {
  // prev is the last node kept. With A, hidden B, hidden C and D, it stays on A while B and C go,
  // so A ends up pointing at D.
  MrkListNode **prev = nullptr, **n = *head;
  while (n) {
    MrkListNode **next = (*n)->next;
    if (!nodeVisible(n)) {
      if (prev) (*prev)->next = next;
      else *head = next;
      (*n)->next = nullptr;
      // The node's next is cleared first, or the rest of the list would be disposed with it.
      disposeMrkNodeChain(n);
    } else {
      prev = n;
    }
    n = next;
  }
}

// Disposes the nodes but not the pieces, so a caller that still needs the pieces must hold their
// handles beforehand.
void unlinkHiddenDefault(MrkDoc **doc, int) {
  for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom, kOrderPlaced})
    unlinkHidden(placedListHead(order, doc));
}

void purgeHiddenDefault(MrkDoc **doc) {
  traceHookDefault("gPlacedHooks.purgeHiddenDefault");
  /* Each hidden piece is in list 1 once: collect them there, unlink them everywhere, then
     dispose each. Without memory for the collection nothing is purged. */
  MrkListNode **hidden = nullptr;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    if (nodeVisible(n)) continue;
    // The collection needs nodes of its own, since unlinking disposes those of the lists.
    MrkListNode **c = newMrkListNode((*n)->item);
    if (!c) {
      disposeMrkNodeChain(hidden);
      return;
    }
    (*c)->next = hidden;
    hidden = c;
  }
  if (!hidden) return;
  // This must come before the pieces are disposed: nodeVisible reads the flags of the piece behind
  // each node.
  unlinkHiddenDefault(doc, 0);
  for (MrkListNode **n = hidden; n; n = (*n)->next)
    disposePatInstance((PatInstance **)(*n)->item, doc);
  disposeMrkNodeChain(hidden);
}

// Rebuilds each list by insertion, reusing its nodes. insertSorted puts a new node before its
// equals, so two pieces that tie on both keys swap places at each call.
void resortDefault(MrkDoc **doc) {
  traceHookDefault("gPlacedHooks.resortDefault");
  for (int order : kSortedOrders) {
    MrkListNode ***head = placedListHead(order, doc);
    MrkListNode **n = *head, **sorted = nullptr;
    while (n) {
      // Saved here because insertSorted overwrites the node's next.
      MrkListNode **next = (*n)->next;
      (*n)->next = nullptr;
      sorted = insertSorted(order, n, sorted);
      n = next;
    }
    *head = sorted;
  }
}

int rotateGroupDefault(PatInstance **inst, double cosA, double sinA) {
  traceHookDefault("gPlacedHooks.rotateGroupDefault");
  // The trace takes whole numbers, so the cosine and sine go in as thousandths, cut toward zero:
  // 0.7071 becomes 707.
  traceCmd("rotateGroup", idOf(inst), (int32_t)(cosA * 1000), (int32_t)(sinA * 1000), 0);
  return 0;
}
int flipGroupDefault(PatInstance **inst, int axis) {
  traceHookDefault("gPlacedHooks.flipGroupDefault");
  traceCmd("flipGroup", idOf(inst), axis, 0, 0);
  return 0;
}
int selectGroupDefault(PatInstance **inst) {
  traceHookDefault("gPlacedHooks.selectGroupDefault");
  traceCmd("selectGroup", idOf(inst), 0, 0, 0);
  return 0;
}
int inSameGroupDefault(PatInstance **a, PatInstance **b) {
  traceHookDefault("gPlacedHooks.inSameGroupDefault");
  traceCmd("inSameGroup", idOf(a), idOf(b), 0, 0);
  return 0;
}
void redrawMarkerDefault(MrkDoc **) {
  traceCmd("redrawMarker", 0, 0, 0, 0);
  traceHookDefault("gPlacedHooks.redrawMarker");
}
void selectAllDefault(MrkDoc **) {
  traceHookDefault("gPlacedHooks.selectAllDefault");
  traceCmd("selectAllPieces", 0, 0, 0, 0);
}

}  // namespace

// The order must follow the fields of PlacedHooks. The purge, re-sort, redraw and select-all
// entries share one signature, so the compiler would accept them swapped.
PlacedHooks gPlacedHooks = {addToLists,         purgeHiddenDefault, unlinkHiddenDefault,
                            resortDefault,      rotateGroupDefault, flipGroupDefault,
                            selectGroupDefault, inSameGroupDefault, redrawMarkerDefault,
                            selectAllDefault};
