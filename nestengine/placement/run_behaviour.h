/*
 * run_behaviour.h: the adjustments of the run behaviour made when a hodograph run is prepared:
 * from the run limits, the configuration code and the size of the request, and from two
 * environment variables of the host process:
 *   PLAXOVAR_PP  first character "1": laying strategy 5 becomes 3; "2": strategy 5 is used.
 *   PLAXOVAR_SM  a first character in the ASCII range: no compaction.
 * Only those first characters have an effect. Whenever a variable is set, a note saying so
 * goes to the error callback (error 1, level 0); the value is outside input, so the note
 * quotes at most its first 64 characters, each character that is not printable ASCII shown
 * as '?', and marks a longer value as cut with "...".
 *
 * Owns g_lr_warmup.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_RUN_BEHAVIOUR_H
#define VESTAMO_NESTENGINE_PLACEMENT_RUN_BEHAVIOUR_H

#include <stdint.h>

/* Fresh laying orders to exceed before a tuned "hglr" is drawn; 75 at load. */
extern int32_t g_lr_warmup;

/* The most characters of an environment variable's value that a note quotes. */
#define ENV_NOTE_VALUE_MAX 64

/* Adjusts the run behaviour; returns 0. */
int32_t adjust_run_behaviour(void);

#endif
