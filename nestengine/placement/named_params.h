/*
 * named_params.h: the engine's named tuning parameters, the product presets and the switches
 * they set.
 *
 * PROVISIONAL: the named parameters are kept as name and value text only (no dynamic values,
 * no typed conversion), and the product presets change nothing yet. The base values and the
 * request's own rules (the rotation-step rule, the master settings) already go through here,
 * so their effect can be read back.
 *
 * Owns the parameter table and the switches.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_NAMED_PARAMS_H
#define VESTAMO_NESTENGINE_PLACEMENT_NAMED_PARAMS_H

#include <stdint.h>

extern int32_t compaction;        /* 1: the placement may compact; handed to the placement */
extern int32_t master_switch_1;   /* 1 at load */
extern int32_t master_switch_2;   /* 1 at load */
extern int32_t master_switch_8;   /* 0 at load */
extern int32_t hodo_option_mask;  /* 0 at load */

/* Defines or changes a named parameter; type 1 and 2 integer, 4 double, 5 character, 6 text.
   Returns 0, or 99 when memory is short (the parameter then keeps its old value). */
int32_t define_named_param(const char *zName, const char *zValue, int32_t type);
const char *named_param_text(const char *zName);  /* null when not defined */
int32_t set_named_param_base_values(void);        /* returns 0 */
int32_t apply_product_presets(void);              /* returns 0 */

#endif
