/*
 * placedlists.cpp: sorted lists of placed pieces and their band queries (see placedlists.h).
 */
#include "marker/model/placedlists.h"

#include <algorithm>
#include <new>
#include <vector>

#include "geometry/dpoint.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"

namespace {

PatInstance *pieceOf(MrkListNode **n) { return *(PatInstance **)(*n)->item; }
PatInstance **handleOf(MrkListNode **n) { return n ? (PatInstance **)(*n)->item : nullptr; }

/* Whether a new piece a goes before the existing b in the order. */
bool goesBefore(int order, const PatInstance &a, const PatInstance &b, bool tieBottom) {
  switch (order) {
    case kOrderLeft:
      if (a.left != b.left) return a.left < b.left;
      return tieBottom ? a.bottom >= b.bottom : a.top <= b.top;
    case kOrderRight:
      if (a.right != b.right) return a.right > b.right;
      return a.top <= b.top;
    case kOrderTop:
      if (a.top != b.top) return a.top < b.top;
      return a.left <= b.left;
    case kOrderBottom:
      if (a.bottom != b.bottom) return a.bottom > b.bottom;
      return a.left <= b.left;
    default:
      return false;
  }
}

MrkListNode **insertInOrder(int order, MrkListNode **node, MrkListNode **head, bool tieBottom) {
  if (!node) return head;
  noteMrkListEdit();
  const PatInstance a = *pieceOf(node);
  if (!head || goesBefore(order, a, *pieceOf(head), tieBottom)) {
    (*node)->next = head;
    return node;
  }
  MrkListNode **prev = head;
  while ((*prev)->next && !goesBefore(order, a, *pieceOf((*prev)->next), tieBottom))
    prev = (*prev)->next;
  (*node)->next = (*prev)->next;
  (*prev)->next = node;
  return head;
}

/* ---- The side index ----
   Each sorted list has a side index in the querying thread: the list's node handles in list
   order, so that a scan can find by binary search the first node that can matter instead of
   walking to it. An index stands for the document, list head and edit count (mrkListEdits) it
   was built at, and is used only when the list's keys were found in order; otherwise the
   scans walk the list as they always did. A build walks the whole list, so it waits until the
   plain scans since the last edit have walked as many nodes as the list held at its last build:
   lists edited between every few queries are walked as before, and a build never costs more
   than the walking it follows. */
struct SideIndex {
  MrkDoc **doc = nullptr;
  MrkListNode **head = nullptr;
  uint64_t edits = 0;
  bool stamped = false; /* doc, head and edits are the state being counted or indexed */
  bool built = false;
  bool usable = false;  /* built, keys in order, memory had */
  int64_t span = 0;     /* the widest box along the key's axis, at least 0 */
  size_t walked = 0;    /* nodes the plain scans from the head walked since stamped */
  size_t lastSize = 0;
  size_t at = 0;        /* where the last indexed scan left its cursor */
  std::vector<MrkListNode **> nodes;
};

constexpr size_t kMinWalkBeforeBuild = 64;

thread_local SideIndex tIndex[4];

SideIndex &indexSlot(int order) {
  switch (order) {
    case kOrderLeft: return tIndex[0];
    case kOrderRight: return tIndex[1];
    case kOrderTop: return tIndex[2];
    default: return tIndex[3];
  }
}

int32_t keyOf(int order, const PatInstance &p) {
  switch (order) {
    case kOrderLeft: return p.left;
    case kOrderRight: return p.right;
    case kOrderTop: return p.top;
    default: return p.bottom;
  }
}

int64_t extentOf(int order, const PatInstance &p) {
  return order == kOrderLeft || order == kOrderRight ? (int64_t)p.right - p.left
                                                     : (int64_t)p.bottom - p.top;
}

void buildIndex(int order, SideIndex &ix) {
  ix.built = true;
  ix.usable = false;
  ix.span = 0;
  ix.nodes.clear();
  const bool ascending = order == kOrderLeft || order == kOrderTop;
  try {
    int32_t last = 0;
    for (MrkListNode **n = ix.head; n; n = (*n)->next) {
      const PatInstance &p = *pieceOf(n);
      const int32_t key = keyOf(order, p);
      if (!ix.nodes.empty() && (ascending ? key < last : key > last)) {
        ix.nodes.clear(); /* moved pieces not yet sorted in */
        return;
      }
      last = key;
      ix.span = std::max(ix.span, extentOf(order, p));
      ix.nodes.push_back(n);
    }
  } catch (const std::bad_alloc &) {
    ix.nodes.clear();
    return;
  }
  ix.lastSize = ix.nodes.size();
  ix.usable = true;
}

/* The list's index when it can be used; nil while the list is to be walked. */
SideIndex *sideIndex(int order, MrkDoc **doc, MrkListNode **head) {
  SideIndex &ix = indexSlot(order);
  const uint64_t edits = mrkListEdits();
  if (!ix.stamped || ix.doc != doc || ix.head != head || ix.edits != edits) {
    ix.stamped = true;
    ix.doc = doc;
    ix.head = head;
    ix.edits = edits;
    ix.built = ix.usable = false;
    ix.walked = 0;
    return nullptr;
  }
  if (!ix.built && ix.walked >= std::max(kMinWalkBeforeBuild, ix.lastSize)) buildIndex(order, ix);
  return ix.usable ? &ix : nullptr;
}

/* The first node of the list of order for which pass fails, nil when it holds for every node;
   pass holds for a leading run of the list. */
template <class Pass>
MrkListNode **firstFailing(int order, MrkDoc **doc, Pass pass) {
  MrkListNode **head = placedList(order, doc);
  if (!head) return nullptr;
  if (const SideIndex *ix = sideIndex(order, doc, head)) {
    auto at = std::partition_point(ix->nodes.begin(), ix->nodes.end(),
                                   [&pass](MrkListNode **n) { return pass(*pieceOf(n)); });
    return at == ix->nodes.end() ? nullptr : *at;
  }
  size_t walked = 0;
  MrkListNode **n = head;
  for (; n && pass(*pieceOf(n)); n = (*n)->next) walked++;
  indexSlot(order).walked += walked;
  return n;
}

/* One step of a scan of the list of order: advances from the cursor (the list head when nil)
   while cont holds, returning the first node that qualifies; the cursor is left on the last
   node looked at. A scan from the head passes over the leading nodes that cont holds for and
   that never rules out, given the widest box of the list (the index's span). With the index
   current the nodes are taken from it in list order rather than through each node's next, so
   that the loads of one node do not wait for those of the one before. */
template <class Cont, class Qual, class Never>
PatInstance **scan(int order, MrkDoc **doc, MrkCursor *cursor, Cont cont, Qual qual,
                   Never never) {
  MrkListNode **head = placedList(order, doc);
  if (!head) return nullptr;
  SideIndex *ix = sideIndex(order, doc, head);
  size_t i = 0;
  if (ix && !*cursor) {
    i = (size_t)(std::partition_point(ix->nodes.begin(), ix->nodes.end(),
                                      [&](MrkListNode **m) {
                                        const PatInstance &p = *pieceOf(m);
                                        return cont(p) && never(p, ix->span);
                                      }) -
                 ix->nodes.begin());
    if (i == ix->nodes.size()) {
      *cursor = ix->nodes.back(); /* where a walk would have ended */
      return nullptr;
    }
  } else if (ix && ix->at < ix->nodes.size() && ix->nodes[ix->at] == *cursor) {
    i = ix->at + 1;
  } else {
    ix = nullptr;
  }
  if (ix) {
    const size_t n = ix->nodes.size();
    for (; i < n; i++) {
      MrkListNode **node = ix->nodes[i];
      *cursor = node;
      const PatInstance &p = *pieceOf(node);
      if (!cont(p)) break;
      if (!(p.flags & kInstHidden) && qual(p)) {
        ix->at = i;
        return handleOf(node);
      }
    }
    ix->at = i < n ? i : n - 1;
    return nullptr;
  }
  const bool counting = !*cursor;
  size_t walked = 0;
  PatInstance **found = nullptr;
  for (MrkListNode **n = *cursor ? (**cursor)->next : head; n; n = (*n)->next) {
    *cursor = n;
    walked++;
    const PatInstance &p = *pieceOf(n);
    if (!cont(p)) break;
    if (!(p.flags & kInstHidden) && qual(p)) {
      found = handleOf(n);
      break;
    }
  }
  if (counting) indexSlot(order).walked += walked;
  return found;
}

/* The scan direction for a target from lo to hi along x: 1 from the right end, 2 from the
   left, 0 when everything lies before or after it. */
int chooseDirection(MrkDoc **doc, double lo, double hi) {
  MrkListNode **byLeft = (*doc)->listByLeft, **byRight = (*doc)->listByRight;
  if (!byLeft || !byRight) return 0;
  const int32_t d1 = nint((double)pieceOf(byRight)->right - lo);
  if (d1 < 0) return 0;
  const int32_t d2 = nint(hi - (double)pieceOf(byLeft)->left);
  if (d2 < 0) return 0;
  return d1 < d2 ? 1 : 2;
}

}  // namespace

MrkListNode ***placedListHead(int order, MrkDoc **doc) {
  if (!doc) return nullptr;
  switch (order) {
    case kOrderLeft: return &(*doc)->listByLeft;
    case kOrderRight: return &(*doc)->listByRight;
    case kOrderTop: return &(*doc)->listByTop;
    case kOrderBottom: return &(*doc)->listByBottom;
    case kOrderPlaced: return &(*doc)->listPlaced;
    default: return nullptr;
  }
}

MrkListNode **placedList(int order, MrkDoc **doc) {
  MrkListNode ***h = placedListHead(order, doc);
  return h ? *h : nullptr;
}

bool nodeSelected(MrkListNode **node) { return node && (pieceOf(node)->flags & kInstSelected); }
bool nodeVisible(MrkListNode **node) { return node && !(pieceOf(node)->flags & kInstHidden); }
bool nodeSelectedVisible(MrkListNode **node) { return nodeSelected(node) && nodeVisible(node); }

MrkListNode **insertSorted(int order, MrkListNode **node, MrkListNode **head) {
  return insertInOrder(order, node, head, false);
}

MrkListNode **insertSortedTieBottom(int order, MrkListNode **node, MrkListNode **head) {
  return insertInOrder(order, node, head, order == kOrderLeft);
}

PatInstance **getFirstPatInstance(int order, MrkDoc **doc, MrkCursor *cursor) {
  *cursor = placedList(order, doc);
  return handleOf(*cursor);
}

PatInstance **getNextPatInstance(MrkCursor *cursor) {
  if (!*cursor) return nullptr;
  *cursor = (**cursor)->next;
  return handleOf(*cursor);
}

PatInstance **getFirstVisPatInstance(int order, MrkDoc **doc, MrkCursor *cursor) {
  *cursor = placedList(order, doc);
  while (*cursor && !nodeVisible(*cursor)) *cursor = (**cursor)->next;
  return handleOf(*cursor);
}

PatInstance **getNextVisPatInstance(MrkCursor *cursor) {
  if (!*cursor) return nullptr;
  do *cursor = (**cursor)->next;
  while (*cursor && !nodeVisible(*cursor));
  return handleOf(*cursor);
}

PatInstance **getFirstSelPatInstance(void) {
  for (MrkListNode **n = placedList(kOrderLeft, gCurMarker); n; n = (*n)->next)
    if (nodeSelectedVisible(n)) return handleOf(n);
  return nullptr;
}

PatInstance **getFirstSelectedAny(void) {
  for (MrkListNode **n = placedList(kOrderLeft, gCurMarker); n; n = (*n)->next)
    if (nodeSelected(n)) return handleOf(n);
  return nullptr;
}

int forEachSelected(int (*fn)(PatInstance **, MrkDoc **), MrkDoc **doc) {
  int any = 0;
  for (MrkListNode **n = placedList(kOrderLeft, doc); n; n = (*n)->next)
    if (nodeSelected(n) && fn(handleOf(n), doc)) any = 1;
  return any;
}

int forEachSelectedVisible(int (*fn)(PatInstance **, MrkDoc **), MrkDoc **doc) {
  int any = 0;
  for (MrkListNode **n = placedList(kOrderLeft, doc); n; n = (*n)->next)
    if (nodeSelectedVisible(n) && fn(handleOf(n), doc)) any = 1;
  return any;
}

int forEachPatInstance(int (*fn)(PatInstance **, MrkDoc **, int), MrkDoc **doc) {
  int any = 0;
  for (MrkListNode **n = placedList(kOrderLeft, doc); n; n = (*n)->next)
    if (fn(handleOf(n), doc, any)) any = 1;
  return 1;
}

PatInstance **firstPatInstanceAtPoint(MrkDoc **doc, double x, double y, int *dir,
                                      MrkCursor *cursor) {
  *cursor = nullptr;
  *dir = doc ? chooseDirection(doc, x, x) : 0;
  if (!*dir) return nullptr;
  return nextPatInstanceAtPoint(doc, x, y, *dir, cursor);
}

PatInstance **nextPatInstanceAtPoint(MrkDoc **doc, double x, double y, int dir,
                                     MrkCursor *cursor) {
  auto inY = [y](const PatInstance &p) { return p.top <= y && y <= p.bottom; };
  /* A box ends within span of its key side: one whose far side cannot reach x is left out. */
  if (dir == 1)
    return scan(
        kOrderRight, doc, cursor, [x](const PatInstance &p) { return x <= p.right; },
        [x, inY](const PatInstance &p) { return p.left <= x && inY(p); },
        [x](const PatInstance &p, int64_t span) { return (double)(p.right - span) > x; });
  if (dir == 2)
    return scan(
        kOrderLeft, doc, cursor, [x](const PatInstance &p) { return p.left <= x; },
        [x, inY](const PatInstance &p) { return x <= p.right && inY(p); },
        [x](const PatInstance &p, int64_t span) { return (double)(p.left + span) < x; });
  return nullptr;
}

PatInstance **firstPatInstanceInRect(MrkDoc **doc, double x1, double y1, double x2, double y2,
                                     int *dir, MrkCursor *cursor) {
  *cursor = nullptr;
  *dir = doc ? chooseDirection(doc, x1, x2) : 0;
  if (!*dir) return nullptr;
  return nextPatInstanceInRect(doc, x1, y1, x2, y2, *dir, cursor);
}

PatInstance **nextPatInstanceInRect(MrkDoc **doc, double x1, double y1, double x2, double y2,
                                    int dir, MrkCursor *cursor) {
  auto inY = [y1, y2](const PatInstance &p) { return p.top < y2 && p.bottom > y1; };
  if (dir == 1)
    return scan(
        kOrderRight, doc, cursor, [x1](const PatInstance &p) { return x1 < p.right; },
        [x2, inY](const PatInstance &p) { return p.left < x2 && inY(p); },
        [x2](const PatInstance &p, int64_t span) { return (double)(p.right - span) >= x2; });
  if (dir == 2)
    return scan(
        kOrderLeft, doc, cursor, [x2](const PatInstance &p) { return p.left < x2; },
        [x1, inY](const PatInstance &p) { return p.right > x1 && inY(p); },
        [x1](const PatInstance &p, int64_t span) { return (double)(p.left + span) <= x1; });
  return nullptr;
}

PatInstance **nextPatInstanceInRectAcross(MrkDoc **doc, double x1, double y1, double x2,
                                          double y2, int dir, MrkCursor *cursor) {
  auto inX = [x1, x2](const PatInstance &p) { return p.left < x2 && p.right > x1; };
  if (dir == 8)
    return scan(
        kOrderBottom, doc, cursor, [y1](const PatInstance &p) { return y1 < p.bottom; },
        [y2, inX](const PatInstance &p) { return p.top < y2 && inX(p); },
        [y2](const PatInstance &p, int64_t span) { return (double)(p.bottom - span) >= y2; });
  if (dir == 4)
    return scan(
        kOrderTop, doc, cursor, [y2](const PatInstance &p) { return p.top < y2; },
        [y1, inX](const PatInstance &p) { return p.bottom > y1 && inX(p); },
        [y1](const PatInstance &p, int64_t span) { return (double)(p.top + span) <= y1; });
  return nullptr;
}

PatInstance **firstPatInstanceBeyond(MrkDoc **doc, double v, int dir, MrkCursor *cursor) {
  *cursor = nullptr;
  if (!doc) return nullptr;
  MrkListNode **n = nullptr;
  switch (dir) {
    case 1:
      if (!(*doc)->listByLeft || v < pieceOf((*doc)->listByLeft)->left) return nullptr;
      n = firstFailing(kOrderRight, doc, [v](const PatInstance &p) { return p.right > v; });
      break;
    case 2:
      if (!(*doc)->listByRight || pieceOf((*doc)->listByRight)->right < v) return nullptr;
      n = firstFailing(kOrderLeft, doc, [v](const PatInstance &p) { return p.left < v; });
      break;
    case 4:
      if (!(*doc)->listByTop || v < pieceOf((*doc)->listByTop)->top) return nullptr;
      n = firstFailing(kOrderBottom, doc, [v](const PatInstance &p) { return p.bottom > v; });
      break;
    case 8:
      if (!(*doc)->listByBottom || pieceOf((*doc)->listByBottom)->bottom < v) return nullptr;
      n = firstFailing(kOrderTop, doc, [v](const PatInstance &p) { return p.top < v; });
      break;
    default:
      return nullptr;
  }
  *cursor = n;
  return handleOf(n);
}

int placedListIndexed(int order, MrkDoc **doc) {
  if (order != kOrderLeft && order != kOrderRight && order != kOrderTop && order != kOrderBottom)
    return 0;
  const SideIndex &ix = indexSlot(order);
  return ix.stamped && ix.usable && ix.doc == doc && ix.head == placedList(order, doc) &&
         ix.edits == mrkListEdits();
}
