/*
 * proximity_growth.h: what the hodograph routine of a candidate accumulates during one run when
 * the request keeps pieces close to each other (POLYGON_PROXIMITY): the sum and the largest of
 * the growth factors above 1 that it had to apply. The run loop sets both to 0.0 at the start
 * of every run; the run's score subtracts the sum, weighted by the largest strength.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_PROXIMITY_GROWTH_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_PROXIMITY_GROWTH_H

extern double proximity_growth_sum;
extern double proximity_growth_max;

#endif
