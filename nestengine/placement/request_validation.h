/*
 * request_validation.h: request validation: checks the request's values, repairs or reports
 * what it can, and builds the stencil table from the polygons.
 *
 * PROVISIONAL in part: the enumerated arguments are checked as the interface defines them
 * (surface pattern, layer type, marker combination type), and every polygon becomes a stencil
 * with its name, outline (turned clockwise; its area is the stencil's), reference point,
 * rotation, flip, tolerance and group, followed by its derived outlines and extremes. Constraints are not read yet (they leave no trace on the
 * stencils), the vertex number adaption does not reduce anything yet, and the stencil analysis
 * does not run yet.
 *
 * Owns nothing; the table is stencil_table.h, the request state nesting_request.h.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_REQUEST_VALIDATION_H
#define VESTAMO_NESTENGINE_PLACEMENT_REQUEST_VALIDATION_H

#include <stdint.h>

/* Validates the request held in nest_request and builds its stencils. The result is not used
   by the engine (problems are reported and repaired); returns 0. */
int32_t validate_request(int32_t adaption);

#endif
