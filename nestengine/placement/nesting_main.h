/*
 * nesting_main.h: the placement runs that a full request starts: the hodograph-based main
 * placement and the placement from stored markers (the database algorithm).
 *
 * PROVISIONAL: the placement strategies come with their own files. Until then both runs place
 * nothing: they report "no placement yet" through the error channel (error 1, level 9, so the
 * host's ERROR_MESSAGE callback sees it) and fail, and the request returns 1 with its output
 * arrays untouched. No result is ever made up.
 *
 * Owns the lengths and the yield that the placement loop keeps for the result transfer.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_NESTING_MAIN_H
#define VESTAMO_NESTENGINE_PLACEMENT_NESTING_MAIN_H

#include <stdint.h>

extern double loop_marker_length[2];  /* lengths of lanes 1 and 2 of the best marker */
extern double loop_yield;             /* its yield, percent */
extern int32_t loop_stop_iteration;   /* the iteration at which the loop of the last run
                                         stopped; -1 before the first run */
extern void *template_supplier;       /* set by validation from a constraint of type 2000;
                                         null: the main placement runs */

int32_t nesting_main(int32_t mode);   /* 0 success, 1 failure */
int32_t textil_db_main(void);         /* 0 success, nonzero failure */

#endif
