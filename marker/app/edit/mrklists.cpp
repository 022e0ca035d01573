/*
 * mrklists.cpp: the upkeep of the placed-piece lists and the cut order (see mrklists.h).
 */
#include "marker/app/edit/mrklists.h"

#include <initializer_list>

#include "marker/app/draw/mrkinval.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/memory.h"

namespace {

// Links placed pieces into four lists sorted by box side and into an optional cut order; the lists
// have nodes of their own but share the piece handles. Pieces enter sorted or at the heads, and
// later carry moved or hidden bits that the re-sort, unlink and purge routines act on, mostly
// through takeNodes, which splits a chain in one walk. The marker length is read from the front of
// the right-side list, so it is brought up to date only once that list is in order. The end line
// is invalidated before and after such a change, to cover its old and its new place.
const int kSortedOrders[4] = {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom};

PatInstance **pieceOf(MrkListNode **n) { return (PatInstance **)(*n)->item; }
bool hidden(MrkListNode **n) { return ((*pieceOf(n))->flags & kInstHidden) != 0; }

/* Takes out of the list every node for which take holds, keeping the others in order; the
   taken nodes go to *taken in their list order. The new head. */
template <class Take>
MrkListNode **takeNodes(MrkListNode **head, MrkListNode ***taken, Take take) {
  // Both chains grow at their tails, which is what keeps list order without a second walk.
  MrkListNode **keptHead = nullptr, **keptTail = nullptr, **outTail = nullptr;
  *taken = nullptr;
  for (MrkListNode **n = head; n;) {
    // The successor is saved first because the node is cut loose before it is appended; so
    // whichever node comes last already ends its chain.
    MrkListNode **next = (*n)->next;
    (*n)->next = nullptr;
    if (take(n)) {
      if (outTail) (*outTail)->next = n;
      else *taken = n;
      outTail = n;
    } else {
      if (keptTail) (*keptTail)->next = n;
      else keptHead = n;
      keptTail = n;
    }
    n = next;
  }
  return keptHead;
}

// Null for an empty list, which tells appendCutOrder to store the node as the head instead.
MrkListNode **lastNode(MrkListNode **head) {
  if (!head) return nullptr;
  while ((*head)->next) head = (*head)->next;
  return head;
}

/* The node of list order holding the piece, with its predecessor. */
MrkListNode **nodeOfPiece(MrkListNode **head, PatInstance **piece, MrkListNode ***pred) {
  *pred = nullptr;
  for (MrkListNode **n = head; n; n = (*n)->next) {
    if (pieceOf(n) == piece) return n;
    *pred = n;
  }
  return nullptr;
}

void invalEnd(void) { gMrkRedrawHooks.invalEndLine(gMarkerWindow); }

}  // namespace

MrkListNode **getInstanceListHead(int order, MrkDoc **doc) { return placedList(order, doc); }

MrkListNode **insertInstanceNode(int order, PatInstance **piece, int sorted, MrkDoc **doc) {
  MrkListNode ***head = placedListHead(order, doc);
  if (!head) return nullptr;
  MrkListNode **node = newMrkListNode((Handle)piece);
  // On failure the old head comes back, so the result alone does not tell a caller whether the
  // piece went in.
  if (!node) return *head;
  // Side order means nothing in the cut order, so a node for it goes to the head even when sorted
  // is set.
  if (sorted && order != kOrderPlaced) {
    *head = insertSorted(order, node, *head);
  } else {
    (*node)->next = *head;
    *head = node;
  }
  return *head;
}

int insertInstanceInLists(PatInstance **piece, int sorted, MrkDoc **doc) {
  /* Every node is made before any list changes, so a failure leaves them all as they were. */
  const bool cutOrder = (*doc)->listPlaced != nullptr;
  MrkListNode **nodes[5] = {};
  for (int k = 0; k < (cutOrder ? 5 : 4); k++) {
    nodes[k] = newMrkListNode((Handle)piece);
    if (!nodes[k]) {
      // The nodes are not linked to each other yet, so the ones made so far are freed one by one.
      for (int j = 0; j < k; j++) disposeMrkNodeChain(nodes[j]);
      return 0;
    }
  }
  // An unsorted insertion touches neither the end line nor the length: the lists are out of order
  // until resortInstanceLists runs, and that does both.
  if (sorted) invalEnd();
  for (int k = 0; k < 4; k++) {
    MrkListNode ***head = placedListHead(kSortedOrders[k], doc);
    if (sorted) {
      *head = insertSorted(kSortedOrders[k], nodes[k], *head);
    } else {
      (*nodes[k])->next = *head;
      *head = nodes[k];
    }
  }
  // The cut order has a last node here because cutOrder was set from its head being non-null.
  if (cutOrder) (*lastNode((*doc)->listPlaced))->next = nodes[4];
  if (sorted) {
    updateMarkerLength(doc);
    invalEnd();
  }
  return 1;
}

// Starts a cut order when the marker has none, whereas insertInstanceInLists only extends an
// existing one. It does not look for the piece first, so a second call adds a second node.
int appendCutOrder(PatInstance **piece) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  MrkListNode **node = newMrkListNode((Handle)piece);
  if (!node) return 0;
  if (MrkListNode **last = lastNode((*doc)->listPlaced)) (*last)->next = node;
  else (*doc)->listPlaced = node;
  return 1;
}

int removeFromCutOrder(PatInstance **piece) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  MrkListNode **pred;
  MrkListNode **n = nodeOfPiece((*doc)->listPlaced, piece, &pred);
  if (!n) return 0;
  // The node is bypassed and its next field cleared before disposal, since disposeMrkNodeChain
  // would otherwise free the rest of the cut order with it.
  if (pred) (*pred)->next = (*n)->next;
  else (*doc)->listPlaced = (*n)->next;
  (*n)->next = nullptr;
  disposeMrkNodeChain(n);
  return 1;
}

MrkListNode **findCutOrderNode(PatInstance **piece, MrkDoc **doc) {
  MrkListNode **pred;
  return nodeOfPiece((*doc)->listPlaced, piece, &pred);
}

int sortCutOrder(MrkDoc **doc) {
  MrkListNode **sorted = nullptr;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    MrkListNode **c = newMrkListNode((*n)->item);
    if (!c) {
      disposeMrkNodeChain(sorted);
      return 0;
    }
    // The new order is built aside and replaces the old one only when complete. Hidden pieces are
    // copied too, and an empty left list yields no cut order but still returns 1.
    sorted = insertSortedTieBottom(kOrderLeft, c, sorted);
  }
  disposeMrkNodeChain((*doc)->listPlaced);
  (*doc)->listPlaced = sorted;
  return 1;
}

void disposeCutOrder(MrkDoc **doc) {
  disposeMrkNodeChain((*doc)->listPlaced);
  (*doc)->listPlaced = nullptr;
}

int resetCutOrder(MrkDoc **doc, int copy) {
  // The old order goes first, so a failure here leaves the marker without a cut order, unlike a
  // direct call to sortCutOrder.
  disposeCutOrder(doc);
  if (copy) (*doc)->listPlaced = copyMrkList((*doc)->listByLeft);
  else sortCutOrder(doc);
  return (*doc)->listPlaced != nullptr;
}

void dropDefaultCutOrder(MrkDoc **doc) {
  if ((*doc)->listPlaced && sameMrkLists((*doc)->listPlaced, (*doc)->listByLeft))
    disposeCutOrder(doc);
}

int moveCutOrderAfter(MrkListNode **a, MrkListNode **b) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !a || !b || a == b) return 0;
  MrkListNode ***head = &(*doc)->listPlaced;
  // Nothing stands before the head, so a moves instead of b. With X Y Z, a = Z and b = X: Y
  // becomes the end, Z points to X, and the order is Z X Y.
  if (*head == b) {
    /* a goes in front of b and becomes the head. */
    MrkListNode **pred = findPredecessor(*head, a);
    if (!pred) return 0;
    (*pred)->next = (*a)->next;
    (*a)->next = b;
    *head = a;
    return 1;
  }
  if ((*a)->next == b) return 1;
  return moveNodeAfter(head, a, b);
}

int listContainsAll(int orderA, int orderB, MrkDoc **doc) {
  MrkListNode **a = placedList(orderA, doc), **b = placedList(orderB, doc);
  if (!a || !b) return 0;
  // Marking list a first replaces a search of a for each piece of b, so the cost is the sum of the
  // two lengths. The mark must be clear on entry, or a piece missing from a would count as found.
  for (MrkListNode **n = a; n; n = (*n)->next) (*pieceOf(n))->flags |= kInstListMark;
  int all = 1;
  for (MrkListNode **n = b; n && all; n = (*n)->next)
    if (!((*pieceOf(n))->flags & kInstListMark)) all = 0;
  // Walks a again, the list that was marked, so the marks go even when the pass over b stopped
  // early.
  for (MrkListNode **n = a; n; n = (*n)->next)
    (*pieceOf(n))->flags &= (uint8_t)~kInstListMark;
  return all;
}

MrkListNode **resortList(int order, MrkListNode **head) {
  MrkListNode **taken;
  // What remains is still in order, because the sides of unmoved pieces did not change; only the
  // taken nodes need a new place.
  head = takeNodes(head, &taken, [](MrkListNode **n) {
    return ((*pieceOf(n))->flags & kInstMoved) != 0;
  });
  /* The taken nodes sorted among themselves, the node taken last inserted first: equal ones
     keep their order. */
  MrkListNode **sorted = nullptr, **reversed = nullptr;
  while (taken) {
    MrkListNode **next = (*taken)->next;
    (*taken)->next = reversed;
    reversed = taken;
    taken = next;
  }
  // Insertion puts a node before its equals. If A and B are taken in that order with equal keys, B
  // goes in first and A lands in front of it, giving A B again.
  while (reversed) {
    MrkListNode **next = (*reversed)->next;
    (*reversed)->next = nullptr;
    sorted = insertSorted(order, reversed, sorted);
    reversed = next;
  }
  /* Then each inserted into the rest by the sorted insertion, starting after the one inserted
     before it: the same places as insertions from the head, in one pass over the list. */
  MrkListNode **after = nullptr;
  while (sorted) {
    MrkListNode **next = (*sorted)->next;
    (*sorted)->next = nullptr;
    // With 10 30 50 left and 20 40 to insert, 20 goes in from the head; 40 is then inserted into
    // 30 50 only, and the result is hooked on behind 20.
    MrkListNode **from = after ? (*after)->next : head;
    MrkListNode **merged = insertSorted(order, sorted, from);
    if (after) (*after)->next = merged;
    else head = merged;
    after = sorted;
    sorted = next;
  }
  return head;
}

void resortInstanceLists(MrkDoc **doc) {
  if (!doc || !(*doc)->options || !((*(*doc)->options)->flags & kMrkOptMoved)) return;
  invalEnd();
  // The cut order is left out, since its sequence does not depend on where the pieces lie.
  for (int order : kSortedOrders) {
    MrkListNode ***head = placedListHead(order, doc);
    *head = resortList(order, *head);
  }
  // The moved bits stay set until all four lists are done, because resortList picks its nodes by
  // them.
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next)
    (*pieceOf(n))->flags &= (uint8_t)~kInstMoved;
  updateMarkerLength(doc);
  invalEnd();
  (*(*doc)->options)->flags &= ~(uint32_t)kMrkOptMoved;
}

// Frees nodes at most, not pieces; a caller that passes taken owns the returned chain.
MrkListNode **unlinkHiddenNodes(MrkListNode **head, MrkListNode ***taken) {
  MrkListNode **out;
  head = takeNodes(head, &out, hidden);
  if (taken) *taken = out;
  else disposeMrkNodeChain(out);
  return head;
}

MrkListNode **purgeHiddenNodes(MrkListNode **head) { return unlinkHiddenNodes(head, nullptr); }

void purgeHiddenInstances(MrkDoc **doc) {
  if (!doc || !(*doc)->listByLeft) return;
  // These four lists lose their nodes while the hidden pieces still exist, because the test reads
  // the flags of the piece itself.
  for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderPlaced}) {
    MrkListNode ***head = placedListHead(order, doc);
    *head = purgeHiddenNodes(*head);
  }
  /* Every piece is in list 8 once: the hidden ones are disposed there, each exactly once. */
  MrkListNode **taken;
  (*doc)->listByBottom = takeNodes((*doc)->listByBottom, &taken, hidden);
  // The pieces go before the nodes, which hold the handles needed to reach them.
  for (MrkListNode **n = taken; n; n = (*n)->next) disposePatInstance(pieceOf(n), doc);
  disposeMrkNodeChain(taken);
}

void unlinkHiddenInstances(MrkDoc **doc, int lowerCount) {
  if (!doc) return;
  // The count is lowered before unlinking; afterwards the hidden pieces can no longer be reached
  // from the left list.
  if (lowerCount)
    for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next)
      if (hidden(n)) (*doc)->instanceCount--;
  for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom, kOrderPlaced}) {
    MrkListNode ***head = placedListHead(order, doc);
    *head = unlinkHiddenNodes(*head, nullptr);
  }
}

void dropInstancesNotIn(PatInstance ***pieces, int32_t count, PatInstance ***kept,
                        int32_t keptCount, MrkDoc **doc, int takeOff) {
  for (int32_t i = 0; i < count; i++) {
    PatInstance **p = pieces[i];
    // Empty entries are skipped. Without takeOff a piece may stand in the array only once, since
    // its handle is dead after the first time.
    if (!p) continue;
    bool keep = false;
    for (int32_t j = 0; j < keptCount && !keep; j++) keep = kept[j] == p;
    if (keep) continue;
    if (takeOff) {
      // A piece already hidden is not taken off twice; the purge after the loop disposes of it
      // with the rest.
      if (!((*p)->flags & kInstHidden)) removePatInstance(p, doc, 1);
      continue;
    }
    /* Out of every list before the piece goes, so that no node is left pointing at it. */
    for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom, kOrderPlaced}) {
      MrkListNode ***head = placedListHead(order, doc);
      MrkListNode **taken;
      *head = takeNodes(*head, &taken, [p](MrkListNode **n) { return pieceOf(n) == p; });
      disposeMrkNodeChain(taken);
    }
    disposePatInstance(p, doc);
  }
  if (takeOff) purgeHiddenInstances(doc);
}

int buildSortedLists(MrkDoc **doc) {
  const int orders[3] = {kOrderRight, kOrderTop, kOrderBottom};
  MrkListNode **made[3] = {};
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    for (int k = 0; k < 3; k++) {
      MrkListNode **c = newMrkListNode((*n)->item);
      if (!c) {
        // Drops all three partial lists; the marker's own lists have not been touched yet.
        for (MrkListNode **m : made) disposeMrkNodeChain(m);
        return 0;
      }
      made[k] = insertSorted(orders[k], c, made[k]);
    }
  }
  for (int k = 0; k < 3; k++) {
    MrkListNode ***head = placedListHead(orders[k], doc);
    disposeMrkNodeChain(*head);
    *head = made[k];
  }
  return 1;
}

bool hasNoVisiblePieces(MrkDoc **doc) {
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next)
    if (!hidden(n)) return false;
  return true;
}

double exactRightOf(PatInstance **piece) {
  PieceOutlineRec **o = (*piece)->outline;
  // Without outline data the integer box side stands in for the exact one.
  if (!outlineHoldsData(o)) return (double)(*piece)->right;
  return (*o)->box[2] + (*piece)->position.x;
}

void updateMarkerLength(MrkDoc **doc) {
  if (!doc || !(*doc)->options) return;
  double length = 0;
  // The list runs from the largest right side down, so the first visible node has the largest
  // integer side. This holds only while the list is sorted.
  MrkListNode **n = (*doc)->listByRight;
  while (n && hidden(n)) n = (*n)->next;
  if (n) {
    /* List 2 orders equal integer right sides by top, not by the exact side: take the
       largest exact side among them. */
    const int32_t right = (*pieceOf(n))->right;
    length = exactRightOf(pieceOf(n));
    // If two visible pieces both have integer right 113 but exact sides 112.4 and 112.9, the
    // length becomes 112.9 whichever comes first. The walk ends at the first smaller integer side.
    for (; n && (*pieceOf(n))->right == right; n = (*n)->next)
      if (!hidden(n) && exactRightOf(pieceOf(n)) > length) length = exactRightOf(pieceOf(n));
  }
  (*(*doc)->options)->markerLength = length;
}
