// The run-behaviour adjustments: "hglr" decided by the configuration code of the request's
// product, "fixts" by the groups, the compaction switch, the x-bounds cache, and the two
// environment variables with their notes through the host's error callback.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_behaviour.h"
#include "validation_fixtures.h"

namespace {

std::vector<std::string> gNotes;

int32_t note(NestErrorDetails *pDetails) {
  char zText[NEST_ERROR_TEXT_SIZE];
  textile_nesting_generate_error_message_from_error_details(pDetails, 0, zText);
  EXPECT_EQ(pDetails->code, 1);
  EXPECT_EQ(pDetails->level, 0);
  gNotes.push_back(zText);
  return 0;
}

class RunBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("PLAXOVAR_PP");
    unsetenv("PLAXOVAR_SM");
    gNotes.clear();
    error_message_callback = note;
    set_named_param_base_values();
    g_max_group = 1;
    g_marker_combi = 3;
    g_group_head_count = 0;
    hodo_option_mask = 0;
    compaction_requested = 0;
  }
  void TearDown() override {
    compaction_requested = 0;
    unsetenv("PLAXOVAR_PP");
    unsetenv("PLAXOVAR_SM");
    error_message_callback = nullptr;
    clear_error_list();
  }
};

// The configuration code and product pieces as a validation-only request leaves them.
void validate_product(int32_t product_type, int32_t pieces) {
  textile_nesting_api_set_mode(0);
  valfix::Request r(1);
  r.product_type = product_type;
  r.product_pieces = pieces;
  ASSERT_EQ(r.run(textile_nesting_api, nullptr), 0);
  textile_nesting_api_set_mode(1);
}

TEST_F(RunBehaviour, HglrNineIsDecidedByTheProductAndItsPieces) {
  struct Case {
    int32_t product_type, pieces, hglr, warmup;
  } aCases[] = {{1, 1, 3, 500},   // "HHL", one piece
                {1, 2, 1, 75},    // two pieces
                {6, 1, 1, 75},    // "HS"
                {5, 1, 3, 500},   // "DR"
                {0, 1, 1, 75}};   // "XXX"
  for (const Case &c : aCases) {
    validate_product(c.product_type, c.pieces);
    set_named_param_base_values();
    EXPECT_EQ(g_hglr.value.i, 9);
    g_lr_warmup = 75;
    error_message_callback = note;
    ASSERT_EQ(adjust_run_behaviour(), 0);
    EXPECT_EQ(g_hglr.value.i, c.hglr) << c.product_type << " " << c.pieces;
    EXPECT_EQ(g_lr_warmup, c.warmup) << c.product_type;
  }
  // A value other than 9 is the caller's choice and stays.
  define_named_param(&g_hglr, "hglr", "2", NAMED_PARAM_INT);
  adjust_run_behaviour();
  EXPECT_EQ(g_hglr.value.i, 2);
  EXPECT_TRUE(gNotes.empty());
}

TEST_F(RunBehaviour, LimitsGroupsCompactionAndTheXBoundsCache) {
  nest_iteration_limit = -1;
  nest_time_limit = 0.0;
  compaction = 1;                       // the presets' switch alone does not compact
  define_named_param(&g_fixts, "fixts", "0", NAMED_PARAM_INT);
  adjust_run_behaviour();
  EXPECT_EQ(compaction, 0);
  compaction = 1;
  compaction_requested = 1;
  adjust_run_behaviour();
  EXPECT_EQ(nest_iteration_limit, 2147483647);
  EXPECT_EQ(compaction, 1);             // the caller's switch survives the start-up
  EXPECT_EQ(g_fixts.value.i, 0);        // one group: left alone
  EXPECT_EQ(hodo_option_mask & 1, 0);

  nest_iteration_limit = 40;
  nest_time_limit = 0.0;
  g_max_group = 2;
  g_marker_combi = 0;
  g_group_head_count = 501;
  adjust_run_behaviour();
  EXPECT_EQ(nest_iteration_limit, 40);  // a run count with no time limit stays
  EXPECT_EQ(g_fixts.value.i, 2);
  EXPECT_EQ(hodo_option_mask & 1, 1);

  define_named_param(&g_fixts, "fixts", "0", NAMED_PARAM_INT);
  g_marker_combi = 3;                   // mix: the groups do not decide
  g_group_head_count = 500;
  hodo_option_mask = 0;
  nest_time_limit = 3.0;
  adjust_run_behaviour();
  EXPECT_EQ(g_fixts.value.i, 0);
  EXPECT_EQ(hodo_option_mask, 0);
  EXPECT_EQ(nest_iteration_limit, 2147483647);
}

TEST_F(RunBehaviour, EnvironmentVariablesChangeOnlyByTheirFirstCharacterAndAreNoted) {
  struct Case {
    const char *pp;
    int32_t hgas_before, hgas_after;
  } aCases[] = {{"1", 3, 3}, {"1", 5, 3}, {"2", 3, 5}, {"2xyz", 4, 5}, {"3", 5, 5}, {"", 5, 5},
                {"12", 5, 3}};
  for (const Case &c : aCases) {
    gNotes.clear();
    setenv("PLAXOVAR_PP", c.pp, 1);
    g_hgas.value.i = c.hgas_before;
    adjust_run_behaviour();
    EXPECT_EQ(g_hgas.value.i, c.hgas_after) << c.pp;
    ASSERT_EQ(gNotes.size(), 1u) << c.pp;
    EXPECT_EQ(gNotes[0],
              std::string("(NO ERROR) Changing nesting behaviour according to environment "
                          "variable 'PLAXOVAR_PP=") + c.pp + "'");
  }
  unsetenv("PLAXOVAR_PP");

  gNotes.clear();
  setenv("PLAXOVAR_SM", "x", 1);
  compaction = 1;
  compaction_requested = 1;
  adjust_run_behaviour();
  EXPECT_EQ(compaction, 0);
  ASSERT_EQ(gNotes.size(), 1u);
  EXPECT_EQ(gNotes[0], "(NO ERROR) Changing nesting behaviour according to environment "
                       "variable 'PLAXOVAR_SM=x'");
  // The note goes to the error list as well, under the request's function name.
  ASSERT_GE(error_list.count, 1);
  EXPECT_STREQ(error_list.entries[error_list.count - 1]->function_name, "textile_nesting_api");
  EXPECT_EQ(error_list.entries[error_list.count - 1]->pz, 0);
}

TEST_F(RunBehaviour, ALongOrUnprintableValueIsQuotedCut) {
  std::string sLong(10240, 'A');
  sLong[3] = '\t';
  sLong[5] = '\x7f';
  sLong[6] = '%';  // a format character stays a plain character
  sLong[7] = 's';
  setenv("PLAXOVAR_PP", sLong.c_str(), 1);
  setenv("PLAXOVAR_SM", "\xc3\xa9t\xc3\xa9", 1);  // not ASCII: no effect, still noted
  compaction = 1;
  compaction_requested = 1;
  g_hgas.value.i = 5;
  adjust_run_behaviour();
  EXPECT_EQ(g_hgas.value.i, 5);
  ASSERT_EQ(gNotes.size(), 2u);
  std::string sQuoted = "AAA?A?%s" + std::string(56, 'A') + "...";
  EXPECT_EQ(gNotes[0], "(NO ERROR) Changing nesting behaviour according to environment "
                       "variable 'PLAXOVAR_PP=" + sQuoted + "'");
  EXPECT_EQ(gNotes[1], "(NO ERROR) Changing nesting behaviour according to environment "
                       "variable 'PLAXOVAR_SM=?" "?t?" "?'");
  // A first character outside ASCII leaves the switch as it was.
  EXPECT_EQ(compaction, 1);
  // Exactly 64 characters are quoted whole.
  gNotes.clear();
  unsetenv("PLAXOVAR_SM");
  setenv("PLAXOVAR_PP", std::string(64, 'B').c_str(), 1);
  adjust_run_behaviour();
  ASSERT_EQ(gNotes.size(), 1u);
  EXPECT_NE(gNotes[0].find("'PLAXOVAR_PP=" + std::string(64, 'B') + "'"), std::string::npos);
}

}  // namespace
