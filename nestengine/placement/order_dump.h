/*
 * order_dump.h: the order dump files of a request: the order file (".nst") with every scalar
 * argument and constraint in a line-oriented text, the DXF file (".dxf") with the polygons,
 * and, after a failed request, the error file (".err") with the engine's error list. They let a
 * developer reproduce a request outside the host; the engine never reads them.
 *
 * The files go only into the folder the host set with textile_nesting_set_dump_folder. A base
 * name "nestNNNN" is taken only when none of its three files exists, and each file is created
 * exclusively (no overwriting, no extending, no following of links, mode 0600). The files hold
 * no addresses: the DEBUGGING lines say only whether a caller's pointer was set.
 *
 * Owns the dump folder.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_ORDER_DUMP_H
#define VESTAMO_NESTENGINE_PLACEMENT_ORDER_DUMP_H

#include <stdint.h>

#include "nestengine/placement/nesting_api.h"

/* The folder set by the host; "" when none. */
const char *dump_folder(void);

/* Writes the order file and the DXF file of the request given by the 37 arguments of
   textile_nesting_api. Returns 0 when both were written and stores a new copy of the base name
   through pzName (the caller frees it with ne_free); returns 1 when no folder is set, no free
   name was found or a file could not be created or written (null is stored, every failure is
   reported as error 1, level 5). pzName may be null. */
int32_t api_dump_call_data(
    const double *const *polygons, const int32_t *vertex_counts, const double *rotation_steps,
    const int32_t *flips, const double *rotation_tolerances, const int32_t *placement_groups,
    int32_t polygon_count, double surface_width, int32_t surface_pattern, double x_rapport,
    double y_rapport, double x_rapport_offset, double y_rapport_offset, int32_t layer_type,
    int32_t length_option, const double *const *surface_holes,
    const int32_t *surface_hole_counts, int32_t surface_hole_count, int32_t product_type,
    int32_t product_pieces, int32_t marker_combi_type, double allowed_time,
    double termination_yield, NestManualInterrupt MANUAL_INTERRUPT,
    NestIntermediateSolution INTERMEDIATE_SOLUTION, NestErrorMessageCallback ERROR_MESSAGE,
    const NestConstraint *constraints, int32_t constraint_count, int32_t *POLYGON_PLACED,
    double *X_TRANSLATION, double *Y_TRANSLATION, double *ROTATION, int32_t *FLIP,
    double *MARKER_LENGTH1, double *MARKER_LENGTH2, double *MARKER_YIELD, int32_t DUMP,
    char **pzName);

/* Writes the error file of a failed request beside the dump of zBaseName: "ERRORS", the number
   of entries that follow and the error list entries not written before. Nothing is written
   when zBaseName is null or the list is empty. Returns 0 when written or nothing to write, 1
   when the file could not be created or written (reported as error 1, level 5). */
int32_t write_error_file(const char *zBaseName);

#endif
