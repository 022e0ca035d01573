/*
 * start_positions.h: the left and right start positions of a run's entries, and the yield
 * increment e above the best yield that the run aims at.
 *
 * The start positions come with their own routine; e keeps its initial value 0.1 (percent
 * points) until then. It is kept across requests.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_START_POSITIONS_H
#define VESTAMO_NESTENGINE_PLACEMENT_START_POSITIONS_H

extern double g_yield_step;  /* the yield increment e, percent points; 0.1 initially */

#endif
