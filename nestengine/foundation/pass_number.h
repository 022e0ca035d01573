/*
 * pass_number.h: the engine's current pass number, dl.
 *
 * The placement and compaction drivers set dl to the step they are working on; every error
 * entry carries it, so an entry in the error dump can be tied to the pass that produced it.
 * PROVISIONAL until the placement drivers are built: for now nothing sets it and it stays 0.
 *
 * Owns the global; what a pass is belongs to the drivers.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_PASS_NUMBER_H
#define VESTAMO_NESTENGINE_FOUNDATION_PASS_NUMBER_H

#include <stdint.h>

extern int32_t dl;  /* the drivers' current step; read by every routine that records an error */

#endif
