/*
 * nesting_main.h: the placement entries of a full request: the hodograph placement
 * (run_hodograph_placement, what textile_nesting_api runs unless the request asks for the
 * database algorithm), the placement that completes a stored marker (run_placement_from_templates)
 * and the report of a better marker to the host's INTERMEDIATE_SOLUTION callback.
 *
 * Both entries prepare the run, call the run loop (run_loop.h), hand the result on, undo the
 * width doubling of a double layer and free the run state. The report and the final outputs
 * describe the same marker: the report is made from the best placement right after it became
 * the best, and the outputs are that placement as it stands when the loop ends.
 *
 * The database algorithm (textil_db_main) serves a request from the host's stored markers:
 * the copies of the best template of the list (template_list.h) are laid at their stored poses,
 * overlapping or not, annealed from the overlap elimination on until the layout is legal and
 * short, compacted within the request's time, checked for legality and returned like a marker
 * of the hodograph placement.
 *
 * Owns the lengths and the yield that the placement keeps for the result transfer.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_NESTING_MAIN_H
#define VESTAMO_NESTENGINE_PLACEMENT_NESTING_MAIN_H

#include <stdint.h>

extern double loop_marker_length[2];  /* lengths of lanes 1 and 2 of the best marker */
extern double loop_yield;             /* its yield, percent */
extern int32_t loop_stop_iteration;   /* the iteration at which the loop of the last run
                                         stopped; -1 before the first run */

/* The hodograph placement: 0 when a marker with positive yield was found (it is then in the
   result placement, record 1), 1 otherwise (nothing inserted); when memory was short for the
   runs' preparation or the result marker, after reporting the engine's out-of-memory error. */
int32_t run_hodograph_placement(int32_t trace_level);

/* Completes a stored marker: per stencil s (1-based) and copy k (0-based) the position
   (aaPositions[s][2k], aaPositions[s][2k + 1]), the angle aaAngles[s][k] (radians) and the
   state aaStates[s][k]: 0 the copy is not laid, 1 it lies at the given pose and keeps it, 2 the
   placement lays it (it then comes back in state 1 at its pose in the best marker). A copy in
   state 0 comes back at (1e99, 1e99) with angle 0.0. Returns 0. */
int32_t run_placement_from_templates(double **aaPositions, double **aaAngles,
                                     int32_t **aaStates, int32_t max_runs, int32_t trace_level);

/* The report of the best marker to INTERMEDIATE_SOLUTION (nothing without a callback), with
   the run timer paused during the call. 0, or 99 when memory is short (nothing reported). */
int32_t report_intermediate_solution(void);

/* The database algorithm: 0 when the best stored marker, annealed, is in the result placement
   (and was reported to INTERMEDIATE_SOLUTION); 1 after telling the host why not (error 1,
   level 9): no stored marker of the request's width, or one that the annealing could not
   make legal in the request's time; the out-of-memory error (9) when memory was short for
   the run or the marker. */
int32_t textil_db_main(void);
/* What the database algorithm reached per stored marker t (1 .. TEMPLATE_COUNT of
   template_list.h) in the last request: the yield in percent (0 when it gave no legal marker)
   and the processor minutes it took; entry 0 of the yields is the best of them, -1e99 while
   there is none. */
extern double g_db_template_yield[];
extern double g_db_template_minutes[];

#endif
