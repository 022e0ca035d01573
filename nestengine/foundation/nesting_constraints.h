/*
 * nesting_constraints.h: the constraint types of a nesting request and the layout of each
 * type's data record, as the host builds them (part of the engine's public interface, included
 * by nesting_api.h).
 *
 * A NestConstraint (nesting_api.h) names its type and points at its record; the record and
 * every array it points to stay the host's, and the engine copies what it keeps. Polygon
 * indices count from 0 in the request's polygon order; lengths are in the request's unit and
 * angles in degrees. Points are pairs of doubles (x, y); a "points" array of count points holds
 * 2 * count doubles.
 *
 * Types the engine reads, with their records; every other type is reported and skipped.
 *
 * Owns the declarations only; what each record becomes is constraint_translation.h.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_NESTING_CONSTRAINTS_H
#define VESTAMO_NESTENGINE_FOUNDATION_NESTING_CONSTRAINTS_H

#include <stdint.h>

enum NestConstraintType {
  SIMULT_ROTATION = 0,
  VARIANT = 1,
  LEFT_RIGHT = 2,
  OVLP_STENCILS = 3,
  PATTERN = 4,
  FOLD = 5,
  FIXED_POSITION = 7,
  STNCL_BASE_CONTOUR = 8,
  COMMON_STRIP = 9,
  IRREGULAR_SURFACE = 10,
  PATTERN_POSITION = 11,
  IRREGULAR_PATTERN = 12,
  GRAIN_LINE = 13,
  POLYGON_HOLE = 14,            /* not read */
  SPLICE_MARKS = 15,
  POLYGON_DISTANCE = 16,        /* not read */
  FIXED_STRIPE_FLIP_ROT_DEP = 17,
  DIRECTION_BIAS = 18,
  ROTATION_TOLERANCE = 19,      /* not read */
  DB_ALGORITHM = 2000,          /* record: one int32 */
  POLYGON_DISTANCE_2001 = 2001, /* not read */
  POLYGON_PROXIMITY = 2002,
  CUT_PLANNING = 2003,          /* not read */
  REMNANT_SHEET = 3000,
  REFERENCE_LENGTH = 4000,      /* record: one double */
  RANDOM_SEED = 4001,           /* record: one int32 */
  STENCIL_MARK = 4002,
  FIXED_RELATIVE_POSITION = 4003, /* not read */
  STENCIL_QUALITY_ZONES = 4005, /* not read */
  SURFACE_QUALITY_ZONES = 4006, /* not read */
  RESERVED_4007 = 4007,         /* record: five int32 */
  ROTATION_ANGLE = 4008,        /* not read */
  CONTPACK = 5001,              /* not read */
  OVERLAP_CALLBACK = 5003       /* record: OverlapCallbackData */
};

/* Kinds of a PATTERN constraint */
enum NestPatternKind { PATTERN_OS = 1, PATTERN_OSU = 2, PATTERN_O = 4, PATTERN_OU = 8,
                       PATTERN_S = 16 };

/* The legality test's question to the host: do polygon a at (angle a in degrees, translation
   x, y) and polygon b at its pose overlap? Nonzero: they do. */
typedef int32_t (*NestOverlapCallback)(int32_t polygon_a, double angle_a, double x_a,
                                       double y_a, int32_t polygon_b, double angle_b,
                                       double x_b, double y_b);

typedef struct SimultRotationData {
  int32_t *polygons;
  int32_t count;
} SimultRotationData;

typedef struct VariantData {
  int32_t base;
  int32_t *variants;
  int32_t count;
} VariantData;

typedef struct LeftRightData {
  int32_t left;
  int32_t right;
  int32_t always_symmetrical;
} LeftRightData;

typedef struct OvlpStencilsData {
  int32_t *polygons;
  int32_t count;
} OvlpStencilsData;

typedef struct PatternData {
  int32_t kind;            /* NestPatternKind */
  int32_t first, second;   /* polygon indices */
  double first_point[2];   /* a point of the first polygon */
  double second_point[2];  /* the matching point of the second */
  double direction;        /* 0.0 or 90.0 */
} PatternData;

typedef struct FoldData {
  int32_t polygon;
  int32_t where;           /* 0 to 4 */
  double y;                /* the fold's y-coordinate */
  int32_t when;            /* 0 to 2 */
} FoldData;

/* Deviations of 1e20 or more are unbounded. */
typedef struct FixedPositionData {
  int32_t polygon;
  double x, y;
  double nx, px, ny, py;
} FixedPositionData;

typedef struct StnclBaseContourData {
  int32_t polygon;
  double *contour;         /* count points */
  int32_t count;
} StnclBaseContourData;

typedef struct CommonStripData {
  int32_t *polygons;
  double *points;          /* one strip point per polygon */
  int32_t count;
  double vertical_strip_width;
  double horizontal_strip_width;
  int32_t direction;       /* 0, 1 or 2 */
  int32_t mirror;          /* 0, 1 or 2 */
  int32_t place_on_middle_allowed; /* 0 or 1 */
} CommonStripData;

/* From a start point of x 1e20 or more through finite points to an end point of x 1e20 or more. */
typedef struct IrregularSurfaceData {
  double *points;
  int32_t count;
} IrregularSurfaceData;

/* An offset component of 1e20 or more is none. */
typedef struct PatternPositionData {
  int32_t polygon;
  double point[2];
  double offset[2];
} PatternPositionData;

typedef struct IrregularPatternData {
  double **cross_points;   /* column_number pointers, each to row_number points */
  int32_t column_number;
  int32_t row_number;
} IrregularPatternData;

typedef struct GrainLineData {
  double *points;
  int32_t count;
  int32_t priority_grain_or_left_right;
} GrainLineData;

typedef struct SpliceMarksData {
  double max_splice_length;
  double max_splice_distance;
} SpliceMarksData;

/* Element k describes one allowed stripe of the polygon. */
typedef struct FixedStripeData {
  int32_t polygon;
  double *ymin;
  double *ymax;
  int32_t *flip;
  double *angle;           /* degrees */
  int32_t count;
} FixedStripeData;

typedef struct DirectionBiasData {
  int32_t mode;            /* 1 or 2 */
  double percent;          /* 0 to 100 */
} DirectionBiasData;

typedef struct PolygonProximityData {
  int32_t *polygons;
  int32_t count;
  double border_distance[2];
  double mid_distance[2];
  double strength;
} PolygonProximityData;

typedef struct RemnantSheetData {
  double *points;          /* the usable sheet */
  int32_t count;
} RemnantSheetData;

typedef struct StencilListData {
  int32_t *polygons;
  int32_t count;
} StencilListData;

typedef struct OverlapCallbackData {
  NestOverlapCallback callback;
} OverlapCallbackData;

#endif
