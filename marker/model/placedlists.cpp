/*
 * placedlists.cpp: sorted lists of placed pieces and their band queries (see placedlists.h).
 */
#include "marker/model/placedlists.h"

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

/* One step of a scan: advances from the cursor (the list head when nil) while cont holds,
   returning the first node that qualifies; the cursor is left on the last node looked at. */
template <class Cont, class Qual>
PatInstance **scan(MrkListNode **head, MrkCursor *cursor, Cont cont, Qual qual) {
  MrkListNode **n = *cursor ? (**cursor)->next : head;
  while (n) {
    *cursor = n;
    const PatInstance &p = *pieceOf(n);
    if (!cont(p)) return nullptr;
    if (!(p.flags & kInstHidden) && qual(p)) return handleOf(n);
    n = (*n)->next;
  }
  return nullptr;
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
  if (dir == 1)
    return scan((*doc)->listByRight, cursor, [x](const PatInstance &p) { return x <= p.right; },
                [x, inY](const PatInstance &p) { return p.left <= x && inY(p); });
  if (dir == 2)
    return scan((*doc)->listByLeft, cursor, [x](const PatInstance &p) { return p.left <= x; },
                [x, inY](const PatInstance &p) { return x <= p.right && inY(p); });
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
    return scan((*doc)->listByRight, cursor, [x1](const PatInstance &p) { return x1 < p.right; },
                [x2, inY](const PatInstance &p) { return p.left < x2 && inY(p); });
  if (dir == 2)
    return scan((*doc)->listByLeft, cursor, [x2](const PatInstance &p) { return p.left < x2; },
                [x1, inY](const PatInstance &p) { return p.right > x1 && inY(p); });
  return nullptr;
}

PatInstance **nextPatInstanceInRectAcross(MrkDoc **doc, double x1, double y1, double x2,
                                          double y2, int dir, MrkCursor *cursor) {
  auto inX = [x1, x2](const PatInstance &p) { return p.left < x2 && p.right > x1; };
  if (dir == 8)
    return scan((*doc)->listByBottom, cursor, [y1](const PatInstance &p) { return y1 < p.bottom; },
                [y2, inX](const PatInstance &p) { return p.top < y2 && inX(p); });
  if (dir == 4)
    return scan((*doc)->listByTop, cursor, [y2](const PatInstance &p) { return p.top < y2; },
                [y1, inX](const PatInstance &p) { return p.bottom > y1 && inX(p); });
  return nullptr;
}

PatInstance **firstPatInstanceBeyond(MrkDoc **doc, double v, int dir, MrkCursor *cursor) {
  *cursor = nullptr;
  if (!doc) return nullptr;
  MrkListNode **n = nullptr;
  switch (dir) {
    case 1: {
      if (!(*doc)->listByLeft || v < pieceOf((*doc)->listByLeft)->left) return nullptr;
      n = (*doc)->listByRight;
      while (n && pieceOf(n)->right > v) n = (*n)->next;
      break;
    }
    case 2: {
      if (!(*doc)->listByRight || pieceOf((*doc)->listByRight)->right < v) return nullptr;
      n = (*doc)->listByLeft;
      while (n && pieceOf(n)->left < v) n = (*n)->next;
      break;
    }
    case 4: {
      if (!(*doc)->listByTop || v < pieceOf((*doc)->listByTop)->top) return nullptr;
      n = (*doc)->listByBottom;
      while (n && pieceOf(n)->bottom > v) n = (*n)->next;
      break;
    }
    case 8: {
      if (!(*doc)->listByBottom || pieceOf((*doc)->listByBottom)->bottom < v) return nullptr;
      n = (*doc)->listByTop;
      while (n && pieceOf(n)->top < v) n = (*n)->next;
      break;
    }
    default:
      return nullptr;
  }
  *cursor = n;
  return handleOf(n);
}
