// The product presets: the rows chosen by configuration code, pattern, layer and pieces, the
// default row with "arf_exp" by the stencil count, the hodograph switches that every request
// starts from, and the registry that one request fills and its clean-up empties.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"

namespace {

struct Texts {
  std::string hgas, hgas3p1, fixts, arf_exp, hglr;
  bool operator==(const Texts &o) const {
    return hgas == o.hgas && hgas3p1 == o.hgas3p1 && fixts == o.fixts && arf_exp == o.arf_exp &&
           hglr == o.hglr;
  }
};

std::string text_of(const char *zName) {
  const char *z = named_param_text(zName);
  return z ? z : "<none>";
}

Texts current_texts() {
  return {text_of("hgas"), text_of("hgas3p1"), text_of("fixts"), text_of("arf_exp"),
          text_of("hglr")};
}

void PrintTo(const Texts &t, std::ostream *os) {
  *os << t.hgas << " " << t.hgas3p1 << " " << t.fixts << " " << t.arf_exp << " " << t.hglr;
}

class ProductPresets : public ::testing::Test {
 protected:
  void SetUp() override {
    free_named_param_registry();
    hodo_filter_factor = HODO_FILTER_FACTOR_LOAD;
    hodo_vertex_limit = HODO_VERTEX_LIMIT_LOAD;
  }
  void TearDown() override {
    stencil_count = 0;
    surface_pattern = layer_type = 0;
    g_product_pieces = 0;
    snprintf(g_config_code, sizeof g_config_code, "XXX");
    free_named_param_registry();
  }
  // One request's tuning: base values, then the presets.
  static void tune(const char *zCode, int32_t pattern, int32_t layer, int32_t pieces,
                   int32_t stencils) {
    snprintf(g_config_code, sizeof g_config_code, "%s", zCode);
    surface_pattern = pattern;
    layer_type = layer;
    g_product_pieces = pieces;
    stencil_count = stencils;
    ASSERT_EQ(set_named_param_base_values(), 0);
    ASSERT_EQ(apply_product_presets(), 0);
  }
};

TEST_F(ProductPresets, RowsAndTheDefaultRow) {
  struct Case {
    const char *code;
    int32_t pattern, layer, pieces, stencils;
    Texts texts;
    double factor;
    int32_t limit;
  } aCases[] = {
      // HHL on layer 0 with any number of pieces: row 5.
      {"HHL", 0, 0, 7, 10, {"5", "0.15", "2", "2.0", "3"}, 180.0, 6},
      {"DHL", 0, 0, 0, 10, {"5", "0.15", "2", "2.0", "3"}, 180.0, 6},
      // Layer 2 with 5 pieces fails rows 6 and 7: the default, "arf_exp" by 10 stencils.
      {"HHL", 0, 2, 5, 10, {"5", "0.30", "2", "1.0", "1"}, 180.0, 6},
      {"HHL", 0, 2, 4, 10, {"4", "0.3", "3", "5.0", "3"}, 180.0, 6},  // row 7 keeps "0.3"
      // The neutral code with 25 stencils: the default.
      {"XXX", 0, 0, 1, 25, {"5", "0.30", "2", "2.0", "1"}, 180.0, 6},
      // HS with stripes: row 19 needs checks.
      {"HS", 1, 0, 1, 10, {"5", "0.30", "2", "1.0", "1"}, 180.0, 6},
      {"HS", 2, 0, 1, 10, {"3", "0.15", "2", "6.5", "1"}, 180.0, 6},
      // The first row that holds wins: HS on layer 0 is row 17, DS row 16.
      {"HS", 0, 0, 1, 10, {"3", "0.40", "2", "9.0", "1"}, 180.0, 6},
      {"DS", 0, 0, 1, 10, {"3", "0.15", "2", "6.5", "1"}, 180.0, 6},
      {"HS", 0, 2, 1, 10, {"4", "0.3", "1", "7.0", "3"}, 180.0, 14},
      {"HA", 0, 2, 1, 10, {"5", "0.3", "2", "7.0", "1"}, 180.0, 6},
      {"HA", 0, 2, 0, 10, {"5", "0.30", "2", "1.0", "1"}, 180.0, 6},
      {"HW", 0, 2, 2, 10, {"4", "0.3", "2", "3.5", "1"}, 180.0, 6},
      {"HW", 0, 2, 1, 10, {"3", "0.05", "1", "3.5", "1"}, 180.0, 6},
      {"HB", 0, 0, 1, 10, {"3", "0.05", "2", "6.5", "1"}, 180.0, 6},
  };
  for (const Case &c : aCases) {
    tune(c.code, c.pattern, c.layer, c.pieces, c.stencils);
    EXPECT_EQ(current_texts(), c.texts) << c.code << " layer " << c.layer << " pieces " << c.pieces;
    EXPECT_EQ(hodo_filter_factor, c.factor) << c.code;
    EXPECT_EQ(hodo_vertex_limit, c.limit) << c.code;
    EXPECT_EQ(compaction, 1);
    EXPECT_EQ(sa_stage_count, 4);
    EXPECT_EQ(sa_step_limit, 1500);
    EXPECT_EQ(master_switch_1 + master_switch_2 + master_switch_8, 0);
    // The typed values follow the texts.
    EXPECT_EQ(g_hgas.value.i, atoi(c.texts.hgas.c_str()));
    EXPECT_DOUBLE_EQ(g_arf_exp.value.d, atof(c.texts.arf_exp.c_str()));
    free_named_param_registry();
  }
  EXPECT_EQ(preset_row_count(), 22);
}

TEST_F(ProductPresets, ArfExpOfTheDefaultRowByStencilCount) {
  struct Case {
    int32_t n;
    const char *arf;
  } aCases[] = {{1, "1.0"},   {18, "1.0"},  {19, "2.0"},  {29, "2.0"},  {30, "3.5"},
                {39, "3.5"},  {40, "4.5"},  {79, "4.5"},  {80, "6.5"},  {119, "6.5"},
                {120, "7.5"}, {179, "7.5"}, {180, "8.5"}, {249, "8.5"}, {250, "9.0"}};
  for (const Case &c : aCases) {
    tune("XXX", 0, 0, 1, c.n);
    EXPECT_EQ(text_of("arf_exp"), c.arf) << c.n;
  }
}

TEST_F(ProductPresets, EveryRequestStartsFromTheLoadSwitches) {
  tune("HS", 0, 2, 1, 10);  // row 15: limit 14
  EXPECT_EQ(hodo_vertex_limit, 14);
  hodo_filter_factor = 3.0;
  free_all_stencils();
  tune("XXX", 0, 0, 1, 10);  // a row that names no limit
  EXPECT_EQ(hodo_vertex_limit, 6);
  EXPECT_EQ(hodo_filter_factor, 180.0);
}

TEST_F(ProductPresets, TheRegistryHoldsEachParameterOnceAndTheCleanUpEmptiesIt) {
  tune("HHL", 0, 0, 1, 10);
  EXPECT_EQ(named_param_registry_count(), 6);
  define_named_param(&g_hglr, "hglr", "4", NAMED_PARAM_INT);
  define_named_param(&g_hglr, "hglr", "7", NAMED_PARAM_INT);
  EXPECT_EQ(named_param_registry_count(), 6);
  EXPECT_EQ(find_named_param("hglr"), &g_hglr);
  // The request's clean-up frees names and texts; the typed values stay for the next one.
  free_all_stencils();
  EXPECT_EQ(named_param_registry_count(), 0);
  EXPECT_EQ(g_hglr.text, nullptr);
  EXPECT_EQ(g_hglr.name, nullptr);
  EXPECT_EQ(g_hgas5eqd.dyn_count, 0);
  EXPECT_EQ(find_named_param("hglr"), nullptr);
  EXPECT_EQ(g_hglr.value.i, 7);
  EXPECT_DOUBLE_EQ(g_arf_exp.value.d, 2.0);
}

}  // namespace
