/*
 * polygon_set_union_int.h: the set operation vullc calls, for its tests.
 *
 * vullc reaches npolygon_udi through this pointer, so that a test can count the operations a
 * union needs (distant polygons must not need any) and make one of them fail. It always points
 * at npolygon_udi outside the tests.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_POLYGON_SET_UNION_INT_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_POLYGON_SET_UNION_INT_H

#include <stdint.h>

typedef int32_t (*UnionSetOperation)(const double *pointsA, int32_t reservedA, double areaA,
                                     int32_t countA, const double *pointsB, int32_t reservedB,
                                     double areaB, int32_t countB, int32_t *relation,
                                     int32_t reserved1, int32_t reserved2, double ***polygons,
                                     double ***angleArrays, double **areas, int32_t **counts,
                                     int32_t *number, int32_t reserved3, int32_t operation);

extern UnionSetOperation vullc_set_operation;

#endif
