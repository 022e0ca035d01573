/*
 * named_params.cpp: the named parameters as name and text (provisional, see named_params.h).
 */
#include "nestengine/placement/named_params.h"
#include "nestengine/foundation/engine_alloc.h"

#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/engine_strings.h"

int32_t compaction = 1;
int32_t master_switch_1 = 1;
int32_t master_switch_2 = 1;
int32_t master_switch_8 = 0;
int32_t hodo_option_mask = 0;

/* The table: the engine defines a handful of parameters, so a fixed table is enough. */
#define NAMED_PARAM_MAX 32

typedef struct NamedParamText {
  char *zName;   /* owned */
  char *zValue;  /* owned */
  int32_t type;  /* 1, 2 integer; 4 double; 5 character; 6 text */
} NamedParamText;

static NamedParamText aParams[NAMED_PARAM_MAX];
static int32_t nParams = 0;

int32_t define_named_param(const char *zName, const char *zValue, int32_t type) {
  if (!zName || !zValue) return 0;
  char *zCopy = string_duplicate(zValue);
  if (!zCopy) return 99;
  for (int32_t i = 0; i < nParams; i++) {
    if (strcmp(aParams[i].zName, zName) == 0) {
      ne_free(aParams[i].zValue);
      aParams[i].zValue = zCopy;
      aParams[i].type = type;
      return 0;
    }
  }
  char *zNameCopy = string_duplicate(zName);
  if (!zNameCopy || nParams == NAMED_PARAM_MAX) {
    ne_free(zNameCopy);
    ne_free(zCopy);
    return 99;
  }
  aParams[nParams].zName = zNameCopy;
  aParams[nParams].zValue = zCopy;
  aParams[nParams].type = type;
  nParams++;
  return 0;
}

const char *named_param_text(const char *zName) {
  for (int32_t i = 0; i < nParams; i++)
    if (strcmp(aParams[i].zName, zName) == 0) return aParams[i].zValue;
  return nullptr;
}

int32_t set_named_param_base_values(void) {
  define_named_param("arf_exp", "6.0", 4);
  define_named_param("hglr", "9", 1);
  define_named_param("hgas", "3", 1);
  define_named_param("hgas3p1", "0.075", 4);
  define_named_param("fixts", "2", 1);
  /* The dynamic form of "hgas5eqd" is kept as its text until dynamic values exist. */
  define_named_param("hgas5eqd", "18", 1);
  return 0;
}

int32_t apply_product_presets(void) { return 0; }
