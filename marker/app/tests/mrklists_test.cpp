// The placed-piece lists: random edits against a full sort by each list's keys and against a
// brute-force marker length, allocation failures that must leave every list as it was, and the
// cut order's routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "editfixture.h"

namespace {

/* Whether a strictly precedes b in the order (key, then tie-break). */
bool strictlyBefore(int order, PatInstance **pa, PatInstance **pb) {
  const PatInstance &a = **pa, &b = **pb;
  switch (order) {
    case kOrderLeft: return a.left != b.left ? a.left < b.left : a.top < b.top;
    case kOrderRight: return a.right != b.right ? a.right > b.right : a.top < b.top;
    case kOrderTop: return a.top != b.top ? a.top < b.top : a.left < b.left;
    case kOrderBottom: return a.bottom != b.bottom ? a.bottom > b.bottom : a.left < b.left;
  }
  return false;
}

const int kSorted[4] = {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom};

void expectListsHold(const BareMarker &m, const std::vector<PatInstance **> &live,
                     const char *step) {
  const std::multiset<PatInstance **> want(live.begin(), live.end());
  for (int order : kSorted) {
    std::vector<PatInstance **> v = m.list(order);
    EXPECT_EQ(std::multiset<PatInstance **>(v.begin(), v.end()), want) << step << " " << order;
    for (size_t i = 1; i < v.size(); i++)
      EXPECT_FALSE(strictlyBefore(order, v[i], v[i - 1])) << step << " order " << order;
  }
  if ((*m.doc)->listPlaced) {
    std::vector<PatInstance **> v = m.list(kOrderPlaced);
    EXPECT_EQ(std::multiset<PatInstance **>(v.begin(), v.end()), want) << step << " cut order";
  }
  double length = 0;
  for (PatInstance **p : live) {
    EXPECT_FALSE((*p)->flags & kInstMoved) << step;
    if (!((*p)->flags & kInstHidden)) length = std::max(length, exactRightOf(p));
  }
  EXPECT_DOUBLE_EQ(m.options()->markerLength, length) << step;
  EXPECT_EQ((*m.doc)->instanceCount, (int32_t)live.size()) << step;
}

TEST(MrkLists, RandomEditsKeepEveryListAFullSortAndTheLengthExact) {
  { BareMarker warm; }  /* what the first document leaves for later ones */
  const long blocksBefore = tbMemLiveBlocks();
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    EditServices services;
    BareMarker m;
    std::mt19937 rng(seed);
    std::vector<PatInstance **> live;
    auto coord = [&rng](int span) {
      /* A coarse grid with fractions, so that equal integer sides and exact ties are common. */
      static const double kFrac[] = {0, 0.25, 0.5, 0.9};
      return (double)(rng() % span) * 3 + kFrac[rng() % 4];
    };
    for (int step = 0; step < 400; step++) {
      const unsigned op = rng() % 10;
      if (op < 3 || live.empty()) {
        PatInstance **p = m.make(coord(30), coord(20), 2 + rng() % 8, 2 + rng() % 8);
        const int sorted = rng() % 2;
        ASSERT_EQ(insertInstanceInLists(p, sorted, m.doc), 1);
        if (!sorted) {
          (*p)->flags |= kInstMoved;
          m.options()->flags |= kMrkOptMoved;
        }
        live.push_back(p);
      } else if (op < 6) {
        PatInstance **p = live[rng() % live.size()];
        movePatInstance(p, coord(5) - 7, coord(5) - 7);
      } else if (op < 8) {
        /* Deleting: the command brings the length up to date itself. */
        (*live[rng() % live.size()])->flags |= kInstHidden;
        updateMarkerLength(m.doc);
      } else if (op == 8) {
        std::vector<PatInstance **> kept;
        for (PatInstance **p : live)
          if (!((*p)->flags & kInstHidden)) kept.push_back(p);
        purgeHiddenInstances(m.doc);  /* each hidden piece disposed once: ASan and LSan tell */
        live = kept;
      } else if (rng() % 2) {
        unlinkHiddenInstances(m.doc, 1);
        std::erase_if(live, [](PatInstance **p) {
          if (!((*p)->flags & kInstHidden)) return false;
          DisposeHandle((Handle)p);  /* unlinked pieces are the caller's */
          return true;
        });
      } else {
        resetCutOrder(m.doc, (int)(rng() % 2));
      }
      /* The re-sort as plain insertions from the head, one moved node after another (the
         node taken last first), each before the first node it does not follow. */
      const bool moved = (m.options()->flags & kMrkOptMoved) != 0;
      std::vector<std::vector<PatInstance **>> want;
      for (int order : kSorted) {
        std::vector<PatInstance **> kept, taken;
        for (PatInstance **p : m.list(order))
          (((*p)->flags & kInstMoved) && moved ? taken : kept).push_back(p);
        for (auto t = taken.rbegin(); t != taken.rend(); ++t) {
          auto at = std::find_if(kept.begin(), kept.end(), [&](PatInstance **y) {
            return !strictlyBefore(order, y, *t);
          });
          kept.insert(at, *t);
        }
        want.push_back(kept);
      }
      resortInstanceLists(m.doc);
      for (int k = 0; k < 4; k++) EXPECT_EQ(m.list(kSorted[k]), want[k]) << "order " << kSorted[k];
      expectListsHold(m, live, "after a step");
      if (HasFailure()) return;
    }
  }
  EXPECT_EQ(tbMemLiveBlocks(), blocksBefore);
}

TEST(MrkLists, ANewNodeGoesBeforeItsEqualsInEverySortedList) {
  EditServices services;
  BareMarker m;
  PatInstance **first = m.add(5, 5), **second = m.add(5, 5);
  for (int order : kSorted) {
    std::vector<PatInstance **> v = m.list(order);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], second) << order;
  }
  /* Equal left sides: the smaller top first, however they came. */
  PatInstance **low = m.add(5, 1);
  EXPECT_EQ(m.list(kOrderLeft)[0], low);
  (void)first;
}

TEST(MrkLists, AResortWithNothingMovedChangesNothing) {
  EditServices services;
  BareMarker m;
  PatInstance **a = m.add(0, 0), **b = m.add(20, 0);
  /* Moved behind the lists' back without the marker's moved bit: the re-sort must not look. */
  (*a)->position.x = 40;
  updatePatInstanceBox(a);
  (*a)->flags |= kInstMoved;
  m.options()->flags &= ~(uint32_t)kMrkOptMoved;
  resortInstanceLists(m.doc);
  EXPECT_EQ(m.list(kOrderLeft), (std::vector<PatInstance **>{a, b}));
  EXPECT_TRUE((*a)->flags & kInstMoved);
}

TEST(MrkLists, MarkerLengthIsTheLargestExactRightAmongTheFirstIntegerRight) {
  EditServices services;
  BareMarker m;
  /* Both end at integer right 11; list 2 puts the smaller top first, not the longer. */
  m.add(0.2, 0, 10, 5);    /* exact right 10.2 */
  m.add(0.8, 6, 10, 5);    /* exact right 10.8 */
  EXPECT_EQ(m.list(kOrderRight)[0], m.list(kOrderTop)[0]);
  EXPECT_DOUBLE_EQ(m.options()->markerLength, 10.8);

  for (PatInstance **p : m.list(kOrderLeft)) (*p)->flags |= kInstHidden;
  updateMarkerLength(m.doc);
  EXPECT_EQ(m.options()->markerLength, 0);
  EXPECT_TRUE(hasNoVisiblePieces(m.doc));
  purgeHiddenInstances(m.doc);
  for (int order : {1, 2, 4, 8, 16}) EXPECT_EQ(getInstanceListHead(order, m.doc), nullptr);
  EXPECT_EQ((*m.doc)->instanceCount, 0);
}

/* The item sequence of every list, heads included. */
std::vector<std::vector<PatInstance **>> snapshot(const BareMarker &m) {
  std::vector<std::vector<PatInstance **>> s;
  for (int order : {1, 2, 4, 8, 16}) s.push_back(m.list(order));
  return s;
}

TEST(MrkLists, AFailedAllocationLeavesEveryListAsItWas) {
  EditServices services;
  BareMarker m;
  m.add(0, 0);
  m.add(30, 4);
  m.add(12, 9);
  ASSERT_TRUE(resetCutOrder(m.doc, 1));
  int failures = 0;
  for (long nth = 1; nth < 20; nth++) {
    PatInstance **p = m.make(6, 2, 5, 5);
    const auto before = snapshot(m);
    gMemFailed = 0;
    tbMemFailAfter(nth, false);
    const int result = insertInstanceInLists(p, 1, m.doc);
    const bool fired = tbMemFaultFired();
    tbMemFailAfter(0, false);
    if (!fired) {
      EXPECT_EQ(result, 1);
      break;
    }
    failures++;
    EXPECT_EQ(result, 0) << nth;
    EXPECT_NE(gMemFailed, 0) << nth;
    EXPECT_EQ(snapshot(m), before) << nth;
    DisposeHandle((Handle)p);
    (*m.doc)->instanceCount--;
  }
  EXPECT_EQ(failures, 5);  /* four sorted lists and the cut order */

  /* The cut order and the lists made from list 1: all or nothing. */
  for (int (*build)(MrkDoc **) : {sortCutOrder, buildSortedLists}) {
    for (long nth = 1; nth < 20; nth++) {
      const auto before = snapshot(m);
      tbMemFailAfter(nth, false);
      const int built = build(m.doc);
      const bool fired = tbMemFaultFired();
      tbMemFailAfter(0, false);
      if (!fired) {
        EXPECT_EQ(built, 1);
        break;
      }
      EXPECT_EQ(built, 0) << nth;
      EXPECT_EQ(snapshot(m), before) << nth;
    }
  }
  gMemFailed = 0;
}

TEST(MrkLists, CutOrderRoutines) {
  EditServices services;
  BareMarker m;
  PatInstance **a = m.add(0, 0, 10, 10);   /* left 0, bottom 10 */
  PatInstance **b = m.add(0, 20, 10, 10);  /* left 0, bottom 30 */
  PatInstance **c = m.add(15, 0, 10, 10);

  /* A copy of list 1 is the default order and needs no list. */
  ASSERT_TRUE(resetCutOrder(m.doc, 1));
  EXPECT_EQ(m.list(kOrderPlaced), m.list(kOrderLeft));
  dropDefaultCutOrder(m.doc);
  EXPECT_EQ(getInstanceListHead(kOrderPlaced, m.doc), nullptr);

  /* Sorted: equal left sides bottom first. */
  ASSERT_TRUE(resetCutOrder(m.doc, 0));
  EXPECT_EQ(m.list(kOrderPlaced), (std::vector<PatInstance **>{b, a, c}));
  dropDefaultCutOrder(m.doc);  /* not list 1's order: kept */
  ASSERT_NE(getInstanceListHead(kOrderPlaced, m.doc), nullptr);

  /* With b at the head, a goes in front of it. */
  MrkListNode **na = findCutOrderNode(a, m.doc), **nb = findCutOrderNode(b, m.doc);
  EXPECT_EQ(moveCutOrderAfter(nb, na), 1);  /* already so */
  EXPECT_EQ(moveCutOrderAfter(na, nb), 1);
  EXPECT_EQ(m.list(kOrderPlaced), (std::vector<PatInstance **>{a, b, c}));
  /* Otherwise b is linked after a. */
  EXPECT_EQ(moveCutOrderAfter(na, findCutOrderNode(c, m.doc)), 1);
  EXPECT_EQ(m.list(kOrderPlaced), (std::vector<PatInstance **>{a, c, b}));

  /* A cut order of a subset of the pieces. */
  EXPECT_EQ(removeFromCutOrder(c), 1);
  EXPECT_EQ(removeFromCutOrder(c), 0);
  EXPECT_EQ(listContainsAll(kOrderLeft, kOrderPlaced, m.doc), 1);
  EXPECT_EQ(listContainsAll(kOrderPlaced, kOrderLeft, m.doc), 0);
  for (PatInstance **p : {a, b, c}) EXPECT_FALSE((*p)->flags & kInstListMark);
  disposeCutOrder(m.doc);
  EXPECT_EQ(listContainsAll(kOrderLeft, kOrderPlaced, m.doc), 0);
  EXPECT_EQ(appendCutOrder(c), 1);
  EXPECT_EQ(m.list(kOrderPlaced), (std::vector<PatInstance **>{c}));
}

TEST(MrkLists, DroppingPiecesNotKeptDisposesOrTakesThemOff) {
  EditServices services;
  BareMarker m;
  PatInstance **a = m.add(0, 0), **b = m.add(20, 0), **c = m.add(40, 0);
  PatInstance **pieces[3] = {a, b, c}, **kept[1] = {b};
  dropInstancesNotIn(pieces, 3, kept, 1, m.doc, 0);
  for (int order : {1, 2, 4, 8}) EXPECT_EQ(m.list(order), (std::vector<PatInstance **>{b}));
  EXPECT_EQ((*m.doc)->instanceCount, 1);
}

}  // namespace
