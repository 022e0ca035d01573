// The preparation of a request's hodograph runs: the surface, the stencil-set statistics, the
// run state it allocates, the tuned parameters it registers and the statistics slots it opens;
// and every strip-packing instance prepared after its validation.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/dyn_para_tune.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_common_area.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/statistics.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_behaviour.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/shape_classes.h"
#include "platform/base/tests/alloc_sweep.h"
#include "validate_directly.h"
#include "validation_fixtures.h"

namespace {

using valfix::rect;

int32_t nFindings = 0;
int32_t count_findings(NestErrorDetails *) {
  nFindings++;
  return 0;
}

class RunPreparation : public ::testing::Test {
 protected:
  void TearDown() override {
    free_run_state();
    restore_run_surface_width();
    free_engine_data();
    define_named_param(&g_hglr, "hglr", "1", NAMED_PARAM_INT);
    define_named_param(&g_arf_exp, "arf_exp", "1.0", NAMED_PARAM_DOUBLE);
    define_named_param(&g_hgas5eqd, "hgas5eqd", "18", NAMED_PARAM_INT);
    free_named_param_registry();
    layer_type = 0;
    g_lr_warmup = 75;
  }
  // Validates the request directly (the stencil table stays) and counts its findings.
  void validate(valfix::Request &r) {
    nest_request_number++;
    ASSERT_EQ(valfix::validate_directly(r, count_findings), VALIDATION_OK);
  }
  static double mean(int32_t slot) {
    double v = -1.0;
    EXPECT_EQ(stat_mean(slot, &v), 0);
    return v;
  }
};

TEST_F(RunPreparation, StatisticsOfTheStencilSet) {
  struct Case {
    const char *zWhat;
    int32_t layer;
    int32_t bAllFixed;  // every stencil gets one fixed position of kind 1
    double width;       // the surface box's height
    int32_t single_run;
  } aCases[] = {
      {"open fabric", 0, 0, 150.0, 0},
      {"double layer doubles the width", 2, 0, 300.0, 0},
      {"only fixed positions of kind 1", 0, 1, 150.0, 1},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.zWhat);
    valfix::Request r;
    r.add(rect(0, 0, 10, 20), 90.0);   // 1: 200, four copies, turns by quarter turns
    r.add(rect(50, 0, 4, 5));          // 2: 20, small
    r.add(rect(100, 0, 30, 10));       // 3: 300, composite
    r.add(rect(200, 0, 2, 2));         // 4: 4, an alternative variant
    r.layer_type = c.layer;
    validate(r);
    stencil_table[1].copies = 4;
    stencil_table[1].net_area = 150.0;  // as with holes
    stencil_table[3].composite = 1;
    stencil_table[4].variant_role = 2;
    stencil_table[2].strips = (StencilStrip **)ne_calloc(1, sizeof(StencilStrip *));
    stencil_table[2].strip_count = 1;
    stencil_table[2].group2 = 7;
    stencil_table[3].group2 = 7;
    stencil_table[4].group2 = 8;
    if (c.bAllFixed) {
      for (int32_t k = 1; k <= 4; k++) {
        StencilRec *s = &stencil_table[k];
        s->fixed_positions = (StencilFixedPosition *)ne_calloc(1, sizeof(StencilFixedPosition));
        s->fixed_positions[0].kind = FIXED_KIND_POINT;
        s->fixed_positions[0].nx = s->fixed_positions[0].px = 1e20;
        s->fixed_position_count = 1;
      }
    }
    ASSERT_EQ(prepare_hodograph_run(-1), 0);
    EXPECT_EQ(g_surface_width, c.width);
    EXPECT_EQ(g_surface_box.min_x, 0.0);
    EXPECT_EQ(g_surface_box.min_y, 0.0);
    EXPECT_EQ(g_surface_box.max_x, max_surface_length);
    EXPECT_EQ(g_surface_box.max_y, c.width);
    EXPECT_EQ(g_surface_box.area, max_surface_length * c.width);
    // The borders lie 1.0 outside the box: maximum x, maximum y, minimum x, minimum y.
    EXPECT_EQ(g_surface_border_count, 2);
    for (int32_t b = 1; b <= 2; b++) {
      EXPECT_EQ(surface_records[b].range[0], max_surface_length + 1.0);
      EXPECT_EQ(surface_records[b].range[1], c.width + 1.0);
      EXPECT_EQ(surface_records[b].range[2], -1.0);
      EXPECT_EQ(surface_records[b].range[3], -1.0);
    }
    // The composite and the variant stay out of the totals; the composite is the largest.
    EXPECT_DOUBLE_EQ(g_total_area, 4 * 200.0 + 20.0);
    EXPECT_DOUBLE_EQ(g_total_net_area, 4 * 150.0 + 20.0);
    EXPECT_DOUBLE_EQ(g_max_stencil_area, 300.0);
    EXPECT_DOUBLE_EQ(g_min_stencil_area, 4.0);
    // At most a quarter of 300: stencil 2; the small variant is not active.
    EXPECT_DOUBLE_EQ(g_small_area, 20.0);
    EXPECT_DOUBLE_EQ(g_small_net_area, 20.0);
    EXPECT_EQ(g_small_stencil_count, 1);
    EXPECT_NEAR(g_max_stencil_extent, 30.0, 1e-9);
    EXPECT_NEAR(g_max_straight_length, 30.0, 1e-9);  // stencil 1 turns by quarter turns
    EXPECT_EQ(g_has_common_strip, 1);
    EXPECT_EQ(g_base_stencil_count, 4);
    EXPECT_EQ(g_group_head_count, 4);
    EXPECT_EQ(g_group_count, 2);  // groups 7 (headed by 2) and 8
    EXPECT_EQ(g_single_run, c.single_run);
    EXPECT_EQ(g_run_number, 0);
    EXPECT_EQ(g_fresh_order_count, 0);
    EXPECT_EQ(g_interrupted, 0);
    // Three placements of seven entries; the right edges of groups 0 and 1.
    EXPECT_EQ(g_cur_plaz.count, 7);
    EXPECT_EQ(g_run_plaz.count, 7);
    EXPECT_EQ(g_best_plaz.count, 7);
    EXPECT_EQ(g_cur_plaz.stencil[5], 2);
    ASSERT_NE(g_group_right_edge, nullptr);
    EXPECT_EQ(g_group_right_edge[g_max_group], 0.0);
    EXPECT_EQ(nFindings, 0);
    free_run_state();
    restore_run_surface_width();
    free_engine_data();
  }
}

TEST_F(RunPreparation, IdentityOrderTunedParametersAndStatisticsSlots) {
  valfix::Request r;
  r.add(rect(0, 0, 10, 20));
  validate(r);
  stencil_table[1].copies = 4;
  ASSERT_EQ(define_named_param(&g_hglr, "hglr", "@d", NAMED_PARAM_INT), 0);
  ASSERT_EQ(define_named_param(&g_arf_exp, "arf_exp", "@d[1,3]2", NAMED_PARAM_DOUBLE), 0);
  ASSERT_EQ(define_named_param(&g_hgas5eqd, "hgas5eqd", "18", NAMED_PARAM_INT), 0);
  g_lr_warmup = 75;
  ASSERT_EQ(prepare_hodograph_run(-1), 0);

  for (LayingOrderList *pOrder : {&g_cur_order, &g_run_order}) {
    ASSERT_EQ(pOrder->count, 4);
    for (int32_t i = 0; i < 4; i++) {
      EXPECT_EQ(pOrder->entry[i], i + 1);
      EXPECT_EQ(pOrder->angle[i], 0.0);
      EXPECT_EQ(pOrder->flip[i], 0);
      EXPECT_EQ(pOrder->lr_choice[i], -1);
      EXPECT_EQ(pOrder->y_choice[i], -1);
    }
  }
  EXPECT_EQ(g_best_order.count, 4);
  EXPECT_EQ(g_aux_order.count, 4);

  // "hglr" without intervals: the four sides as single values, and the longer warm-up.
  struct Tuned {
    const char *zName;
    std::vector<double> ranges;  // empty: not registered
  } aTuned[] = {
      {TUNE_NAME_LEFT_RIGHT, {1, 1, 2, 2, 3, 3, 4, 4}},
      {TUNE_NAME_LAYING_EXP, {1, 2, 2, 3}},
      {TUNE_NAME_STRAT5_EQD, {}},  // a fixed value is not tuned
  };
  for (const Tuned &t : aTuned) {
    int32_t id = -1;
    int32_t found = dyn_para_tune_ermittle_id_aus_name(t.zName, &id);
    if (t.ranges.empty()) {
      EXPECT_EQ(found, 1) << t.zName;
      continue;
    }
    ASSERT_EQ(found, 0) << t.zName;
    const DynTuneRec *p = &dyn_tune_registry[id];
    EXPECT_EQ(std::vector<double>(p->ranges, p->ranges + 2 * p->range_count), t.ranges)
        << t.zName;
    EXPECT_EQ(p->update_interval, TUNE_UPDATE_ON_REQUEST);
  }
  EXPECT_EQ(g_lr_warmup, LR_TUNED_WARMUP);

  // The slots' first values and the single values they keep.
  EXPECT_DOUBLE_EQ(mean(g_stat_4), 0.01);
  EXPECT_DOUBLE_EQ(mean(g_stat_5), 1.0);  // max(0.1 x 4, 1)
  EXPECT_DOUBLE_EQ(mean(g_stat_small_x), 1.5);
  EXPECT_DOUBLE_EQ(mean(g_stat_large_x), 1.5);
  double v = 0.0;
  EXPECT_EQ(stat_mean(g_stat_gain, &v), 1);  // empty
  struct Kept {
    int32_t slot, capacity;
  } aKept[] = {{g_stat_gain, 1000}, {g_stat_4, 20}, {g_stat_small_x, 10}, {g_stat_large_x, 10}};
  for (const Kept &k : aKept) {
    for (int32_t i = 0; i < k.capacity + 5; i++) stat_add(k.slot, 1.0);
    EXPECT_EQ(statistik_mivasta_amw_over_last_n(k.slot, k.capacity, 1, &v), 0) << k.capacity;
    EXPECT_EQ(statistik_mivasta_amw_over_last_n(k.slot, k.capacity + 1, 1, &v), 2)
        << k.capacity;
  }
  EXPECT_EQ(statistik_mivasta_amw_over_last_n(g_stat_5, 1, 1, &v), 2);  // keeps none
}

TEST_F(RunPreparation, WideManyEntriesSlotAndSecondPreparationKeepsTheWidth) {
  valfix::Request r;
  r.add(rect(0, 0, 10, 20));
  r.layer_type = 2;
  validate(r);
  stencil_table[1].copies = 25;
  ASSERT_EQ(prepare_hodograph_run(-1), 0);
  EXPECT_DOUBLE_EQ(mean(g_stat_5), 2.5);
  // Preparing the same request again neither doubles the width twice nor leaks the state.
  ASSERT_EQ(prepare_hodograph_run(-1), 0);
  EXPECT_EQ(g_surface_width, 300.0);
  restore_run_surface_width();
  EXPECT_EQ(current_surface_width, 150.0);
}

TEST_F(RunPreparation, BandsRunTheWholeLengthAndHolesAreMeasured) {
  valfix::Request r;
  r.add(rect(0, 0, 10, 20));
  r.aHoles.push_back({1e20, 40, -1e20, 40, -1e20, 50, 1e20, 50});  // a band across the surface
  r.aHoles.push_back(rect(100, 10, 5, 5));
  validate(r);
  ASSERT_EQ(surface_obstacle_count, 2);
  ASSERT_EQ(prepare_hodograph_run(-1), 0);
  const StencilOutlineRec *band = &surface_obstacles[0].outline;
  ASSERT_EQ(band->count, 4);
  double xmin = 1e99, xmax = -1e99;
  for (int32_t i = 0; i < 4; i++) {
    xmin = fmin(xmin, band->pts[2 * i]);
    xmax = fmax(xmax, band->pts[2 * i]);
  }
  EXPECT_EQ(xmin, 0.0);
  EXPECT_EQ(xmax, max_surface_length);
  EXPECT_NEAR(band->area, max_surface_length * 10.0, 1e-6);
  for (int32_t h = 0; h < 2; h++) {
    const StencilOutlineRec *o = &surface_obstacles[h].outline;
    EXPECT_NE(o->inner_angles, nullptr) << h;
    EXPECT_NE(o->extra, nullptr) << h;
    EXPECT_LT(o->area, 1e98) << h;
  }
  EXPECT_NEAR(surface_obstacles[1].outline.area, 25.0, 1e-9);
}

TEST_F(RunPreparation, EveryFailedAllocationFailsThePreparationAndLeavesNothing) {
  auto setUp = [this](valfix::Request &r) {
    r.add(rect(0, 0, 10, 20), 90.0);
    r.add(valfix::square(30, 0, 4));
    r.aHoles.push_back({1e20, 40, -1e20, 40, -1e20, 50, 1e20, 50});
    validate(r);
    stencil_table[1].copies = 3;
    define_named_param(&g_hglr, "hglr", "@d", NAMED_PARAM_INT);
  };
  auto tearDown = [] {
    free_run_state();
    restore_run_surface_width();
    free_engine_data();
    clear_error_list();  // the validation's notes on the band
    release_set_operation_pool();  // the working storage kept between set operations
    release_common_area_storage();
  };
  {  // once, so that what lives beyond a request is made before the blocks are counted
    valfix::Request r;
    setUp(r);
    ASSERT_EQ(prepare_hodograph_run(-1), 0);
    tearDown();
  }
  int64_t before = ne_alloc_live_blocks();
  long runs = sweepAllocationFailures(ne_alloc_fail_after, ne_alloc_fault_fired,
                                      [&](AllocationSweep &sweep) {
    valfix::Request r;
    setUp(r);
    int32_t rc = sweep.run([] { return prepare_hodograph_run(-1); });
    if (!sweep.fired()) EXPECT_EQ(rc, 0);
    else EXPECT_TRUE(rc == 0 || rc == 99) << rc;
    if (rc == 0) {
      EXPECT_EQ(g_cur_order.count, 4);
      EXPECT_EQ(g_surface_width, 150.0);
    }
    tearDown();
    EXPECT_EQ(current_surface_width, 150.0);
    EXPECT_EQ(ne_alloc_live_blocks(), before);
  });
  EXPECT_GT(runs, 20);
}

#if VESTAMO_HAVE_STRIP_PACKING
// One strip-packing instance as a request: every demanded copy a polygon, orientations as the
// rotation argument (only 0: fixed; 0 and 180: half turns; four: quarter turns).
bool load_instance(const std::string &zPath, valfix::Request &r) {
  std::ifstream in(zPath);
  if (!in) return false;
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("items")) return false;
  r.surface_width = doc["strip_height"].get<double>();
  for (const auto &item : doc["items"]) {
    std::vector<double> p;
    for (const auto &pt : item["shape"]["data"]) {
      p.push_back(pt[0].get<double>());
      p.push_back(pt[1].get<double>());
    }
    if (p.size() >= 4 && p[0] == p[p.size() - 2] && p[1] == p[p.size() - 1]) p.resize(p.size() - 2);
    size_t nTurns = item["allowed_orientations"].size();
    double rotation = nTurns <= 1 ? 360.0 : (nTurns == 2 ? 180.0 : 90.0);
    int32_t demand = item.contains("demand") ? item["demand"].get<int32_t>() : 1;
    for (int32_t d = 0; d < demand; d++) r.add(p, rotation);
  }
  r.allowed_time = 0.0;
  return true;
}
#endif

TEST_F(RunPreparation, EveryStripPackingInstanceIsPrepared) {
#if VESTAMO_HAVE_STRIP_PACKING
  const char *aNames[] = {"albano", "blaz1",  "dagli",   "fu",    "jakobs1",
                          "jakobs2", "mao",   "marques", "shapes0", "shapes1",
                          "shirts", "swim",   "trousers"};
  int32_t nPrepared = 0;
  for (const char *zName : aNames) {
    SCOPED_TRACE(zName);
    std::string zPath = std::string(VESTAMO_SHARED_DIR) + "/bench/strip-packing/" + zName + ".json";
    valfix::Request r;
    if (!load_instance(zPath, r)) continue;
    // The request as the engine's interface validates it: no finding at error level.
    textile_nesting_api_set_mode(0);
    int32_t nErrors = 0;
    static int32_t *pErrors;
    pErrors = &nErrors;
    EXPECT_EQ(r.run(textile_nesting_api, [](NestErrorDetails *d) {
      if (d->level >= 9) (*pErrors)++;
      return 0;
    }), 0);
    textile_nesting_api_set_mode(1);
    EXPECT_EQ(nErrors, 0);
    // Then validated alone, which keeps the stencil table, and prepared.
    validate(r);
    clear_error_list();
    nFindings = 0;
    ASSERT_EQ(prepare_hodograph_run(0), 0);
    EXPECT_EQ(g_surface_box.min_x, 0.0);
    EXPECT_EQ(g_surface_box.min_y, 0.0);
    EXPECT_EQ(g_surface_box.max_x, 20000.0);
    EXPECT_EQ(g_surface_box.max_y, r.surface_width);
    EXPECT_EQ(nFindings, 0);
    int32_t nEntries = -1;
    get_error_count(&nEntries);
    EXPECT_EQ(nEntries, 0);
    EXPECT_EQ(g_cur_plaz.count, (int32_t)r.aShapes.size());
    printf("%-9s %3zu pieces, product class %d\n", zName, r.aShapes.size(), g_product_class);
    nPrepared++;
    free_run_state();
    restore_run_surface_width();
    free_engine_data();
  }
  EXPECT_EQ(nPrepared, 13);
#else
  GTEST_SKIP() << "nlohmann-json is not installed";
#endif
}

}  // namespace
