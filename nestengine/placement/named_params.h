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
 * A parameter enters the registry when it is first defined and stays in it until the end of
 * the request (free_all_stencils), which frees the names, texts and ranges of every registered
 * parameter and empties the registry; the typed values stay for the next request. Defining a
 * parameter again replaces its name, text, value and ranges.
 *
 * Every full request tunes the run in this order: the base values, the product presets
 * (apply_product_presets: a table of rows chosen by the configuration code, the surface
 * pattern, the layer type and the product pieces, else a default row with "arf_exp" by the
 * stencil count), the rotation rule, the master file and the queued master settings. Each
 * request starts with the load values of the hodograph filter factor and vertex limit, so a
 * run never depends on the request before it.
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

extern int32_t compaction;        /* g_compaction_enabled. 1: the placement may compact; set
                                     by the presets, master setting 7 and the time rule */
extern int32_t compaction_requested; /* 1 when the request's caller asked for compaction
                                     (master setting 7 at 1); 0 at the start of every request */
extern int32_t master_switch_1;   /* 1 at load */
extern int32_t master_switch_2;   /* 1 at load */
extern int32_t master_switch_8;   /* 0 at load */
extern int32_t hodo_option_mask;  /* 0 at load; bit 0 switches on the x-bounds cache */

/* The annealing settings the presets set (sa_stage_count 2 at load) */
extern int32_t sa_stage_count;
extern double sa_rate;
extern double sa_cooling;
extern double sa_steps_per_stencil;
extern double sa_epsilon;
extern int32_t sa_step_limit;
extern int32_t sa_grid_mode;
extern int32_t sa_move_flag;

/* The position search reduces hodographs of more than hodo_vertex_limit vertices; both are
   set back to their load values at the start of every request's presets. */
#define HODO_FILTER_FACTOR_LOAD 180.0
#define HODO_VERTEX_LIMIT_LOAD 6
extern double hodo_filter_factor;
extern int32_t hodo_vertex_limit;

/* Defines or redefines pParam under the name with the type, then parses the text (may be
   null: no value). Returns 0, or 99 when memory is short (the parameter then stays as it was
   when the name or registry could not be taken, else as the parser left it). This is
   set_named_parameter, with the parameter's record passed in. */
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
   18 and 20. Returns 0, or 99 when memory was short for one of them. This is
   apply_parameter_presets: the request calls it before validation in a full run. */
int32_t set_named_param_base_values(void);
/* The product presets of a full request, after validation (which sets the configuration code,
   the pattern, the layer type and the product pieces). Returns 0. */
int32_t apply_product_presets(void);
int32_t preset_row_count(void);  /* rows of the preset table */

/* The end-of-request release of the registry (see above); installed as free_all_stencils'
   hook. */
void free_named_param_registry(void);
int32_t named_param_registry_count(void);

#endif
