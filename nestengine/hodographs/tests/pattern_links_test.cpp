// Pattern links: collection from the relations, merge modulo the repeat, closure, the message
// naming the linked polygons.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "hg_test_support.h"
#include "placement_fixtures.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/pattern_links.h"

namespace {

// One relation as a test writes it down. reverse is the index of the matching entry in the
// partner's own list, so both lists have to be kept in step; line is stored as the relation's
// offset.
struct Rel {
  int32_t type;
  int32_t partner;
  int32_t reverse;
  double x, y;
  double direction;
  double line;
};

// Stencil k gets the relations given; its reference point is the origin.
void relations(int32_t k, const std::vector<Rel> &rels) {
  StencilRec *s = &stencil_table[k];
  s->ref_x = s->ref_y = 0.0;
  // The pointer and count are replaced without a look at what was there, so a stencil gets its
  // relations once after each SetUp().
  s->relations = (StencilRelation *)ne_calloc(rels.size(), sizeof(StencilRelation));
  s->relation_count = (int32_t)rels.size();
  for (size_t i = 0; i < rels.size(); i++) {
    StencilRelation *e = &s->relations[i];
    e->type = rels[i].type;
    e->partner = rels[i].partner;
    e->reverse_index = rels[i].reverse;
    e->x = rels[i].x;
    e->y = rels[i].y;
    e->direction = rels[i].direction;
    e->offset = rels[i].line;
    e->enabled = 1;
  }
}

// A negative index means no such link and becomes null, which a test can assert on. The pointer
// leads into the stencil table and is good only until the table is freed.
const PatternLink *link_to(int32_t s, int32_t p) {
  int32_t i = find_pattern_link(s, p);
  return i < 0 ? nullptr : &stencil_table[s].pattern_constraints[i];
}

// The callback is a plain function without a context argument, so it leaves its findings in these
// globals; SetUp() resets them.
int32_t g_reported = 0;
std::string g_text;
int32_t remember(NestErrorDetails *p) {
  g_reported++;
  EXPECT_EQ(p->code, 2);
  EXPECT_EQ(p->level, 5);
  // With any other number of arguments the text is left empty, so a comparison with the expected
  // message fails.
  g_text = p->argument_count == 1 ? (const char *)p->arguments[0] : "";
  return 0;
}

class PatternLinks : public ::testing::Test {
 protected:
  // Some tests call this again for a further case, on top of the framework's own call. That works
  // because it frees the engine data before building a new table of three stencils.
  void SetUp() override {
    free_engine_data();
    plazfix::table(3);
    surface_pattern = 2;
    g_rapport_x = 4.0;
    g_rapport_y = 6.0;
    clear_error_list();
    g_reported = 0;
    g_text.clear();
    error_message_callback = remember;
  }
  void TearDown() override {
    // The callback goes first, so nothing done during the cleanup below can still reach
    // remember().
    error_message_callback = nullptr;
    surface_pattern = 0;
    g_rapport_x = g_rapport_y = 0.0;
    free_engine_data();
    clear_error_list();
  }
};

TEST_F(PatternLinks, SameFactorsMustAgreeModuloTheRepeat) {
  // Two type-8 relations of stencil 1 with stencil 2; the second point is moved by (dx, dy).
  struct Case {
    // The repeat is 4 by 6. The first pair gives the offset 2 - 1 = 1 and the second 1 - dx: with
    // dx = -8 that is 9, two repeats away and accepted; with dx = 2 it is -1, half a repeat away
    // and refused.
    double dx, dy;
    bool consistent;
  } cases[] = {{4.0, 6.0, true}, {-8.0, 12.0, true}, {0.0, 0.0, true},
               {2.0, 0.0, false}, {0.0, 3.0, false}, {4.0 + 1e-7, 6.0, true}};
  for (const Case &c : cases) {
    SetUp();
    relations(1, {{8, 2, 0, 1, 1, 0, 0}, {8, 2, 1, 1 + c.dx, 1 + c.dy, 0, 0}});
    relations(2, {{8, 1, 0, 2, 2, 0, 0}, {8, 1, 1, 2, 2, 0, 0}});
    int32_t rc = prepare_pattern_links();
    EXPECT_EQ(rc, c.consistent ? 0 : 9) << c.dx << " " << c.dy;
    EXPECT_EQ(g_reported, c.consistent ? 0 : 1);
    if (!c.consistent) {
      // The message counts polygons from 0, so stencils 1 and 2 appear as 0 and 1.
      EXPECT_EQ(g_text,
                "Inconsistent stripe and plaid constraints specified for the following "
                "polygons: 0 1 ");
      EXPECT_EQ(last_error_name(), "merge_pattern_constraints");
    } else {
      const PatternLink *l = link_to(1, 2);
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->stencil_count, 2);
      EXPECT_EQ(l->fx, 1.0);
      EXPECT_EQ(l->fy, 1.0);
      // The merged link keeps the first relation's offset exactly, even where the second differs
      // by a repeat or by 1e-7.
      EXPECT_EQ(l->cx, 1.0);  // partner point minus own point
      EXPECT_EQ(l->cy, 1.0);
      EXPECT_EQ(stencil_table[1].pattern_count, 1);
    }
    TearDown();
  }
}

TEST_F(PatternLinks, FixedPatternLinesAreJudgedAgainstHalfTheRepeat) {
  // Two fixed lines of one stencil; against the grid (partner 0) half the repeat counts.
  struct Case {
    double second_line;
    int32_t rc;
  } cases[] = {{3.0, 0}, {5.0, 0}, {1.0 + 2.0, 0}, {2.0, 9}, {1.5, 9}};
  for (const Case &c : cases) {
    SetUp();
    relations(1, {{256, 0, 0, 0.5, 0, 0, 1.0}, {256, 0, 1, 0.5, 0, 0, c.second_line}});
    EXPECT_EQ(prepare_pattern_links(), c.rc) << c.second_line;
    // The link is there in the refused cases too, still holding the values of the first line.
    const PatternLink *l = link_to(1, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->stencil_count, 1);
    EXPECT_EQ(l->fx, 2.0);
    EXPECT_EQ(l->cx, 0.5);  // line - own point
    EXPECT_EQ(l->fy, 0.0);
    TearDown();
  }
}

TEST_F(PatternLinks, ClosureLinksTheEndsOfAChain) {
  // A-B and B-C horizontal, type 4: x_A = x_B + 2 and x_B = x_C - 3, so x_A = x_C - 1.
  relations(1, {{4, 2, 0, 1, 0, 0, 0}});
  relations(2, {{4, 1, 0, 3, 0, 0, 0}, {4, 3, 0, 5, 0, 0, 0}});
  // The reverse index is 1 because stencil 2 lists its relation with stencil 3 second.
  relations(3, {{4, 2, 1, 2, 0, 0, 0}});
  ASSERT_EQ(prepare_pattern_links(), 0);
  const PatternLink *ac = link_to(1, 3), *ca = link_to(3, 1);
  ASSERT_NE(ac, nullptr);
  ASSERT_NE(ca, nullptr);
  EXPECT_EQ(ac->stencil_count, 2);
  EXPECT_EQ(ac->fx, 1.0);
  EXPECT_EQ(ac->fy, 0.0);
  EXPECT_DOUBLE_EQ(ac->cx, -1.0);
  // Seen from the other end the offset changes sign: x_C = x_A + 1.
  EXPECT_DOUBLE_EQ(ca->cx, 1.0);
  // Each stencil's links are sorted by partner.
  for (int32_t s = 1; s <= 3; s++)
    for (int32_t i = 1; i < stencil_table[s].pattern_count; i++)
      EXPECT_LT(stencil_table[s].pattern_constraints[i - 1].partner,
                stencil_table[s].pattern_constraints[i].partner);
  EXPECT_EQ(g_reported, 0);
}

TEST_F(PatternLinks, ClosureFindsAContradictionAroundATriangle) {
  // A-B, B-C, C-A with offsets that do not add up to a whole repeat.
  relations(1, {{8, 2, 0, 0, 0, 0, 0}, {8, 3, 1, 0, 0, 0, 0}});
  // Offsets are partner point minus own point: A-B gives 1, B-C gives 1 and A-C gives 0.5. The way
  // through B adds up to 2, which is 1.5 from the direct link and no multiple of 4.
  relations(2, {{8, 1, 0, 1, 0, 0, 0}, {8, 3, 0, 0, 0, 0, 0}});
  relations(3, {{8, 2, 1, 1, 0, 0, 0}, {8, 1, 1, 0.5, 0, 0, 0}});
  EXPECT_EQ(prepare_pattern_links(), 9);
  // The number of reports is left open; the text checked next is that of the last one.
  EXPECT_GE(g_reported, 1);
  EXPECT_EQ(g_text,
            "Inconsistent stripe and plaid constraints specified for the following polygons: "
            "0 1 2 ");
}

TEST_F(PatternLinks, OnlyHorizontalAndVerticalDirectionsLink) {
  // The type 512 relation yields no link even though its direction is 0.
  relations(1, {{8, 2, 0, 1, 1, NEST_PI / 4, 0}, {512, 2, 1, 0, 0, 0, 0}});
  relations(2, {{8, 1, 0, 2, 2, NEST_PI / 4, 0}, {512, 1, 1, 0, 0, 0, 0}});
  ASSERT_EQ(prepare_pattern_links(), 0);
  EXPECT_EQ(stencil_table[1].pattern_count, 0);
  EXPECT_EQ(stencil_table[2].pattern_count, 0);

  // 1e-7 is horizontal for the links, but not exactly 0 for the message's list.
  SetUp();
  relations(1, {{8, 2, 0, 1, 1, 1e-7, 0}});
  relations(2, {{8, 1, 0, 2, 2, 1e-7, 0}});
  ASSERT_EQ(prepare_pattern_links(), 0);
  EXPECT_NE(link_to(1, 2), nullptr);
  // The caller owns the returned text and frees it with ne_free().
  char *zText = linked_stencils_text(1);
  EXPECT_STREQ(zText,
               "Inconsistent stripe and plaid constraints specified for the following polygons: "
               "0 ");
  ne_free(zText);
}

TEST_F(PatternLinks, HorizontalAndVerticalMirrorLinksDeriveAGridLink) {
  // Stencil 1's points (1, 2) horizontally and (3, 1) vertically, stencil 2's (5, 4), (2, 7).
  relations(1, {{1, 2, 0, 1, 2, 0, 0}, {1, 2, 1, 3, 1, NEST_HALF_PI, 0}});
  relations(2, {{1, 1, 0, 5, 4, 0, 0}, {1, 1, 1, 2, 7, NEST_HALF_PI, 0}});
  ASSERT_EQ(prepare_pattern_links(), 0);
  // No relation names partner 0 here; the grid link comes from combining the two mirror links.
  const PatternLink *l = link_to(1, 2), *g = link_to(1, 0);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(g, nullptr);
  // The horizontal link stays: (1, -1, 5 - 1, -(2 + 4)).
  EXPECT_EQ(l->fx, 1.0);
  EXPECT_EQ(l->fy, -1.0);
  EXPECT_EQ(l->cx, 4.0);
  EXPECT_EQ(l->cy, -6.0);
  // The vertical one was (-1, 1, -(3 + 2), 7 - 1): halfway between, both factors 1.
  EXPECT_EQ(g->stencil_count, 1);
  EXPECT_EQ(g->fx, 1.0);
  EXPECT_EQ(g->fy, 1.0);
  // The links say x_1 = x_2 + 4 and x_1 = -x_2 - 5. Adding them cancels x_2 and leaves x_1 = -0.5;
  // in y, -6 and 6 likewise give 0.
  EXPECT_DOUBLE_EQ(g->cx, (4.0 - 5.0) * 0.5);
  EXPECT_DOUBLE_EQ(g->cy, (-6.0 + 6.0) * 0.5);
}

TEST(PatternLinkArithmetic, RepeatConsistency) {
  struct Case {
    double a, b, r;
    // A difference may lie slightly above or below a whole number of repeats, and may be negative:
    // -7.5 - 0.5 is -4 repeats of 2. With a repeat of 0 the two values themselves must agree
    // within the tolerance.
    int32_t expected;
  } cases[] = {{5, 1, 4, 1},   {1, 5, 4, 1},       {5, 3, 4, 0}, {1 + 4e-7, 1, 4, 1},
               {1 - 4e-7, 1, 4, 1}, {1, 1 + 1e-7, 0, 1}, {1, 2, 0, 0}, {-7.5, 0.5, 2, 1}};
  for (const Case &c : cases)
    EXPECT_EQ(repeat_consistent(c.a, c.b, c.r), c.expected) << c.a << " " << c.b << " " << c.r;
}

}  // namespace
