/*
 * named_params.h: the engine's named tuning parameters, their text form, the base values of a
 * full request and the switches the presets set.
 *
 * Each parameter is one static NamedParam (the registry keeps its address), read typed by the
 * placement ("hglr" as g_hglr.value.i, "arf_exp" as g_arf_exp.value.d, ...). It is set by name
 * and text through define_named_param; the text is parsed by parse_param_value:
 *   "@d[A,B]C[A,B]C..."  a dynamic parameter: each group [A,B]C adds C ranges (C is 1 when
 *                        absent) that split A..B evenly; integer types keep the bounds
 *                        truncated toward zero. The value stays as it was: the tuning supplies
 *                        values. Character and string parameters have no ranges.
 *   "@s..."              accepted and kept as text; nothing else changes.
 *   "@f7", "7.9", ...    a fixed value: the number (types 1 and 2 truncated toward zero to
 *                        int32, clamped to its range; 4 as a double), the first character (5) or
 *                        the text itself (6). A text that is no number gives 0.
 * A parameter enters the registry when it is first defined and stays in it; defining it again
 * replaces its name, text, value and ranges.
 *
 * PROVISIONAL: the product presets change nothing yet (apply_product_presets returns 0).
 *
 * Owns the parameters, the registry and the switches.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_NAMED_PARAMS_H
#define VESTAMO_NESTENGINE_PLACEMENT_NAMED_PARAMS_H

#include <stdint.h>

/* Types of a parameter (NamedParam.type) */
#define NAMED_PARAM_INT 1
#define NAMED_PARAM_INT2 2
#define NAMED_PARAM_DOUBLE 4
#define NAMED_PARAM_CHAR 5
#define NAMED_PARAM_STRING 6

/* Kinds of value (NamedParam.dyn_kind) */
#define NAMED_PARAM_FIXED 0
#define NAMED_PARAM_DYNAMIC 2

/* An integer parameter without a value holds this. */
#define NAMED_PARAM_NO_INT 2147483647

typedef union NamedParamValue {
  int32_t i;  /* types 1 and 2 */
  double d;   /* type 4; 1e99: no value */
  char c;     /* type 5 */
  char *s;    /* type 6: owned */
} NamedParamValue;

typedef struct NamedParam {
  int32_t type;                /* NAMED_PARAM_INT ... NAMED_PARAM_STRING */
  NamedParamValue value;       /* by type; "no value" whenever (re)defined */
  int32_t dyn_kind;            /* NAMED_PARAM_FIXED or NAMED_PARAM_DYNAMIC */
  NamedParamValue *dyn_values; /* owned; the ranges' lower bounds (i or d by type) */
  NamedParamValue *dyn_aux;    /* owned; the ranges' upper bounds */
  int32_t dyn_count;           /* ranges */
  char *name;                  /* owned */
  char *text;                  /* owned; the value text last given */
} NamedParam;

extern NamedParam g_arf_exp;   /* "arf_exp", double */
extern NamedParam g_hglr;      /* "hglr", integer */
extern NamedParam g_hgas;      /* "hgas", integer */
extern NamedParam g_hgas3p1;   /* "hgas3p1", double */
extern NamedParam g_fixts;     /* "fixts", integer */
extern NamedParam g_hgas5eqd;  /* "hgas5eqd", integer */

extern int32_t compaction;        /* 1: the placement may compact; handed to the placement */
extern int32_t master_switch_1;   /* 1 at load */
extern int32_t master_switch_2;   /* 1 at load */
extern int32_t master_switch_8;   /* 0 at load */
extern int32_t hodo_option_mask;  /* 0 at load; bit 0 switches on the x-bounds cache */

/* Defines or redefines pParam under the name with the type, then parses the text (may be
   null: no value). Returns 0, or 99 when memory is short (the parameter then stays as it was
   when the name or registry could not be taken, else as the parser left it). */
int32_t define_named_param(NamedParam *pParam, const char *zName, const char *zText,
                           int32_t type);
/* Stores a copy of the text as the parameter's text (null: nothing). Returns 0, or 99 when
   memory is short (the old text stays). */
int32_t set_param_text(NamedParam *pParam, const char *zText);
/* Parses the text (null: the parameter's own text again) into the parameter, as above. The
   name is the caller's name for it. Returns 0, or 99 when memory is short. */
int32_t parse_param_value(NamedParam *pParam, const char *zName, const char *zText);

/* The registered parameter of that name, and its text; null when not defined. */
NamedParam *find_named_param(const char *zName);
const char *named_param_text(const char *zName);
/* Range k (0-based) of a dynamic parameter as doubles: integer and double types give their
   bounds, other types 1e99. Returns 0, or 1 when there is no range k. */
int32_t named_param_range(const NamedParam *pParam, int32_t k, double *pLow, double *pHigh);

/* The base values of a full request; "hgas5eqd" becomes dynamic with the ranges 12, 14, 16,
   18 and 20. Returns 0, or 99 when memory was short for one of them. */
int32_t set_named_param_base_values(void);
int32_t apply_product_presets(void);              /* returns 0 */

#endif
