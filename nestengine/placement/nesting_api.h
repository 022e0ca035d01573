/*
 * nesting_api.h: the public interface of libquarlex2.so, the nesting engine. This is the one
 * header that a host (marker) includes.
 *
 * Every export has C linkage and the platform's C calling convention; every integer is int32_t
 * and every real a double passed by value; pointers are native (64-bit) pointers. The engine
 * runs on the caller's thread, one request at a time, with all its state in process-wide
 * globals: the exports are not re-entrant, and the setting exports must not be called while a
 * request runs (not even from its callbacks).
 *
 * ---------------------------------------------------------------------------------------------
 * Memory layouts (64-bit; offsets in bytes)
 *
 * Polygons (argument `polygons`, also `surface_holes`): an array of pointers, one per polygon,
 * and a parallel array of int32 vertex counts:
 *
 *     polygons ──► [ double *p0 | double *p1 | ... | double *p(m-1) ]     8 bytes each
 *                       │
 *                       ▼
 *                  [ x0 | y0 | x1 | y1 | ... | x(n-1) | y(n-1) ]          16 bytes a vertex
 *     vertex_counts ──► [ n0 | n1 | ... | n(m-1) ]                          4 bytes each
 *
 *   Closed implicitly: the last vertex connects to the first, which is not repeated. Vertex 0
 *   is the polygon's reference point: it turns and mirrors about it, and its translation is
 *   that of this point. Memory needed: 8·m + 4·m + 16·Σn bytes, all the caller's.
 *
 * Per-polygon input arrays (m = polygon_count elements each):
 *     rotation_steps, rotation_tolerances   double[m]   degrees
 *     flips, placement_groups (may be null) int32_t[m]
 *
 * Output arrays (m elements each, the caller's memory; written only as textile_nesting_api
 * says below):
 *     POLYGON_PLACED  int32_t[m]   1 placed, 0 not
 *     X_TRANSLATION   double[m]    move of vertex 0 after flip and rotation
 *     Y_TRANSLATION   double[m]
 *     ROTATION        double[m]    degrees, counterclockwise positive
 *     FLIP            int32_t[m]   0 none, 1 mirrored about the horizontal line through vertex
 *                                  0, 2 about the vertical line through it
 *     MARKER_LENGTH1, MARKER_LENGTH2, MARKER_YIELD: one double each, may be null
 *
 * NestConstraint (16 bytes), an array of constraint_count records:
 *     offset 0   int32_t type      constraint type code
 *     offset 4   (4 bytes padding)
 *     offset 8   void   *data      the type's data block, the caller's
 *
 * NestErrorDetails (24 bytes), the record handed to ERROR_MESSAGE (error_details.h):
 *     offset 0   int32_t code            catalogue code, 1 to 158
 *     offset 4   int32_t level           severity 0 (notice), 1, 5, 9
 *     offset 8   void  **arguments       argument_count pointers to blocks:
 *                                          int32_t, double or a NUL-terminated string, in the
 *                                          order the code's message format names
 *     offset 16  int32_t argument_count
 *     offset 20  (4 bytes padding)
 *   The record and its blocks belong to the engine and are valid only during the callback.
 *
 * NestMasterSetting (16 bytes):
 *     offset 0   int32_t id       1 to 9
 *     offset 4   (4 bytes padding)
 *     offset 8   double  value
 * ---------------------------------------------------------------------------------------------
 *
 * Owns the exported declarations; the request state is nesting_request.h, the error record and
 * its message export are in nestengine/foundation (error_details.h, error_catalogue.h).
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_NESTING_API_H
#define VESTAMO_NESTENGINE_PLACEMENT_NESTING_API_H

#include <stdint.h>

#include "nestengine/foundation/error_catalogue.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/nest_export.h"
#include "nestengine/foundation/nesting_constraints.h"

/* Values of the request's enumerated arguments */
enum NestSurfacePattern { NESTING_NO_PATTERN = 0, NESTING_STRIPES = 1, NESTING_CHECKS = 2 };
enum NestLayerType { NESTING_LAYER_OPEN = 0, NESTING_LAYER_F = 1, NESTING_LAYER_D = 2,
                     NESTING_LAYER_T = 3 };
enum NestMarkerCombi { NESTING_MARKER_COMBI_CHAIN = 0, NESTING_MARKER_COMBI_GEAR = 1,
                       NESTING_MARKER_COMBI_MIX = 2 };
enum NestDump { NESTING_DUMP_NONE = 0, NESTING_DUMP_ON_FAILURE = 1, NESTING_DUMP_THEN_RUN = 2,
                NESTING_DUMP_ONLY = 3 };

typedef struct NestConstraint {
  int32_t type;   /* constraint type code */
  void *data;     /* the type's data, the caller's */
} NestConstraint;

typedef struct NestMasterSetting {
  int32_t id;     /* 1 to 9 */
  double value;
} NestMasterSetting;

/*
 * Records of the constraint types that the engine does not read; their one use is the order
 * dump, which prints them field by field in this order. Polygon indices count from 0; points
 * are pairs of doubles (x, y).
 */
typedef struct PolygonHoleData {        /* 14 POLYGON_HOLE */
  int32_t polygon;
  double **holes;                       /* hole_count pointers, each to hole_counts[h] points */
  int32_t *hole_counts;
  int32_t hole_count;
} PolygonHoleData;

typedef struct PolygonDistanceData {    /* 16 POLYGON_DISTANCE */
  double global_distance[2];
} PolygonDistanceData;

typedef struct RotationToleranceData {  /* 19 ROTATION_TOLERANCE */
  double *steps;                        /* one value per polygon, degrees */
  int32_t count;
} RotationToleranceData;

typedef struct PolygonPairDistanceData { /* 2001 POLYGON_DISTANCE */
  double global_distance[2];
  double *pairs;                        /* may be null; else polygon_count x polygon_count pairs
                                           (a, b): the pair of polygons i and j at
                                           pairs[2 * (i * polygon_count + j)] */
} PolygonPairDistanceData;

typedef struct CutPlanningData {        /* 2003 CUT_PLANNING */
  int32_t group_count;
  char **group_names;                   /* may be null, or an entry null: the index is printed */
  int32_t *member_counts;               /* may be null with members: no member lists */
  int32_t **members;                    /* per group member_counts[g] polygon indices */
  int32_t material_count;
  char **material_names;                /* may be null, or an entry null */
  int32_t *entry_counts;                /* per material its entry count */
  double **entries;                     /* per material 3 * entry_counts[m] numbers */
  int32_t **demand;                     /* per group material_count values */
  int32_t **demand_deviation_under;
  int32_t **demand_deviation_over;
  double costs_fixed[2];
  double *costs_per_group;              /* 2 per group */
  int32_t marker_max;
  double marker_max_value;
  int32_t plies_max_num;
  double *group_areas;                  /* may be null; else group_count areas */
  double *marker_efficiencies;          /* may be null; else marker_max values */
} CutPlanningData;

typedef struct FixedRelativePositionData { /* 4003 FIXED_RELATIVE_POSITION */
  int32_t *polygons;
  double *points;                       /* one point per polygon */
  int32_t *flips;
  double *angles, *nx, *px, *ny, *py;
  int32_t count;
} FixedRelativePositionData;

typedef struct QualityZone {
  double *points;
  int32_t count;
  int32_t quality_level;
  int32_t index;                        /* the stencil (4005) or the surface (4006) */
} QualityZone;

typedef struct QualityZonesData {       /* 4005 STENCIL_QUALITY_ZONES, 4006 SURFACE_QUALITY_ZONES */
  QualityZone *zones;
  int32_t zone_count;
} QualityZonesData;

typedef struct RotationAngleData {      /* 4008 ROTATION_ANGLE */
  int32_t polygon_count;
  int32_t *interval_counts;             /* per polygon */
  double **intervals;                   /* per polygon 3 numbers per interval: left bound, right
                                           bound, step (degrees) */
} RotationAngleData;

typedef struct ContpackData {           /* 5001 CONTPACK */
  int32_t max_rotation_num;
  double container_length;
} ContpackData;

/* Callbacks; each may be null. */
typedef int32_t (*NestManualInterrupt)(void);  /* nonzero: stop, keep the best so far */
typedef int32_t (*NestIntermediateSolution)(const int32_t *pPlaced, const double *pX,
                                            const double *pY, const double *pRotation,
                                            const int32_t *pFlip, double length1,
                                            double length2, double yield);
/* ERROR_MESSAGE: NestErrorMessageCallback of error_details.h, told about each reported error. */

/*
 * One nesting request. Returns 0 on success, 1 on failure.
 *
 * The engine reads the input arrays and never writes them. It writes the five per-polygon
 * output arrays and the non-null length and yield outputs only after a placement has run
 * successfully (never in run mode 0, never after a failure). A request that fails the entry
 * checks (a required array missing, a vertex count below 1, a surface hole of fewer than three
 * vertices, a coordinate that is not finite, a count below 0 with data, DUMP outside 0 to 3)
 * is reported through ERROR_MESSAGE and returns 1 without touching anything else. With
 * polygon_count below 1 the request reports error 20 and returns 1 (with DUMP 3 it returns 0
 * after the dump, whatever the count). A request whose validation stops (a bad index or count
 * in a constraint record, a polygon or hole that cannot be repaired, an impossible variant) or
 * whose surface width is not above 0 returns 1 after its findings; corrected findings let it go
 * on. A request that fails after the engine was short of memory on its way reports error 9
 * (NEST_ERROR_OUT_OF_MEMORY, level 9, "Not enough memory available.") through ERROR_MESSAGE,
 * once, before it returns 1. Constraint records (nesting_constraints.h) are read only.
 */
NEST_EXPORT int32_t textile_nesting_api(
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
    double *MARKER_LENGTH1, double *MARKER_LENGTH2, double *MARKER_YIELD, int32_t DUMP);

/* The folder into which the order dump (".nst", ".dxf") and the error file (".err") of a
   request go. Null or "" sets none: no dump is written and the request reports so. The folder
   is the host's to choose and keep; files in it are created new and never overwritten.
   Returns 0, or 1 when the path is too long (the folder is then unset). */
NEST_EXPORT int32_t textile_nesting_set_dump_folder(const char *zFolder);

/* What a stored marker tells beyond its pieces' outlines: the supplier's fourth output. */
typedef struct NestStoredMarker {
  double width;               /* the surface width for which the marker was made */
  const char *const *codes;   /* per piece its configuration code; null, or a null entry:
                                 no code */
  const double *angles;       /* per piece the angle at which it lies in the marker, degrees,
                                 counterclockwise; null: every piece at 0 */
} NestStoredMarker;

/* Hands out the host's stored markers one at a time: per piece its outline as it lies in the
   marker (point arrays as the polygons above, vertex counts, the piece count) and the marker's
   record. Returns 0 when it delivered a marker, nonzero when it has no more. Everything it
   hands out stays the host's; the engine copies what it reads before the next call. */
typedef int32_t (*NestTemplateSupplier)(const double *const **pPolygons,
                                        const int32_t **pVertexCounts, int32_t *pPieceCount,
                                        NestStoredMarker *pMarker);

/* Registers the supplier of stored markers that a request with DB_ALGORITHM (constraint 2000,
   its int32 nonzero) is served from; null removes it. The engine starts from the best stored
   marker of the request's width, anneals it and returns it; without a supplier, or when none
   of its markers fits, the request fails with a message. Returns 0. */
NEST_EXPORT int32_t textile_nesting_set_template_supplier(NestTemplateSupplier supplier);

/* Switches for the following requests; each returns 0. */
NEST_EXPORT int32_t textile_nesting_api_set_mode(int32_t mode);  /* 1 runs the placement; any
                                                                    other value stops after
                                                                    validation and preparation */
/* Queues master setting 7 for the next full request: 1 lets the placement compact its best
   marker by annealing in the last three fifths of the allowed time (of more than a minute:
   in the last three fifths of every minute, each a round that goes on from the runs and keeps
   the shortest compacted marker), 0 switches that off. Only a request that asked for it
   compacts (the product presets alone do not); an allowed time below 4 s and PLAXOVAR_SM
   still switch it off. */
NEST_EXPORT int32_t textile_nesting_enable_compaction(int32_t on);
/* The longest surface the following requests may fill, in the units of their polygons: the
   host gives the length its request needs (a marker's longest length, a strip's estimate). 0
   gives back the length the library loads with (20000). A request whose pieces' area does not
   fit into the width times this length (twice it on a double layer) is refused at once with
   error 158, which names the length it would need. Returns 0, or 1 for a length that is
   negative or not finite (the setting then stays as it was). */
NEST_EXPORT int32_t textile_nesting_set_surface_length(double length);
NEST_EXPORT int32_t textile_nesting_enable_vertex_number_adaption(int32_t on);
/* Queues a master setting for the next full request (action 1; anything else is reported).
   Returns 0. */
NEST_EXPORT int32_t textile_nesting_master(int32_t action, const NestMasterSetting *pSetting);

#endif
