// Stencil analysis: exact lookup by name, the merge and ordering of rotation ranges, the area
// order, the groups of stencils of the same shape, pair fits and classes, fixed-position kinds,
// the run's distance and the whole analysis pass.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "nestengine/foundation/common_strips.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/foundation/tests/stencil_fixtures.h"

namespace {

// Boxes of widths 1, 3 and 2 and height 1 at the origin (area 1, 3, 2); stencil 4 is stencil
// 1 again. Each stencil has the rotation list [0, 0].
class StencilAnalysis : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_table(4);
    const double aWidths[5] = {0, 1, 3, 2, 1};
    for (int32_t k = 1; k <= 4; k++) {
      StencilRec *p = &stencil_table[k];
      double w = aWidths[k];
      const double aBox[8] = {0, 0, 0, 1, w, 1, w, 0};
      p->ref_x = 0.0;
      p->ref_y = 0.0;
      p->area = w;
      for (int32_t kind = 0; kind <= 1; kind++) {
        ASSERT_NE(fixture_outline(p, kind, STENCIL_SLOT_OUTER, aBox, 4, w), nullptr);
      }
      ASSERT_EQ(intervals_reset(p), 0);
      p->ext_xmin[0] = 0.0;
      p->ext_xmax[0] = w;
      p->ext_ymin[0] = 0.0;
      p->ext_ymax[0] = 1.0;
    }
    strcpy(stencil_table[1].name, "POLYGON10");
    strcpy(stencil_table[2].name, "POLYGON1");
    strcpy(stencil_table[3].name, "SLEEVE");
    strcpy(stencil_table[4].name, "POLYGON100");
  }
  void TearDown() override { free_all_stencils(); }
};

TEST_F(StencilAnalysis, LookupByNameComparesTheWholeTrimmedName) {
  struct Case {
    const char *name;
    int32_t expected;
  } aCases[] = {{"POLYGON1", 2},     // not POLYGON10, which comes first
                {"POLYGON1 \n ", 2}, {"POLYGON100", 4}, {"SLEEVE\n", 3},
                {"POLYGON", -1},     {"", 0}};
  for (const Case &c : aCases) {
    StencilNameKey sKey = {c.name, &stencil_table[1].rot_intervals};
    EXPECT_EQ(bestimme_schabl_nr_aus_name(&sKey), c.expected) << c.name;
  }
  StencilNameKey sNoList = {"SLEEVE", nullptr};
  EXPECT_EQ(bestimme_schabl_nr_aus_name(&sNoList), -1);
  ASSERT_EQ(intervals_set_single(&stencil_table[3], 0.0, 1.0, 0.0), 0);
  StencilNameKey sOtherList = {"SLEEVE", &stencil_table[1].rot_intervals};
  EXPECT_EQ(bestimme_schabl_nr_aus_name(&sOtherList), -1);
  std::string sLong(200, 'A');
  StencilNameKey sTooLong = {sLong.c_str(), &stencil_table[1].rot_intervals};
  EXPECT_EQ(bestimme_schabl_nr_aus_name(&sTooLong), -1);
}

TEST(RotationRanges, MergeOverlappingAndOrderTheOthers) {
  double aLower[3] = {0.0, 0.5, 3.0}, aUpper[3] = {1.0, 2.0, 4.0}, aStep[3] = {0.1, 0.2, 0.3};
  IntervalList sList = {aLower, aUpper, aStep, 3};
  merge_rotation_ranges(&sList);
  ASSERT_EQ(sList.count, 2);
  EXPECT_EQ(aLower[0], 0.0);
  EXPECT_EQ(aUpper[0], 2.0);
  EXPECT_EQ(aStep[0], 0.1);  // the first range's step
  EXPECT_EQ(aLower[1], 3.0);

  double bLower[2] = {2.0, 0.0}, bUpper[2] = {3.0, 1.0}, bStep[2] = {0.5, 0.25};
  IntervalList sSwap = {bLower, bUpper, bStep, 2};
  merge_rotation_ranges(&sSwap);
  ASSERT_EQ(sSwap.count, 2);
  EXPECT_EQ(bLower[0], 0.0);
  EXPECT_EQ(bUpper[0], 1.0);
  EXPECT_EQ(bStep[0], 0.25);
  EXPECT_EQ(bLower[1], 2.0);

  double cLower[3] = {2.0, 0.0, 1.0}, cUpper[3] = {3.0, 1.0, 2.0}, cStep[3] = {0, 0, 0};
  IntervalList sChain = {cLower, cUpper, cStep, 3};  // touching ranges close up into one
  merge_rotation_ranges(&sChain);
  ASSERT_EQ(sChain.count, 1);
  EXPECT_EQ(cLower[0], 0.0);
  EXPECT_EQ(cUpper[0], 3.0);
}

TEST_F(StencilAnalysis, AreaOrderAndEqualGroups) {
  ASSERT_EQ(order_stencils_by_area(), 0);
  EXPECT_EQ(stencil_order[1], 2);
  EXPECT_EQ(stencil_order[2], 3);
  // Stencils 1 and 4 share area 1; their order between them is free.
  EXPECT_TRUE((stencil_order[3] == 1 && stencil_order[4] == 4) ||
              (stencil_order[3] == 4 && stencil_order[4] == 1));

  ASSERT_EQ(build_equal_groups(), 0);
  for (int32_t k : {1, 4}) {
    ASSERT_EQ(stencil_table[k].equal_count, 2) << k;
    EXPECT_EQ(stencil_table[k].equal_members[0], 1);  // the leader
    EXPECT_EQ(stencil_table[k].equal_members[1], 4);
    EXPECT_EQ(stencil_table[k].equal_swappable[1], 1);
  }
  // One list for the group: the member holds its head's (a list per member grew with the
  // square of the copies); the release frees it once, whichever member goes first.
  EXPECT_EQ(stencil_table[4].equal_members, stencil_table[1].equal_members);
  EXPECT_EQ(stencil_table[4].equal_swappable, stencil_table[1].equal_swappable);
  ASSERT_EQ(stencil_table[2].equal_count, 1);
  EXPECT_EQ(stencil_table[2].equal_members[0], 2);
  release_stencil(4);
  EXPECT_EQ(stencil_table[4].equal_members, nullptr);
  ASSERT_EQ(stencil_table[1].equal_count, 2);
  EXPECT_EQ(stencil_table[1].equal_members[1], 4);
}

// Groups of copies alike to the bit and of copies equal only within the comparison's
// tolerances, mixed in the table: every stencil lists all the stencils equal to it, rising,
// and a member shares its head's list.
TEST(EqualGroups, ExactAndNearCopiesInOneGroupOthersAlone) {
  struct Box {
    double w, h, shift;
  } aBoxes[] = {{0, 0, 0},    {1, 1, 0},   {3, 1, 0},   {1, 1, 1e-5}, {1, 1, 0},
                {0.5, 2, 0},  {1, 1, 0},   {1, 1, 0.5}, {1, 1, 1e-5}};
  const int32_t n = 8;
  fixture_table(n);
  for (int32_t k = 1; k <= n; k++) {
    StencilRec *p = &stencil_table[k];
    const Box &b = aBoxes[k];
    const double s = b.shift;  // moves one corner: 1e-5 is within the tolerance, 0.5 is not
    const double aPts[8] = {0, 0, 0, b.h, b.w + s, b.h, b.w, 0};
    p->area = b.w * b.h;  // as the caller gives it: the comparison wants equal areas
    for (int32_t kind = 0; kind <= 1; kind++) {
      ASSERT_NE(fixture_outline(p, kind, STENCIL_SLOT_OUTER, aPts, 4, p->area), nullptr);
    }
    ASSERT_EQ(intervals_reset(p), 0);
  }
  ASSERT_EQ(build_equal_groups(), 0);
  const std::vector<int32_t> aGroup = {1, 3, 4, 6, 8};
  for (int32_t k = 1; k <= n; k++) {
    const StencilRec *p = &stencil_table[k];
    std::vector<int32_t> aExpected = {k};
    if (std::find(aGroup.begin(), aGroup.end(), k) != aGroup.end()) aExpected = aGroup;
    ASSERT_EQ(p->equal_count, (int32_t)aExpected.size()) << k;
    EXPECT_EQ(std::vector<int32_t>(p->equal_members, p->equal_members + p->equal_count),
              aExpected)
        << k;
    for (int32_t i = 0; i < p->equal_count; i++) EXPECT_EQ(p->equal_swappable[i], 1);
    if (aExpected.size() > 1 && k != aExpected[0]) {
      EXPECT_EQ(p->equal_members, stencil_table[aExpected[0]].equal_members) << k;
    }
  }
  free_all_stencils();
}

TEST_F(StencilAnalysis, PairFitsOfEqualGroupsAndPairClasses) {
  ASSERT_EQ(build_equal_groups(), 0);
  ASSERT_EQ(build_pair_fits(), 0);
  // Stencils 1 and 4 form one group, named by its head 1: each member lists it, at the full
  // turn, and the 2 x 1 box 3 (area and scale ratios 0.5, at the limit), sorted by partner.
  // The 3 x 1 box 2 is too long for the unit boxes (ratios 1/3) but fits box 3 (2/3). A copy
  // is never named: the lists grow with the groups that fit, not with their copies.
  for (int32_t k : {1, 4}) {
    const StencilRec &s = stencil_table[k];
    ASSERT_EQ(s.pair_fit_count, 2) << k;
    EXPECT_EQ(s.pair_fits[0].partner, 1);
    EXPECT_EQ(s.pair_fits[1].partner, 3);
    EXPECT_DOUBLE_EQ(s.pair_fits[0].angle, 2.0 * M_PI);
    EXPECT_EQ(s.pair_fits[0].score, 1.0);
    EXPECT_DOUBLE_EQ(s.pair_fits[1].score, 0.75);  // (2 x 1 + 0.5 + 0.5) / 4
  }
  const StencilRec &s3 = stencil_table[3];
  ASSERT_EQ(s3.pair_fit_count, 3);
  for (int32_t i = 0; i < 3; i++) EXPECT_EQ(s3.pair_fits[i].partner, i + 1);
  EXPECT_EQ(s3.pair_fits[0].angle, 0.0);
  EXPECT_DOUBLE_EQ(s3.pair_fits[1].area_ratio, 2.0 / 3.0);
  ASSERT_EQ(stencil_table[2].pair_fit_count, 2);
  for (int32_t k = 1; k <= stencil_count; k++)
    for (int32_t i = 0; i < stencil_table[k].pair_fit_count; i++)
      EXPECT_EQ(stencil_group_head(stencil_table[k].pair_fits[i].partner),
                stencil_table[k].pair_fits[i].partner) << k;

  assign_pair_classes();
  EXPECT_EQ(pair_class_count, 2);
  EXPECT_EQ(stencil_table[1].pair_class, 0);
  EXPECT_EQ(stencil_table[2].pair_class, 1);
  EXPECT_EQ(stencil_table[3].pair_class, 0);  // the class of its first partner, stencil 1
  EXPECT_EQ(stencil_table[4].pair_class, 0);
}

TEST_F(StencilAnalysis, NetAreasAndFillRatios) {
  StencilRec *p = &stencil_table[2];
  ASSERT_EQ(stencil_new_outlines(p, STENCIL_KIND_KBF, STENCIL_SLOT_HOLES, 1), 0);
  p->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES][0]->area = 0.5;
  p->ext_xmin[0] = 0.0;
  p->ext_xmax[0] = 4.0;
  p->ext_ymin[0] = 0.0;
  p->ext_ymax[0] = 1.0;
  compute_net_areas();
  compute_fill_ratios();
  EXPECT_DOUBLE_EQ(p->net_area, 2.5);
  EXPECT_DOUBLE_EQ(p->fill_ratio, 0.75);
  // A flat box gives no ratio (the default), never an infinity; nor does an unset one.
  p->fill_ratio = -1.0;
  p->ext_ymax[0] = 0.0;
  compute_fill_ratios();
  EXPECT_DOUBLE_EQ(p->fill_ratio, -1.0);
  p->ext_xmin[0] = p->ext_ymin[0] = 1e99;
  p->ext_xmax[0] = p->ext_ymax[0] = -1e99;
  compute_fill_ratios();
  EXPECT_DOUBLE_EQ(p->fill_ratio, -1.0);
}

// Relations to partners by name, of the given type.
void add_relations(StencilRec *p, std::initializer_list<std::pair<int32_t, const char *>> items) {
  p->relations = (StencilRelation *)calloc(items.size(), sizeof(StencilRelation));
  ASSERT_NE(p->relations, nullptr);
  for (const auto &item : items) {
    StencilRelation *pRelation = &p->relations[p->relation_count++];
    pRelation->type = item.first;
    pRelation->partner_name = strdup(item.second);
    pRelation->partner = 0;
    pRelation->state = 7;
  }
}

// Fixed positions of stencil 2 (3 wide, 1 high): open in x and banded in y, or limited in x.
TEST_F(StencilAnalysis, FixedPositionHeightClassesFromTheBandAndTheStencilsHeight) {
  struct Case {
    double nx, px, ny, py;
    double angle;
    int32_t kind;
  } aCases[] = {
      {1e20, 1e20, 0.0, 1.5, 0.0, FIXED_Y_STRIP},        // room to spare
      {1e20, 1e20, 2.0, 3.0005, 0.0, FIXED_Y_TIGHT},     // less than 0.001 of room
      {1e20, 1e20, 0.0, 2.0, M_PI / 2.0, FIXED_Y_TIGHT}, // upright it is 3 high
      {1e20, 1e20, 0.0, 3.5, M_PI / 2.0, FIXED_Y_STRIP},
      {1e21, 1e20, 0.0, 1.0, 0.0, FIXED_Y_TIGHT},
      {0.0, 1e20, 0.0, 1.5, 0.0, FIXED_X_LIMITED},       // an x limit given
      {0.0, 10.0, 0.0, 1.5, 0.0, FIXED_X_LIMITED},
  };
  const int32_t n = (int32_t)(sizeof aCases / sizeof aCases[0]);
  StencilRec *p = &stencil_table[2];
  p->fixed_positions = (StencilFixedPosition *)calloc(n, sizeof(StencilFixedPosition));
  ASSERT_NE(p->fixed_positions, nullptr);
  p->fixed_position_count = n;
  for (int32_t i = 0; i < n; i++) {
    StencilFixedPosition *pFixed = &p->fixed_positions[i];
    pFixed->kind = FIXED_KIND_STRIPE;
    pFixed->height_class = -1;
    pFixed->nx = aCases[i].nx;
    pFixed->px = aCases[i].px;
    pFixed->ny = aCases[i].ny;
    pFixed->py = aCases[i].py;
    pFixed->angle = aCases[i].angle;
  }
  ASSERT_EQ(settle_fixed_position_kinds(), 0);
  for (int32_t i = 0; i < n; i++) {
    EXPECT_EQ(p->fixed_positions[i].height_class, aCases[i].kind) << i;
    EXPECT_EQ(p->fixed_positions[i].kind, FIXED_KIND_STRIPE) << i;  // the request's kind stays
    EXPECT_EQ(p->fixed_positions[i].y_fit, 1) << i;
  }
}

TEST(RunDistance, TheLargerSpacingUnlessTheSecondIsOpen) {
  struct Case {
    double x, y, expected;
  } aCases[] = {{0.0, 0.0, 0.0}, {0.5, 0.25, 0.5}, {0.25, 0.5, 0.5}, {0.25, 1e20, 0.25},
                {0.25, 2e20, 0.25}};
  for (const Case &c : aCases) {
    run_geometry[RUN_DISTANCE_X] = c.x;
    run_geometry[RUN_DISTANCE_Y] = c.y;
    ASSERT_EQ(set_run_distance(), 0);
    EXPECT_EQ(run_geometry[RUN_DISTANCE_MAX], c.expected) << c.x << " " << c.y;
  }
  reset_engine_globals(0);
  EXPECT_EQ(run_geometry[RUN_DISTANCE_MAX], 0.0);
}

TEST_F(StencilAnalysis, TheAnalysisPassFillsEveryDerivedField) {
  // Stencil 1 turns through two overlapping ranges; 1 shares horizontal strips with 2 and 3;
  // 3 names its partner 2 by name.
  StencilRec *p1 = &stencil_table[1];
  ASSERT_EQ(intervals_set_single(p1, 0.0, 1.0, 0.5), 0);
  IntervalList *pList = &p1->rot_intervals;
  for (double **ppArray : {&pList->lower, &pList->upper, &pList->step}) {
    double *aGrown = (double *)realloc(*ppArray, 2 * sizeof(double));
    ASSERT_NE(aGrown, nullptr);
    *ppArray = aGrown;
  }
  pList->lower[1] = 0.5;
  pList->upper[1] = 2.0;
  pList->step[1] = 0.25;
  pList->count = 2;
  StencilStrip sStrip;
  memset(&sStrip, 0, sizeof sStrip);
  sStrip.dirs = STRIP_HORIZONTAL;
  sStrip.width_h = 0.5;
  ASSERT_EQ(strip_add_pair(1, &sStrip, 2, &sStrip), 0);
  ASSERT_EQ(strip_add_pair(1, &sStrip, 3, &sStrip), 0);
  add_relations(&stencil_table[3], {{1, "POLYGON1\n"}});
  run_geometry[RUN_DISTANCE_X] = 0.5;
  ErrorListAside sErrors;
  sErrors.set_aside();

  ASSERT_EQ(analyse_stencil_set(), 0);
  for (int32_t i = 0; i < error_list.count; i++) {
    EXPECT_STRNE(error_list.entries[i]->function_name, "bestimme_schabl_nr_aus_name");
    EXPECT_STRNE(error_list.entries[i]->function_name, "assign_simultaneous_rotation_groups");
  }
  sErrors.give_back();

  ASSERT_EQ(pList->count, 1);  // [0, 1] + [0.5, 2]
  EXPECT_EQ(pList->upper[0], 2.0);
  EXPECT_EQ(stencil_order[1], 2);  // by falling area
  EXPECT_EQ(stencil_order[2], 3);
  EXPECT_DOUBLE_EQ(stencil_table[2].net_area, 3.0);
  EXPECT_DOUBLE_EQ(stencil_table[2].fill_ratio, 1.0);
  EXPECT_EQ(stencil_table[3].relations[0].partner, 2);
  EXPECT_EQ(stencil_table[3].relations[0].state, 0);
  ASSERT_EQ(stencil_table[4].equal_count, 2);
  EXPECT_EQ(stencil_table[4].equal_members[0], 1);
  EXPECT_EQ(stencil_table[4].pair_class, 0);
  EXPECT_EQ(pair_class_count, 2);  // box 3 fits the unit boxes (see the pair-fit test)
  // The closure put 2 and 3 on a strip of the two widths together.
  int32_t nFound = 0;
  for (int32_t i = 0; i < stencil_table[2].strip_count; i++) {
    const StencilStrip *p = stencil_table[2].strips[i];
    if (p->partners[0] == 3) {
      nFound++;
      EXPECT_DOUBLE_EQ(p->width_h, 1.0);
    }
  }
  EXPECT_EQ(nFound, 1);
  EXPECT_EQ(run_geometry[RUN_DISTANCE_MAX], 0.5);
}

TEST_F(StencilAnalysis, TheAnalysisRecordsWhatItCannotResolveAndGoesOn) {
  // An unknown partner, a prefix of a real name, and a simultaneous rotation whose partner is
  // still known by name only when the rotation groups are numbered: it is passed over.
  add_relations(&stencil_table[3], {{1, "NOSUCH"}, {1, "POLYGON"}, {1, "SLEEVE"}});
  add_relations(&stencil_table[4], {{512, "POLYGON1"}});
  ErrorListAside sErrors;
  sErrors.set_aside();

  ASSERT_EQ(analyse_stencil_set(), 0);
  int32_t nNotFound = 0, nGrouping = 0;
  for (int32_t i = 0; i < error_list.count; i++) {
    const NestErrorEntry *p = error_list.entries[i];
    if (strcmp(p->function_name, "bestimme_schabl_nr_aus_name") == 0) {
      EXPECT_STREQ(p->text, "Schablonennamen nicht gefunden");
      nNotFound++;
    }
    nGrouping += strcmp(p->function_name, "assign_simultaneous_rotation_groups") == 0;
  }
  sErrors.give_back();
  EXPECT_EQ(nNotFound, 2);
  EXPECT_EQ(nGrouping, 0);
  EXPECT_EQ(g_rot_group_count, 0);

  EXPECT_EQ(stencil_table[3].relations[0].partner, -1);
  EXPECT_EQ(stencil_table[3].relations[1].partner, -1);
  EXPECT_EQ(stencil_table[3].relations[2].partner, 3);
  EXPECT_EQ(stencil_table[4].relations[0].partner, 2);
  // The rest of the pass ran.
  EXPECT_EQ(stencil_order[1], 2);
  EXPECT_EQ(stencil_table[4].pair_class, 0);
}

}  // namespace
