// Named parameters: the text forms (fixed, dynamic with ranges, "@s"), the typed values, the
// registry, the base values of a full request, and memory failing at every allocation.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/trace.h"
#include "nestengine/placement/named_params.h"

namespace {

std::vector<std::pair<double, double>> ranges_of(const NamedParam &p) {
  std::vector<std::pair<double, double>> v;
  double lo = 0.0, hi = 0.0;
  for (int32_t k = 0; named_param_range(&p, k, &lo, &hi) == 0; k++) v.push_back({lo, hi});
  return v;
}

TEST(NamedParams, TextsSetTypedValuesOrRanges) {
  using Ranges = std::vector<std::pair<double, double>>;
  struct Case {
    int32_t type;
    const char *text;
    int32_t kind;
    Ranges ranges;
    double value;  // the value read by type; characters as their code
  } aCases[] = {
      {NAMED_PARAM_DOUBLE, "@d[0,1]4", 2, {{0, 0.25}, {0.25, 0.5}, {0.5, 0.75}, {0.75, 1}},
       1e99},
      {NAMED_PARAM_INT, "@d[12,12][14,14]", 2, {{12, 12}, {14, 14}}, NAMED_PARAM_NO_INT},
      {NAMED_PARAM_INT, "@d[0,10]3", 2, {{0, 3}, {3, 6}, {6, 10}}, NAMED_PARAM_NO_INT},
      {NAMED_PARAM_INT2, "@d[-1,1]2", 2, {{-1, 0}, {0, 1}}, NAMED_PARAM_NO_INT},
      {NAMED_PARAM_DOUBLE, "@d[1,2", 2, {}, 1e99},          // not a group: no range
      {NAMED_PARAM_INT, "@f7", 0, {}, 7},
      {NAMED_PARAM_INT, "7.9", 0, {}, 7},
      {NAMED_PARAM_INT, "-7.9", 0, {}, -7},
      {NAMED_PARAM_INT, "1e20", 0, {}, 2147483647},       // clamped, not undefined
      {NAMED_PARAM_INT, "abc", 0, {}, 0},
      {NAMED_PARAM_DOUBLE, "@f2.5", 0, {}, 2.5},
      {NAMED_PARAM_CHAR, "xyz", 0, {}, 'x'},
      {NAMED_PARAM_CHAR, "@d[0,1]", 2, {}, 0},             // characters have no ranges
  };
  // The registry keeps every parameter defined, so the records are static, as the engine's.
  static NamedParam p;
  for (const Case &c : aCases) {
    ASSERT_EQ(define_named_param(&p, "t", c.text, c.type), 0) << c.text;
    EXPECT_STREQ(p.text, c.text);
    EXPECT_EQ(p.dyn_kind, c.kind) << c.text;
    EXPECT_EQ(ranges_of(p), c.ranges) << c.text;
    double value = c.type == NAMED_PARAM_DOUBLE ? p.value.d
                   : c.type == NAMED_PARAM_CHAR ? (double)p.value.c
                                                : (double)p.value.i;
    EXPECT_EQ(value, c.value) << c.text;
    define_named_param(&p, "t", "0", NAMED_PARAM_INT);  // frees the ranges
    EXPECT_EQ(p.dyn_count, 0);
    EXPECT_EQ(p.dyn_kind, NAMED_PARAM_FIXED);
  }
}

TEST(NamedParams, StringsAtSignSAndReparsing) {
  static NamedParam p;
  int32_t nTraces = trace_message_count();
  ASSERT_EQ(define_named_param(&p, "s", "@d[0,1][2,3]", NAMED_PARAM_STRING), 0);
  EXPECT_EQ(p.dyn_count, 0);
  EXPECT_EQ(trace_message_count(), nTraces + 2);  // one per group
  EXPECT_STREQ(trace_message_last(), "Dynamische Stringparameter nicht implementiert");
  ASSERT_EQ(define_named_param(&p, "s", "@fhello", NAMED_PARAM_STRING), 0);
  EXPECT_STREQ(p.value.s, "hello");
  // "@s" is kept as text and changes nothing else.
  ASSERT_EQ(parse_param_value(&p, "s", "@s[1,2]"), 0);
  EXPECT_STREQ(p.text, "@s[1,2]");
  EXPECT_STREQ(p.value.s, "hello");
  EXPECT_EQ(p.dyn_kind, NAMED_PARAM_FIXED);
  // set_param_text only stores; a null text parses the stored one again.
  ASSERT_EQ(set_param_text(&p, "again"), 0);
  EXPECT_STREQ(p.value.s, "hello");
  ASSERT_EQ(parse_param_value(&p, "s", nullptr), 0);
  EXPECT_STREQ(p.value.s, "again");
  // A dynamic integer keeps its value while its ranges are read.
  static NamedParam q;
  define_named_param(&q, "q", "18", NAMED_PARAM_INT);
  parse_param_value(&q, "q", "@d[5,9]2");
  EXPECT_EQ(q.value.i, 18);
  EXPECT_EQ(q.dyn_kind, NAMED_PARAM_DYNAMIC);
  EXPECT_EQ(ranges_of(q), (std::vector<std::pair<double, double>>{{5, 7}, {7, 9}}));
}

TEST(NamedParams, BaseValuesAndOneRegistryEntryPerParameter) {
  ASSERT_EQ(set_named_param_base_values(), 0);
  EXPECT_EQ(g_arf_exp.value.d, 6.0);
  EXPECT_EQ(g_hglr.value.i, 9);
  EXPECT_EQ(g_hgas.value.i, 3);
  EXPECT_EQ(g_hgas3p1.value.d, 0.075);
  EXPECT_EQ(g_fixts.value.i, 2);
  EXPECT_EQ(g_hgas5eqd.value.i, 18);
  EXPECT_EQ(g_hgas5eqd.dyn_kind, NAMED_PARAM_DYNAMIC);
  EXPECT_EQ(ranges_of(g_hgas5eqd), (std::vector<std::pair<double, double>>{
                                       {12, 12}, {14, 14}, {16, 16}, {18, 18}, {20, 20}}));
  EXPECT_EQ(g_hglr.dyn_kind, NAMED_PARAM_FIXED);
  EXPECT_EQ(find_named_param("hgas5eqd"), &g_hgas5eqd);
  EXPECT_STREQ(named_param_text("hgas5eqd"), "@d[12,12][14,14][16,16][18,18][20,20]");
  // Defining a parameter again replaces it in place; the base values once more give the same.
  define_named_param(&g_hglr, "hglr", "4", NAMED_PARAM_INT);
  define_named_param(&g_hglr, "hglr", "5", NAMED_PARAM_INT);
  EXPECT_EQ(find_named_param("hglr"), &g_hglr);
  EXPECT_EQ(g_hglr.value.i, 5);
  ASSERT_EQ(set_named_param_base_values(), 0);
  EXPECT_EQ(g_hgas5eqd.dyn_count, 5);
  EXPECT_EQ(g_hglr.value.i, 9);
  EXPECT_EQ(find_named_param("nosuch"), nullptr);
  EXPECT_EQ(named_param_text("nosuch"), nullptr);
}

TEST(NamedParams, MemoryShortAtAnyAllocationLeavesAUsableParameter) {
  static NamedParam p;
  define_named_param(&p, "m", "3", NAMED_PARAM_INT);
  for (int64_t nth = 1; nth <= 12; nth++) {
    ne_alloc_fail_after(nth, 1);
    define_named_param(&p, "m", "@d[0,8]4[9,9]", NAMED_PARAM_DOUBLE);
    ne_alloc_fail_after(0, 0);
    // Whatever was reached, the record is consistent and can be defined again.
    EXPECT_TRUE(p.dyn_count == 0 || p.dyn_count == 4 || p.dyn_count == 5) << nth;
    ASSERT_EQ(define_named_param(&p, "m", "@d[0,8]4[9,9]", NAMED_PARAM_DOUBLE), 0);
    EXPECT_EQ(p.dyn_count, 5);
    EXPECT_STREQ(p.name, "m");
  }
}

}  // namespace
