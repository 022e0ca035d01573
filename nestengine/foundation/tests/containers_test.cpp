// The heap, rotation interval lists and the string helpers of the engine.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/heap.h"
#include "nestengine/foundation/stencil.h"

namespace {

// Exercises two heaps, the rotation interval lists of a stencil record and a set of C string
// helpers. Heap records are built by one helper that zeroes everything, puts the key in doubles[0]
// and a tag in ints[0]; the tag tells which record came back when keys tie. The interval tests
// fill a record with malloc'd arrays, pass it to the engine, and free whatever arrays it holds at
// the end. The string tests mostly edit one local buffer in place, so each case first copies its
// input there.
HeapEntry entry(double key, int32_t tag) {
  HeapEntry e = {};
  e.doubles[0] = key;
  e.ints[0] = tag;
  return e;
}

// The key heap keeps only keys and numbers, but pops in the very order of the record heap,
// ties included, interleaved pushes and pops too (the vertex reduction's results rest on it).
TEST(EngineHeap, KeyHeapPopsInTheRecordHeapsOrder) {
  MinHeap *pRecords = heap_create(0, 0);
  KeyHeap keys;
  ASSERT_NE(pRecords, nullptr);
  ASSERT_EQ(key_heap_init(&keys, 0), 0);
  // A fixed seed repeats the same mix of pushes and pops on a given C library, so a failing round
  // can be reproduced.
  srand(5);
  int32_t tag = 0;
  for (int round = 0; round < 2000; round++) {
    // Two of three rounds push on average, so the heaps grow to several hundred entries. The count
    // test forces a push on an empty heap, so no pop runs without a record.
    if (rand() % 3 != 0 || pRecords->count == 0) {
      double key = (double)(rand() % 7);  // few distinct keys: many ties
      HeapEntry e = entry(key, tag);
      ASSERT_EQ(heap_push(&pRecords, &e), 0);
      ASSERT_EQ(key_heap_push(&keys, key, tag), 0);
      tag++;
    } else {
      HeapEntry out;
      heap_pop(&out, pRecords);
      double key = -1.0;
      // The key heap returns the number pushed with the key, and it must equal the record's tag.
      // Comparing keys alone would miss a different order among ties.
      ASSERT_EQ(key_heap_pop(&keys, &key), out.ints[0]) << "round " << round;
      EXPECT_EQ(key, out.doubles[0]);
    }
    ASSERT_EQ(keys.count, pRecords->count);
  }
  heap_free(pRecords);
  key_heap_free(&keys);
  EXPECT_EQ(keys.count, 0);
  EXPECT_EQ(keys.slots, nullptr);
}

TEST(EngineHeap, PopsComeOutInKeyOrderAndEqualKeysKeepTheirOrder) {
  MinHeap *pHeap = heap_create(2, 0);
  ASSERT_NE(pHeap, nullptr);
  const double keys[] = {5, 3, 8, 1};
  for (int i = 0; i < 4; i++) {
    HeapEntry e = entry(keys[i], i);
    ASSERT_EQ(heap_push(&pHeap, &e), 0);
  }
  EXPECT_EQ(pHeap->capacity, 4);  // grew twice: 2 -> 4 when the third came
  EXPECT_EQ(pHeap->count, 4);
  const double want[] = {1, 3, 5, 8};
  // Tags are the push positions: 1 was pushed last (tag 3), 3 second (tag 1), 5 first (tag 0) and
  // 8 third (tag 2).
  const int32_t wantTag[] = {3, 1, 0, 2};
  for (int i = 0; i < 4; i++) {
    HeapEntry out;
    EXPECT_EQ(heap_pop(&out, pHeap), &out);
    EXPECT_EQ(out.doubles[0], want[i]);
    EXPECT_EQ(out.ints[0], wantTag[i]);  // the whole record travels
  }
  EXPECT_EQ(pHeap->count, 0);
  heap_free(pHeap);

  // A record never moves up past an equal key: the first of equals stays on top.
  pHeap = heap_create(0, 0);
  for (int i = 0; i < 3; i++) {
    HeapEntry e = entry(2.0, i);
    ASSERT_EQ(heap_push(&pHeap, &e), 0);
  }
  HeapEntry out;
  heap_pop(&out, pHeap);
  EXPECT_EQ(out.ints[0], 0);
  heap_free(pHeap);

  // Random keys, another key index: pops are sorted.
  pHeap = heap_create(1, 3);
  srand(11);
  for (int i = 0; i < 500; i++) {
    HeapEntry e = {};
    // The key sits in doubles[3], the index given to heap_create. doubles[0] stays 0 in each
    // record, so a heap that ordered by it would see only ties and the pops would not come out
    // sorted.
    e.doubles[3] = rand() % 100;
    ASSERT_EQ(heap_push(&pHeap, &e), 0);
  }
  double last = -1;
  while (pHeap->count > 0) {
    heap_pop(&out, pHeap);
    // 500 draws from 100 values must repeat, so equal neighbours are allowed; the keys start at 0,
    // so -1 lies below them.
    EXPECT_GE(out.doubles[3], last);
    last = out.doubles[3];
  }
  // Records start at elements[1]. Slot 0 must keep its key, in the heap's own key index, through
  // growth from capacity 1 and through 500 pops.
  EXPECT_EQ(pHeap->elements[0].doubles[3], -1e99);  // the sentinel
  heap_free(pHeap);
}

TEST(EngineHeap, BuildAndSortFilledSlotsBothWays) {
  for (int order = 0; order <= 1; order++) {
    MinHeap *pHeap = heap_create(3, 0);
    const double keys[] = {2, 9, 4};
    // Writing the slots directly bypasses heap_push, so the count must be set by hand and
    // heap_build called before the sort. A heap of capacity 3 has room for slots 1 to 3 besides
    // slot 0.
    for (int i = 0; i < 3; i++) pHeap->elements[i + 1] = entry(keys[i], i);
    pHeap->count = 3;
    heap_build(pHeap);
    heap_sort(pHeap, order);
    std::vector<double> got = {pHeap->elements[1].doubles[0], pHeap->elements[2].doubles[0],
                               pHeap->elements[3].doubles[0]};
    EXPECT_EQ(got, order == 1 ? std::vector<double>({2, 4, 9}) : std::vector<double>({9, 4, 2}));
    // Sorting uses the heap up: the count drops to 1 while the sorted records stay in slots 1 to
    // 3, so they are read from the array and not popped. Order 1 sorts upwards, 0 downwards.
    EXPECT_EQ(pHeap->count, 1);
    heap_free(pHeap);
  }
  MinHeap *pOne = heap_create(1, 0);
  pOne->elements[1] = entry(7, 0);
  pOne->count = 1;
  heap_sort(pOne, 1);
  EXPECT_EQ(pOne->elements[1].doubles[0], 7);
  heap_free(pOne);
}

// A stencil with the given ranges {lower, upper, step}.
struct TestStencil {
  StencilRec rec = {};
  explicit TestStencil(std::vector<std::vector<double>> ranges) {
    int n = (int)ranges.size();
    IntervalList &l = rec.rot_intervals;
    // The extra element keeps the size above zero for an empty list, where malloc(0) may return
    // null.
    l.lower = (double *)malloc(sizeof(double) * (n + 1));
    l.upper = (double *)malloc(sizeof(double) * (n + 1));
    l.step = (double *)malloc(sizeof(double) * (n + 1));
    for (int i = 0; i < n; i++) {
      l.lower[i] = ranges[i][0];
      l.upper[i] = ranges[i][1];
      l.step[i] = ranges[i][2];
    }
    l.count = n;
  }
  ~TestStencil() {
    free(rec.rot_intervals.lower);
    free(rec.rot_intervals.upper);
    free(rec.rot_intervals.step);
  }
  // Returns the angles as a vector; the array that intervals_expand hands out belongs to the
  // caller and is freed here. A max_count of -1 sets no limit.
  std::vector<double> expand(double min_step, int32_t max_count) const {
    double *a = nullptr;
    int32_t n = -1;
    EXPECT_EQ(intervals_expand(&rec.rot_intervals, min_step, max_count, &a, &n), 0);
    std::vector<double> v(a, a + n);
    free(a);
    return v;
  }
};

const double kPi = M_PI;

TEST(EngineIntervals, ClassifyAndExpand) {
  struct Case { std::vector<std::vector<double>> ranges; int scheme; std::vector<double> angles; };
  const Case cases[] = {
      {{{0, 1.5 * kPi, kPi / 2}}, ROTATION_QUARTER_TURNS, {0, kPi / 2, kPi, 1.5 * kPi}},
      // A full turn is classified by its step; 2pi is dropped from the angles.
      {{{0, 2 * kPi, kPi / 2}}, ROTATION_QUARTER_TURNS, {0, kPi / 2, kPi, 1.5 * kPi}},
      {{{0, 2 * kPi, kPi}}, ROTATION_HALF_TURNS, {0, kPi}},
      {{{0, 2 * kPi, kPi / 3}}, ROTATION_OTHER, {0, kPi / 3, 2 * kPi / 3, kPi, 4 * kPi / 3, 5 * kPi / 3}},
      {{{0, kPi, kPi}}, ROTATION_HALF_TURNS, {0, kPi}},
      {{{0, 0, 0}}, ROTATION_NONE, {0}},
      {{{0, 2 * kPi, 2 * kPi}}, ROTATION_NONE, {0}},
      {{{0.7, 0.7, 0}}, ROTATION_FIXED_ANGLE, {0.7}},
      {{{1, 1.5, 0.25}, {3, 3, 0}}, ROTATION_OTHER, {1, 1.25, 1.5, 3}},
      {{}, ROTATION_OTHER, {}},
  };
  for (const Case &c : cases) {
    TestStencil s(c.ranges);
    EXPECT_EQ(intervals_classify(&s.rec), c.scheme) << c.ranges.size();
    std::vector<double> got = s.expand(0.0, -1);
    // The sizes must match before the loop, which indexes the expected angles by the position in
    // the result.
    ASSERT_EQ(got.size(), c.angles.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], c.angles[i], 1e-12);
  }
  // A step of 0 over a range with width means free turning, whereas {0, 0, 0} above is no rotation
  // at all.
  TestStencil free0({{0, 0.5, 0}});
  EXPECT_EQ(intervals_classify(&free0.rec), ROTATION_FREE_FROM_0);
  TestStencil freeTurn({{0, 2 * kPi, 0}});
  EXPECT_EQ(intervals_classify(&freeTurn.rec), ROTATION_FREE_FROM_0);
  // A step of 0 (or 0.001) is raised to one degree.
  std::vector<double> got = free0.expand(0.0, -1);
  // 0.5 radians is about 28.6 degrees, so one-degree steps give 0 to 28 degrees, 29 angles.
  EXPECT_EQ(got.size(), (size_t)(0.5 / (kPi / 180)) + 1);
  EXPECT_NEAR(got[1], kPi / 180, 1e-15);
  TestStencil fine({{0, 0.1, 0.001}});
  EXPECT_NEAR(fine.expand(0.0, -1)[1], kPi / 180, 1e-15);
  // The minimum step; a maximum count raises the step to span / count, and four values thinned
  // to two keep the first and the third.
  TestStencil quarter({{0, 1.5 * kPi, kPi / 2}});
  // Raising the step from pi/2 to pi leaves 0 and pi, since 2pi lies beyond the upper end of
  // 1.5pi.
  EXPECT_EQ(quarter.expand(kPi, -1).size(), 2u);
  // Span / count is 1.5pi / 3 = pi/2, the step already in use, so four angles still result and
  // thinning has to drop one.
  got = quarter.expand(0.0, 3);
  EXPECT_EQ(got, std::vector<double>({0, kPi / 2, kPi}));  // four values thinned to three
  // Ranges of zero width have no step to raise, so only thinning can bring the count down here.
  TestStencil four({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}});
  got = four.expand(0.0, 2);
  EXPECT_EQ(got, std::vector<double>({0, 2}));
  // A sentinel-wide range is refused, not allocated.
  TestStencil wide({{0, 1e99, 0}});
  // The outputs start as a non-null pointer and -1, so the checks below show that the refusing
  // call itself clears them.
  double *a = (double *)1;
  int32_t n = -1;
  EXPECT_EQ(intervals_expand(&wide.rec.rot_intervals, 0.0, -1, &a, &n), 99);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(n, 0);
}

TEST(EngineIntervals, NearestEndAndSettingAndComparing) {
  TestStencil s({{0, 1, 0}, {2, 3, 0}});
  // The distance is the angle less the nearest end, positive above a range and negative below;
  // inside a range it is 0 and the angle itself comes back. 1.5 lies midway between 1 and 2, and
  // the lower range's end wins.
  struct Case { double angle, dist, nearest; } cases[] = {
      {0.5, 0, 0.5}, {1.5, 0.5, 1}, {3.5, 0.5, 3}, {-1, -1, 0}, {1.9, -0.1, 2},
  };
  for (const Case &c : cases) {
    double d = -7, nearest = -7;
    EXPECT_EQ(intervals_nearest(&s.rec.rot_intervals, c.angle, &d, &nearest), 0);
    EXPECT_NEAR(d, c.dist, 1e-12) << c.angle;
    EXPECT_EQ(nearest, c.nearest) << c.angle;
  }
  double d = 0;
  TestStencil none({});
  // With no ranges the distance is 1e99, and the nearest angle may be left out by passing null.
  intervals_nearest(&none.rec.rot_intervals, 1.0, &d, nullptr);
  EXPECT_EQ(d, 1e99);

  TestStencil t({{0, 1, 0}, {2, 3, 0}});
  EXPECT_EQ(intervals_equal(&s.rec, &t.rec), 1);
  // Even a difference of 1e-300 in a step counts: lists are compared exactly, without a tolerance.
  t.rec.rot_intervals.step[1] = 1e-300;
  EXPECT_EQ(intervals_equal(&s.rec, &t.rec), 0);
  EXPECT_EQ(intervals_equal_list(&s.rec, &none.rec.rot_intervals), 0);
  EXPECT_EQ(intervals_equal(&none.rec, &none.rec), 1);

  EXPECT_EQ(intervals_set_single(&t.rec, 0.5, 2.0, 0.1), 0);
  EXPECT_EQ(t.rec.rot_intervals.count, 1);
  EXPECT_EQ(t.rec.rot_intervals.upper[0], 2.0);
  EXPECT_EQ(intervals_reset(&t.rec), 0);
  // A reset list is not an empty one, which would classify as ROTATION_OTHER.
  EXPECT_EQ(intervals_classify(&t.rec), ROTATION_NONE);
}

TEST(EngineStrings, HelpersInPlace) {
  char z[32];
  strcpy(z, "a\n\nb\n");
  EXPECT_STREQ(remove_char_from_string(z, '\n'), "ab");
  strcpy(z, "abcdef");
  EXPECT_STREQ(string_keep_right(z, 2), "ef");
  strcpy(z, "abcdef");
  EXPECT_STREQ(string_keep_right(z, 6), "abcdef");
  // A negative count leaves the text as it is, just like a count equal to its length.
  EXPECT_STREQ(string_keep_right(z, -1), "abcdef");
  // One digit always stays after the point, and a text without a point keeps its zeros, so 100
  // does not become 1.
  struct Case { const char *in, *out; } zeros[] = {
      {"1.500", "1.5"}, {"2.000", "2.0"}, {"100", "100"}, {"3.0", "3.0"}, {"0.250", "0.25"},
      {"7.", "7."},
  };
  for (const Case &c : zeros) {
    strcpy(z, c.in);
    EXPECT_EQ(strip_trailing_zeros(z), 0);
    EXPECT_STREQ(z, c.out);
  }
  char *zCopy = string_duplicate("copy");
  EXPECT_STREQ(zCopy, "copy");
  free(zCopy);
  EXPECT_EQ(is_nan(NAN), 1);
  EXPECT_EQ(is_nan(1e99), 0);
}

TEST(EngineStrings, GetWord) {
  // Words count from 1, leading separators are skipped and a line end is not part of the word. A
  // missing word, k = 0 or a line of fewer than two characters returns 1, but a line of blanks
  // with a line end returns 0 with an empty word.
  struct Case { const char *line; char sep; int k; int rc; const char *word; } cases[] = {
      {"1 7 0.5", ' ', 1, 0, "1"},     {"1 7 0.5", ' ', 2, 0, "7"},
      {"1 7 0.5", ' ', 3, 0, "0.5"},   {"1 7 0.5", ' ', 4, 1, ""},
      {"  6 4.25\n", ' ', 2, 0, "4.25"}, {"a,b;c", ',', 2, 0, "b;c"},
      {"x", ' ', 1, 1, ""},            {"", ' ', 1, 1, ""},
      {"   \n", ' ', 1, 0, ""},        {"ab cd", ' ', 0, 1, ""},
  };
  for (const Case &c : cases) {
    char *zWord = nullptr;
    EXPECT_EQ(get_word(c.line, c.sep, c.k, &zWord), c.rc) << c.line << " #" << c.k;
    // The word is compared after failures too, so the call must set it to an empty string and not
    // leave it null.
    EXPECT_STREQ(zWord, c.word) << c.line << " #" << c.k;
  }
  // A word longer than the buffer is cut, not copied past it.
  std::string zLong(NEST_WORD_BUFFER_SIZE + 100, 'w');
  char *zWord = nullptr;
  EXPECT_EQ(get_word(zLong.c_str(), ' ', 1, &zWord), 0);
  // One byte of the buffer goes to the terminator, and the cut is not reported: the call still
  // returns 0.
  EXPECT_EQ(strlen(zWord), (size_t)NEST_WORD_BUFFER_SIZE - 1);
}

}  // namespace
