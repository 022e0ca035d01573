/*
 * run_loop.h: the run loop of the hodograph placement, hodograph_main: it repeats runs (one
 * run lays every entry of a laying order, placement_pass.h), keeps the best legal marker,
 * reports every improvement to the host, polls the host's interrupt and stops on the run
 * limit, the target yield or lengths, the time limit, a single-run request or an interrupt.
 *
 * A run ends in one of three ways: discarded (the order missed entries five times, the pass
 * gave up, entries were left unplaced, or the legality test found a fault), kept without
 * improvement, or kept with improvement. Only kept runs become g_run_plaz and g_run_order; only
 * improvements become the best marker (g_best_plaz, g_best_order) and are reported.
 *
 * Time is the process time of the run timer, paused while a host callback runs, so time spent
 * in the host does not count toward the time limit. The host's interrupt is polled at most
 * every 500 ms at the end of a run and every 2 s inside it.
 *
 * Everything the loop reads starts fresh with each request: run_hodograph_placement sets the
 * limits and the per-request values below before it calls the loop.
 *
 * Owns the values below; the run state itself is run_state.h.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_RUN_LOOP_H
#define VESTAMO_NESTENGINE_PLACEMENT_RUN_LOOP_H

#include <stdint.h>

/* Limits of the request (g_time_limit_min and g_max_runs: strategy_choice.h) */
extern double g_target_yield;              /* percent; 101 never ends the loop */
extern double g_target_length, g_target_length2; /* the loop ends once both are reached */

/* Read by the loop and the pass, set by no routine of the hodograph placement: 0 with every
   request; 1 lets the pass give up runs that cannot beat the best. (g_first_variant_run, the
   first run that builds a fresh order rather than a neighbour, is the fixing phase's,
   fixing_phase.h; the loop sets it to 0 with every request.) */
extern int32_t g_abandon_runs;

/* The loop's own state of a request */
extern int32_t g_runs_done;                /* runs of the last loop */
extern int32_t g_best_run;                 /* the run that gave the best marker */
extern int32_t g_kept_runs;                /* runs kept in this request */
extern double g_cur_score;                 /* the adjusted yield of the current run */
extern int64_t g_elapsed_ms;               /* run time at the end of the last run */
extern int32_t g_use_group_angle;          /* per run: 1 lays every rotation group at one angle */
extern int32_t g_cur_position;             /* the order position the pass is at */
extern int32_t g_run_timer;                /* the timer slot of the runs; -1 before the first */

/* One improvement of the best marker */
typedef struct YieldHistoryRec {
  double yield;     /* percent */
  int32_t run;      /* the run that gave it */
  int32_t minutes;  /* elapsed minutes, rounded */
} YieldHistoryRec;
extern YieldHistoryRec *g_yield_history;
extern int32_t g_yield_history_count;

/* Starts the values of the loop for a new request (limits from the request's run limits,
   nothing carried over). 0. */
int32_t run_loop_start_request(void);

/* The run loop. Returns 1 when no marker with positive yield was found, else 0; the best
   marker is then in g_best_plaz with g_best_length, g_best_length2 and g_best_yield. */
int32_t hodograph_main(void);

/* Polls the host's MANUAL_INTERRUPT when more than interval_ms of run time passed since the
   last poll, with the run timer paused during the call. A nonzero answer sets g_interrupted
   and clears the compaction switch. Returns 1 when this poll asked to stop, else 0. */
int32_t poll_manual_interrupt(int64_t interval_ms);

/* The run time in ms (the run timer's elapsed time). */
int64_t run_time_ms(void);

#endif
