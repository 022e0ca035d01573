/*
 * order_dump.cpp: the order file, the DXF file and the error file of a request (order_dump.h).
 */
#include "nestengine/placement/order_dump.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/placement/nesting_main.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/request_validation.h"

/* Engine release, build and maker as the order file names them */
static const double DUMP_RELEASE = 3.5;
static const int32_t DUMP_BUILD = 3173;
static const char *const DUMP_MAKER = "Orrindel";
static const int32_t DUMP_NAME_LIMIT = 10000;  /* base names nest0000 to nest9999 */

// An empty string means dumping is off: api_dump_call_data then reports and returns 1, and
// write_error_file returns 0 without doing anything. The buffer keeps its value between requests
// until textile_nesting_set_dump_folder is called again.
static char g_dump_folder[4096] = "";
static int32_t nDumpCalls = 0;  /* the pz of the dump's reports */

int32_t textile_nesting_set_dump_folder(const char *zFolder) {
  // The old folder is cleared before the argument is looked at, so a null or overlong path leaves
  // dumping switched off instead of keeping the previous folder.
  g_dump_folder[0] = '\0';
  if (zFolder == nullptr) return 0;
  // The longest accepted path has 4096 - 32 - 1 = 4063 characters. With "/nest0000.nst" (13 more)
  // a dump path reaches 4076 characters, which fits the 4200-byte buffers that the callers of
  // dump_path use.
  if (strlen(zFolder) >= sizeof g_dump_folder - 32) return 1;
  snprintf(g_dump_folder, sizeof g_dump_folder, "%s", zFolder);
  return 0;
}

// Returns the static buffer itself, not a copy, so the text seen through the pointer changes with
// the next textile_nesting_set_dump_folder.
const char *dump_folder(void) { return g_dump_folder; }

/* Reports error 1 (free text) of the given level. */
static void report_dump(const char *zFunction, int32_t level, const char *zFormat, ...)
    __attribute__((format(printf, 3, 4)));
// Formats into a fixed buffer, where text longer than NEST_ERROR_TEXT_SIZE - 1 is cut off, then
// passes it on as one detail. The details must be begun before the string is added, and both must
// happen before they are fetched for the report.
static void report_dump(const char *zFunction, int32_t level, const char *zFormat, ...) {
  char zText[NEST_ERROR_TEXT_SIZE];
  va_list args;
  va_start(args, zFormat);
  vsnprintf(zText, sizeof zText, zFormat, args);
  va_end(args);
  error_details_begin(1, level);
  error_details_add_string(zText);
  report_error_details(zFunction, dl, nDumpCalls, error_details_get());
}

/* A number printed with zFormat, trailing zeros after the point removed (one digit kept). */
typedef struct TrimmedNumber {
  // Large enough for the biggest double: "%.10f" of a value near 1.8e308 takes 309 digits, a point
  // and 10 decimals, plus a sign and the terminator, 322 bytes in all.
  char z[400];
} TrimmedNumber;

// The buffer comes back by value, so several calls can stand in one fprintf without overwriting
// each other. The temporary dies at the end of the full expression: use .z right there and never
// store the pointer. With "%f", 3.5 prints as "3.500000" and becomes "3.5", and 2 becomes "2.0".
static TrimmedNumber trimmed(const char *zFormat, double value) {
  TrimmedNumber t;
  snprintf(t.z, sizeof t.z, zFormat, value);
  strip_trailing_zeros(t.z);
  return t;
}

/* A key padded to the width of the order file's keys, then ": ". */
static void put_key(FILE *f, const char *zKey) { fprintf(f, "%-24s : ", zKey); }

// Both runs of hashes are cut from the same 98-character string through "%.*s". The caller picks
// nBefore and nAfter so that the title line is as wide as the full lines: " SURFACE " has 9
// characters, and 38 + 9 + 51 = 98. A changed title needs new counts.
static void put_banner(FILE *f, const char *zTitle, int32_t nBefore, int32_t nAfter) {
  char zHashes[99];
  memset(zHashes, '#', 98);
  zHashes[98] = '\0';
  fprintf(f, "%s\n%.*s%s%.*s\n%s\n\n", zHashes, (int)nBefore, zHashes, zTitle, (int)nAfter,
          zHashes, zHashes);
}

/* Polygon references "i_1" joined with ",". */
static void put_polygon_list(FILE *f, const int32_t *aPolygons, int32_t n) {
  // The polygons 4, 7 and 9 give "4_1,7_1,9_1". A null array writes nothing, so the line keeps its
  // key with an empty value.
  for (int32_t i = 0; aPolygons && i < n; i++) fprintf(f, "%s%d_1", i ? "," : "", aPolygons[i]);
}

/* Points "x,y" ("%f") joined with ";". */
static void put_points(FILE *f, const double *aPoints, int32_t n) {
  // n counts points, so aPoints must hold 2n doubles. The numbers keep their six decimals here,
  // unlike in put_trimmed_points.
  for (int32_t i = 0; aPoints && i < n; i++)
    fprintf(f, "%s%f,%f", i ? ";" : "", aPoints[2 * i], aPoints[2 * i + 1]);
}

/* Points "x,y", each "%f" trimmed, joined with ";". */
static void put_trimmed_points(FILE *f, const double *aPoints, int32_t n) {
  // Takes the same layout as put_points: 2n doubles, and nothing is written for a null array.
  for (int32_t i = 0; aPoints && i < n; i++)
    fprintf(f, "%s%s,%s", i ? ";" : "", trimmed("%f", aPoints[2 * i]).z,
            trimmed("%f", aPoints[2 * i + 1]).z);
}

// zFormat goes to fprintf as it is, so it must contain exactly one conversion for a double. The
// comma is written separately because the format is the caller's.
static void put_doubles(FILE *f, const char *zFormat, const double *aValues, int32_t n) {
  for (int32_t i = 0; aValues && i < n; i++) {
    if (i) fputc(',', f);
    fprintf(f, zFormat, aValues[i]);
  }
}

static void put_ints(FILE *f, const int32_t *aValues, int32_t n) {
  for (int32_t i = 0; aValues && i < n; i++) fprintf(f, "%s%d", i ? "," : "", aValues[i]);
}

/* A name, or the index when there is none. */
static void put_name_or_index(FILE *f, char *const *azNames, int32_t i) {
  // The index also stands in for a single null entry in an otherwise present name array.
  if (azNames && azNames[i]) fputs(azNames[i], f);
  else fprintf(f, "%d", i);
}

// The texts are padded to six characters to fill the FLIP column of the stencil table. Null marks
// an unknown flip, for which put_order_file writes ERROR and reports the value.
static const char *flip_text(int32_t flip) {
  switch (flip) {
    case 0: return "  N   ";
    case 1: return "  X   ";
    case 2: return "  Y   ";
    case 3: return " XY   ";
    case -1: return " -X   ";
    case -2: return " -Y   ";
    default: return nullptr;
  }
}

// Null means the type is unknown, and put_order_file then never reaches put_constraint_body. A new
// constraint type therefore needs an entry here as well as a case there.
static const char *constraint_name(int32_t type) {
  switch (type) {
    case SIMULT_ROTATION: return "SIMULT_ROTATION";
    case VARIANT: return "VARIANT";
    case LEFT_RIGHT: return "LEFT_RIGHT";
    case OVLP_STENCILS: return "OVLP_STENCILS";
    case PATTERN: return "PATTERN";
    case FOLD: return "FOLD";
    case FIXED_POSITION: return "FIXED_POSITION";
    case STNCL_BASE_CONTOUR: return "STNCL_BASE_CONTOUR";
    case COMMON_STRIP: return "COMMON_STRIP";
    case IRREGULAR_SURFACE: return "IRREGULAR_SURFACE";
    case PATTERN_POSITION: return "PATTERN_POSITION";
    case IRREGULAR_PATTERN: return "IRREGULAR_PATTERN";
    case GRAIN_LINE: return "GRAIN_LINE";
    case POLYGON_HOLE: return "POLYGON_HOLE";
    case SPLICE_MARKS: return "SPLICE_MARKS";
    case POLYGON_DISTANCE: return "POLYGON_DISTANCE";
    case FIXED_STRIPE_FLIP_ROT_DEP: return "FIXED_STRIPE_FLIP_ROT_DEP";
    case ROTATION_TOLERANCE: return "ROTATION_TOLERANCE";
    // Printed under the same name as POLYGON_DISTANCE. In the order file the two differ only by
    // the DISTANCE lines that this type may add after GLOBAL DISTANCE.
    case POLYGON_DISTANCE_2001: return "POLYGON_DISTANCE";
    case POLYGON_PROXIMITY: return "POLYGON_PROXIMITY";
    case CUT_PLANNING: return "CUT_PLANNING";
    case REMNANT_SHEET: return "REMNANT_SHEET";
    case RANDOM_SEED: return "RANDOM_SEED";
    case FIXED_RELATIVE_POSITION: return "FIXED_RELATIVE_POSITION";
    case STENCIL_QUALITY_ZONES: return "STENCIL_QUALITY_ZONES";
    case SURFACE_QUALITY_ZONES: return "SURFACE_QUALITY_ZONES";
    case ROTATION_ANGLE: return "ROTATION_ANGLE";
    case CONTPACK: return "CONTPACK";
    default: return nullptr;
  }
}

// Writes groups, materials, the three demand tables, costs, marker limits and the optional area
// and efficiency lists, in that order. Most arrays may be null: some then drop their lines, others
// leave the line with its key and name only.
static void put_cut_planning(FILE *f, const CutPlanningData *p) {
  if (p->members && p->member_counts) {
    for (int32_t g = 0; g < p->group_count; g++) {
      put_key(f, "GROUP");
      put_name_or_index(f, p->group_names, g);
      fprintf(f, ",%d", p->member_counts[g]);
      // A group with a null member list still gets its line with the count from member_counts,
      // just without members after it.
      for (int32_t m = 0; p->members[g] && m < p->member_counts[g]; m++)
        fprintf(f, ",%d_1", p->members[g][m]);
      fputc('\n', f);
    }
  }
  for (int32_t m = 0; m < p->material_count; m++) {
    // Without entry counts the material is written with 0 entries, which also keeps the loop below
    // from reading entries of unknown length.
    int32_t nEntries = p->entry_counts ? p->entry_counts[m] : 0;
    put_key(f, "MATERIAL");
    put_name_or_index(f, p->material_names, m);
    fprintf(f, ",%d", nEntries);
    // Each entry is three consecutive doubles: entry 1 of a material is read from the elements 3,
    // 4 and 5.
    for (int32_t e = 0; p->entries && p->entries[m] && e < nEntries; e++)
      fprintf(f, ",%s,%s,%s", trimmed("%f", p->entries[m][3 * e]).z,
              trimmed("%f", p->entries[m][3 * e + 1]).z, trimmed("%f", p->entries[m][3 * e + 2]).z);
    fputc('\n', f);
  }
  const char *const azDemandKeys[3] = {"DEMAND", "DEMAND DEVIATION UNDER",
                                       "DEMAND DEVIATION OVER"};
  int32_t **const aaDemands[3] = {p->demand, p->demand_deviation_under, p->demand_deviation_over};
  // One table is finished for all groups before the next begins. With 2 groups that gives two
  // DEMAND lines, then two for the deviation under and two for the deviation over.
  for (int32_t pass = 0; pass < 3; pass++) {
    for (int32_t g = 0; g < p->group_count; g++) {
      put_key(f, azDemandKeys[pass]);
      put_name_or_index(f, p->group_names, g);
      // A missing table or row only drops the numbers. The key and the group name are still
      // written, so the number of demand lines is always three times the group count.
      for (int32_t m = 0; aaDemands[pass] && aaDemands[pass][g] && m < p->material_count; m++)
        fprintf(f, ",%d", aaDemands[pass][g][m]);
      fputc('\n', f);
    }
  }
  put_key(f, "COSTS FIXED");
  fprintf(f, "%s,%s\n", trimmed("%f", p->costs_fixed[0]).z, trimmed("%f", p->costs_fixed[1]).z);
  // Two doubles per group: group g uses the elements 2g and 2g + 1.
  for (int32_t g = 0; p->costs_per_group && g < p->group_count; g++) {
    put_key(f, "COSTS PER GROUP");
    put_name_or_index(f, p->group_names, g);
    fprintf(f, ",%s,%s\n", trimmed("%f", p->costs_per_group[2 * g]).z,
            trimmed("%f", p->costs_per_group[2 * g + 1]).z);
  }
  put_key(f, "MARKER MAX");
  fprintf(f, "%d,%s\n", p->marker_max, trimmed("%f", p->marker_max_value).z);
  put_key(f, "PLIES MAX NUM");
  fprintf(f, "%d\n", p->plies_max_num);
  // The first area is printed outside the loop to get the commas right, so the group count has to
  // be tested for at least one element first.
  if (p->group_areas && p->group_count > 0) {
    put_key(f, "GROUP AREA");
    fputs(trimmed("%f", p->group_areas[0]).z, f);
    for (int32_t g = 1; g < p->group_count; g++)
      fprintf(f, ",%s", trimmed("%f", p->group_areas[g]).z);
    fputc('\n', f);
  }
  // marker_max is also the length of the efficiency array, which must hold that many values. At 0
  // or below the line is left out.
  if (p->marker_efficiencies && p->marker_max > 0) {
    put_key(f, "MARKER EFFICIENCY");
    fputs(trimmed("%f", p->marker_efficiencies[0]).z, f);
    for (int32_t k = 1; k < p->marker_max; k++)
      fprintf(f, ",%s", trimmed("%f", p->marker_efficiencies[k]).z);
    fputc('\n', f);
  }
}

/* The lines of one constraint after its name line. */
static void put_constraint_body(FILE *f, int32_t type, const void *pData, int32_t polygon_count,
                                double y_rapport) {
  // The type alone decides which struct pData is cast to, so the two must belong together. pData
  // must not be null; put_order_file tests that before the call. polygon_count serves only
  // POLYGON_DISTANCE_2001, and y_rapport only IRREGULAR_PATTERN.
  switch (type) {
    case SIMULT_ROTATION:
    case OVLP_STENCILS: {
      // Both types are read through the same struct and printed alike; only the CONSTRAINT line
      // above tells them apart.
      const SimultRotationData *p = (const SimultRotationData *)pData;
      put_key(f, "NAMES");
      put_polygon_list(f, p->polygons, p->count);
      fputc('\n', f);
      break;
    }
    case VARIANT: {
      const VariantData *p = (const VariantData *)pData;
      put_key(f, "ORIGINAL");
      fprintf(f, "%d_1\n", p->base);
      put_key(f, "VARIANTS");
      put_polygon_list(f, p->variants, p->count);
      fputc('\n', f);
      break;
    }
    case LEFT_RIGHT: {
      const LeftRightData *p = (const LeftRightData *)pData;
      put_key(f, "NAMES");
      fprintf(f, "%d_1,%d_1\n", p->left, p->right);
      put_key(f, "ALWAYS SYMMETRICAL");
      fprintf(f, "%d\n", p->always_symmetrical);
      break;
    }
    case PATTERN: {
      const PatternData *p = (const PatternData *)pData;
      // Stays null for an unknown kind. That is reported, the TYPE line says ERROR, and the rest
      // of the constraint is still written.
      const char *zKind = nullptr;
      switch (p->kind) {
        case PATTERN_OS: zKind = "os"; break;
        case PATTERN_OSU: zKind = "osu"; break;
        case PATTERN_O: zKind = "o"; break;
        case PATTERN_OU: zKind = "ou"; break;
        case PATTERN_S: zKind = "s"; break;
        default:
          report_dump("api_dump_call_data", 5, "Pattern constraint type '%d' unknown.", p->kind);
      }
      put_key(f, "TYPE");
      fprintf(f, "%s\n", zKind ? zKind : "ERROR");
      put_key(f, "NAMES");
      fprintf(f, "%d_1,%d_1\n", p->first, p->second);
      put_key(f, "POINTS");
      fprintf(f, "(%f,%f),(%f,%f)\n", p->first_point[0], p->first_point[1], p->second_point[0],
              p->second_point[1]);
      put_key(f, "DIRECTION");
      fprintf(f, "%f\n", p->direction);
      break;
    }
    case FOLD: {
      const FoldData *p = (const FoldData *)pData;
      // The index is the code in the data: where 3 prints "t" and when 2 prints "e". Both codes
      // are range-checked before they index the tables, and a value outside is written as ERROR
      // and reported.
      static const char *const azWhere[5] = {"c", "u", "a", "t", "b"};
      static const char *const azWhen[3] = {"n", "a", "e"};
      put_key(f, "NAME");
      fprintf(f, "%d_1\n", p->polygon);
      put_key(f, "WHERE");
      if (p->where >= 0 && p->where <= 4) {
        fprintf(f, "%s\n", azWhere[p->where]);
      } else {
        fputs("ERROR\n", f);
        report_dump("api_dump_call_data", 5, "Fold constraint 'where-info' '%d' unknown.",
                    p->where);
      }
      put_key(f, "Y");
      fprintf(f, "%s\n", trimmed("%f", p->y).z);
      put_key(f, "WHEN");
      if (p->when >= 0 && p->when <= 2) {
        fprintf(f, "%s\n", azWhen[p->when]);
      } else {
        fputs("ERROR\n", f);
        report_dump("api_dump_call_data", 5, "Fold constraint 'when-info' '%d' unknown.",
                    p->when);
      }
      break;
    }
    case FIXED_POSITION: {
      const FixedPositionData *p = (const FixedPositionData *)pData;
      put_key(f, "NAME");
      fprintf(f, "%d_1\n", p->polygon);
      put_key(f, "POS");
      fprintf(f, "(%f,%f)\n", p->x, p->y);
      put_key(f, "NX");
      fprintf(f, "%f\n", p->nx);
      put_key(f, "PX");
      fprintf(f, "%f\n", p->px);
      put_key(f, "NY");
      fprintf(f, "%f\n", p->ny);
      put_key(f, "PY");
      fprintf(f, "%f\n", p->py);
      break;
    }
    case STNCL_BASE_CONTOUR: {
      const StnclBaseContourData *p = (const StnclBaseContourData *)pData;
      put_key(f, "NAME");
      fprintf(f, "%d_1\n", p->polygon);
      put_key(f, "CONTOUR");
      put_points(f, p->contour, p->count);
      fputc('\n', f);
      break;
    }
    case COMMON_STRIP: {
      const CommonStripData *p = (const CommonStripData *)pData;
      put_key(f, "NAMES");
      put_polygon_list(f, p->polygons, p->count);
      fputc('\n', f);
      put_key(f, "POINTS");
      put_points(f, p->points, p->count);
      fputc('\n', f);
      put_key(f, "VERTICAL STRIP WIDTH");
      fprintf(f, "%f\n", p->vertical_strip_width);
      put_key(f, "HORIZONTAL STRIP WIDTH");
      fprintf(f, "%f\n", p->horizontal_strip_width);
      put_key(f, "DIRECTION");
      fprintf(f, "%d\n", p->direction);
      put_key(f, "MIRROR");
      fprintf(f, "%d\n", p->mirror);
      put_key(f, "PLACE ON MIDDLE ALLOWED");
      fprintf(f, "%d\n", p->place_on_middle_allowed);
      break;
    }
    case IRREGULAR_SURFACE:
    case REMNANT_SHEET: {
      // A remnant sheet is read through the same struct as an irregular surface, a single contour.
      const IrregularSurfaceData *p = (const IrregularSurfaceData *)pData;
      put_key(f, "CONTOUR");
      put_points(f, p->points, p->count);
      fputc('\n', f);
      break;
    }
    case PATTERN_POSITION: {
      const PatternPositionData *p = (const PatternPositionData *)pData;
      put_key(f, "NAME");
      fprintf(f, "%d_1\n", p->polygon);
      put_key(f, "POINT");
      fprintf(f, "(%f,%f)\n", p->point[0], p->point[1]);
      put_key(f, "OFFSET");
      fprintf(f, "(%f,%f)\n", p->offset[0], p->offset[1]);
      break;
    }
    case IRREGULAR_PATTERN: {
      const IrregularPatternData *p = (const IrregularPatternData *)pData;
      put_key(f, "CROSS POINTS");
      // Without a positive y rapport, or without points, the line keeps its key with an empty
      // value; the column and row numbers follow in either case.
      if (y_rapport > 0.0 && p->cross_points) {
        // Counts over all columns, so the separator stays right across column ends and when a
        // column pointer is null and skipped. 2 columns of 3 rows give six points, all of column 0
        // first.
        int32_t nPrinted = 0;
        for (int32_t c = 0; c < p->column_number; c++) {
          for (int32_t r = 0; p->cross_points[c] && r < p->row_number; r++)
            fprintf(f, "%s%f,%f", nPrinted++ ? ";" : "", p->cross_points[c][2 * r],
                    p->cross_points[c][2 * r + 1]);
        }
      }
      fputc('\n', f);
      put_key(f, "COLUMN NUMBER");
      fprintf(f, "%d\n", p->column_number);
      put_key(f, "ROW NUMBER");
      fprintf(f, "%d\n", p->row_number);
      break;
    }
    case GRAIN_LINE: {
      const GrainLineData *p = (const GrainLineData *)pData;
      put_key(f, "GRAIN LINE");
      put_points(f, p->points, p->count);
      fputc('\n', f);
      put_key(f, "PRIORITY GRAIN OR LEFT RIGHT");
      fprintf(f, "%d\n", p->priority_grain_or_left_right);
      break;
    }
    case POLYGON_HOLE: {
      const PolygonHoleData *p = (const PolygonHoleData *)pData;
      put_key(f, "NAME");
      // The polygon is written as a bare index here, without the "_1" that most other constraints
      // append. FIXED_STRIPE_FLIP_ROT_DEP does the same.
      fprintf(f, "%d\n", p->polygon);
      for (int32_t h = 0; p->holes && p->hole_counts && h < p->hole_count; h++) {
        put_key(f, "HOLE");
        put_points(f, p->holes[h], p->hole_counts[h]);
        fputc('\n', f);
      }
      break;
    }
    case SPLICE_MARKS: {
      const SpliceMarksData *p = (const SpliceMarksData *)pData;
      put_key(f, "MAX SPLICE LENGTH");
      fprintf(f, "%f\n", p->max_splice_length);
      put_key(f, "MAX SPLICE DISTANCE");
      fprintf(f, "%f\n", p->max_splice_distance);
      break;
    }
    case POLYGON_DISTANCE: {
      const PolygonDistanceData *p = (const PolygonDistanceData *)pData;
      put_key(f, "GLOBAL DISTANCE");
      fprintf(f, "(%f,%f)\n", p->global_distance[0], p->global_distance[1]);
      break;
    }
    case FIXED_STRIPE_FLIP_ROT_DEP: {
      const FixedStripeData *p = (const FixedStripeData *)pData;
      put_key(f, "NAME");
      fprintf(f, "%d\n", p->polygon);
      // The four lists of this constraint run in parallel and share p->count. Element i of each
      // belongs to the same stripe entry, so their lengths must agree.
      put_key(f, "YMIN");
      put_doubles(f, "%.6f", p->ymin, p->count);
      fputc('\n', f);
      put_key(f, "YMAX");
      put_doubles(f, "%.6f", p->ymax, p->count);
      fputc('\n', f);
      put_key(f, "FLIP");
      put_ints(f, p->flip, p->count);
      fputc('\n', f);
      put_key(f, "ANGLE");
      put_doubles(f, "%.6f", p->angle, p->count);
      fputc('\n', f);
      break;
    }
    case ROTATION_TOLERANCE: {
      const RotationToleranceData *p = (const RotationToleranceData *)pData;
      put_key(f, "ROTATION TOLERANCE STEP");
      for (int32_t i = 0; p->steps && i < p->count; i++)
        fprintf(f, "%s%s", i ? "," : "", trimmed("%f", p->steps[i]).z);
      fputc('\n', f);
      break;
    }
    case POLYGON_DISTANCE_2001: {
      const PolygonPairDistanceData *p = (const PolygonPairDistanceData *)pData;
      put_key(f, "GLOBAL DISTANCE");
      fprintf(f, "(%f,%f)\n", p->global_distance[0], p->global_distance[1]);
      if (p->pairs && polygon_count >= 2) {
        // Only pairs with j < i are visited, so each pair is written once, from the lower triangle
        // of a polygon_count by polygon_count matrix. Values stored above the diagonal are not
        // read.
        for (int32_t i = 1; i < polygon_count; i++) {
          for (int32_t j = 0; j < i; j++) {
            // Each matrix cell holds two doubles. With 4 polygons, the pair (2,1) is cell 2 * 4 +
            // 1 = 9 and starts at element 18. The casts come before the multiplication, so the
            // index is not computed in 32 bits.
            const double *pPair = p->pairs + 2 * ((size_t)i * (size_t)polygon_count + (size_t)j);
            double a = pPair[0], b = pPair[1];
            // A pair is written as soon as one of its two distances lies strictly between 0 and
            // 1e20, and then both are printed. (0, 5) gives a line, while (0, 0) and (1e20, 1e20)
            // do not.
            if ((a > 0.0 && a < 1e20) || (b > 0.0 && b < 1e20)) {
              put_key(f, "DISTANCE");
              fprintf(f, "(%d,%d)(%f,%f)\n", i, j, a, b);
            }
          }
        }
      }
      break;
    }
    case POLYGON_PROXIMITY: {
      const PolygonProximityData *p = (const PolygonProximityData *)pData;
      put_key(f, "NAMES");
      put_polygon_list(f, p->polygons, p->count);
      fputc('\n', f);
      put_key(f, "BORDER DISTANCE");
      fprintf(f, "(%f,%f)\n", p->border_distance[0], p->border_distance[1]);
      put_key(f, "MID DISTANCE");
      fprintf(f, "(%f,%f)\n", p->mid_distance[0], p->mid_distance[1]);
      put_key(f, "STRENGTH");
      fprintf(f, "%f\n", p->strength);
      break;
    }
    case CUT_PLANNING:
      put_cut_planning(f, (const CutPlanningData *)pData);
      break;
    case RANDOM_SEED:
      put_key(f, "RANDOM SEED");
      // The data pointer of this type points straight at one int32_t, not at a struct.
      fprintf(f, "%d\n", *(const int32_t *)pData);
      break;
    case FIXED_RELATIVE_POSITION: {
      const FixedRelativePositionData *p = (const FixedRelativePositionData *)pData;
      put_key(f, "NAMES");
      put_polygon_list(f, p->polygons, p->count);
      fputc('\n', f);
      put_key(f, "POS");
      put_points(f, p->points, p->count);
      fputc('\n', f);
      put_key(f, "FLIP");
      put_ints(f, p->flips, p->count);
      fputc('\n', f);
      // The keys and the value arrays are matched by position, so they must be changed together.
      // An array that is null leaves its key with an empty value.
      const char *const azKeys[5] = {"ANGLE", "NX", "PX", "NY", "PY"};
      const double *const aaValues[5] = {p->angles, p->nx, p->px, p->ny, p->py};
      for (int32_t k = 0; k < 5; k++) {
        put_key(f, azKeys[k]);
        put_doubles(f, "%f", aaValues[k], p->count);
        fputc('\n', f);
      }
      break;
    }
    case STENCIL_QUALITY_ZONES:
    case SURFACE_QUALITY_ZONES: {
      const QualityZonesData *p = (const QualityZonesData *)pData;
      for (int32_t z = 0; p->zones && z < p->zone_count; z++) {
        const QualityZone *pZone = &p->zones[z];
        put_key(f, "QZONE");
        put_trimmed_points(f, pZone->points, pZone->count);
        fputc('\n', f);
        put_key(f, "QUALITY LEVEL");
        fprintf(f, "%d\n", pZone->quality_level);
        // Both zone types share one struct, and pZone->index refers to a stencil or to a surface
        // depending on the constraint type.
        put_key(f, type == STENCIL_QUALITY_ZONES ? "STENCIL INDEX" : "SURFACE INDEX");
        fprintf(f, "%d\n", pZone->index);
      }
      break;
    }
    case ROTATION_ANGLE: {
      const RotationAngleData *p = (const RotationAngleData *)pData;
      // The bound is the count stored in the constraint, not the polygon_count parameter.
      for (int32_t i = 0; p->interval_counts && p->intervals && i < p->polygon_count; i++) {
        char zKey[32];
        // The index is padded to three places so that the keys line up: polygon 7 gives
        // "LG,RG,STEP [  7]".
        snprintf(zKey, sizeof zKey, "LG,RG,STEP [%3d]", i);
        put_key(f, zKey);
        for (int32_t k = 0; p->intervals[i] && k < p->interval_counts[i]; k++) {
          // Three doubles per interval, the two limits and then the step. The intervals -5 to 5
          // with step 1 and 175 to 185 with step 1 print as "[-5.0,5.0],1.0;[175.0,185.0],1.0".
          const double *pInterval = p->intervals[i] + 3 * k;
          fprintf(f, "%s[%s,%s],%s", k ? ";" : "", trimmed("%f", pInterval[0]).z,
                  trimmed("%f", pInterval[1]).z, trimmed("%f", pInterval[2]).z);
        }
        fputc('\n', f);
      }
      break;
    }
    case CONTPACK: {
      const ContpackData *p = (const ContpackData *)pData;
      put_key(f, "MAX ROTATION NUM");
      fprintf(f, "%d\n", p->max_rotation_num);
      put_key(f, "CONTAINER LENGTH");
      fprintf(f, "%f\n", p->container_length);
      break;
    }
    // Not reached from put_order_file, because each type that constraint_name knows has a case
    // above.
    default:
      break;
  }
}

/* The request as the dump prints it. */
typedef struct DumpRequest {
  // The pointers are borrowed from the caller's arguments for the length of one dump.
  // api_dump_call_data fills the struct by position, so a field that is added or moved here must
  // be added or moved in that initializer too.
  const double *const *polygons;
  const int32_t *vertex_counts;
  const double *rotation_steps;
  const int32_t *flips;
  const double *rotation_tolerances;
  const int32_t *placement_groups;
  int32_t polygon_count;
  double surface_width;
  int32_t surface_pattern;
  double x_rapport, y_rapport, x_rapport_offset, y_rapport_offset;
  int32_t layer_type, length_option;
  const double *const *surface_holes;
  const int32_t *surface_hole_counts;
  int32_t surface_hole_count;
  int32_t product_type, product_pieces, marker_combi_type;
  double allowed_time, termination_yield;
  const NestConstraint *constraints;
  int32_t constraint_count;
  // The order must match the labels of azCaller in put_order_file, which are paired with these
  // pointers by index.
  const void *apCaller[11];  /* the caller's pointers, printed only as set or null */
  int32_t dump;
} DumpRequest;

// Writes the sections from the stencil set to the debug lines in a fixed order. A code it does not
// know never stops the file: the spot is marked ERROR, the value is reported at level 5, and
// writing goes on. zDxf is the bare file name, without the folder, because the order file names
// "." as the stencil directory.
static void put_order_file(FILE *f, const DumpRequest *r, const char *zBase, const char *zDxf) {
  fputs("# NESTING ORDER FORMAT 1.0 (don't change this line)\n\n", f);
  fprintf(f, "# ORDER NAME  : %s\n\n", zBase);
  fprintf(f,
          "# DESCRIPTION : Dump file generated by textile nesting module (release %s%s, build "
          "%d, %s).\n\n",
          trimmed("%f", DUMP_RELEASE).z, "", DUMP_BUILD, DUMP_MAKER);

  put_banner(f, " STENCIL SET ", 35, 50);
  fputs("STENCIL SET DIRECTORY    : .\nSTENCIL SET FILE FORMAT  : DXF\n\nSTENCIL SET BEGIN\n\n", f);
  fputs("POS TYPE FILE                 NAME                 NUMBER FLIP  ANGLE       TOL       PG\n"
        "--- ---- ----                 ----                 ------ ----  -----       ---       --\n",
        f);
  for (int32_t i = 0; i < r->polygon_count; i++) {
    char zPolygon[32];
    // This must be the block name that put_dxf_file writes for the same index, since it is the
    // only link between a table row and its outline.
    snprintf(zPolygon, sizeof zPolygon, "POLYGON%d", i);
    fprintf(f, "%3d  XX  %-20s %-20s    1   ", i, zDxf, zPolygon);
    const char *zFlip = flip_text(r->flips[i]);
    if (zFlip) {
      fputs(zFlip, f);
    } else {
      fputs("ERROR", f);
      report_dump("api_dump_call_data", 5, "Flip value '%d' unknown for polygon '%d'.",
                  r->flips[i], i);
    }
    // The number is trimmed first and then padded to ten characters, so the columns stay aligned:
    // 90 prints as "90.0000000", becomes "90.0" and is followed by six blanks of padding.
    fprintf(f, "%-10s ", trimmed("%10.7f", r->rotation_steps[i]).z);
    fprintf(f, "%-10s ", trimmed("%10.7f", r->rotation_tolerances[i]).z);
    // The group array may be null; each polygon is then listed in group 1.
    if (r->placement_groups) fprintf(f, "%2d ", r->placement_groups[i]);
    else fputs(" 1 ", f);
    fputc('\n', f);
  }
  fputs("\nSTENCIL SET END\n\n\n", f);

  put_banner(f, " SURFACE ", 38, 51);
  fprintf(f, "SURFACE WIDTH            : %s\n", trimmed("%.10f", r->surface_width).z);
  static const char *const azPattern[3] = {"U", "S", "K"};
  // The range is tested before the value indexes the letter table, as for the layer type and the
  // marker combi type below.
  if (r->surface_pattern >= 0 && r->surface_pattern <= 2) {
    fprintf(f, "SURFACE PATTERN          : %s\n", azPattern[r->surface_pattern]);
  } else {
    fputs("SURFACE PATTERN          : ERROR\n", f);
    report_dump("api_dump_call_data", 5, "Surface pattern type '%d' unknown.",
                r->surface_pattern);
  }
  fprintf(f, "X-RAPPORT                : %s\n", trimmed("%.10f", r->x_rapport).z);
  fprintf(f, "Y-RAPPORT                : %s\n", trimmed("%.10f", r->y_rapport).z);
  fprintf(f, "X-RAPPORT OFFSET         : %s\n", trimmed("%.10f", r->x_rapport_offset).z);
  fprintf(f, "Y-RAPPORT OFFSET         : %s\n", trimmed("%.10f", r->y_rapport_offset).z);
  static const char *const azLayer[4] = {"O", "F", "D", "T"};
  if (r->layer_type >= 0 && r->layer_type <= 3) {
    fprintf(f, "LAYER TYPE               : %s\n", azLayer[r->layer_type]);
  } else {
    fputs("LAYER TYPE               : ERROR\n", f);
    report_dump("api_dump_call_data", 5, "Layer type '%d' unknown.", r->layer_type);
  }
  fprintf(f, "LENGTH OPTION            : %d\n", r->length_option);
  // The hole arrays are touched only when the count is above 0, so they may be null for a surface
  // without holes.
  for (int32_t h = 0; h < r->surface_hole_count; h++) {
    fputs("SURFACE HOLE             : ", f);
    put_trimmed_points(f, r->surface_holes[h], r->surface_hole_counts[h]);
    fputc('\n', f);
  }
  fputs("\n\n", f);

  put_banner(f, " PRODUCT INFORMATION ", 32, 45);
  const char *zProduct = product_type_name(r->product_type);
  fprintf(f, "PRODUCT TYPE             : %s\n", zProduct ? zProduct : "ERROR");
  if (!zProduct)
    report_dump("api_dump_call_data", 5, "Product type '%d' unknown.", r->product_type);
  fprintf(f, "NUMBER OF PRODUCT PIECES : %d\n\n\n", r->product_pieces);

  put_banner(f, " MARKER ", 37, 53);
  static const char *const azCombi[3] = {"C", "G", "M"};
  if (r->marker_combi_type >= 0 && r->marker_combi_type <= 2) {
    fprintf(f, "MARKER COMBI TYPE        : %s\n", azCombi[r->marker_combi_type]);
  } else {
    fputs("MARKER COMBI TYPE        : ERROR\n", f);
    report_dump("api_dump_call_data", 5, "Marker combi type '%d' unknown.",
                r->marker_combi_type);
  }
  fputs("\n\n", f);

  put_banner(f, " OPTIMIZATION INFORMATION ", 30, 42);
  fprintf(f, "ALLOWED TIME             : %.3f\n", r->allowed_time);
  fprintf(f, "TERMINATION YIELD        : %f\n\n\n", r->termination_yield);

  put_banner(f, " CONSTRAINTS ", 36, 49);
  for (int32_t c = 0; c < r->constraint_count; c++) {
    const NestConstraint *pConstraint = &r->constraints[c];
    const char *zName = constraint_name(pConstraint->type);
    // An unknown type is reported and leaves only lines starting with "#", so no CONSTRAINT key is
    // written for it. The loop then goes on with the next constraint.
    if (!zName) {
      report_dump("api_dump_call_data", 5, "Constraint type '%d' in constraint %d unknown. Ignoring ...",
                  pConstraint->type, c);
      fprintf(f, "# UNKNOWN_CONSTRAINT\n# INDEX : %d\n# TYPE : %d\n# ERROR\n", c,
              pConstraint->type);
    } else {
      put_key(f, "CONSTRAINT");
      fprintf(f, "%s\n", zName);
      // put_constraint_body reads through the pointer without testing it, so null must be caught
      // here. The CONSTRAINT line is already written by then and stays in the file.
      if (pConstraint->data) {
        put_constraint_body(f, pConstraint->type, pConstraint->data, r->polygon_count,
                            r->y_rapport);
      } else {
        fputs("# ERROR\n", f);
        report_dump("api_dump_call_data", 5, "Constraint %d of type '%d' has no data.", c,
                    pConstraint->type);
      }
    }
    fputc('\n', f);
  }
  fputs("\n\n", f);

  put_banner(f, " DEBUGGING ", 37, 50);
  // The value of the key is always 0; the DUMP value that the caller passed appears only after the
  // "#".
  fprintf(f, "DUMP                     : 0 # %d\n\n", r->dump);
  // Paired by index with r->apCaller, so the labels must stay in the order in which
  // api_dump_call_data fills that array.
  static const char *const azCaller[11] = {
      "POLYGON_PLACED       ", "X_TRANSLATION        ", "Y_TRANSLATION        ",
      "ROTATION             ", "FLIP                 ", "MARKER_LENGTH1       ",
      "MARKER_LENGTH2       ", "MARKER_YIELD         ", "MANUAL_INTERRUPT     ",
      "INTERMEDIATE_SOLUTION", "ERROR_MESSAGE        "};
  for (int32_t k = 0; k < 11; k++)
    fprintf(f, "# (DEBUG-INFO) %s : %s\n", azCaller[k], r->apCaller[k] ? "set" : "null");
  fputc('\n', f);
  // Read from the global of the run loop and not from the request, so the line shows the last run
  // that finished before the dump was written, or -1 when there was none.
  if (nest_run_mode == 1)
    fprintf(f, "# (DEBUG-INFO) P001                  : %li\n", (long)loop_stop_iteration);
}

// Writes DXF as pairs of lines, a group code and then its value; a lost or extra line would shift
// every pair after it. Each polygon becomes one block in the BLOCKS section. The ENTITIES section
// stays empty, so the outlines are defined but not placed.
static void put_dxf_file(FILE *f, const DumpRequest *r) {
  fputs("  0\nSECTION\n  2\nBLOCKS\n", f);
  for (int32_t i = 0; i < r->polygon_count; i++) {
    fputs("  0\nBLOCK\n  8\n0\n", f);
    fprintf(f, "  2\nPOLYGON%d\n 70\n    66\n 10\n0.0\n 20\n0.0\n", i);
    // Group 66 with 1 announces that vertices follow, and group 70 with 1 marks the polyline as
    // closed. The vertices therefore need no repeated first point at the end.
    fprintf(f, "  0\nPOLYLINE\n  8\nSHAPE\n 66\n1\n 70\n%d\n", 1);
    for (int32_t v = 0; v < r->vertex_counts[i]; v++) {
      fputs("  0\nVERTEX\n  8\nSHAPE\n", f);
      // Ten decimals are printed before trimming, more than the "%f" used for points in the order
      // file. Groups 10 and 20 carry x and y.
      fprintf(f, " 10\n%s\n", trimmed("%.10f", r->polygons[i][2 * v]).z);
      fprintf(f, " 20\n%s\n", trimmed("%.10f", r->polygons[i][2 * v + 1]).z);
    }
    fputs("  0\nSEQEND\n  8\nSHAPE\n  0\nENDBLK\n  8\n0\n", f);
  }
  fputs("  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n", f);
}

/* The path of zBase + zExtension in the dump folder. */
static void dump_path(char *zPath, size_t nSize, const char *zBase, const char *zExtension) {
  snprintf(zPath, nSize, "%s/%s.%s", g_dump_folder, zBase, zExtension);
}

/* Creates a new file for writing: never an existing one, never through a link. Null with errno
   set when it cannot. */
static FILE *create_new_file(const char *zPath) {
  // O_EXCL makes the call fail with EEXIST when the path is already taken, which
  // api_dump_call_data uses to move on to the next name. The mode 0600 gives access to the owner
  // only.
  int fd = open(zPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, "w");
  if (!f) {
    // close may change errno, and the callers print the reason from it.
    int saved = errno;
    close(fd);
    errno = saved;
  }
  return f;
}

/* 1 when something (a file, a link, even a dangling one) lies at the path, 0 when nothing
   does, -1 when the folder cannot be searched (errno tells why). */
static int32_t path_taken(const char *zPath) {
  struct stat st;
  if (lstat(zPath, &st) == 0) return 1;
  // A missing folder also gives ENOENT and so counts as "not taken". The error then comes up when
  // create_new_file tries to open the file there.
  return errno == ENOENT ? 0 : -1;
}

/* Closes the file; 0 when everything written reached it. */
static int32_t finish_file(FILE *f) {
  // The error flag has to be read before fclose, after which the stream must not be used. fclose
  // itself can fail as well, because it writes out what is still buffered, for example on a full
  // disk. The file is closed either way.
  int32_t bFailed = ferror(f) != 0;
  if (fclose(f) != 0) bFailed = 1;
  return bFailed;
}

// Writes the request as an order file (.nst) and a DXF file (.dxf) under a base name it finds
// free. Returns 0 on success, and 1 after reporting why not. Through pzName the caller gets that
// base name, which it can pass to write_error_file for the matching .err file; no .err file is
// created here.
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
    char **pzName) {
  // Comes before the first report_dump, since nDumpCalls goes into each report of this call.
  nest_count_call(&nDumpCalls);
  // Cleared first, so every return with 1 leaves the caller a null name, which write_error_file
  // accepts and ignores.
  if (pzName) *pzName = nullptr;
  if (g_dump_folder[0] == '\0') {
    report_dump("api_dump_call_data", 5,
                "Dump files not written: no dump folder is set (textile_nesting_set_dump_folder).");
    return 1;
  }

  /* The first base name none of whose three files exists; each file created new. */
  char zBase[16], zNst[4200], zDxf[4200], zErr[4200];
  FILE *fNst = nullptr, *fDxf = nullptr;
  // Ends when the DXF file is open, which happens only after the order file was opened too, or
  // when all names have been tried. fDxf alone therefore tells whether both files are there.
  for (int32_t n = 0; n < DUMP_NAME_LIMIT && !fDxf; n++) {
    char zNumber[32];
    // The zeros in front are cut back to four digits: 42 gives "000042", then "0042" and the base
    // name "nest0042". More than 10000 names would repeat earlier ones.
    snprintf(zNumber, sizeof zNumber, "0000%d", n);
    snprintf(zBase, sizeof zBase, "nest%s", string_keep_right(zNumber, 4));
    dump_path(zNst, sizeof zNst, zBase, "nst");
    dump_path(zDxf, sizeof zDxf, zBase, "dxf");
    dump_path(zErr, sizeof zErr, zBase, "err");
    int32_t nTaken = 0;
    const char *const azPaths[3] = {zNst, zDxf, zErr};
    for (const char *zPath : azPaths) {
      int32_t nState = path_taken(zPath);
      if (nState < 0) {
        report_dump("api_dump_call_data", 5, "Dump file '%s' cannot be created: %s.", zPath,
                    strerror(errno));
        return 1;
      }
      // nState is 0 or 1 here, as a failed lookup has already returned.
      nTaken += nState;
    }
    // The .err path counts too, although it is not created here: write_error_file creates it later
    // and would fail if an old one were in the way.
    if (nTaken) continue;
    fNst = create_new_file(zNst);
    if (!fNst && errno == EEXIST) continue;  /* appeared meanwhile: the next name */
    if (!fNst) {
      report_dump("api_dump_call_data", 5, "Dump file '%s' cannot be created: %s.", zNst,
                  strerror(errno));
      return 1;
    }
    fDxf = create_new_file(zDxf);
    if (!fDxf) {
      // fclose and unlink may overwrite errno, which is still needed to choose between the next
      // name and giving up.
      int saved = errno;
      fclose(fNst);
      fNst = nullptr;
      unlink(zNst);  /* the empty file just created here */
      // Another process took the .dxf name in the meantime. The order file has been removed again,
      // so the next number starts with nothing left over from this one.
      if (saved == EEXIST) continue;
      report_dump("api_dump_call_data", 5, "Dump file '%s' cannot be created: %s.", zDxf,
                  strerror(saved));
      return 1;
    }
  }
  if (!fDxf) {
    report_dump("api_dump_call_data", 5, "Dump files not written: no free name in '%s'.",
                g_dump_folder);
    return 1;
  }

  // Filled by position in the order of the DumpRequest fields. The eleven pointers are cast to
  // const void * because they are only tested for null when printed.
  DumpRequest r = {polygons, vertex_counts, rotation_steps, flips, rotation_tolerances,
                   placement_groups, polygon_count, surface_width, surface_pattern, x_rapport,
                   y_rapport, x_rapport_offset, y_rapport_offset, layer_type, length_option,
                   surface_holes, surface_hole_counts, surface_hole_count, product_type,
                   product_pieces, marker_combi_type, allowed_time, termination_yield,
                   constraints, constraint_count,
                   {(const void *)POLYGON_PLACED, (const void *)X_TRANSLATION,
                    (const void *)Y_TRANSLATION, (const void *)ROTATION, (const void *)FLIP,
                    (const void *)MARKER_LENGTH1, (const void *)MARKER_LENGTH2,
                    (const void *)MARKER_YIELD, (const void *)MANUAL_INTERRUPT,
                    (const void *)INTERMEDIATE_SOLUTION, (const void *)ERROR_MESSAGE},
                   DUMP};
  char zDxfName[32], zNstName[32];
  snprintf(zDxfName, sizeof zDxfName, "%s.dxf", zBase);
  snprintf(zNstName, sizeof zNstName, "%s.nst", zBase);
  put_order_file(fNst, &r, zBase, zDxfName);
  put_dxf_file(fDxf, &r);
  // Both files are finished before either result is looked at, so the second one is closed even
  // when the first has failed.
  int32_t bNstFailed = finish_file(fNst);
  int32_t bDxfFailed = finish_file(fDxf);
  // When both files failed, the message names the order file. Incomplete files stay in the folder,
  // and their base name counts as taken for later dumps.
  if (bNstFailed || bDxfFailed) {
    report_dump("api_dump_call_data", 5, "Dump file '%s' could not be written completely.",
                bNstFailed ? zNst : zDxf);
    return 1;
  }
  if (pzName) *pzName = string_duplicate(zBase);
  // Success is told through the same report function as the failures, but at level 0 and under the
  // name of the interface function.
  report_dump("textile_nesting_api", 0, "Dump files '%s' and '%s' successfully written.",
              zNstName, zDxfName);
  return 0;
}

// Writes the errors not yet written to the .err file beside a dump. It returns 0 when the file is
// written and also when there is nothing to do: no base name, no folder or no new error. 1 means
// the file could not be created or completed, which is then reported.
int32_t write_error_file(const char *zBaseName) {
  NEST_COUNT_CALL();
  if (zBaseName == nullptr || g_dump_folder[0] == '\0') return 0;
  // last_written is the index of the last error already written, counted from 0. With 5 errors and
  // last_written 1, the entries 2, 3 and 4 are new: 5 - (1 + 1) = 3. At -1 all of them are new.
  int32_t nNew = error_list.count - (error_list.last_written + 1);
  if (nNew <= 0) return 0;
  char zErr[4200];
  dump_path(zErr, sizeof zErr, zBaseName, "err");
  // Fails when the file already exists, so a second call with new errors for the same base name
  // returns 1 and does not append.
  FILE *f = create_new_file(zErr);
  if (!f) {
    error_details_begin(1, 5);
    char zText[4400];
    snprintf(zText, sizeof zText, "Error file '%s' cannot be created: %s.", zErr, strerror(errno));
    error_details_add_string(zText);
    report_error_details("write_error_file", dl, nCallCount, error_details_get());
    return 1;
  }
  fprintf(f, "ERRORS\n%d\n", nNew);
  write_error_list(f, 2147483647, 0, 1);
  // Checked before success is returned, since a write error may show only when the file is closed.
  // The incomplete file is left in place.
  if (finish_file(f)) {
    error_details_begin(1, 5);
    char zText[4400];
    snprintf(zText, sizeof zText, "Error file '%s' could not be written completely.", zErr);
    error_details_add_string(zText);
    report_error_details("write_error_file", dl, nCallCount, error_details_get());
    return 1;
  }
  return 0;
}
