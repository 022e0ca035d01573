/*
 * placed_test.cpp: placed pieces: the band queries against a brute-force filter, the list
 * tie-breaks, the flip and turn tables with their moves and parity, the box rule, used area,
 * refusals, stock and bundles on open and two-layer fabric, the one-way rule, bundle numbers
 * and the fold outline rebuild.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "marker/model/bundles.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/outlinexform.h"
#include "patmodel/pattern.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/guidelines.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "markertest.h"
#include "placedfixture.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/cmdtrace.h"

namespace {

using PlacedTest = MarkerTest;

/* ------------------------------------------------------------------ lists */

/* A bare placed piece of the box, listed sorted in the document's four lists. */
PatInstance **bareAt(MrkDoc **doc, int32_t l, int32_t t, int32_t r, int32_t b, bool hidden) {
  // The cleared block leaves the remaining fields zero. These pieces have no outline, which is
  // enough for the scans because they look at the box and the flags.
  PatInstance **p = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
  (*p)->left = l;
  (*p)->top = t;
  (*p)->right = r;
  (*p)->bottom = b;
  (*p)->flags = hidden ? kInstHidden : 0;
  // One piece hangs in four lists through four separate nodes. The address of the head is needed
  // because the sorted insert may put the new node first.
  for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom}) {
    MrkListNode ***head = placedListHead(order, doc);
    *head = insertSorted(order, newMrkListNode((Handle)p), *head);
  }
  return p;
}

/* Frees the bare pieces and the nodes of the four lists. */
void clearBare(MrkDoc **doc) {
  // The pieces are freed through one list, since the other three point at the same handles. This
  // has to happen before the nodes are disposed in the loop below.
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) DisposeHandle((*n)->item);
  for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom}) {
    MrkListNode ***head = placedListHead(order, doc);
    disposeMrkList(*head);
    *head = nullptr;
  }
}

// Runs a scan to its end. The caller's lambda holds the cursor and the query, and a scan that
// finds nothing gives an empty vector.
template <class Next>
std::vector<PatInstance **> collect(PatInstance **first, Next next) {
  std::vector<PatInstance **> out;
  for (PatInstance **p = first; p; p = next()) out.push_back(p);
  return out;
}

/* The brute-force filter: every piece of the list of order that keep accepts, in list order
   (the order the scans report in). */
template <class Keep>
std::vector<PatInstance **> filtered(MrkDoc **doc, int order, Keep keep) {
  std::vector<PatInstance **> out;
  for (MrkListNode **n = placedList(order, doc); n; n = (*n)->next)
    if (keep(**(PatInstance **)(*n)->item)) out.push_back((PatInstance **)(*n)->item);
  return out;
}

constexpr int kSortedOrders[4] = {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom};

/* The point, rectangle, across and beyond scans at random places (often exactly on a side of
   a piece, where the tie-breaks and the side rules decide, or just inside a corner of the
   widest or tallest piece, the last one a scan may pass over) against the filter. dirs counts
   the ends the point and rectangle scans started from. */
void checkBandQueries(MrkDoc **doc, std::mt19937 &rng, int queries, int dirs[3]) {
  std::vector<PatInstance **> pieces =
      filtered(doc, kOrderLeft, [](const PatInstance &i) { return !(i.flags & kInstHidden); });
  // With no visible piece there is nothing to aim at, and the index range below would run from 0
  // to size - 1 of an empty vector.
  if (pieces.empty()) return;
  PatInstance **widest = pieces[0], **tallest = pieces[0];
  for (PatInstance **p : pieces) {
    if ((*p)->right - (*p)->left > (*widest)->right - (*widest)->left) widest = p;
    if ((*p)->bottom - (*p)->top > (*tallest)->bottom - (*tallest)->top) tallest = p;
  }
  // The boxes lie between 0 and 2120 along the length, so queries from -100 to 2150 also fall
  // beyond either end.
  std::uniform_real_distribution<double> at(-100, 2150);
  std::uniform_int_distribution<size_t> any(0, pieces.size() - 1);
  std::uniform_int_distribution<int> size(1, 120), kind(0, 3);
  for (int q = 0; q < queries; q++) {
    SCOPED_TRACE("query " + std::to_string(q));
    // Every fourth query aims at the widest piece and every fourth at the tallest; the even ones
    // pick at random.
    const PatInstance &on = **(q % 4 == 1 ? widest : q % 4 == 3 ? tallest : pieces[any(rng)]);
    // y is halved because the random tops lie between 0 and 1000, half the range of the lefts.
    double x = at(rng), y = at(rng) / 2;
    // Two of the four kinds put the point exactly on a corner and one makes x a whole number, so
    // that equality with a side really occurs.
    switch (kind(rng)) {
      case 0: x = on.right, y = on.bottom; break;
      case 1: x = on.left, y = on.top; break;
      case 2: x = std::floor(x); break;
      default: break;
    }
    /* The point: sides included. */
    int dir;
    MrkCursor c;
    // The scan picks its own end and reports it in dir: 1 for the list by right side, 2 for the
    // list by left side, 0 when it had nothing to walk. The cursor carries its place to the
    // following calls.
    PatInstance **first = firstPatInstanceAtPoint(doc, x, y, &dir, &c);
    dirs[dir]++;
    // The vectors are compared whole, so the order of the results is checked along with their
    // membership.
    EXPECT_EQ(collect(first, [&] { return nextPatInstanceAtPoint(doc, x, y, dir, &c); }),
              filtered(doc, dir == 1 ? kOrderRight : kOrderLeft, [x, y](const PatInstance &i) {
                return !(i.flags & kInstHidden) && i.left <= x && x <= i.right && i.top <= y &&
                       y <= i.bottom;
              }))
        << "point " << x << ", " << y << " from " << dir;
    /* The rectangle: strict overlap, along the length from either end and across it. */
    double x1 = kind(rng) == 0 ? on.right : at(rng), y1 = kind(rng) == 0 ? on.bottom : y;
    double x2 = x1 + size(rng) * 2, y2 = y1 + size(rng);
    switch (kind(rng)) {
      // The rectangle reaches half a unit into the corner: for a left of 100 it runs from 70.5 to
      // 100.5. The next case does the same at the opposite corner.
      case 0: x2 = on.left + 0.5, y2 = on.top + 0.5, x1 = x2 - 30, y1 = y2 - 30; break;
      case 1: x1 = on.right - 0.5, y1 = on.bottom - 0.5, x2 = x1 + 30, y2 = y1 + 30; break;
      default: break;
    }
    auto overlaps = [=](const PatInstance &i) {
      return !(i.flags & kInstHidden) && i.left < x2 && i.right > x1 && i.top < y2 &&
             i.bottom > y1;
    };
    first = firstPatInstanceInRect(doc, x1, y1, x2, y2, &dir, &c);
    dirs[dir]++;
    EXPECT_EQ(collect(first, [&] { return nextPatInstanceInRect(doc, x1, y1, x2, y2, dir, &c); }),
              filtered(doc, dir == 1 ? kOrderRight : kOrderLeft, overlaps))
        << "rectangle from " << dir;
    for (int across : {4, 8}) {
      // A null cursor starts the scan across. One function serves both the first and the following
      // pieces, unlike the scans along the length.
      c = nullptr;
      first = nextPatInstanceInRectAcross(doc, x1, y1, x2, y2, across, &c);
      EXPECT_EQ(collect(first,
                        [&] { return nextPatInstanceInRectAcross(doc, x1, y1, x2, y2, across, &c); }),
                filtered(doc, across == 4 ? kOrderTop : kOrderBottom, overlaps))
          << "across from " << across;
    }
    /* Beyond a coordinate, hidden pieces included, in both directions on both axes: the rest
       of the list from the first piece beyond. */
    struct Beyond {
      int dir, order;
      bool (*in)(const PatInstance &, double);
    } beyond[] = {{1, kOrderRight, [](const PatInstance &i, double v) { return i.right <= v; }},
                  {2, kOrderLeft, [](const PatInstance &i, double v) { return i.left >= v; }},
                  {4, kOrderBottom, [](const PatInstance &i, double v) { return i.bottom <= v; }},
                  {8, kOrderTop, [](const PatInstance &i, double v) { return i.top >= v; }}};
    for (const Beyond &b : beyond) {
      const double v = b.dir <= 2 ? x : y;
      first = firstPatInstanceBeyond(doc, v, b.dir, &c);
      // The first call finds the start and getNextPatInstance then simply walks on, which is
      // enough in a sorted list. With right sides 50, 30, 10 and v = 30 the result is 30 and 10.
      EXPECT_EQ(collect(first, [&] { return getNextPatInstance(&c); }),
                filtered(doc, b.order, [&](const PatInstance &i) { return b.in(i, v); }))
          << "beyond " << v << " towards " << b.dir;
    }
  }
}

/* n bare pieces at random, on a coarse grid every other time so that sides coincide, one in
   ten hidden. */
void addRandomBare(MrkDoc **doc, std::mt19937 &rng, int n) {
  std::uniform_int_distribution<int> pos(0, 2000), size(1, 120), flag(0, 9);
  for (int k = 0; k < n; k++) {
    int l = pos(rng), t = pos(rng) / 2, w = size(rng), h = size(rng);
    // Odd pieces are snapped: a left of 1234 becomes 1200, and a width of 47 becomes 10 + 2 * 20 =
    // 50. With three possible sizes and steps of 50, equal sides are common.
    if (k % 2) l -= l % 50, t -= t % 50, w = 10 + w % 3 * 20, h = 10 + h % 3 * 20;
    bareAt(doc, l, t, l + w, t + h, flag(rng) == 0);
  }
}

TEST_F(PlacedTest, BandQueriesEqualABruteForceFilter) {
  MrkDoc **doc = newMarkerDoc();
  std::mt19937 rng(104);
  addRandomBare(doc, rng, 1000);
  int dirs[3] = {};
  checkBandQueries(doc, rng, 200, dirs);
  // The scans choose their end themselves, so the two counts prove that both directions were
  // really exercised among the 400 point and rectangle scans.
  EXPECT_GT(dirs[1], 20) << "from the right end";
  EXPECT_GT(dirs[2], 20) << "from the left end";
  // The queries above have walked the four lists, and by now each must have its side index.
  for (int order : kSortedOrders) EXPECT_EQ(placedListIndexed(order, doc), 1) << order;
  clearBare(doc);
  disposeMarkerDoc(doc);
}

/* The same after each kind of list edit: pieces added sorted and at the heads then re-sorted,
   moved and resized (queried while the lists are out of order, then re-sorted), hidden and
   purged, hidden and unlinked. Each edit drops the scans' side index, which must come back
   only for the lists as they are now. */
TEST_F(PlacedTest, BandQueriesEqualTheFilterAfterListEdits) {
  MrkDoc **doc = newMarkerDoc();
  std::mt19937 rng(1041);
  addRandomBare(doc, rng, 1000);
  int dirs[3] = {};
  // The first queries build the indexes, so that the edits below have something to drop.
  checkBandQueries(doc, rng, 40, dirs);
  // Takes a snapshot of the handles, hidden pieces included, so that the callers can change the
  // lists while they loop over it.
  auto pieces = [doc] {
    return filtered(doc, kOrderLeft, [](const PatInstance &) { return true; });
  };
  auto hideSome = [&](int oneIn) {
    std::uniform_int_distribution<int> pick(0, oneIn - 1);
    for (PatInstance **p : pieces())
      if (pick(rng) == 0) (*p)->flags |= kInstHidden;
  };
  // Eight rounds over four kinds of edit: each kind runs twice, the second time on lists that the
  // others have already changed.
  for (int round = 0; round < 8; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    switch (round % 4) {
      case 0: {
        std::uniform_int_distribution<int> pos(0, 2000), size(1, 120);
        // The second argument is zero for every third piece, which mixes the two ways of adding
        // within one batch.
        for (int k = 0; k < 150; k++) {
          PatInstance **p = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
          (*p)->left = pos(rng), (*p)->top = pos(rng) / 2;
          (*p)->right = (*p)->left + size(rng), (*p)->bottom = (*p)->top + size(rng);
          ASSERT_EQ(gPlacedHooks.addInstanceToLists(p, k % 3 != 0, doc), 1);
        }
        gPlacedHooks.resortInstanceLists(doc);
        break;
      }
      case 1: {
        /* Boxes set by hand, as the contract of the edit count asks. */
        std::uniform_int_distribution<int> shift(-300, 300), grow(0, 150);
        std::vector<PatInstance **> all = pieces();
        for (size_t k = 0; k < all.size(); k += 7) {
          PatInstance &p = **all[k];
          const int dx = shift(rng), dy = shift(rng) / 2;
          // The shift goes to both sides and the growth to the right and bottom alone, so a box
          // moves and may grow but does not turn inside out.
          p.left += dx, p.right += dx + grow(rng), p.top += dy, p.bottom += dy + grow(rng);
        }
        // Writing the box fields bypasses the list functions, so the edit has to be reported by
        // hand. Otherwise the scans could go on using an index made for the old boxes.
        noteMrkListEdit();
        /* Out of order a scan is the walk from the end, stopping at the first piece past the
           target: a piece out of place beyond it is not found. */
        std::uniform_real_distribution<double> at(-100, 2150);
        for (int q = 0; q < 30; q++) {
          const double x = at(rng), y = at(rng) / 2;
          int dir;
          MrkCursor c;
          PatInstance **first = firstPatInstanceAtPoint(doc, x, y, &dir, &c);
          std::vector<PatInstance **> want;
          // Repeats the plain walk from the end the scan reported. When dir is 0 the loop does not
          // run and no piece is expected.
          for (MrkListNode **n = placedList(dir == 1 ? kOrderRight : kOrderLeft, doc); n && dir;
               n = (*n)->next) {
            const PatInstance &i = **(PatInstance **)(*n)->item;
            // From the right end the walk stops once a right side lies left of x; from the left
            // end it stops once a left side lies right of x. In an unsorted list this can cut off
            // pieces that do contain the point.
            if (dir == 1 ? x > i.right : i.left > x) break;
            if (!(i.flags & kInstHidden) && i.left <= x && x <= i.right && i.top <= y &&
                y <= i.bottom)
              want.push_back((PatInstance **)(*n)->item);
          }
          EXPECT_EQ(collect(first, [&] { return nextPatInstanceAtPoint(doc, x, y, dir, &c); }),
                    want)
              << "point " << x << ", " << y << " from " << dir;
          // Calls the beyond search in its four directions without looking at the results, so that
          // the check below covers the lists by top and bottom as well.
          for (int b = 1; b <= 8; b *= 2) firstPatInstanceBeyond(doc, b <= 2 ? x : y, b, &c);
        }
        // A scan over an unsorted list must not leave an index behind, because later searches
        // would rely on an order that is not there.
        for (int order : kSortedOrders)
          EXPECT_EQ(placedListIndexed(order, doc), 0) << "out of order: " << order;
        gPlacedHooks.resortInstanceLists(doc);
        break;
      }
      case 2:
        hideSome(8);
        gPlacedHooks.purgeHiddenInstances(doc);
        break;
      default: {
        hideSome(8);
        // The hidden pieces are gathered before the unlinking, since afterwards the lists no
        // longer lead to them.
        std::vector<PatInstance **> hidden;
        for (PatInstance **p : pieces())
          if ((*p)->flags & kInstHidden) hidden.push_back(p);
        // Unlinking takes the pieces off the lists but leaves the handles to the caller, who
        // disposes them on the next line. In the purge case above nothing is left to free here.
        gPlacedHooks.unlinkHiddenInstances(doc, 0);
        for (PatInstance **p : hidden) DisposeHandle((Handle)p);
        break;
      }
    }
    // After each edit the full set of queries runs on the sorted lists, and the indexes must be
    // back for their new contents.
    checkBandQueries(doc, rng, 40, dirs);
    for (int order : kSortedOrders) EXPECT_EQ(placedListIndexed(order, doc), 1) << order;
  }
  EXPECT_GT(dirs[1], 20);
  EXPECT_GT(dirs[2], 20);
  clearBare(doc);
  disposeMarkerDoc(doc);
}

TEST_F(PlacedTest, ListTieBreaksAndSides) {
  MrkDoc **doc = newMarkerDoc();
  PatInstance **a = bareAt(doc, 10, 5, 20, 30, false);
  PatInstance **b = bareAt(doc, 10, 5, 25, 40, false);
  EXPECT_EQ((PatInstance **)(*(*doc)->listByLeft)->item, b) << "equal left and top: later first";
  EXPECT_EQ((PatInstance **)(*(*doc)->listByRight)->item, b) << "larger right first";
  /* A point on a piece's right side is inside it; a rectangle from its right side is not. */
  int dir;
  MrkCursor c;
  // x = 25 is the right side of b and still counts as inside; a ends at 20 and is passed over.
  EXPECT_EQ(firstPatInstanceAtPoint(doc, 25, 35, &dir, &c), b);
  EXPECT_EQ(firstPatInstanceInRect(doc, 25, 0, 40, 50, &dir, &c), nullptr);
  /* Beyond everything: no result without walking. */
  EXPECT_EQ(firstPatInstanceAtPoint(doc, 26, 10, &dir, &c), nullptr);
  // The largest right side is 25 and the smallest left is 10, so 26 and 9.4 lie outside on either
  // end.
  EXPECT_EQ(firstPatInstanceAtPoint(doc, 9.4, 10, &dir, &c), nullptr);
  /* The tie-bottom form: equal left, the larger bottom first. */
  MrkListNode **n = newMrkListNode((Handle)a);
  MrkListNode **head = insertSortedTieBottom(kOrderLeft, n, nullptr);
  MrkListNode **m = newMrkListNode((Handle)b);
  // a and b share the left 10; b reaches down to 40 and a to 30, so the node of b becomes the
  // head.
  head = insertSortedTieBottom(kOrderLeft, m, head);
  EXPECT_EQ(head, m);
  MrkListNode **copy = copyMrkList(head);
  EXPECT_EQ(sameMrkLists(copy, head), 1);
  EXPECT_EQ(copyMrkList(nullptr), nullptr);
  EXPECT_EQ(sameMrkLists(nullptr, nullptr), 1);
  EXPECT_EQ(sameMrkLists(nullptr, head), 0);
  // Moves m behind n. m was the head, so the head itself changes, which is why it is passed by
  // address.
  EXPECT_EQ(moveNodeAfter(&head, n, m), 1);
  EXPECT_EQ(head, n);
  EXPECT_EQ(findPredecessor(head, m), n);
  // The copy has nodes of its own and is disposed separately. Disposing nodes leaves a and b alive
  // for clearBare.
  disposeMrkList(copy);
  disposeMrkList(head);
  clearBare(doc);
  disposeMarkerDoc(doc);
}

TEST_F(PlacedTest, TheDefaultListServicesAddResortAndPurge) {
  MrkDoc **doc = newMarkerDoc();
  std::vector<PatInstance **> all;
  // The lefts fall from 50 to 0 while the tops rise from 0 to 15, so the lists by left and by top
  // must end up in opposite orders.
  for (int k = 0; k < 6; k++) {
    PatInstance **p = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
    (*p)->left = 10 * (5 - k);
    (*p)->right = (*p)->left + 15;
    (*p)->top = 3 * k;
    (*p)->bottom = (*p)->top + 8;
    (*doc)->instanceCount++;
    ASSERT_EQ(gPlacedHooks.addInstanceToLists(p, k % 2, doc), 1);
    all.push_back(p);
  }
  gPlacedHooks.resortInstanceLists(doc);
  for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom}) {
    MrkCursor c;
    // The start value lies beyond any key of the six pieces, low for the ascending lists and high
    // for the descending ones.
    int32_t last = order == kOrderLeft || order == kOrderTop ? -1000 : 1000;
    for (PatInstance **p = getFirstPatInstance(order, doc, &c); p; p = getNextPatInstance(&c)) {
      const int32_t key = order == kOrderLeft ? (*p)->left
                          : order == kOrderRight ? (*p)->right
                          : order == kOrderTop ? (*p)->top : (*p)->bottom;
      // The lists by left and top ascend, those by right and bottom descend, so each begins at its
      // own end of the marker. Equal keys are accepted.
      EXPECT_TRUE(order == kOrderLeft || order == kOrderTop ? key >= last : key <= last) << order;
      last = key;
    }
  }
  (*all[2])->flags |= kInstHidden;
  (*all[4])->flags |= kInstHidden;
  gPlacedHooks.purgeHiddenInstances(doc);
  // Six pieces less the two hidden ones. The loop below checks that each of the four lists lost
  // them too, not just the count.
  EXPECT_EQ((*doc)->instanceCount, 4);
  for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom}) {
    int n = 0;
    for (MrkListNode **node = placedList(order, doc); node; node = (*node)->next) n++;
    EXPECT_EQ(n, 4) << order;
  }
  disposeMarkerDoc(doc);
}

/* ------------------------------------------------------------------ a marker with entries */


TEST_F(PlacedTest, BoxesUseFloorAndCeilingAndFlipsFollowTheTable) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 5, 4, 40);
  // The outline is 5 by 4, so it covers 10.2 to 15.2 and 3.5 to 7.5. Rounding outwards gives the
  // box 10 to 16 and 3 to 8.
  PatInstance **p = m.place(e, 10.2, 3.5, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((*p)->left, 10);
  EXPECT_EQ((*p)->right, 16);
  EXPECT_EQ((*p)->top, 3);
  EXPECT_EQ((*p)->bottom, 8);
  EXPECT_NEAR(m.used(), (*e)->area, 1e-12);
  /* Every code through both flips: the new code, the move and the parity bit. */
  struct Row {
    int32_t from, axis, to;
    int dx, dy; /* in widths and heights of the outline before the flip */
  } rows[] = {
      {0, 0, 3, 0, 0},   {1, 0, 2, 0, 0},  {2, 0, 1, 0, 0},   {3, 0, 0, 0, 0},  {4, 0, 4, 0, 0},
      {5, 0, 6, 0, 1},   {6, 0, 5, 0, -1}, {7, 0, 8, 0, 1},   {8, 0, 7, 0, -1}, {9, 0, 11, 0, 0},
      {10, 0, 12, 0, 0}, {11, 0, 9, 0, 0}, {12, 0, 10, 0, 0},
      {0, 1, 2, 0, 0},   {1, 1, 3, 0, 0},  {2, 1, 0, 0, 0},   {3, 1, 1, 0, 0},  {4, 1, 4, 0, 0},
      {5, 1, 7, 0, 0},   {6, 1, 8, 0, 0},  {7, 1, 5, 0, 0},   {8, 1, 6, 0, 0},  {9, 1, 10, 1, 0},
      {10, 1, 9, -1, 0}, {11, 1, 12, 1, 0}, {12, 1, 11, -1, 0},
  };
  // (0.6, 0.8) are the cosine and sine of the turn; their squares add up to 1, so the outline
  // keeps its size.
  PieceOutlineRec **turned = rotatePieceOutline((*e)->outline, 0.6, 0.8);
  for (const Row &r : rows) {
    SCOPED_TRACE("code " + std::to_string(r.from) + " axis " + std::to_string(r.axis));
    // Code 4 lies on an outline of its own, so the row hands over a copy. The turned outline
    // itself stays with the test, which frees it at the end.
    ASSERT_EQ(SetpatINstancePolyData(p, r.from, r.from == 4 ? copyPieceOutline(turned) : nullptr), 1);
    updatePatInstanceBox(p);
    const double *b = (*(*p)->outline)->box;
    // The size, position and parity are taken before the flip, because the table states the move
    // in terms of the old outline.
    const double w = b[2] - b[0], h = b[3] - b[1];
    const DPoint at = (*p)->position;
    const uint8_t parity = (*p)->flipParity;
    const long beeps = tbSoundBeepCount();
    ASSERT_EQ(flipPatInstance(p, r.axis, 1), 1);
    EXPECT_EQ((*p)->orientation, r.to);
    EXPECT_NEAR((*p)->position.x, at.x + r.dx * w, 1e-9);
    EXPECT_NEAR((*p)->position.y, at.y + r.dy * h, 1e-9);
    // The exclusive or leaves just the bits that changed, so the check also fails if the other
    // parity bit is touched.
    EXPECT_EQ((*p)->flipParity ^ parity, r.axis == 1 ? kParityLeftRight : kParityTopBottom);
    EXPECT_EQ(tbSoundBeepCount(), beeps);
    EXPECT_TRUE(outlineIsCurrent(p) || r.to == 4);
    /* The box holds the outline. */
    const double *nb = (*(*p)->outline)->box;
    EXPECT_LE((*p)->left, nb[0] + (*p)->position.x);
    EXPECT_GE((*p)->right, nb[2] + (*p)->position.x);
    (*p)->position = at;
  }
  // The outline's data goes first and the handle after it, since the data is reached through the
  // handle.
  freeOutlineData(turned);
  DisposeHandle((Handle)turned);
}

TEST_F(PlacedTest, TurnsHalfTurnsAndRefusals) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 20, 10, 40);
  PatInstance **p = m.place(e, 0, 0, 0);
  // The arguments are the cosine and sine of the turn, so (-1, 0) is a half turn.
  ASSERT_EQ(rotatePatInstance(p, -1, 0), 1);
  EXPECT_EQ((*p)->orientation, 1);
  ASSERT_EQ(rotatePatInstance(p, -1, 0), 1);
  EXPECT_EQ((*p)->orientation, 0) << "a half turn twice is the identity";
  // Back at code 0 the piece uses the entry's outline again instead of one of its own.
  EXPECT_EQ((*p)->outline, (*e)->outline);
  const long outlines = (*m.doc)->outlineCount;
  ASSERT_EQ(rotatePatInstance(p, 0.6, 0.8), 1);
  EXPECT_EQ((*p)->orientation, 4);
  EXPECT_NEAR((*p)->rotCos, 0.6, 1e-9) << "from the grain lines";
  EXPECT_NEAR((*p)->rotSin, 0.8, 1e-9);
  // A free angle needs an outline made for this piece alone, and the document counts it.
  EXPECT_EQ((*m.doc)->outlineCount, outlines + 1);
  // The turns add up: 0.6 * 0.6 + 0.8 * 0.8 = 1 for the cosine and 0.8 * 0.6 - 0.6 * 0.8 = 0 for
  // the sine. The angle is zero again, but the piece still has an outline of its own.
  ASSERT_EQ(rotatePatInstance(p, 0.6, -0.8), 1);
  EXPECT_NEAR((*p)->rotCos, 1, 1e-9);
  EXPECT_NEAR((*p)->rotSin, 0, 1e-9);
  EXPECT_EQ((*m.doc)->outlineCount, outlines + 1) << "the old own outline freed";
  /* Refusals beep once and change nothing. */
  ASSERT_EQ(SetpatINstancePolyData(p, 5, nullptr), 1);
  long beeps = tbSoundBeepCount();
  // A piece lying at code 5 does not take a half turn, so the call returns 0 and the code stays.
  EXPECT_EQ(rotatePatInstance(p, -1, 0), 0);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ((*p)->orientation, 5);
  (*e)->noFlip = 1;
  beeps = tbSoundBeepCount();
  EXPECT_EQ(flipPatInstance(p, 1, 1), 0);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ((*p)->orientation, 5);
  // With the last argument 0 the entry's ban on flipping is not consulted, and the same flip goes
  // through.
  EXPECT_EQ(flipPatInstance(p, 1, 0), 1) << "unchecked";
}

TEST_F(PlacedTest, UsedAreaByCodeAndSetAsideGarments) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 20, 10, 40);
  const double a = (*e)->area;
  PatInstance **whole = m.place(e, 0, 0, 2);
  PatInstance **folded = m.place(e, 50, 0, 5);
  // A piece at code 2 counts in full and one at code 5 counts half. For an area of 200 the sum is
  // 300.
  EXPECT_NEAR(m.used(), a + a / 2, 1e-9);
  (*whole)->ownArea = 3;
  removePatInstance(whole, m.doc, 0);
  // The removal takes off the 3 stored in the piece, not the entry's area, so 300 becomes 297. The
  // restore adds the same 3 back.
  EXPECT_NEAR(m.used(), a / 2 - 3 + a, 1e-9) << "the piece's own area on removal";
  restorePatInstance(whole, m.doc);
  EXPECT_NEAR(m.used(), a + a / 2, 1e-9);
  (*m.garment)->flags |= kGarmentSetAside;
  // The garment was set aside after the first two pieces were placed, so they go on counting. The
  // new piece carries the flag and adds nothing, and its removal must take nothing off either.
  PatInstance **aside = m.place(e, 100, 0, 0);
  EXPECT_TRUE((*aside)->flags & kInstSetAside);
  EXPECT_NEAR(m.used(), a + a / 2, 1e-9);
  removePatInstance(aside, m.doc, 0);
  EXPECT_NEAR(m.used(), a + a / 2, 1e-9);
  (void)folded;
}

/* ------------------------------------------------------------------ stock and bundles */

TEST_F(PlacedTest, StockAndBundlesThroughPlaceRemoveAndRestore) {
  // A piece on open fabric takes one copy. On two layers it takes two, both from its own entry or,
  // with a partner, one from each. From a stock of 4 this leaves 3, 2, or 3 and 3.
  struct Case {
    const char *what;
    int32_t layout;
    bool partner;
    int32_t remainingAfter, partnerAfter;
    int32_t bundle;
  } cases[] = {
      {"open", kFabricOpen, false, 3, 4, 0},
      {"folded", kFabricFolded, false, 2, 4, 0},
      {"tubular", kFabricTubular, false, 2, 4, 0},
      {"open with partner", kFabricOpen, true, 3, 4, 0},
      {"folded with partner", kFabricFolded, true, 3, 3, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MarkerFixture m(c.layout);
    MPieceRec **e = m.entry(0, 20, 10, 4);
    MPieceRec **other = m.entry(1, 20, 10, 4);
    if (c.partner) (*e)->partner = other;
    PatInstance **p = m.place(e, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((*e)->remaining, c.remainingAfter);
    EXPECT_EQ((*other)->remaining, c.partnerAfter);
    EXPECT_EQ((*p)->bundle, c.bundle);
    // The state after placing is kept, so that the restore can be held to taking the very same
    // copies again.
    std::vector<int32_t> counts((*e)->copyCounts, (*e)->copyCounts + 4);
    removePatInstance(p, m.doc, 0);
    EXPECT_EQ((*e)->remaining, 4) << "back in stock";
    EXPECT_EQ((*other)->remaining, 4);
    // Four copies in four bundles: after the removal each bundle must have its one copy back.
    for (int j = 0; j < 4; j++) EXPECT_EQ((*e)->copyCounts[j], 1) << "bundle released";
    restorePatInstance(p, m.doc);
    EXPECT_EQ((*e)->remaining, c.remainingAfter);
    EXPECT_EQ((*other)->remaining, c.partnerAfter);
    EXPECT_EQ(std::vector<int32_t>((*e)->copyCounts, (*e)->copyCounts + 4), counts);
  }
}

TEST_F(PlacedTest, TwoLayersWithoutPartnerTakeAnEvenPairOfCopies) {
  MarkerFixture m(kFabricFolded);
  MPieceRec **e = m.entry(0, 20, 10, 4);
  // Bundles 0 to 2 have a copy left and bundle 3 has none. The first piece takes the pair 0 and 1.
  for (int j = 0; j < 4; j++) (*e)->copyCounts[j] = j < 3 ? 1 : 0;
  PatInstance **a = newPatInstance(e, 0, 0, 0, 1, m.doc);
  EXPECT_EQ((*a)->bundle, 0);
  EXPECT_EQ((*e)->copyCounts[0], 0);
  EXPECT_EQ((*e)->copyCounts[1], 0);
  PatInstance **b = newPatInstance(e, 30, 0, 0, 1, m.doc);
  // -1 says that the piece is placed without a bundle, although bundle 2 still has a copy.
  EXPECT_EQ((*b)->bundle, -1) << "copies 2 and 3 are no pair";
  /* While the document is busy no bundle moves. */
  (*m.doc)->busy = 1;
  removePatInstance(a, m.doc, 0);
  // The count stays 0, since the removal of a piece from bundle 0 gives nothing back while the
  // document is busy.
  EXPECT_EQ((*e)->copyCounts[0], 0);
  (*m.doc)->busy = 0;
}

TEST_F(PlacedTest, ABundleBeyondTheCopiesIsReleasedAndRetakenSafely) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 20, 10, 3, 2); /* total 6, three copies */
  PatInstance **p = newPatInstance(e, 0, 0, 0, 1, m.doc);
  (*p)->bundle = 4; /* below the total, beyond the copies */
  // Bundle 4 has no entry in the three copy counts, so the release and the retake must leave the
  // block alone.
  releaseBundle(p, m.doc);
  retakeBundle(p, m.doc);
  // Numbers beyond the copies are answered with yes, as there is no count that could refuse them.
  EXPECT_EQ(canTakeBundle(p, 4, m.doc), 1);
  EXPECT_EQ(canTakeBundle(p, 5, m.doc), 1);
  // The loop starts at 1 because placing the piece drew on bundle 0. The others still hold their
  // two.
  for (int j = 1; j < 3; j++) EXPECT_EQ((*e)->copyCounts[j], 2);
}

TEST_F(PlacedTest, CopyCountsNumbersAndTheirText) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 20, 10, 3, 2);
  (*e)->copyCounts[0] = 0;
  (*e)->copyCounts[2] = 1;
  const int32_t old = (*e)->total;
  (*e)->total = 10;
  // The total grows from 6 to 10 at two per copy, so three counts become five. The used ones keep
  // their values 0, 2, 1 and the new ones start full at 2.
  ASSERT_EQ(resizeGarmentCopyCounts(e, old), 1);
  EXPECT_EQ(std::vector<int32_t>((*e)->copyCounts, (*e)->copyCounts + 5),
            (std::vector<int32_t>{0, 2, 1, 2, 2}));
  // The letters have no zero digit: 26 is Z, 27 starts again with AA, and 26 * 26 + 26 = 702 is
  // the last number with two letters.
  struct Text {
    int32_t n;
    uint8_t letters;
    const char *text;
  } texts[] = {{0, 1, "0"}, {26, 1, "Z"}, {27, 1, "AA"}, {28, 1, "AB"}, {1, 1, "A"},
               {702, 1, "ZZ"}, {703, 1, "AAA"}, {27, 0, "27"}};
  for (const Text &t : texts) {
    gBundleNumbersAsLetters = t.letters;
    Str255 s;
    bundleNumberText(t.n, s);
    // A Str255 keeps its length in the first byte and its text from the second.
    EXPECT_EQ(std::string((const char *)s + 1, s[0]), t.text) << t.n;
  }
  // The switch is global, so it is set back to plain digits for the tests that follow.
  gBundleNumbersAsLetters = 0;
}

TEST_F(PlacedTest, OneWayRuleFollowsTheFirstPieceOfABundle) {
  MarkerFixture m(kFabricOpen, 3);
  MPieceRec **e = m.entry(0, 20, 10, 2);
  MPieceRec **f = m.entry(1, 20, 10, 2);
  // The first piece of a bundle decides its direction. Placed at code 1, it marks bundle 0 as
  // reversed.
  PatInstance **first = m.place(e, 0, 0, 1);
  EXPECT_EQ((*first)->orientation, 1);
  EXPECT_EQ((*m.garment)->bundleReversed[0][0], 1) << "bundle 0 lies reversed";
  EXPECT_EQ((*m.garment)->bundleReversed[0][1], 0) << "bundle 1 is free";
  // The piece is asked for at code 0 but joins bundle 0, so it is turned to match.
  PatInstance **next = m.place(f, 40, 0, 0);
  EXPECT_EQ((*next)->bundle, 0);
  EXPECT_EQ((*next)->orientation, 1) << "comes out reversed like its bundle";
  /* Asking for a reversed code where the bundle lies forward gives 0 and a beep. */
  (*m.garment)->bundleReversed[0][1] = 0;
  PatInstance **third = m.place(e, 80, 0, 0);
  ASSERT_EQ((*third)->bundle, 1);
  const long beeps = tbSoundBeepCount();
  // The code is passed by address because the rule may replace it: 2 goes in and 0 comes out.
  int32_t o = 2;
  applyFlipFlag(third, &o);
  EXPECT_EQ(o, 0);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
}

TEST_F(PlacedTest, RemakingFoldOutlinesKeepsEveryStockCount) {
  for (int32_t layout : {kFabricOpen, kFabricFolded}) {
    for (bool partner : {false, true}) {
      SCOPED_TRACE(std::to_string(layout) + (partner ? " with partner" : ""));
      MarkerFixture m(layout);
      MPieceRec **e = m.entry(0, 20, 10, 4);
      MPieceRec **other = m.entry(1, 20, 10, 4);
      if (partner) (*e)->partner = other;
      // Code 7 is a fold code, so this piece depends on an outline that the call below makes anew.
      PatInstance **p = m.place(e, 0, 0, 7);
      ASSERT_NE(p, nullptr);
      const int32_t r = (*e)->remaining, ro = (*other)->remaining;
      const std::vector<int32_t> counts((*e)->copyCounts, (*e)->copyCounts + 4);
      // Slot and code are not the same number: the outline of code 7 is in slot 6, while that of
      // code 2 is in slot 2.
      PieceOutlineRec **old7 = orientSlot(e, 6);
      ASSERT_NE(old7, nullptr);
      // The outlines are remade by way of a temporary piece, which could draw on stock and bundles
      // like any other. The checks below require that no trace of it remains.
      EXPECT_EQ(remakeFoldOutlines(m.doc), 1);
      EXPECT_EQ((*e)->remaining, r);
      EXPECT_EQ((*other)->remaining, ro);
      EXPECT_EQ(std::vector<int32_t>((*e)->copyCounts, (*e)->copyCounts + 4), counts);
      // A piece that kept its old outline would point at one that the entry no longer holds.
      EXPECT_EQ((*p)->outline, orientSlot(e, 6)) << "the piece takes the new outline";
      EXPECT_TRUE(outlineHoldsData((*p)->outline));
      EXPECT_EQ((*m.doc)->instanceCount, 1) << "the temporary piece is gone";
    }
  }
}

TEST_F(PlacedTest, AMirrorOfTheMarkerChecksTheSelectionAndMirrorsTheGuides) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 20, 10, 4);
  // The pieces are 20 wide and start at 10 and 15, so they overlap. The overlap flag is cleared
  // and b is deselected below, so a flag found on a afterwards was set by the mirror.
  PatInstance **a = m.place(e, 10, 10, 0), **b = m.place(e, 15, 10, 0);
  (*a)->flags &= (uint8_t)~kInstOverlaps;
  (*b)->flags &= (uint8_t)~kInstSelected;
  // The second argument chooses which coordinate of the point the line keeps: 0 keeps x = 12 and 1
  // keeps y = 3.
  GuideLineRec **across = newGuideLine(DPoint{12.0, 3.0}, 0);
  GuideLineRec **along = newGuideLine(DPoint{12.0, 3.0}, 1);
  addGuideLine(across, m.doc);
  addGuideLine(along, m.doc);
  // The trace is emptied right before the call, so the names collected below belong to the mirror
  // alone.
  clearCmdTrace();
  EXPECT_EQ(mirrorMarker(m.doc, 1, 0), 1);
  std::vector<std::string> names;
  for (long i = 0; i < cmdTraceCount(); i++) names.push_back(cmdTraceAt(i)->name);
  // The order counts too: the selection comes before the redraw.
  EXPECT_EQ(names, (std::vector<std::string>{"selectAllPieces", "redrawMarker"}));
  EXPECT_DOUBLE_EQ((*across)->position, (*(*m.doc)->options)->markerLength - 12.0)
      << "fixed-x lines for a left-right mirror";
  // A left-right mirror changes x alone, so a line at a fixed y stays where it is.
  EXPECT_EQ((*along)->position, 3.0);
  // The selection check ran on the mirrored pieces: the selected one lies on the other.
  EXPECT_NE((*a)->flags & kInstOverlaps, 0);
  EXPECT_NE((*(*m.doc)->options)->flags & kMrkOptOverlap, 0u);
  clearCmdTrace();
}

TEST_F(PlacedTest, MirroringTheMarkerTwiceGivesEveryPieceBack) {
  MarkerFixture m;
  (*(*m.doc)->options)->markerLength = 333.3;
  MPieceRec **e = m.entry(0, 27.3, 11.1, 40);
  std::vector<PatInstance **> pieces;
  // Places one piece for each code from 0 to 12. Code 4 needs an outline of its own, so that piece
  // is placed at 0 and then turned by a free angle.
  for (int32_t o = 0; o <= 12; o++) {
    PatInstance **p = m.place(e, 13.7 * o, 2.9 * o, o == 4 ? 0 : o);
    ASSERT_NE(p, nullptr);
    if (o == 4) {
      ASSERT_EQ(rotatePatInstance(p, 0.8, 0.6), 1);
    }
    pieces.push_back(p);
  }
  std::vector<DPoint> at;
  std::vector<int32_t> codes;
  for (PatInstance **p : pieces) {
    // Recorded after the turn, so that the code 4 piece is compared with its final state.
    at.push_back((*p)->position);
    codes.push_back((*p)->orientation);
  }
  // Each axis is mirrored twice before the comparison, so the second axis starts from the restored
  // marker. The flip moves of one width or height must cancel between the two runs.
  for (int axis : {0, 1}) {
    SCOPED_TRACE("axis " + std::to_string(axis));
    EXPECT_EQ(mirrorMarker(m.doc, axis, 1), 1);
    EXPECT_EQ(mirrorMarker(m.doc, axis, 1), 1);
    for (size_t k = 0; k < pieces.size(); k++) {
      EXPECT_NEAR((*pieces[k])->position.x, at[k].x, 1e-9) << k;
      EXPECT_NEAR((*pieces[k])->position.y, at[k].y, 1e-9) << k;
      EXPECT_EQ((*pieces[k])->orientation, codes[k]) << k;
    }
  }
}

TEST_F(PlacedTest, BundleNumbersSizeRanksAndLayers) {
  MarkerFixture m;
  appendMGarment(nullptr, m.doc);
  MGarmentRec **g1 = m.garment, **g2 = (*g1)->next;
  ASSERT_NE(g2, nullptr);
  // The first garment uses sizes 1, 3 and 5 with quantities 1, 3 and 5; the second uses sizes 0
  // and 2 with 4 each.
  for (int s : {1, 3, 5}) (*g1)->sizeQty[s] = s;
  for (int s : {0, 2}) (*g2)->sizeQty[s] = 4;
  gBundleNumbersContinuous = 1;
  // Each size starts where the one before ended: 0, then 0 + 1 = 1, 1 + 3 = 4, and across the
  // garments 4 + 5 = 9 and 9 + 4 = 13.
  EXPECT_EQ(numberBundles(m.doc), 1);
  EXPECT_EQ((*g1)->firstBundle[1], 0);
  EXPECT_EQ((*g1)->firstBundle[3], 1);
  EXPECT_EQ((*g1)->firstBundle[5], 4);
  EXPECT_EQ((*g2)->firstBundle[0], 9) << "numbered on across garments";
  EXPECT_EQ((*g2)->firstBundle[2], 13);
  gBundleNumbersContinuous = 0;
  numberBundles(m.doc);
  EXPECT_EQ((*g2)->firstBundle[2], 0) << "no earlier garment of the same file";
  /* Sizes by rank: the second size with a quantity of g1 is the second of g2. */
  EXPECT_EQ(mapSizeToGarment(g1, 3, g2), 2);
  EXPECT_EQ(mapSizeToGarment(g1, 5, g2), -1);
  EXPECT_EQ(mapSizeToGarment(g1, 5, g1), 5);
  // Three used sizes against two give -1. The quantity added next makes it three against three,
  // and the answer becomes 1.
  EXPECT_EQ(checkGarmentSizeCounts(m.doc), -1);
  (*g2)->sizeQty[7] = 1;
  EXPECT_EQ(checkGarmentSizeCounts(m.doc), 1);
  EXPECT_EQ(garmentsShareSizeIds(m.doc), 1);
  (*g2)->sizeIds[7] = 9;
  EXPECT_EQ(garmentsShareSizeIds(m.doc), 0);
  /* Layers: bundles dealt to the layers in order. */
  (*g1)->layerCounts[3][0] = 2;
  (*g1)->layerCounts[3][1] = 3;
  MPieceRec **e = m.entry(0, 10, 10, 6);
  PatInstance **p = newPatInstance(e, 0, 0, 0, 1, m.doc);
  // Two bundles go to layer 1 and three to layer 2, so bundles 0 and 1 lie in layer 1, bundles 2
  // to 4 in layer 2, and bundle 5 in neither. Layers count from 1 but their counts are stored from
  // 0.
  for (int32_t j : {0, 1, 2, 4, 5}) {
    (*p)->bundle = j;
    EXPECT_EQ(layerHasCopy(p, g1, 3, 1), j < 2) << j;
    EXPECT_EQ(layerHasCopy(p, g1, 3, 2), j >= 2 && j < 5) << j;
  }
  (*p)->bundle = 0;
  (*(*m.doc)->params)->layerCount = 3;
  EXPECT_EQ(pieceInAllLayers(g1, 0), 0);
  // The marker has three layers, so the piece is in all of them once bits 1 to 3 are set; clearing
  // one bit must leave the others out of it.
  for (int b : {1, 2, 3}) setPieceLayerBit(g1, 0, b);
  EXPECT_EQ(pieceInAllLayers(g1, 0), 1);
  clearPieceLayerBit(g1, 0, 2);
  EXPECT_EQ(testPieceLayerBit(g1, 0, 2), 0);
  // A size belongs to no layer until its garment bit is set, even though layer counts were entered
  // for it above.
  EXPECT_EQ(sizeHasNoLayer(p, g1, 3), 1);
  setGarmentLayerBit(g1, 3, 1);
  EXPECT_EQ(sizeHasNoLayer(p, g1, 3), 0);
  EXPECT_EQ(pieceLayerAvailable(p, g1, 3, 1), 1);
}

TEST_F(PlacedTest, PiecesAreFoundUnderAPointAndRefreshedToNewOutlines) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 20, 10, 4);
  PatInstance **a = m.place(e, 0, 0, 0);
  PatInstance **b = m.place(e, 15, 5, 2);
  // (17, 8) lies in both pieces, a from (0, 0) to (20, 10) and b from (15, 5) to (35, 15). The
  // last argument chooses between the first and the last hit, and the test leaves open which piece
  // is which.
  EXPECT_EQ(findPatInstanceAt(17, 8, 0) == a || findPatInstanceAt(17, 8, 0) == b, true);
  EXPECT_NE(findPatInstanceAt(17, 8, 0), findPatInstanceAt(17, 8, 1)) << "first and last";
  EXPECT_EQ(findPatInstanceAt(2, 2, 1), a);
  EXPECT_EQ(findPatInstanceAt(34, 14, 0), b);
  EXPECT_EQ(findPatInstanceAt(40, 40, 0), nullptr);
  removePatInstance(b, m.doc, 0);
  // Removing a piece hides it but keeps it in existence, which is why it can be restored on the
  // next line.
  EXPECT_EQ(findPatInstanceAt(34, 14, 0), nullptr) << "hidden pieces are not found";
  restorePatInstance(b, m.doc);
  /* The entry's mirrored outline is rebuilt: the piece is pointed at the new one. */
  PieceOutlineRec **old = orientSlot(e, 2);
  EXPECT_EQ(outlineIsCurrent(b), 1);
  orientSlot(e, 2) = nullptr;
  // The piece still points at an outline, but the entry's slot for its code no longer holds that
  // one, so it counts as out of date.
  EXPECT_EQ(outlineIsCurrent(b), 0);
  // The refresh first has to make the missing outline in the entry and then point the piece at it.
  refreshPatInstanceOutlines(m.doc);
  EXPECT_NE(orientSlot(e, 2), nullptr);
  EXPECT_EQ((*b)->outline, orientSlot(e, 2));
  EXPECT_EQ(outlineIsCurrent(b), 1);
  EXPECT_NE(old, orientSlot(e, 2));
  /* The selection walkers act on selected visible pieces. */
  (*a)->flags &= (uint8_t)~kInstSelected;
  const DPoint at = (*b)->position;
  moveSelected(3, -2);
  // b is the one piece still selected, so it moves by 3 while a stays at 0.
  EXPECT_EQ((*b)->position.x, at.x + 3);
  EXPECT_EQ((*a)->position.x, 0);
  EXPECT_EQ(getFirstSelPatInstance(), b);
  syncMarkedFromSelected(b);
  EXPECT_TRUE((*b)->flags & kInstMarked);
  EXPECT_EQ(rotateSelected(-1, 0), 1);
  // b lay at code 2, and a half turn of that is code 3.
  EXPECT_EQ((*b)->orientation, 3);
}

TEST_F(PlacedTest, ScenariosOverFabricPartnersAndOneWayModes) {
  /* Two pieces A and B of one entry (4 in stock, its partner 4) are placed at code 0; then A is
     flipped left-right, B turned a half turn, A removed and restored. */
  struct Expect {
    int32_t remaining, partnerRemaining;  /* after both are placed */
    int32_t bundleA, bundleB;
    bool flipAllowed, turnAllowed;
  };
  // In these rows nap 2 refuses both the flip and the turn, nap 3 refuses them just on two layers
  // with a partner, and 0 and 1 allow them.
  struct Case {
    int32_t layout;
    bool partner;
    uint8_t nap;
    Expect e;
  } cases[] = {
      {kFabricOpen, false, 0, {2, 4, 0, 1, true, true}},
      {kFabricOpen, false, 1, {2, 4, 0, 1, true, true}},
      {kFabricOpen, false, 2, {2, 4, 0, 1, false, false}},
      {kFabricOpen, false, 3, {2, 4, 0, 1, true, true}},
      {kFabricOpen, true, 0, {2, 4, 0, 1, true, true}},
      {kFabricOpen, true, 2, {2, 4, 0, 1, false, false}},
      {kFabricOpen, true, 3, {2, 4, 0, 1, true, true}},
      {kFabricFolded, false, 0, {0, 4, 0, 2, true, true}},
      {kFabricFolded, false, 2, {0, 4, 0, 2, false, false}},
      {kFabricFolded, false, 3, {0, 4, 0, 2, true, true}},
      {kFabricFolded, true, 1, {2, 2, 0, 1, true, true}},
      {kFabricFolded, true, 2, {2, 2, 0, 1, false, false}},
      {kFabricFolded, true, 3, {2, 2, 0, 1, false, false}},
      {kFabricTubular, false, 1, {0, 4, 0, 2, true, true}},
      {kFabricTubular, false, 3, {0, 4, 0, 2, true, true}},
      {kFabricTubular, true, 0, {2, 2, 0, 1, true, true}},
      {kFabricTubular, true, 3, {2, 2, 0, 1, false, false}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("layout " + std::to_string(c.layout) + (c.partner ? ", partner" : "") +
                 ", nap " + std::to_string(c.nap));
    MarkerFixture m(c.layout, c.nap);
    MPieceRec **e = m.entry(0, 20, 10, 4);
    MPieceRec **other = m.entry(1, 20, 10, 4);
    if (c.partner) {
      (*e)->partner = other;
      (*other)->partner = e;
    }
    PatInstance **a = m.place(e, 0, 0, 0);
    PatInstance **b = m.place(e, 40, 0, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((*e)->remaining, c.e.remaining);
    EXPECT_EQ((*other)->remaining, c.e.partnerRemaining);
    EXPECT_EQ((*a)->bundle, c.e.bundleA);
    EXPECT_EQ((*b)->bundle, c.e.bundleB);
    EXPECT_EQ((*a)->orientation, 0);
    EXPECT_EQ((*b)->orientation, 0);
    // Taken with both pieces placed; the turns, and later the removal with its restore, are held
    // against it.
    const std::vector<int32_t> copies((*e)->copyCounts, (*e)->copyCounts + 4);
    long beeps = tbSoundBeepCount();
    // A refused flip must leave the code at 0 and beep once; an allowed one is silent and gives
    // code 2.
    EXPECT_EQ(flipPatInstance(a, 1, 1), c.e.flipAllowed ? 1 : 0);
    EXPECT_EQ((*a)->orientation, c.e.flipAllowed ? 2 : 0);
    EXPECT_EQ(tbSoundBeepCount(), beeps + (c.e.flipAllowed ? 0 : 1));
    beeps = tbSoundBeepCount();
    EXPECT_EQ(rotatePatInstance(b, -1, 0), c.e.turnAllowed ? 1 : 0);
    EXPECT_EQ((*b)->orientation, c.e.turnAllowed ? 1 : 0);
    EXPECT_EQ(tbSoundBeepCount(), beeps + (c.e.turnAllowed ? 0 : 1));
    EXPECT_EQ(std::vector<int32_t>((*e)->copyCounts, (*e)->copyCounts + 4), copies)
        << "turns and flips keep the bundles";
    removePatInstance(a, m.doc, 0);
    // The copies that return to the entry when A goes: two when both layers were cut from it,
    // otherwise one.
    const int32_t back = c.layout == kFabricOpen ? 1 : c.partner ? 1 : 2;
    EXPECT_EQ((*e)->remaining, c.e.remaining + back);
    // The layout serves as a truth value here, which relies on kFabricOpen being 0. The partner
    // gets a copy back on two layers alone.
    EXPECT_EQ((*other)->remaining, c.e.partnerRemaining + (c.partner && c.layout ? 1 : 0));
    restorePatInstance(a, m.doc);
    EXPECT_EQ((*e)->remaining, c.e.remaining);
    EXPECT_EQ((*other)->remaining, c.e.partnerRemaining);
    EXPECT_EQ(std::vector<int32_t>((*e)->copyCounts, (*e)->copyCounts + 4), copies);
  }
}

/* Everything placing, turning, flipping, removing and restoring may change. */
struct Counters {
  int32_t remaining, partnerRemaining;
  std::vector<int32_t> copies, partnerCopies;
  double used;
  // For each piece the bundle, code, flags, x, y and parity, in the order that the comparison
  // unpacks them.
  std::vector<std::tuple<int32_t, int32_t, uint8_t, double, double, uint8_t>> pieces;
  // Areas and positions are compared within 1e-9, because adding and then subtracting the same
  // amount need not return the exact double. Counts, codes and flags must match exactly.
  bool operator==(const Counters &o) const {
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    // The number of pieces is compared before the loop, which uses one index for both vectors.
    if (remaining != o.remaining || partnerRemaining != o.partnerRemaining ||
        copies != o.copies || partnerCopies != o.partnerCopies || !near(used, o.used) ||
        pieces.size() != o.pieces.size())
      return false;
    for (size_t k = 0; k < pieces.size(); k++) {
      const auto &[b, c, f, x, y, par] = pieces[k];
      const auto &[ob, oc, of, ox, oy, opar] = o.pieces[k];
      if (b != ob || c != oc || f != of || !near(x, ox) || !near(y, oy) || par != opar) return false;
    }
    return true;
  }
};

Counters countersOf(MarkerFixture &m, MPieceRec **e, MPieceRec **other,
                    const std::vector<PatInstance **> &pieces) {
  Counters c{(*e)->remaining, (*other)->remaining,
             std::vector<int32_t>((*e)->copyCounts, (*e)->copyCounts + 4),
             std::vector<int32_t>((*other)->copyCounts, (*other)->copyCounts + 4), m.used(), {}};
  // The moved flag is masked out, so a step that sets it does not fail the comparison. The other
  // flags, the hidden one among them, must come back.
  for (PatInstance **p : pieces)
    c.pieces.emplace_back((*p)->bundle, (*p)->orientation, (uint8_t)((*p)->flags & ~kInstMoved),
                          (*p)->position.x,
                          (*p)->position.y, (*p)->flipParity);
  return c;
}

TEST_F(PlacedTest, EveryStepFollowedByItsInverseRestoresEveryCounter) {
  std::mt19937 rng(1104);
  for (int32_t layout : {kFabricOpen, kFabricFolded, kFabricTubular}) {
    for (bool partner : {false, true}) {
      for (uint8_t nap = 0; nap <= 3; nap++) {
        SCOPED_TRACE("layout " + std::to_string(layout) + (partner ? ", partner" : "") +
                     ", nap " + std::to_string(nap));
        MarkerFixture m(layout, nap);
        MPieceRec **e = m.entry(0, 20, 10, 4);
        MPieceRec **other = m.entry(1, 22, 9, 4);
        if (partner) {
          (*e)->partner = other;
          (*other)->partner = e;
        }
        std::vector<PatInstance **> pieces;
        for (int k = 0; k < 3; k++) {
          // Two pieces come from the first entry and one from the second. The third lies at code
          // 5, so the fold codes take part in the random steps.
          PatInstance **p = m.place(k == 1 ? other : e, 40.0 * k, 0, k == 2 ? 5 : 0);
          ASSERT_NE(p, nullptr);
          pieces.push_back(p);
        }
        for (int step = 0; step < 60; step++) {
          PatInstance **p = pieces[(size_t)(rng() % pieces.size())];
          const int op = (int)(rng() % 4);
          const Counters before = countersOf(m, e, other, pieces);
          const long beeps = tbSoundBeepCount();
          SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op) +
                       " code " + std::to_string((*p)->orientation));
          int done = 1;
          switch (op) {
            // The flips run without the check, while the turn keeps its own refusals, such as a
            // half turn at code 5.
            case 0: done = flipPatInstance(p, 1, 0); break;
            case 1: done = flipPatInstance(p, 0, 0); break;
            case 2: done = rotatePatInstance(p, -1, 0); break;
            case 3: done = removePatInstance(p, m.doc, 0); break;
          }
          // A refused step has no inverse to try, so the round ends after showing that nothing
          // changed.
          if (!done) {
            EXPECT_EQ(tbSoundBeepCount(), beeps + 1) << "a refusal beeps once";
            EXPECT_TRUE(countersOf(m, e, other, pieces) == before) << "and changes nothing";
            continue;
          }
          // Each bundle of the entry has a single copy. Between the step and its inverse the count
          // may be 0 or 1, but a double release or a double take would leave that range.
          for (int32_t j = 0; j < 4; j++) {
            EXPECT_GE((*e)->copyCounts[j], 0);
            EXPECT_LE((*e)->copyCounts[j], 1);
          }
          // The flips and the half turn undo themselves, so the same call is made again; a removal
          // is undone by the restore.
          switch (op) {
            case 0: done = flipPatInstance(p, 1, 0); break;
            case 1: done = flipPatInstance(p, 0, 0); break;
            case 2: done = rotatePatInstance(p, -1, 0); break;
            case 3: done = restorePatInstance(p, m.doc); break;
          }
          EXPECT_EQ(done, 1) << "the inverse is allowed";
          EXPECT_TRUE(countersOf(m, e, other, pieces) == before) << "the inverse restores";
        }
      }
    }
  }
}

}  // namespace
