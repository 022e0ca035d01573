/*
 * pass_number.h: the engine's current pass number, dl.
 *
 * The placement run loop counts its runs in dl (the run loop calls it g_run_number: one
 * variable under two names, run_state.h); every error entry carries it, so an entry in the
 * error dump can be tied to the run that produced it. 0 while no run has been made in a
 * request.
 *
 * Owns the global; what a run is belongs to the run loop.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_PASS_NUMBER_H
#define VESTAMO_NESTENGINE_FOUNDATION_PASS_NUMBER_H

#include <stdint.h>

extern int32_t dl;  /* the runs done in this request; read by every routine that records an
                       error */

#endif
