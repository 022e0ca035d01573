/*
 * named_params.cpp: the named parameters, their parser and the base values (see
 * named_params.h).
 */
#include "nestengine/placement/named_params.h"

#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/trace.h"
#include "nestengine/placement/request_validation.h"

// Turns parameter texts into typed values and chooses the tuning of a request. define_named_param
// resets a record, enters its address in a shared registry and hands the text to
// parse_param_value, which stores a copy and fills either a fixed value or a list of ranges.
// set_named_param_base_values gives the six records here their first values; apply_product_presets
// later redefines five of them and resets most of the plain switches, then lets one matching table
// row or the default row decide. Queued master settings write to the same variables, so they must
// be applied after the presets or they are overwritten.
NamedParam g_arf_exp, g_hglr, g_hgas, g_hgas3p1, g_fixts, g_hgas5eqd;

int32_t compaction = 1;
int32_t compaction_requested = 0;
// The 1 here lasts only until apply_product_presets runs, which sets this switch, master_switch_2
// and master_switch_8 to 0.
int32_t master_switch_1 = 1;
int32_t master_switch_2 = 1;
int32_t master_switch_8 = 0;
int32_t hodo_option_mask = 0;
// Presets raise this to 4, so 2 stages apply only to code that runs before them.
int32_t sa_stage_count = 2;
double sa_rate = 0.002;
double sa_cooling = 0.9;
double sa_steps_per_stencil = 15.0;
double sa_epsilon = 1e-10;
int32_t sa_step_limit = 1500;
int32_t sa_grid_mode = 0;
int32_t sa_move_flag = 0;
double hodo_filter_factor = HODO_FILTER_FACTOR_LOAD;
int32_t hodo_vertex_limit = HODO_VERTEX_LIMIT_LOAD;

/* The most ranges one group of a dynamic text may add. */
#define MAX_GROUP_RANGES 1000000
#define NO_DOUBLE 1e99

namespace {
// Holds addresses in order of first definition and does not own the records, so a registered
// record must outlive its entry.
NamedParam **apRegistry = nullptr;
int32_t nRegistry = 0;
}  // namespace

static int32_t is_integer_type(int32_t type) {
  return type == NAMED_PARAM_INT || type == NAMED_PARAM_INT2;
}

/* A number truncated toward zero into int32, clamped; NaN gives 0. */
static int32_t truncate_to_int(double v) {
  // NaN fails both comparisons below and would reach the cast, where the conversion is undefined,
  // so it is caught first. In range, 7.9 gives 7 and -7.9 gives -7.
  if (v != v) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return (int32_t)v;
}

// Besides releasing memory, the zero count matters: parse_param_value reads ranges from a dynamic
// text only while the count is 0.
static void free_ranges(NamedParam *p) {
  ne_free(p->dyn_values);
  ne_free(p->dyn_aux);
  p->dyn_values = nullptr;
  p->dyn_aux = nullptr;
  p->dyn_count = 0;
}

/* The value as "no value" for the type; an old string value is freed first. */
static void clear_value(NamedParam *p, int32_t old_type) {
  // The union must be read by the type it was written under. p->type already holds the new type
  // here, and going by it could free the bits of a number as if they were a pointer.
  if (old_type == NAMED_PARAM_STRING) ne_free(p->value.s);
  // Clearing the whole union leaves a string parameter with a null pointer, which parse_fixed can
  // later replace without freeing stale bits.
  memset(&p->value, 0, sizeof p->value);
  if (is_integer_type(p->type)) p->value.i = NAMED_PARAM_NO_INT;
  else if (p->type == NAMED_PARAM_DOUBLE) p->value.d = NO_DOUBLE;
}

// The copy is made before the old text is freed, so a failed copy loses nothing and zText may even
// be the parameter's own text.
int32_t set_param_text(NamedParam *pParam, const char *zText) {
  if (!zText) return 0;
  char *zCopy = string_duplicate(zText);
  if (!zCopy) return 99;
  ne_free(pParam->text);
  pParam->text = zCopy;
  return 0;
}

/* Appends the C ranges of one group [A, B]C. 0, or 99 when memory is short. */
static int32_t append_group(NamedParam *p, double a, double b, int32_t c) {
  int32_t n = p->dyn_count;
  NamedParamValue *aLow = (NamedParamValue *)grow_or_alloc_array(p->dyn_values, n, n + c,
                                                                 sizeof *aLow);
  if (!aLow) return 99;
  // Stored before the second array grows: if that fails, dyn_values already names the current
  // array and free_ranges can release it.
  p->dyn_values = aLow;
  NamedParamValue *aHigh = (NamedParamValue *)grow_or_alloc_array(p->dyn_aux, n, n + c,
                                                                  sizeof *aHigh);
  if (!aHigh) return 99;
  p->dyn_aux = aHigh;
  for (int32_t k = 0; k < c; k++) {
    // Both bounds come from one formula with k and k + 1, so neighbouring ranges share their
    // border exactly. [0,10]4 gives 0..2.5, 2.5..5, 5..7.5 and 7.5..10; an integer parameter keeps
    // 0..2, 2..5, 5..7 and 7..10.
    double lo = a + k * (b - a) / c, hi = a + (k + 1) * (b - a) / c;
    memset(&aLow[n + k], 0, sizeof aLow[n + k]);
    memset(&aHigh[n + k], 0, sizeof aHigh[n + k]);
    if (p->type == NAMED_PARAM_DOUBLE) {
      aLow[n + k].d = lo;
      aHigh[n + k].d = hi;
    } else {
      aLow[n + k].i = truncate_to_int(lo);
      aHigh[n + k].i = truncate_to_int(hi);
    }
  }
  // The count rises only after both arrays are filled, so a failure above leaves the earlier
  // ranges valid.
  p->dyn_count = n + c;
  return 0;
}

/* The groups [A,B]C of a dynamic text, after its "@d". Reading stops at the first group that
   is not of that form. 0, or 99 when memory is short (no range is kept then). */
static int32_t parse_ranges(NamedParam *p, const char *z) {
  // A malformed group ends the loop but keeps the groups before it. A well-formed group with an
  // unusable count or bound is passed over and reading goes on, because z has already moved behind
  // it.
  while (*z == '[') {
    char *zEnd = nullptr;
    double a = strtod(z + 1, &zEnd);
    if (zEnd == z + 1 || *zEnd != ',') break;
    const char *zB = zEnd + 1;
    double b = strtod(zB, &zEnd);
    if (zEnd == zB || *zEnd != ']') break;
    z = zEnd + 1;
    long c = 1;
    // Only a digit starts a count, so a sign is not taken as one: in "[1,2]-3" the group counts
    // once and the '-' then ends the loop.
    if (isdigit((unsigned char)*z)) {
      c = strtol(z, &zEnd, 10);
      z = zEnd;
    }
    // An overlong count makes strtol return its largest value, which fails the limit too. A group
    // may still start at exactly 1000000 ranges, so the total can reach 2000000 and n + c in
    // append_group stays within int32.
    if (!isfinite(a) || !isfinite(b) || c < 1 || c > MAX_GROUP_RANGES ||
        p->dyn_count > MAX_GROUP_RANGES)
      continue;
    if (p->type == NAMED_PARAM_CHAR || p->type == NAMED_PARAM_STRING) {
      trace_message("Dynamische Stringparameter nicht implementiert", 1, 1);
      continue;
    }
    if (append_group(p, a, b, (int32_t)c) != 0) {
      free_ranges(p);
      return 99;
    }
  }
  return 0;
}

/* The fixed value of the text, by the parameter's type. 0, or 99 when memory is short. */
static int32_t parse_fixed(NamedParam *p, const char *z) {
  if (strncmp(z, "@f", 2) == 0) z += 2;
  switch (p->type) {
    case NAMED_PARAM_DOUBLE: p->value.d = strtod(z, nullptr); break;
    case NAMED_PARAM_INT:
    case NAMED_PARAM_INT2: p->value.i = truncate_to_int(strtod(z, nullptr)); break;
    // For an empty text this is the terminating zero.
    case NAMED_PARAM_CHAR: p->value.c = z[0]; break;
    case NAMED_PARAM_STRING: {
      // Copied before the old string is released, so the old value survives a shortage of memory.
      char *zCopy = string_duplicate(z);
      if (!zCopy) return 99;
      ne_free(p->value.s);
      p->value.s = zCopy;
      break;
    }
    default: break;
  }
  return 0;
}

int32_t parse_param_value(NamedParam *pParam, const char *zName, const char *zText) {
  (void)zName;
  // The text is stored first and parsed from the parameter's own copy, which is why a null zText
  // simply parses the stored text again.
  if (zText && set_param_text(pParam, zText) != 0) return 99;
  const char *z = pParam->text;
  if (!z) return 0;
  // Returns before dyn_kind is written, so kind, value and ranges all keep their state.
  if (strncmp(z, "@s", 2) == 0) return 0;
  pParam->dyn_kind = strncmp(z, "@d", 2) == 0 ? NAMED_PARAM_DYNAMIC : NAMED_PARAM_FIXED;
  if (pParam->dyn_kind == NAMED_PARAM_DYNAMIC && pParam->dyn_count == 0)
    return parse_ranges(pParam, z + 2);
  return parse_fixed(pParam, z);
}

int32_t define_named_param(NamedParam *pParam, const char *zName, const char *zText,
                           int32_t type) {
  if (!pParam || !zName) return 0;
  // Taken before anything is changed, so a shortage leaves the record untouched, and zName may be
  // the record's current name.
  char *zNameCopy = string_duplicate(zName);
  if (!zNameCopy) return 99;
  int32_t i = 0;
  while (i < nRegistry && apRegistry[i] != pParam) i++;
  // Records are matched by address, not by name, so redefining one, even under another name, adds
  // no second entry.
  if (i == nRegistry) {
    NamedParam **apGrown = (NamedParam **)grow_or_alloc_array(apRegistry, nRegistry,
                                                              nRegistry + 1, sizeof *apGrown);
    if (!apGrown) {
      ne_free(zNameCopy);
      return 99;
    }
    apRegistry = apGrown;
    apRegistry[nRegistry++] = pParam;
  }
  ne_free(pParam->name);
  pParam->name = zNameCopy;
  free_ranges(pParam);
  // Saved before the type is overwritten, because clear_value needs it to know whether the old
  // value is an owned string.
  int32_t old_type = pParam->type;
  pParam->type = type;
  clear_value(pParam, old_type);
  pParam->dyn_kind = NAMED_PARAM_FIXED;
  if (!zText) return 0;
  return parse_param_value(pParam, zName, zText);
}

NamedParam *find_named_param(const char *zName) {
  // The comparison is exact and the earliest registered record wins if two share a name. A null
  // zName never enters the loop.
  for (int32_t i = 0; zName && i < nRegistry; i++)
    if (apRegistry[i]->name && strcmp(apRegistry[i]->name, zName) == 0) return apRegistry[i];
  return nullptr;
}

const char *named_param_text(const char *zName) {
  const NamedParam *p = find_named_param(zName);
  return p ? p->text : nullptr;
}

int32_t named_param_range(const NamedParam *pParam, int32_t k, double *pLow, double *pHigh) {
  // Also covers fixed parameters, whose count is 0, so the arrays are not touched when there are
  // no ranges.
  if (k < 0 || k >= pParam->dyn_count) return 1;
  double lo = NO_DOUBLE, hi = NO_DOUBLE;
  if (pParam->type == NAMED_PARAM_DOUBLE) {
    lo = pParam->dyn_values[k].d;
    hi = pParam->dyn_aux[k].d;
  } else if (is_integer_type(pParam->type)) {
    lo = pParam->dyn_values[k].i;
    hi = pParam->dyn_aux[k].i;
  }
  if (pLow) *pLow = lo;
  if (pHigh) *pHigh = hi;
  return 0;
}

int32_t set_named_param_base_values(void) {
  int32_t rc = 0;
  // Joining the results with |= lets every definition run even after one has failed.
  rc |= define_named_param(&g_arf_exp, "arf_exp", "6.0", NAMED_PARAM_DOUBLE);
  rc |= define_named_param(&g_hglr, "hglr", "9", NAMED_PARAM_INT);
  rc |= define_named_param(&g_hgas, "hgas", "3", NAMED_PARAM_INT);
  rc |= define_named_param(&g_hgas3p1, "hgas3p1", "0.075", NAMED_PARAM_DOUBLE);
  rc |= define_named_param(&g_fixts, "fixts", "2", NAMED_PARAM_INT);
  rc |= define_named_param(&g_hgas5eqd, "hgas5eqd", "18", NAMED_PARAM_INT);
  // Calls the parser directly because define_named_param would clear the value. The result is a
  // dynamic parameter with five ranges whose value is still the 18 set just above.
  rc |= parse_param_value(&g_hgas5eqd, "hgas5eqd", "@d[12,12][14,14][16,16][18,18][20,20]");
  return rc ? 99 : 0;
}

void free_named_param_registry(void) {
  // Names, texts and ranges go before the array that leads to them. The records remain, and their
  // next definition registers them anew.
  for (int32_t i = 0; i < nRegistry; i++) {
    NamedParam *p = apRegistry[i];
    free_ranges(p);
    ne_free(p->name);
    ne_free(p->text);
    p->name = nullptr;
    p->text = nullptr;
  }
  ne_free(apRegistry);
  apRegistry = nullptr;
  nRegistry = 0;
}

int32_t named_param_registry_count(void) { return nRegistry; }

/* The end of a request frees the registry through the stencil table's clean-up, which lives
   below this layer. */
[[maybe_unused]] static const int bRegistryHookInstalled =
    (free_request_params_hook = free_named_param_registry, 1);

/* Conditions on the product pieces of a preset row */
enum PiecesRule { PIECES_ANY, PIECES_POSITIVE, PIECES_ONE, PIECES_TWO, PIECES_BELOW_3,
                  PIECES_BELOW_5 };

/* One row of the preset table. A null "hgas3p1" keeps the default; bHodo rows also set the
   hodograph filter factor and vertex limit. */
struct PresetRow {
  // Either code selects the row; a null entry is skipped.
  const char *azCodes[2];
  int32_t pattern, layer;
  PiecesRule pieces;
  const char *zHgas, *zHgas3p1, *zFixts, *zArfExp, *zHglr;
  int32_t bHodo;
  double factor;
  int32_t limit;
};

// No two rows can hold at once: rows with the same code, pattern and layer differ in their piece
// counts. A new row that overlaps another would make the order matter, since the first match wins.
// Code "DS", pattern 0, layer 2 and one piece gives hgas 4, fixts 1, arf_exp 7.0, hglr 3 and a
// vertex limit of 14.
static const PresetRow aPresetRows[] = {
    {{"HA", "DA"}, 0, 2, PIECES_POSITIVE, "5", nullptr, "2", "7.0", "1", 0, 0.0, 0},
    {{"HB", nullptr}, 0, 0, PIECES_ONE, "3", "0.05", "2", "6.5", "1", 0, 0.0, 0},
    {{"DB", nullptr}, 0, 0, PIECES_ONE, "3", "0.075", "2", "7.5", "1", 0, 0.0, 0},
    {{"HHK", "DHK"}, 0, 0, PIECES_BELOW_3, "3", "0.15", "1", "7.0", "3", 0, 0.0, 0},
    {{"HHL", "DHL"}, 0, 0, PIECES_ANY, "5", "0.15", "2", "2.0", "3", 0, 0.0, 0},
    {{"HHL", "DHL"}, 0, 1, PIECES_BELOW_3, "4", nullptr, "2", "3.0", "3", 1, 180.0, 6},
    {{"HHL", "DHL"}, 0, 2, PIECES_BELOW_5, "4", nullptr, "3", "5.0", "3", 1, 180.0, 6},
    {{"DJ", nullptr}, 0, 0, PIECES_ONE, "3", "0.10", "1", "5.0", "1", 0, 0.0, 0},
    {{"DJ", nullptr}, 0, 2, PIECES_ONE, "4", nullptr, "2", "5.0", "3", 1, 180.0, 6},
    {{"DK", nullptr}, 0, 0, PIECES_ONE, "3", "0.15", "1", "7.5", "1", 0, 0.0, 0},
    {{"HM", nullptr}, 0, 0, PIECES_ONE, "3", "0.10", "2", "3.5", "1", 0, 0.0, 0},
    {{"DM", nullptr}, 0, 0, PIECES_ONE, "3", "0.05", "2", "4.5", "1", 0, 0.0, 0},
    {{"HO", "DO"}, 0, 0, PIECES_BELOW_3, "3", "0.1", "1", "1.0", "3", 0, 0.0, 0},
    {{"DR", nullptr}, 0, 0, PIECES_ONE, "3", "0.15", "1", "3.5", "3", 0, 0.0, 0},
    {{"HS", "DS"}, 0, 2, PIECES_ONE, "4", nullptr, "1", "7.0", "3", 1, 180.0, 14},
    {{"DS", nullptr}, 0, 0, PIECES_ONE, "3", "0.15", "2", "6.5", "1", 0, 0.0, 0},
    {{"HS", nullptr}, 0, 0, PIECES_ONE, "3", "0.40", "2", "9.0", "1", 0, 0.0, 0},
    {{"HS", "DS"}, 0, 1, PIECES_ONE, "3", "0.10", "3", "6.5", "1", 0, 0.0, 0},
    {{"HS", "DS"}, 2, 0, PIECES_ONE, "3", "0.15", "2", "6.5", "1", 0, 0.0, 0},
    {{"HW", "DW"}, 0, 0, PIECES_ONE, "4", nullptr, "2", "3.5", "1", 1, 180.0, 6},
    {{"HW", "DW"}, 0, 2, PIECES_TWO, "4", nullptr, "2", "3.5", "1", 1, 180.0, 6},
    {{"HW", "DW"}, 0, 2, PIECES_ONE, "3", "0.05", "1", "3.5", "1", 0, 0.0, 0},
};

int32_t preset_row_count(void) { return (int32_t)(sizeof aPresetRows / sizeof aPresetRows[0]); }

// The two "below" rules also accept zero or negative counts.
static int32_t pieces_hold(PiecesRule rule, int32_t pieces) {
  switch (rule) {
    case PIECES_ANY: return 1;
    case PIECES_POSITIVE: return pieces > 0;
    case PIECES_ONE: return pieces == 1;
    case PIECES_TWO: return pieces == 2;
    case PIECES_BELOW_3: return pieces < 3;
    case PIECES_BELOW_5: return pieces < 5;
  }
  return 0;
}

static int32_t row_holds(const PresetRow *pRow) {
  int32_t bCode = 0;
  for (const char *zCode : pRow->azCodes)
    if (zCode && strcmp(zCode, g_config_code) == 0) bCode = 1;
  return bCode && pRow->pattern == surface_pattern && pRow->layer == layer_type &&
         pieces_hold(pRow->pieces, g_product_pieces);
}

/* "arf_exp" of the default row, by the stencil count. */
static const char *default_arf_exp(int32_t n) {
  // Limits must ascend because the first one above n decides: 18 stencils give "1.0", 19 give
  // "2.0", and 250 or more fall through to "9.0".
  static const struct {
    int32_t below;
    const char *zText;
  } aSteps[] = {{19, "1.0"}, {30, "2.0"}, {40, "3.5"}, {80, "4.5"},
                {120, "6.5"}, {180, "7.5"}, {250, "8.5"}};
  for (const auto &step : aSteps)
    if (n < step.below) return step.zText;
  return "9.0";
}

static void set_preset_texts(const char *zHgas, const char *zHgas3p1, const char *zFixts,
                             const char *zArfExp, const char *zHglr) {
  define_named_param(&g_hgas, "hgas", zHgas, NAMED_PARAM_INT);
  // Skipping a null leaves the text and value set by the call before.
  if (zHgas3p1) define_named_param(&g_hgas3p1, "hgas3p1", zHgas3p1, NAMED_PARAM_DOUBLE);
  define_named_param(&g_fixts, "fixts", zFixts, NAMED_PARAM_INT);
  define_named_param(&g_arf_exp, "arf_exp", zArfExp, NAMED_PARAM_DOUBLE);
  define_named_param(&g_hglr, "hglr", zHglr, NAMED_PARAM_INT);
}

int32_t apply_product_presets(void) {
  /* Every request starts from the same switches, whatever the one before it chose. */
  hodo_filter_factor = HODO_FILTER_FACTOR_LOAD;
  hodo_vertex_limit = HODO_VERTEX_LIMIT_LOAD;
  compaction = 1;
  compaction_requested = 0;
  sa_stage_count = 4;
  // Written before the table is searched so that a row without hgas3p1 ends with 0.3 rather than
  // the base value 0.075.
  set_preset_texts("3", "0.3", "2", "3.5", "1");
  sa_rate = 0.002;
  sa_cooling = 0.9;
  sa_steps_per_stencil = 15.0;
  sa_epsilon = 1e-10;
  sa_step_limit = 1500;
  master_switch_1 = master_switch_8 = master_switch_2 = 0;
  sa_grid_mode = 0;
  sa_move_flag = 0;
  for (const PresetRow &row : aPresetRows) {
    if (!row_holds(&row)) continue;
    compaction = 1;
    sa_stage_count = 4;
    set_preset_texts(row.zHgas, row.zHgas3p1, row.zFixts, row.zArfExp, row.zHglr);
    if (row.bHodo) {
      hodo_filter_factor = row.factor;
      hodo_vertex_limit = row.limit;
    }
    return 0;
  }
  // Reached only when no row holds; the hodograph factor and limit then stay at their load values.
  set_preset_texts("5", "0.30", "2", default_arf_exp(stencil_count), "1");
  return 0;
}
