/*
 * run_behaviour.cpp: the run-behaviour adjustments (see run_behaviour.h).
 */
#include "nestengine/placement/run_behaviour.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/request_validation.h"

int32_t g_lr_warmup = 75;

/* "hglr" 9 asks the engine to decide. */
#define HGLR_DECIDE 9
/* Above this many heads of variant groups the x-bounds cache pays. */
#define XBOUND_CACHE_HEADS 500

/* The configuration codes whose single-piece requests place left and right (hglr 3). */
static int32_t places_left_and_right(const char *zCode) {
  static const char *const azCodes[] = {"HHL", "DHL", "HHK", "DHK", "DR", "DO"};
  for (const char *z : azCodes)
    if (strcmp(zCode, z) == 0) return 1;
  return 0;
}

/* The value as a note may quote it: at most ENV_NOTE_VALUE_MAX characters, non-printable
   ones as '?', "..." when cut. */
static void quote_value(const char *zValue, char *zOut, size_t size) {
  size_t n = 0;
  while (n < ENV_NOTE_VALUE_MAX && zValue[n] != '\0' && n + 1 < size) {
    unsigned char c = (unsigned char)zValue[n];
    zOut[n] = c >= 0x20 && c < 0x7f ? (char)c : '?';
    n++;
  }
  zOut[n] = '\0';
  if (zValue[n] != '\0' && n + 4 <= size) memcpy(zOut + n, "...", 4);
}

/* Tells the host that the variable is set (error 1, level 0). */
static void report_variable(const char *zVariable, const char *zValue) {
  char zQuoted[ENV_NOTE_VALUE_MAX + 4];
  quote_value(zValue, zQuoted, sizeof zQuoted);
  char zText[ENV_NOTE_VALUE_MAX + 160];
  snprintf(zText, sizeof zText,
           "(NO ERROR) Changing nesting behaviour according to environment variable '%s=%s'",
           zVariable, zQuoted);
  error_details_begin(1, 0);
  error_details_add_string(zText);
  report_error_details("textile_nesting_api", dl, 0, error_details_get());
}

int32_t adjust_run_behaviour(void) {
  if (nest_iteration_limit == -1 || nest_time_limit > 0.0) nest_iteration_limit = 2147483647;
  if (g_hglr.value.i == HGLR_DECIDE) {
    if (places_left_and_right(g_config_code) && g_product_pieces == 1) {
      g_hglr.value.i = 3;
      g_lr_warmup = 500;
    } else {
      g_hglr.value.i = 1;
    }
  }
  if (g_max_group > 1 && g_marker_combi != 3) g_fixts.value.i = 2;
  /* A hodograph run compacts only when the request's caller asked for it: the presets' switch
     alone does not, and the caller's survives (the time rule may still have cleared it). */
  if (!compaction_requested) compaction = 0;
  if (g_group_head_count > XBOUND_CACHE_HEADS) hodo_option_mask |= 1;

  const char *zPP = getenv("PLAXOVAR_PP");
  if (zPP) {
    if (zPP[0] == '1' && g_hgas.value.i == 5) g_hgas.value.i = 3;
    else if (zPP[0] == '2') g_hgas.value.i = 5;
    report_variable("PLAXOVAR_PP", zPP);
  }
  const char *zSM = getenv("PLAXOVAR_SM");
  if (zSM) {
    unsigned char c = (unsigned char)zSM[0];
    if (c >= 1 && c <= 127) compaction = 0;
    report_variable("PLAXOVAR_SM", zSM);
  }
  return 0;
}
