/*
 * master_settings.cpp: the master settings queue and its export (see master_settings.h).
 */
#include "nestengine/placement/master_settings.h"

#include <stdio.h>

#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/foundation/pass_number.h"

#define MASTER_ID_COUNT 9

/* Per id (1 to 9) a pending flag and value: a double for id 6, an int32 for the others. */
static int32_t aPending[MASTER_ID_COUNT + 1];
static int32_t aIntValue[MASTER_ID_COUNT + 1];
static double rArfExp;

/* Reports a master-settings problem as error 1, level 5, with a free text. */
static void report_master_problem(const char *zText) {
  error_details_begin(1, 5);
  error_details_add_string(zText);
  report_error_details("textile_nesting_master", dl, -1, error_details_get());
}

int32_t queue_master_setting(int32_t id, double value) {
  if (id < 1 || id > MASTER_ID_COUNT) return 0;
  if (id == 6) {
    rArfExp = value;
  } else {
    /* Truncated toward zero; values outside int32 are clamped rather than undefined. */
    if (value >= 2147483647.0) aIntValue[id] = 2147483647;
    else if (value <= -2147483648.0) aIntValue[id] = (-2147483647 - 1);
    else if (value == value) aIntValue[id] = (int32_t)value;
    else aIntValue[id] = 0;
  }
  aPending[id] = 1;
  return 0;
}

int32_t master_setting_pending(int32_t id) {
  if (id < 1 || id > MASTER_ID_COUNT) return 0;
  return aPending[id];
}

int32_t textile_nesting_master(int32_t action, const NestMasterSetting *pSetting) {
  char zText[128];
  if (action != 1) {
    snprintf(zText, sizeof zText, "action_id '%d' unknown.", action);
    report_master_problem(zText);
    return 0;
  }
  if (!pSetting) {
    report_master_problem("The master setting is missing.");
    return 0;
  }
  if (pSetting->id < 1 || pSetting->id > MASTER_ID_COUNT) {
    snprintf(zText, sizeof zText, "id '%d' for action_id '%d' unknown.", pSetting->id, action);
    report_master_problem(zText);
    return 0;
  }
  return queue_master_setting(pSetting->id, pSetting->value);
}

int32_t read_master_file(void) { return 0; }

/* Takes the pending value of id when its flag is set, clearing the flag. */
static int32_t take_pending(int32_t id, int32_t *pValue) {
  if (!aPending[id]) return 0;
  aPending[id] = 0;
  *pValue = aIntValue[id];
  return 1;
}

int32_t apply_pending_master_settings(void) {
  int32_t v;
  char zText[64];
  if (take_pending(1, &v)) master_switch_1 = v;
  if (take_pending(8, &v)) master_switch_8 = v;
  if (take_pending(2, &v)) master_switch_2 = v;
  static NamedParam *const apIntParams[] = {&g_hglr, &g_fixts, &g_hgas};  /* ids 3, 4, 5 */
  static const char *const azIntParams[] = {"hglr", "fixts", "hgas"};
  for (int32_t id = 3; id <= 5; id++) {
    if (!take_pending(id, &v)) continue;
    snprintf(zText, sizeof zText, "%d", v);
    define_named_param(apIntParams[id - 3], azIntParams[id - 3], zText, NAMED_PARAM_INT);
  }
  if (aPending[6]) {
    aPending[6] = 0;
    snprintf(zText, sizeof zText, "%f", rArfExp);
    define_named_param(&g_arf_exp, "arf_exp", zText, NAMED_PARAM_DOUBLE);
  }
  if (take_pending(7, &v)) compaction = v;
  if (take_pending(9, &v)) hodo_option_mask = v;
  return 0;
}
