/*
 * hodo_cache.cpp: the hodograph cache of a run (see hodo_cache.h).
 */
#include "nestengine/hodographs/hodo_cache.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"

// Allowances, angles and scales match a record when they differ by less than this: 0.5 and
// 0.5000005 are equal, 0.5 and 0.500002 are not. Flips, mirror and the two distances are compared
// exactly where they are part of the test.
#define KEY_TOL 1e-6
/* 2 pi and about 1e-9: the placed pairs compare relative rotations with it. */
#define TWO_PI_PLUS 6.283185308179586
// The modulus in same_relative_rotation for both kinds of request; the list entry also uses it as
// the added constant, where placed pairs use TWO_PI_PLUS.
#define TWO_PI 6.283185307179586

// Indexed [first group head][second group head][i]. Stencil numbers start at 1, so column 0 is
// free and holds the hodographs against the surface rectangle. A row stays null until its first
// record.
HodoCacheRec ****hodo_pair_lists = nullptr;
int32_t **hodo_pair_counts = nullptr;
// Indexed [group head][obstacle][i]; obstacle numbers start at 0, unlike stencil numbers. Both
// passes of an obstacle share one list and are told apart by the record's mirror field.
HodoCacheRec ****hodo_obstacle_lists = nullptr;
int32_t **hodo_obstacle_counts = nullptr;
// Null counts as request number 0; hg_refresh_pair_hodograph uses the number to notice that a new
// request has begun.
int32_t (*hodo_request_number_hook)(void) = nullptr;

/* The sizes the tables were made with. */
static int32_t nPairRows = 0, nObstacleColumns = 0, nObstacleRows = 0;

static int32_t missing_service(const char *zName) {
  append_error_entry(zName, dl, -1, "the hodograph service is not available yet");
  return 99;
}
static int32_t default_pair(int32_t, int32_t, double, double, double, int32_t, int32_t, int32_t,
                            double, double, double, double, double, double,
                            StencilOutlineRec ***, int32_t ***, int32_t *, int32_t, int32_t,
                            int32_t) {
  return missing_service("hg_lies_einen_hodo_aus_file_oder_berechne_ihn");
}
static int32_t default_surface(const double *, int32_t, int32_t, int32_t, double, double,
                               double, double, StencilOutlineRec ***, int32_t ***, int32_t *) {
  return missing_service("hg_bestimme_hodo_schabl_sb_direkt");
}
static int32_t default_obstacle(int32_t, int32_t, int32_t, int32_t, double, double, double,
                                double, double, double, StencilOutlineRec ***, int32_t ***,
                                int32_t *) {
  return missing_service("bestimme_schabl_hodograph_vergroebert");
}
// The three services start at their defaults, so a call before one is installed ends in a recorded
// error and not in a jump through null. Outlines and extreme blocks that a service returns become
// the cache's property and are released with ne_free.
HodoPairFn hg_lies_einen_hodo_aus_file_oder_berechne_ihn = default_pair;
HodoSurfaceFn hg_bestimme_hodo_schabl_sb_direkt = default_surface;
HodoObstacleFn hodo_obstacle_hodograph = default_obstacle;


// The head of a group of equal stencils is its first member, so all copies of a piece share one
// row and one column. A number outside the table comes back unchanged.
static int32_t group_stencil(int32_t s) {
  if (s >= 1 && s <= stencil_count && stencil_table[s].equal_members &&
      stencil_table[s].equal_count > 0)
    return stencil_table[s].equal_members[0];
  return s;
}

// The comparison is strict, and a NaN is near nothing, so a request with one finds no record.
static int32_t near(double a, double b) { return fabs(a - b) < KEY_TOL; }

/* ---- Tables ---- */

static bool alloc_row(HodoCacheRec ****aLists, int32_t **aCounts, int32_t a, int32_t columns);

/* A table of rows 1..rows; with eager every row gets its lists now, else each row gets them
   with its first record (append_record). */
static void alloc_table(HodoCacheRec *****pLists, int32_t ***pCounts, int32_t rows,
                        int32_t columns, bool eager) {
  *pLists = (HodoCacheRec ****)ne_calloc((size_t)rows + 1, sizeof **pLists);
  *pCounts = (int32_t **)ne_calloc((size_t)rows + 1, sizeof **pCounts);
  if (!*pLists || !*pCounts) {
    /* both or neither: the next call makes the pair anew and must not lose the half */
    ne_free(*pLists);
    ne_free(*pCounts);
    *pLists = nullptr;
    *pCounts = nullptr;
    // With both tables null, list_count answers 0 and append_record answers null, so requests fail
    // in an orderly way and the next hodo_cache_alloc tries again.
    return;
  }
  // A row that fails here stays null and gets another chance in append_record. Without obstacles
  // there are no columns, and the loop does nothing.
  for (int32_t a = 1; eager && a <= rows && columns > 0; a++)
    alloc_row(*pLists, *pCounts, a, columns);
}

/* Gives row a of a table its lists and counts (both or neither); false when memory is short. */
static bool alloc_row(HodoCacheRec ****aLists, int32_t **aCounts, int32_t a, int32_t columns) {
  // A row that already has both arrays is kept as it is, so append_record may call this before
  // every append.
  if (aLists[a] && aCounts[a]) return true;
  // Zeroed memory makes each cell a null list with count 0, the state append_record grows from.
  HodoCacheRec ***aRow = (HodoCacheRec ***)ne_calloc((size_t)columns, sizeof *aRow);
  int32_t *aRowCounts = (int32_t *)ne_calloc((size_t)columns, sizeof(int32_t));
  if (!aRow || !aRowCounts) {
    ne_free(aRow);
    ne_free(aRowCounts);
    return false;
  }
  // The old pointers go only after both new arrays exist, so a failure above changes nothing in
  // the table.
  ne_free(aLists[a]);
  ne_free(aCounts[a]);
  aLists[a] = aRow;
  aCounts[a] = aRowCounts;
  return true;
}

// Each entry calls this first; tables that exist are left alone. Stencils or obstacles added
// afterwards lie outside the stored sizes until hodo_cache_free has run. The result is 0 even when
// memory is short, which shows only as null tables.
int32_t hodo_cache_alloc(void) {
  if (!hodo_pair_lists) {
    // The size is remembered because stencil_count may change before the tables are freed. There
    // is one column more than rows: column 0 for the surface, then 1 to nPairRows.
    nPairRows = stencil_count;
    /* Pairs are kept under the heads of equal groups only: a row is made with its first
       record, so a request of many copies of few pieces does not pay copies squared. */
    alloc_table(&hodo_pair_lists, &hodo_pair_counts, nPairRows, nPairRows + 1, false);
  }
  if (!hodo_obstacle_lists) {
    nObstacleRows = stencil_count;
    // Obstacles are numbered from 0, so the count itself is the number of columns.
    nObstacleColumns = surface_obstacle_count;
    alloc_table(&hodo_obstacle_lists, &hodo_obstacle_counts, nObstacleRows, nObstacleColumns,
                true);
  }
  return 0;
}

// Mode 1 frees the record too; any other mode frees only its polygons and leaves it empty with its
// key intact, ready to be filled again. The pointers and the count are cleared, so a second call
// with mode 0 finds nothing to free.
int32_t hodo_cache_free_record(HodoCacheRec *pRec, int32_t mode) {
  if (!pRec) return 0;
  for (int32_t i = 0; i < pRec->count; i++) {
    if (pRec->outlines && pRec->outlines[i]) {
      free_outline(pRec->outlines[i]);
      ne_free(pRec->outlines[i]);
    }
    // The extreme blocks are optional as a whole; the outlines and the blocks run in parallel over
    // the same count.
    if (pRec->ext) ne_free(pRec->ext[i]);
  }
  ne_free(pRec->outlines);
  ne_free(pRec->ext);
  pRec->outlines = nullptr;
  pRec->ext = nullptr;
  pRec->count = 0;
  if (mode == 1) ne_free(pRec);
  return 0;
}

/* Frees a computed hodograph (outlines and extremes) that no record took. */
static void release_outlines(StencilOutlineRec **aOutlines, int32_t **aExt, int32_t n) {
  // A record on the stack lends its shape to the loose arrays. Mode 0 matters here: mode 1 would
  // pass the stack address to ne_free.
  HodoCacheRec sLoose{};
  sLoose.outlines = aOutlines;
  sLoose.ext = aExt;
  sLoose.count = n;
  hodo_cache_free_record(&sLoose, 0);
}

// Rows and columns must be the sizes the table was made with; larger ones would read past the
// arrays. Null tables and rows that never got a record are passed over, and both pointers end up
// null so that the next hodo_cache_alloc builds the table anew.
static void free_table(HodoCacheRec *****pLists, int32_t ***pCounts, int32_t rows,
                       int32_t columns) {
  for (int32_t a = 1; a <= rows && *pLists; a++) {
    for (int32_t b = 0; b < columns && (*pLists)[a]; b++) {
      for (int32_t i = 0; (*pCounts)[a] && i < (*pCounts)[a][b]; i++)
        hodo_cache_free_record((*pLists)[a][b][i], 1);
      ne_free((*pLists)[a][b]);
    }
    ne_free((*pLists)[a]);
    if (*pCounts) ne_free((*pCounts)[a]);
  }
  ne_free(*pLists);
  ne_free(*pCounts);
  *pLists = nullptr;
  *pCounts = nullptr;
}

// The sizes are reset only after both tables are gone, because free_table needs them to walk the
// cells. Record pointers obtained earlier are dangling after this call. The refresh list further
// down is not touched.
int32_t hodo_cache_free(void) {
  free_table(&hodo_pair_lists, &hodo_pair_counts, nPairRows, nPairRows + 1);
  free_table(&hodo_obstacle_lists, &hodo_obstacle_counts, nObstacleRows, nObstacleColumns);
  nPairRows = nObstacleRows = nObstacleColumns = 0;
  return 0;
}

/* Appends a record to list [a][b] of a table; the record, or null when memory is short or the
   cell lies outside the table. */
static HodoCacheRec *append_record(HodoCacheRec ****aLists, int32_t **aCounts, int32_t rows,
                                   int32_t columns, int32_t a, int32_t b) {
  // The range tests come before alloc_row, which indexes the row without a check of its own.
  if (!aLists || !aCounts || a < 1 || a > rows || b < 0 || b >= columns ||
      !alloc_row(aLists, aCounts, a, columns))
    return nullptr;
  // The record starts zeroed, and the caller fills in the key and the polygons. Lists hold
  // pointers to records, so a record stays at its address when its list grows.
  HodoCacheRec *pRec = (HodoCacheRec *)ne_calloc(1, sizeof *pRec);
  if (!pRec) return nullptr;
  int32_t n = aCounts[a][b];
  HodoCacheRec **aGrown =
      (HodoCacheRec **)ne_realloc(aLists[a][b], ((size_t)n + 1) * sizeof *aGrown);
  if (!aGrown) {
    ne_free(pRec);
    return nullptr;
  }
  // Stored at once, since the reallocation may have moved the list and the old pointer is then no
  // longer valid. The count follows last.
  aLists[a][b] = aGrown;
  aGrown[n] = pRec;
  aCounts[a][b] = n + 1;
  return pRec;
}

/* Drops the last record of list [a][b] (a computation into it failed). */
static void drop_last_record(HodoCacheRec ****aLists, int32_t **aCounts, int32_t a, int32_t b) {
  // The caller must have appended to this same cell with nothing appended since, otherwise another
  // record would be lost; the count has to be at least 1. The list keeps its memory for the next
  // append.
  int32_t n = aCounts[a][b];
  hodo_cache_free_record(aLists[a][b][n - 1], 1);
  aCounts[a][b] = n - 1;
}

// Answers 0 for a cell outside the table and for a row not made yet, so the look-up loops can
// index the lists without further checks.
static int32_t list_count(HodoCacheRec ****aLists, int32_t **aCounts, int32_t rows,
                          int32_t columns, int32_t a, int32_t b) {
  if (!aLists || !aCounts || a < 1 || a > rows || b < 0 || b >= columns || !aCounts[a] ||
      !aLists[a])
    return 0;
  return aCounts[a][b];
}

/* ---- Handing out ---- */

void hodo_output_free(HodoOutput *pOut) {
  // Frees the n complete entries and then the outer arrays; ext and areas may be null when they
  // were not wanted. The want_ flags stay as they are, so the same output can be filled again.
  for (int32_t e = 0; e < pOut->n; e++) {
    for (int32_t i = 0; i < pOut->npolys[e]; i++) {
      ne_free(pOut->polys[e][i]);
      if (pOut->ext) ne_free(pOut->ext[e][i]);
    }
    ne_free(pOut->polys[e]);
    if (pOut->ext) ne_free(pOut->ext[e]);
    if (pOut->areas) ne_free(pOut->areas[e]);
    ne_free(pOut->counts[e]);
  }
  ne_free(pOut->polys);
  ne_free(pOut->ext);
  ne_free(pOut->areas);
  ne_free(pOut->counts);
  ne_free(pOut->npolys);
  ne_free(pOut->relative);
  ne_free(pOut->mirrored);
  pOut->polys = nullptr;
  pOut->ext = nullptr;
  pOut->areas = nullptr;
  pOut->counts = nullptr;
  pOut->npolys = pOut->relative = pOut->mirrored = nullptr;
  pOut->n = 0;
}

// Adds one zeroed element after the n existing ones; the caller raises its own count. On failure
// the old array is still valid and still owned by the caller. The element is cleared bytewise, so
// T has to be plain data.
template <typename T>
static int32_t grow_one(T **pArray, int32_t n) {
  T *aGrown = (T *)ne_realloc(*pArray, ((size_t)n + 1) * sizeof(T));
  if (!aGrown) return 99;
  memset(&aGrown[n], 0, sizeof(T));
  *pArray = aGrown;
  return 0;
}

/* Appends one entry with the record's polygons, turned by delta about (cx, cy) when delta is
   not 0. 0, or 99 when memory is short (the entry is then left out). */
static int32_t hand_out(HodoOutput *pOut, const HodoCacheRec *pRec, double delta, double cx,
                        double cy, int32_t relative, int32_t mirrored) {
  int32_t e = pOut->n;
  // All wanted arrays grow before anything is stored. When one of them fails, some are a slot
  // longer than the others, which does no harm: n is unchanged, and the next call grows them to
  // the same length again.
  if (grow_one(&pOut->polys, e) || grow_one(&pOut->counts, e) || grow_one(&pOut->npolys, e) ||
      grow_one(&pOut->relative, e) || (pOut->want_ext && grow_one(&pOut->ext, e)) ||
      (pOut->want_areas && grow_one(&pOut->areas, e)) ||
      (pOut->want_mirrored && grow_one(&pOut->mirrored, e)))
    return 99;
  int32_t n = pRec->count;
  // One element more than needed, so that a record without polygons still gets a real array: a
  // zero-size allocation may return null and would be mistaken for short memory.
  double **aPolys = (double **)ne_calloc((size_t)n + 1, sizeof *aPolys);
  int32_t *aCounts = (int32_t *)ne_calloc((size_t)n + 1, sizeof *aCounts);
  int32_t **aExt = pOut->want_ext ? (int32_t **)ne_calloc((size_t)n + 1, sizeof *aExt) : nullptr;
  double *aAreas = pOut->want_areas ? (double *)ne_calloc((size_t)n + 1, sizeof *aAreas) : nullptr;
  int32_t bShort = !aPolys || !aCounts || (pOut->want_ext && !aExt) || (pOut->want_areas && !aAreas);
  for (int32_t i = 0; i < n && !bShort; i++) {
    const StencilOutlineRec *pOutline = pRec->outlines[i];
    aCounts[i] = pOutline->count;
    aPolys[i] = (double *)ne_malloc((size_t)pOutline->count * 2 * sizeof(double) + 1);
    if (!aPolys[i]) {
      bShort = 1;
      break;
    }
    memcpy(aPolys[i], pOutline->pts, (size_t)pOutline->count * 2 * sizeof(double));
    // Only the copy is turned. The cached polygon keeps the orientation its key describes and can
    // serve requests at other angles.
    if (delta != 0.0) rotate_polygon_about(aPolys[i], pOutline->count, cx, cy, delta, 1);
    if (aExt) {
      aExt[i] = (int32_t *)ne_malloc(4 * sizeof(int32_t));
      if (!aExt[i]) {
        bShort = 1;
        break;
      }
      // A turn can make other vertices the extreme ones, so the stored indices hold only for an
      // unturned copy; otherwise they are determined again.
      if (delta != 0.0 || !pRec->ext || !pRec->ext[i])
        polygon_extreme_vertices(aPolys[i], pOutline->count, aExt[i]);
      else
        memcpy(aExt[i], pRec->ext[i], 4 * sizeof(int32_t));
    }
    // Turning does not change the area, so the stored value is good for every delta.
    if (aAreas) aAreas[i] = pOutline->area;
  }
  // The pointer arrays came zeroed, so polygons that were not reached are null here and the loop
  // can run over all n.
  if (bShort) {
    for (int32_t i = 0; i < n; i++) {
      if (aPolys) ne_free(aPolys[i]);
      if (aExt) ne_free(aExt[i]);
    }
    ne_free(aPolys);
    ne_free(aCounts);
    ne_free(aExt);
    ne_free(aAreas);
    return 99;
  }
  pOut->polys[e] = aPolys;
  pOut->counts[e] = aCounts;
  if (pOut->want_ext) pOut->ext[e] = aExt;
  if (pOut->want_areas) pOut->areas[e] = aAreas;
  pOut->npolys[e] = n;
  pOut->relative[e] = relative;
  if (pOut->want_mirrored) pOut->mirrored[e] = mirrored;
  // The count goes up last, so a caller, or hodo_output_free after a failure, sees complete
  // entries only.
  pOut->n = e + 1;
  return 0;
}

/* ---- Reflection ---- */

int32_t reflect_polygons(const double *const *aPolys, const double *const *aVertexVals,
                         const double *aAreas, const int32_t *aCounts, int32_t n,
                         double ***pPolys, double ***pVertexVals, double **pAreas,
                         int32_t **pCounts, int32_t *pN, const double *a, const double *b) {
  // Each point p becomes a + b - p, the reflection through the midpoint of a and b. With a = (1,
  // 2) and b = (3, 4) the sums are 4 and 6, so the point (1, 1) goes to (3, 5). This equals a half
  // turn: orientation, inner angles and areas are kept, which is why those values are copied
  // unchanged.
  double sx = a[0] + b[0], sy = a[1] + b[1];
  double **aOut = (double **)ne_calloc((size_t)n + 1, sizeof *aOut);
  // Vertex values and areas are produced only when the caller supplies them and also has a place
  // for the result.
  double **aVals = pVertexVals && aVertexVals
                       ? (double **)ne_calloc((size_t)n + 1, sizeof *aVals) : nullptr;
  double *aA = pAreas && aAreas ? (double *)ne_calloc((size_t)n + 1, sizeof *aA) : nullptr;
  int32_t *aC = (int32_t *)ne_calloc((size_t)n + 1, sizeof *aC);
  int32_t bShort = !aOut || !aC || (pVertexVals && aVertexVals && !aVals) ||
                   (pAreas && aAreas && !aA);
  for (int32_t i = 0; i < n && !bShort; i++) {
    aC[i] = aCounts[i];
    aOut[i] = (double *)ne_malloc((size_t)aCounts[i] * 2 * sizeof(double) + 1);
    if (!aOut[i]) {
      bShort = 1;
      break;
    }
    for (int32_t v = 0; v < aCounts[i]; v++) {
      aOut[i][2 * v] = sx - aPolys[i][2 * v];
      aOut[i][2 * v + 1] = sy - aPolys[i][2 * v + 1];
    }
    // A single polygon may come without vertex values; its entry then stays null.
    if (aVals && aVertexVals[i]) {
      aVals[i] = (double *)ne_malloc((size_t)aCounts[i] * sizeof(double) + 1);
      if (!aVals[i]) {
        bShort = 1;
        break;
      }
      memcpy(aVals[i], aVertexVals[i], (size_t)aCounts[i] * sizeof(double));
    }
    if (aA) aA[i] = aAreas[i];
  }
  // A failure frees everything made so far and leaves all output pointers unwritten.
  if (bShort) {
    for (int32_t i = 0; i < n; i++) {
      if (aOut) ne_free(aOut[i]);
      if (aVals) ne_free(aVals[i]);
    }
    ne_free(aOut);
    ne_free(aVals);
    ne_free(aA);
    ne_free(aC);
    return 99;
  }
  *pPolys = aOut;
  // A caller that asks for vertex values without supplying any gets null here; the areas below
  // behave the same way.
  if (pVertexVals) *pVertexVals = aVals;
  if (pAreas) *pAreas = aA;
  *pCounts = aC;
  *pN = n;
  return 0;
}

int32_t reflect_outlines(StencilOutlineRec *const *aOutlines, int32_t n,
                         StencilOutlineRec ***pOut, int32_t *pN, const double *a,
                         const double *b) {
  StencilOutlineRec **aNew = (StencilOutlineRec **)ne_calloc((size_t)n + 1, sizeof *aNew);
  if (!aNew) return 99;
  // The outlines are reflected one at a time with n = 1, so each result can move into an outline
  // record of its own.
  for (int32_t i = 0; i < n; i++) {
    const StencilOutlineRec *pSrc = aOutlines[i];
    StencilOutlineRec *pNew = (StencilOutlineRec *)ne_calloc(1, sizeof *pNew);
    double **aPts = nullptr, **aAngles = nullptr;
    double *aArea = nullptr;
    int32_t *aCount = nullptr, nOne = 0;
    const double *aSrcPts[1] = {pSrc->pts};
    const double *aSrcAngles[1] = {pSrc->inner_angles};
    int32_t rc = pNew ? reflect_polygons(aSrcPts, aSrcAngles, nullptr, &pSrc->count, 1, &aPts,
                                         &aAngles, nullptr, &aCount, &nOne, a, b)
                      : 99;
    // The outline at i is not stored in aNew yet and reflect_polygons has cleaned up after itself,
    // so only the finished ones before i remain to be released.
    if (rc != 0) {
      ne_free(pNew);
      for (int32_t k = 0; k < i; k++) {
        free_outline(aNew[k]);
        ne_free(aNew[k]);
      }
      ne_free(aNew);
      return 99;
    }
    // Points, inner angles, count and area are carried over; the other fields keep what
    // init_outline gives them and are not copied from the source.
    init_outline(pNew);
    pNew->pts = aPts[0];
    pNew->inner_angles = aAngles ? aAngles[0] : nullptr;
    pNew->count = pSrc->count;
    pNew->area = pSrc->area;
    // Only the one-element pointer arrays go; the point and angle blocks now belong to pNew.
    ne_free(aPts);
    ne_free(aAngles);
    ne_free(aArea);
    ne_free(aCount);
    aNew[i] = pNew;
  }
  *pOut = aNew;
  *pN = n;
  return 0;
}

/* ---- Look-ups ---- */

/* Relative rotation of a request against a record, with the given constant. */
static int32_t same_relative_rotation(double c, double angle_a, double angle_b,
                                      const HodoCacheRec *pRec) {
  // Only the difference of the two angles counts, modulo a full turn. A request with angles 0.5
  // and 2.0 fits a record with 1.0 and 2.5, since both differ by 1.5; the caller then turns the
  // polygons by 2.0 - 2.5 = -0.5. fmod keeps the sign of its first argument, so c is added to
  // bring a moderately negative difference above 0 first.
  return near(fmod(c - angle_a + angle_b, TWO_PI), fmod(c + pRec->angle2 - pRec->angle1, TWO_PI));
}

/* The request key of a pair */
struct PairKey {
  // The a fields belong to the first stencil of the pair and the b fields to the second. The scale
  // applies to the first stencil only.
  double allow_a_x, allow_a_y, allow_b_x, allow_b_y;
  int32_t flip_a, flip_b;
  double angle_a, angle_b, scale, dist_x, dist_y;
  int32_t mirror;
};

// Returns the first record in [ga][gb] that fits the key, or null. With bRelative a record made at
// other angles also fits, and the caller must hand it out turned by angle_b - angle2; without it
// each angle has to match by itself.
static HodoCacheRec *forward_match(int32_t ga, int32_t gb, const PairKey &k, int32_t bRelative,
                                   double c) {
  int32_t n = list_count(hodo_pair_lists, hodo_pair_counts, nPairRows, nPairRows + 1, ga, gb);
  for (int32_t i = 0; i < n; i++) {
    HodoCacheRec *r = hodo_pair_lists[ga][gb][i];
    if (!near(r->allow1_x, k.allow_a_x) || !near(r->allow1_y, k.allow_a_y) ||
        !near(r->allow2_x, k.allow_b_x) || !near(r->allow2_y, k.allow_b_y))
      continue;
    if (bRelative ? !same_relative_rotation(c, k.angle_a, k.angle_b, r)
                  : (!near(k.angle_a, r->angle1) || !near(k.angle_b, r->angle2)))
      continue;
    if (r->flip1 != k.flip_a || r->flip2 != k.flip_b || !near(r->scale1, k.scale)) continue;
    // The distances are compared without a tolerance, so a value that differs only by rounding
    // leads to a new record.
    if (r->dist_x != k.dist_x || r->dist_y != k.dist_y || r->mirror != k.mirror) continue;
    return r;
  }
  return nullptr;
}

// Looks for the same pair computed the other way round, in cell [gb][ga], with every a field of
// the key held against the record's second stencil and every b field against its first. The angles
// must match one by one, so the reflected result needs no further turn. Mirrored requests are not
// answered this way.
static HodoCacheRec *reverse_match(int32_t ga, int32_t gb, const PairKey &k) {
  if (k.mirror != 0) return nullptr;
  int32_t n = list_count(hodo_pair_lists, hodo_pair_counts, nPairRows, nPairRows + 1, gb, ga);
  for (int32_t i = 0; i < n; i++) {
    HodoCacheRec *r = hodo_pair_lists[gb][ga][i];
    if (!near(r->allow1_x, k.allow_b_x) || !near(r->allow1_y, k.allow_b_y) ||
        !near(r->allow2_x, k.allow_a_x) || !near(r->allow2_y, k.allow_a_y))
      continue;
    if (!near(r->angle1, k.angle_b) || !near(r->angle2, k.angle_a)) continue;
    if (r->flip1 != k.flip_b || r->flip2 != k.flip_a || !near(r->scale2, k.scale)) continue;
    if (r->dist_x != k.dist_x || r->dist_y != k.dist_y || r->mirror != 0) continue;
    return r;
  }
  return nullptr;
}

static void set_key(HodoCacheRec *r, const PairKey &k) {
  r->allow1_x = k.allow_a_x;
  r->allow1_y = k.allow_a_y;
  r->allow2_x = k.allow_b_x;
  r->allow2_y = k.allow_b_y;
  r->flip1 = k.flip_a;
  r->flip2 = k.flip_b;
  r->angle1 = k.angle_a;
  r->angle2 = k.angle_b;
  r->scale1 = k.scale;
  // The second stencil is unscaled in every request. reverse_match compares this 1.0 with the
  // requested scale, so a record is used backwards only for requests at scale 1.
  r->scale2 = 1.0;
  r->mirror = k.mirror;
  r->dist_x = k.dist_x;
  r->dist_y = k.dist_y;
}

/* A new record in [ga][gb] from the reversed record src: its outer boundary reflected through
   the reference points of sa and sb, with new extreme-vertex blocks. Null when memory is
   short. */
static HodoCacheRec *reflected_record(int32_t ga, int32_t gb, int32_t sa, int32_t sb,
                                      const PairKey &k, const HodoCacheRec *pSrc) {
  // An empty source gives nothing to reflect; null sends the caller on to compute the pair.
  if (pSrc->count < 1) return nullptr;
  double ra[2] = {stencil_table[sa].ref_x, stencil_table[sa].ref_y};
  double rb[2] = {stencil_table[sb].ref_x, stencil_table[sb].ref_y};
  StencilOutlineRec **aNew = nullptr;
  int32_t nNew = 0;
  // Only the first polygon of the source is taken over. Both callers come here only when
  // outline_counts[0][5] of the second stencil is 0.
  if (reflect_outlines(pSrc->outlines, 1, &aNew, &nNew, ra, rb) != 0) return nullptr;
  // Both blocks are obtained before the record is appended, so a shortage cannot leave a
  // half-filled record in the table.
  int32_t **aExt = (int32_t **)ne_calloc(1, sizeof *aExt);
  int32_t *aBlock = (int32_t *)ne_malloc(4 * sizeof(int32_t));
  HodoCacheRec *r = aExt && aBlock ? append_record(hodo_pair_lists, hodo_pair_counts, nPairRows,
                                                   nPairRows + 1, ga, gb)
                                   : nullptr;
  if (!r) {
    free_outline(aNew[0]);
    ne_free(aNew[0]);
    ne_free(aNew);
    ne_free(aExt);
    ne_free(aBlock);
    return nullptr;
  }
  // Reflection through a point swaps leftmost with rightmost and lowest with highest, so the
  // source's extreme indices cannot be copied.
  polygon_extreme_vertices(aNew[0]->pts, aNew[0]->count, aBlock);
  aExt[0] = aBlock;
  set_key(r, k);
  r->mirror = 0;
  r->outlines = aNew;
  r->ext = aExt;
  r->count = 1;
  return r;
}

/* Computes the pair hodograph into r (its key set). 0, else the service's result. */
static int32_t compute_pair(HodoCacheRec *r, int32_t sa, int32_t sb, int32_t level) {
  StencilOutlineRec **aOutlines = nullptr;
  int32_t **aExt = nullptr, n = 0;
  // The service takes the second stencil first: the record's fields numbered 2 go before those
  // numbered 1. The outputs are read only after a result of 0.
  int32_t rc = hg_lies_einen_hodo_aus_file_oder_berechne_ihn(
      sb, r->flip2, r->angle2, r->allow2_x, r->allow2_y, r->mirror, sa, r->flip1, r->angle1,
      r->allow1_x, r->allow1_y, r->scale1, r->dist_x, r->dist_y, &aOutlines, &aExt, &n, 0, 0,
      level);
  if (rc != 0) return rc;
  // These pointers are overwritten without being freed, so r must hold no polygons when it comes
  // in.
  r->outlines = aOutlines;
  r->ext = aExt;
  r->count = n;
  return 0;
}

/* ---- The three entries ---- */

int32_t hg_bestimme_hodo_zweier_schabl_aus_liste(int32_t a, int32_t flip_a, double angle_a,
                                                 double scale, double allow_a_x,
                                                 double allow_a_y, int32_t b, int32_t flip_b,
                                                 double angle_b, double allow_b_x,
                                                 double allow_b_y, double dist_x,
                                                 double dist_y, int32_t mirror,
                                                 HodoOutput *pOut, int32_t level) {
  NEST_COUNT_CALL();
  // The heads stand for a and b in the look-up and in the computation. The request is served from
  // a record at the same relative rotation, then from the reversed pair, and is computed only
  // after both fail.
  int32_t ga = group_stencil(a), gb = group_stencil(b);
  hodo_cache_alloc();
  PairKey k{allow_a_x, allow_a_y, allow_b_x, allow_b_y, flip_a, flip_b, angle_a,
            angle_b,   scale,     dist_x,    dist_y,    mirror};
  HodoCacheRec *r = forward_match(ga, gb, k, 1, TWO_PI);
  // The record's polygons belong to its own second angle. With angle_b = 1.5 and angle2 = 0.5 they
  // are handed out turned by 1.0 about b's reference point.
  double delta = r ? angle_b - r->angle2 : 0.0;
  if (!r && b >= 1 && b <= stencil_count && stencil_table[b].outline_counts[0][5] == 0) {
    HodoCacheRec *pRev = reverse_match(ga, gb, k);
    // The reflected record carries the angles of this request, so delta stays 0. It is kept in the
    // cache, and the next such request finds it by forward_match.
    if (pRev) r = reflected_record(ga, gb, ga, gb, k, pRev);
  }
  if (r && level >= 1) {
    /* Recomputed beside the record, which gives up its polygons only on success: a failure
       must not leave an empty hodograph that later requests would be served. */
    HodoCacheRec sNew = *r;
    // The copy still shares the polygon pointers of r; clearing them leaves only the key, and r
    // keeps sole ownership until the new result is there.
    sNew.outlines = nullptr;
    sNew.ext = nullptr;
    sNew.count = 0;
    int32_t rc = compute_pair(&sNew, ga, gb, level);
    if (rc != 0) return rc == 99 ? 99 : 1;
    hodo_cache_free_record(r, 0);
    r->outlines = sNew.outlines;
    r->ext = sNew.ext;
    r->count = sNew.count;
    // The new polygons were computed for the record's angles, not the requested ones, so the turn
    // to angle_b is still needed.
    delta = angle_b - r->angle2;
  }
  // A record made here is computed with the given level straight away and does not pass through
  // the recomputation above as well.
  if (!r) {
    r = append_record(hodo_pair_lists, hodo_pair_counts, nPairRows, nPairRows + 1, ga, gb);
    if (!r) return 1;
    set_key(r, k);
    int32_t rc = compute_pair(r, ga, gb, level);
    if (rc != 0) {
      // Without this the empty record would match the next equal request and be served as a
      // hodograph without polygons.
      drop_last_record(hodo_pair_lists, hodo_pair_counts, ga, gb);
      return rc == 99 ? 99 : 1;
    }
  }
  // The turn is about the reference point of b itself, not of its group head; a stencil outside
  // the table turns about the origin.
  double cx = b >= 1 && b <= stencil_count ? stencil_table[b].ref_x : 0.0;
  double cy = b >= 1 && b <= stencil_count ? stencil_table[b].ref_y : 0.0;
  // A failed hand-out becomes 1, not 99; the record stays cached, so a repeated request need not
  // compute it again.
  return hand_out(pOut, r, delta, cx, cy, 1, mirror) == 0 ? 0 : 1;
}

// Allowances are stored in pairs, x of slot e at 2e and y at 2e + 1; a state without the array has
// allowance 0 everywhere.
static double slot_allowance(const PlacementRec *p, int32_t e, int32_t axis) {
  return p->allowance ? p->allowance[2 * e + axis] : 0.0;
}
static int32_t slot_pair_mode(const PlacementRec *p, int32_t e) {
  return p->dl_role ? p->dl_role[e] : 0;
}
static int32_t slot_mirror_role(const PlacementRec *p, int32_t e) {
  return p->fold_side ? p->fold_side[e] : 0;
}

/* The surface rectangle's corners (L, 0), (0, 0), (0, W), (L, W). */
static void surface_corners(double *aCorners) {
  double L = max_surface_length, W = current_surface_width;
  double a[8] = {L, 0.0, 0.0, 0.0, 0.0, W, L, W};
  memcpy(aCorners, a, sizeof a);
}

static int32_t surface_mode(const PlacementRec *pState, int32_t slot, int32_t sa, int32_t ga,
                            int32_t flip_a, double angle_a, double scale, double dist_x,
                            double dist_y, HodoOutput *pOut) {
  double ax = slot_allowance(pState, slot, 0), ay = slot_allowance(pState, slot, 1);
  int32_t n = list_count(hodo_pair_lists, hodo_pair_counts, nPairRows, nPairRows + 1, ga, 0);
  for (int32_t i = 0; i < n; i++) {
    HodoCacheRec *r = hodo_pair_lists[ga][0][i];
    // The surface does not turn with the stencil, so the angle itself must match, not a relative
    // rotation. The distances are left out of the test because the surface service does not
    // receive them.
    if (near(r->allow1_x, ax) && near(r->allow1_y, ay) && near(angle_a, r->angle1) &&
        r->flip1 == flip_a && near(scale, r->scale1))
      return hand_out(pOut, r, 0.0, 0.0, 0.0, 0, 0) == 0 ? 0 : 1;
  }
  double aCorners[8];
  // The corners come from the current surface size, which is not part of the key: records in
  // column 0 fit only the surface they were computed for, so the cache has to be freed when that
  // size changes.
  surface_corners(aCorners);
  StencilOutlineRec **aOutlines = nullptr;
  int32_t **aExt = nullptr, nPolys = 0;
  int32_t rc = hg_bestimme_hodo_schabl_sb_direkt(aCorners, 4, sa, flip_a, angle_a, scale, ax, ay,
                                                 &aOutlines, &aExt, &nPolys);
  HodoCacheRec *r = rc == 0 ? append_record(hodo_pair_lists, hodo_pair_counts, nPairRows,
                                            nPairRows + 1, ga, 0)
                            : nullptr;
  if (!r) {
    /* no room in the cache (memory short): the hodograph goes, it has no other owner */
    if (rc == 0) release_outlines(aOutlines, aExt, nPolys);
    // An empty entry is still handed out, so the output has one entry for the surface even though
    // the call reports a failure.
    HodoCacheRec sEmpty{};
    hand_out(pOut, &sEmpty, 0.0, 0.0, 0.0, 0, 0);
    return rc == 99 ? 99 : 1;
  }
  // There is no second stencil: its allowances repeat the first one's, and its flip and angle are
  // 0.
  PairKey k{ax, ay, ax, ay, flip_a, 0, angle_a, 0.0, scale, dist_x, dist_y, 0};
  set_key(r, k);
  r->outlines = aOutlines;
  r->ext = aExt;
  r->count = nPolys;
  return hand_out(pOut, r, 0.0, 0.0, 0.0, 0, 0) == 0 ? 0 : 1;
}

static int32_t obstacle_mode(const PlacementRec *pState, int32_t slot, int32_t sa, int32_t ga,
                             int32_t flip_a, double angle_a, double scale, int32_t k,
                             double dist_x, double dist_y, HodoOutput *pOut) {
  // Both limits are needed: the table keeps the column count it was made with, while the number of
  // obstacles may have changed since.
  if (k < 0 || k >= surface_obstacle_count || k >= nObstacleColumns) return 1;
  double ax = slot_allowance(pState, slot, 0), ay = slot_allowance(pState, slot, 1);
  // By default only the normal pass runs, and the output gets one entry.
  int32_t aPasses[2] = {1, 0};
  if (layer_type != 0 && slot_pair_mode(pState, slot) != 0) {
    const StencilOutlineRec *pObst = &surface_obstacles[k].outline;
    double fold_y = current_surface_width / 2.0, ymin = 1e99, ymax = -1e99;
    for (int32_t v = 0; v < pObst->count; v++) {
      ymin = fmin(ymin, pObst->pts[2 * v + 1]);
      ymax = fmax(ymax, pObst->pts[2 * v + 1]);
    }
    // An obstacle reaching below the fold line at half the width needs the normal pass, one
    // reaching above it the mirrored pass. With width 160 the fold is at 80: an obstacle from y 70
    // to 90 runs both passes, one from 10 to 30 only the first, one from 100 to 120 only the
    // second.
    aPasses[0] = ymin < fold_y;
    aPasses[1] = ymax > fold_y;
  }
  for (int32_t pass = 0; pass < 2; pass++) {
    if (!aPasses[pass]) continue;
    HodoCacheRec *pFound = nullptr;
    int32_t n = list_count(hodo_obstacle_lists, hodo_obstacle_counts, nObstacleRows,
                           nObstacleColumns, ga, k);
    for (int32_t i = 0; i < n && !pFound; i++) {
      HodoCacheRec *r = hodo_obstacle_lists[ga][k][i];
      if (near(r->allow1_x, ax) && near(r->allow1_y, ay) && near(angle_a, r->angle1) &&
          r->flip1 == flip_a && near(scale, r->scale1) && r->mirror == pass)
        pFound = r;
    }
    if (!pFound) {
      StencilOutlineRec **aOutlines = nullptr;
      int32_t **aExt = nullptr, nPolys = 0;
      int32_t rc = hodo_obstacle_hodograph(k, pass, sa, flip_a, angle_a, ax, ay, scale, dist_x,
                                           dist_y, &aOutlines, &aExt, &nPolys);
      // When the second pass fails, the entry of the first is already in pOut; the caller still
      // has to free the output.
      if (rc != 0) return 1;
      pFound = append_record(hodo_obstacle_lists, hodo_obstacle_counts, nObstacleRows,
                             nObstacleColumns, ga, k);
      if (!pFound) {
        // The computed polygons have no owner yet, so they must be released here.
        release_outlines(aOutlines, aExt, nPolys);
        return 1;
      }
      PairKey key{ax, ay, ax, ay, flip_a, 0, angle_a, 0.0, scale, dist_x, dist_y, pass};
      set_key(pFound, key);
      pFound->outlines = aOutlines;
      pFound->ext = aExt;
      pFound->count = nPolys;
    }
    // The pass number goes out as the entry's mirrored value, which tells the two entries apart
    // when that array is wanted.
    if (hand_out(pOut, pFound, 0.0, 0.0, 0.0, 0, pass) != 0) return 1;
  }
  return 0;
}

/* The records a placed pair hands out: per pass (0 the normal one, 1 against the mirrored
   stencil) the record and the turn it is handed out with, null when the pass does not apply. */
typedef struct PlacedRecords {
  // Borrowed from the cache and not to be freed here; the pointers hold until the records are
  // dropped or the tables freed.
  HodoCacheRec *rec[2];
  double delta[2];
  int32_t sb;  /* the fixed slot's stencil */
} PlacedRecords;

/* Finds, reflects or computes the records of the candidate in slot (stencil sa, group ga)
   against the stencil in slot j: 0; 1 on a failed computation. */
static int32_t placed_records(const PlacementRec *pState, int32_t slot, int32_t sa, int32_t ga,
                              int32_t flip_a, double angle_a, double scale, int32_t j,
                              int32_t flip_b, double angle_b, double dist_x, double dist_y,
                              PlacedRecords *pOut) {
  *pOut = PlacedRecords{};
  if (j < 1 || j > pState->count) return 1;
  int32_t sb = pState->stencil[j], gb = group_stencil(sb);
  pOut->sb = sb;
  int32_t bPartners = 0;
  is_overlap_partner(sa, sb, &bPartners);
  int32_t bNormal = 1, bMirrored = 0;
  if (layer_type != 0) {
    int32_t pm_a = slot_pair_mode(pState, slot);
    // With a candidate whose pair mode is not 0, the fixed slot's mirror role selects the passes:
    // role 1 drops the normal pass and role -1 the mirrored one, while role 0 keeps both. The
    // mirrored pass also needs a fixed slot with pair mode 0 and stencils that are not overlap
    // partners. With layer type 0 only the normal pass runs.
    bNormal = !(slot_mirror_role(pState, j) == 1 && pm_a != 0);
    bMirrored = slot_pair_mode(pState, j) == 0 &&
                !(slot_mirror_role(pState, j) == -1 && pm_a != 0) && !bPartners;
  }
  for (int32_t pass = 0; pass < 2; pass++) {
    if (pass == 0 ? !bNormal : !bMirrored) continue;
    // The pass is stored as the key's mirror value, so normal and mirrored records can share a
    // list without being mistaken for each other.
    PairKey k{slot_allowance(pState, slot, 0), slot_allowance(pState, slot, 1),
              slot_allowance(pState, j, 0), slot_allowance(pState, j, 1), flip_a, flip_b,
              angle_a, angle_b, scale, dist_x, dist_y, pass};
    // Only the normal pass may reuse a record made at other angles; the mirrored pass needs both
    // angles to match, which keeps its delta below KEY_TOL.
    HodoCacheRec *r = forward_match(ga, gb, k, pass == 0, TWO_PI_PLUS);
    double delta = r ? angle_b - r->angle2 : 0.0;
    if (!r && sb >= 1 && sb <= stencil_count && stencil_table[sb].outline_counts[0][5] == 0) {
      HodoCacheRec *pRev = pass == 0 ? reverse_match(ga, gb, k) : nullptr;
      // The reference points are those of the two stencils themselves here, while the list entry
      // passes the group heads.
      if (pRev) r = reflected_record(ga, gb, sa, sb, k, pRev);
    }
    if (!r) {
      r = append_record(hodo_pair_lists, hodo_pair_counts, nPairRows, nPairRows + 1, ga, gb);
      if (!r) return 1;
      set_key(r, k);
      // The computation uses the actual stencils, but the record is filed under their group heads,
      // so later requests for equal stencils find it.
      if (compute_pair(r, sa, sb, 0) != 0) {
        drop_last_record(hodo_pair_lists, hodo_pair_counts, ga, gb);
        return 1;
      }
    }
    pOut->rec[pass] = r;
    pOut->delta[pass] = delta;
  }
  return 0;
}

static int32_t placed_mode(const PlacementRec *pState, int32_t slot, int32_t sa, int32_t ga,
                           int32_t flip_a, double angle_a, double scale, int32_t j,
                           int32_t flip_b, double angle_b, double dist_x, double dist_y,
                           HodoOutput *pOut) {
  PlacedRecords pr;
  // The records of both passes are found before anything is handed out, so a failed computation
  // adds no entry to the output.
  if (placed_records(pState, slot, sa, ga, flip_a, angle_a, scale, j, flip_b, angle_b, dist_x,
                     dist_y, &pr) != 0)
    return 1;
  for (int32_t pass = 0; pass < 2; pass++) {
    if (!pr.rec[pass]) continue;
    // One entry per applicable pass, turned about the fixed stencil's reference point and still in
    // that stencil's own coordinates; moving it to the slot's position is left to the caller.
    if (hand_out(pOut, pr.rec[pass], pr.delta[pass], stencil_table[pr.sb].ref_x,
                 stencil_table[pr.sb].ref_y, 1, pass) != 0)
      return 1;
  }
  return 0;
}

/* What the records of a placed pair hand out depends on the fixed slot only through this:
   slots of equal keys get the same records, turned the same way about the same point. */
typedef struct ReachKey {
  // reflectable is part of the key because it decides whether placed_records may take the reversed
  // pair, and partners because it can switch the mirrored pass off.
  int32_t group, partners, mirror_role, pair_mode, flip, reflectable;
  double angle, allow_x, allow_y, ref_x, ref_y;
} ReachKey;

// Exact comparison is enough: two slots that differ only by rounding cost one more look-up and
// never share a wrong value.
static bool same_reach_key(const ReachKey &a, const ReachKey &b) {
  return a.group == b.group && a.partners == b.partners && a.mirror_role == b.mirror_role &&
         a.pair_mode == b.pair_mode && a.flip == b.flip && a.reflectable == b.reflectable &&
         a.angle == b.angle && a.allow_x == b.allow_x && a.allow_y == b.allow_y &&
         a.ref_x == b.ref_x && a.ref_y == b.ref_y;
}

/* A key's records: per pass the smallest x of the first polygon as handed out (turned, in the
   fixed stencil's own coordinates), and the further polygons of both passes. */
typedef struct ReachValue {
  // 1e99 stands for no polygon in either pass.
  double xmin;
  int32_t pockets;
} ReachValue;

static ReachValue reach_of(const PlacedRecords &pr) {
  ReachValue v{1e99, 0};
  const StencilRec *pB = &stencil_table[pr.sb];
  for (int32_t pass = 0; pass < 2; pass++) {
    const HodoCacheRec *r = pr.rec[pass];
    if (!r || r->count < 1) continue;
    // The first polygon is the outer one and the rest are counted; a record with three polygons
    // adds 2.
    v.pockets += r->count - 1;
    const StencilOutlineRec *pFirst = r->outlines[0];
    // The smallest x is found without making a turned copy. An unturned polygon with stored
    // extremes needs no scan at all, since the first index of its block names the leftmost vertex.
    double x = pr.delta[pass] != 0.0 || !r->ext || !r->ext[0]
                   ? turned_polygon_min_x(pFirst->pts, pFirst->count, pB->ref_x, pB->ref_y,
                                          pr.delta[pass], 1)
                   : pFirst->pts[2 * r->ext[0][0]];
    if (x < v.xmin) v.xmin = x;
  }
  return v;
}

int32_t hg_placed_pair_reaches(const PlacementRec *pState, int32_t a, int32_t flip_a,
                               double angle_a, double scale, double dist_x, double dist_y,
                               const int32_t *aSlots, int32_t n, double *aXmin,
                               int32_t *pPockets) {
  NEST_COUNT_CALL();
  *pPockets = 0;
  // Preset so that slots without a polygon, and those after an early end, hold 1e99 and not an
  // undefined value.
  for (int32_t i = 0; i < n; i++) aXmin[i] = 1e99;
  if (!pState || a < 1 || a > pState->count) return 1;
  hodo_cache_alloc();
  int32_t sa = pState->stencil[a], ga = group_stencil(sa);
  /* the keys met so far; a request sees a few (stencil groups times poses) */
  ReachKey *aKeys = nullptr;
  ReachValue *aValues = nullptr;
  int32_t nKeys = 0, rc = 0;
  for (int32_t i = 0; i < n && rc == 0; i++) {
    int32_t j = aSlots[i];
    if (j < 1 || j > pState->count) {
      rc = 1;
      break;
    }
    int32_t sb = pState->stencil[j];
    // A slot whose stencil lies outside the table gets no key and is looked up by itself each
    // time.
    int32_t bKeyed = sb >= 1 && sb <= stencil_count;
    ReachKey k{};
    int32_t found = -1;
    if (bKeyed) {
      const StencilRec *pB = &stencil_table[sb];
      k.group = group_stencil(sb);
      is_overlap_partner(sa, sb, &k.partners);
      // With layer type 0 placed_records does not read these two, so they are set to 0 and slots
      // that differ only in them share one value.
      k.mirror_role = layer_type != 0 ? slot_mirror_role(pState, j) : 0;
      k.pair_mode = layer_type != 0 ? slot_pair_mode(pState, j) : 0;
      k.flip = pState->flip[j];
      k.reflectable = pB->outline_counts[0][5] == 0;
      k.angle = pState->angle[j];
      k.allow_x = slot_allowance(pState, j, 0);
      k.allow_y = slot_allowance(pState, j, 1);
      k.ref_x = pB->ref_x;
      k.ref_y = pB->ref_y;
      for (int32_t m = 0; m < nKeys && found < 0; m++)
        if (same_reach_key(aKeys[m], k)) found = m;
    }
    ReachValue v;
    // An equal key met before supplies the value without searching the cache lists again. Only the
    // shift to the slot's position differs, and it is added below for each slot.
    if (found >= 0) {
      v = aValues[found];
    } else {
      PlacedRecords pr;
      if (placed_records(pState, a, sa, ga, flip_a, angle_a, scale, j, pState->flip[j],
                         pState->angle[j], dist_x, dist_y, &pr) != 0) {
        rc = 1;
        break;
      }
      v = reach_of(pr);
      if (bKeyed) {
        // If the first array grows and the second does not, nKeys is unchanged and both are freed
        // after the loop.
        if (grow_one(&aKeys, nKeys) != 0 || grow_one(&aValues, nKeys) != 0) {
          rc = 99;
          break;
        }
        aKeys[nKeys] = k;
        aValues[nKeys] = v;
        nKeys++;
      }
    }
    *pPockets += v.pockets;
    /* handed out in the fixed stencil's own coordinates: moved to slot j's position */
    if (v.xmin < 1e98) aXmin[i] = v.xmin + (pState->position[2 * j] - stencil_table[sb].ref_x);
  }
  // Errors leave the loop by break and not by return, so the two arrays are released on every
  // path.
  ne_free(aKeys);
  ne_free(aValues);
  return rc;
}

int32_t hg_bestimme_hodo_zweier_plaz_umrisse(const PlacementRec *pState, int32_t a,
                                             int32_t flip_a, double angle_a, double scale,
                                             int32_t j, int32_t flip_b, double angle_b,
                                             double dist_x, double dist_y, int32_t mode,
                                             HodoOutput *pOut) {
  NEST_COUNT_CALL();
  if (!pState || !pOut || a < 1 || a > pState->count) return 1;
  // The tables must exist before any of the three modes searches or appends. Entries are added
  // behind those already in pOut, so one output can collect several calls.
  hodo_cache_alloc();
  int32_t sa = pState->stencil[a], ga = group_stencil(sa);
  if (mode == HODO_MODE_SURFACE)
    return surface_mode(pState, a, sa, ga, flip_a, angle_a, scale, dist_x, dist_y, pOut);
  // What j means depends on the mode: an obstacle number from 0 here, a slot number from 1 for a
  // placed pair, and nothing for the surface, where it is not passed on.
  if (mode == HODO_MODE_OBSTACLE)
    return obstacle_mode(pState, a, sa, ga, flip_a, angle_a, scale, j, dist_x, dist_y, pOut);
  return placed_mode(pState, a, sa, ga, flip_a, angle_a, scale, j, flip_b, angle_b, dist_x,
                     dist_y, pOut);
}

/* The reported pairs of the running request */
struct RefreshEntry {
  int32_t slot_a, slot_b, flip_a, flip_b;
  double angle_a, angle_b, scale, dist_x, dist_y;
  // uses counts the reports of this pair in the running request, from 1 up to 4, and is passed on
  // as the level of the recomputation.
  int32_t key, uses;
};
static RefreshEntry *aRefresh = nullptr;
// Starting at -1 makes request number 0 count as new on the first call.
static int32_t nRefresh = 0, nRefreshRequest = -1;

int32_t hg_refresh_pair_hodograph(const PlacementRec *pState, int32_t a, int32_t flip_a,
                                  double angle_a, double scale, int32_t b, int32_t flip_b,
                                  double angle_b, double dist_x, double dist_y, int32_t key) {
  NEST_COUNT_CALL();
  int32_t request = hodo_request_number_hook ? hodo_request_number_hook() : 0;
  // Only a higher number starts a fresh list; calls with the same or a lower number go on counting
  // in the present one.
  if (request > nRefreshRequest) {
    ne_free(aRefresh);
    aRefresh = nullptr;
    nRefresh = 0;
    nRefreshRequest = request;
  }
  if (!pState || a < 1 || a > pState->count || b < 1 || b > pState->count) return 0;
  RefreshEntry sKey{a, b, flip_a, flip_b, angle_a, angle_b, scale, dist_x, dist_y, key, 1};
  RefreshEntry *pEntry = nullptr;
  for (int32_t i = 0; i < nRefresh && !pEntry; i++) {
    // All fields must be exactly equal, so the slightest change of an angle counts as a new pair
    // and starts again at 1.
    const RefreshEntry &e = aRefresh[i];
    if (e.slot_a == a && e.slot_b == b && e.flip_a == flip_a && e.flip_b == flip_b &&
        e.angle_a == angle_a && e.angle_b == angle_b && e.scale == scale &&
        e.dist_x == dist_x && e.dist_y == dist_y && e.key == key)
      pEntry = &aRefresh[i];
  }
  if (pEntry) {
    // The first report runs with level 1, the second with 2, and from the fourth on it stays at 4.
    if (pEntry->uses < 4) pEntry->uses++;
  } else {
    if (grow_one(&aRefresh, nRefresh) != 0) return 0;
    aRefresh[nRefresh] = sKey;
    // Taken after grow_one, which may have moved the array.
    pEntry = &aRefresh[nRefresh++];
  }
  // The want_ flags are 0, so neither extremes nor areas are copied. The call is made for its
  // effect on the cached record, and the polygons it hands out are thrown away.
  HodoOutput sOut{};
  // The level is at least 1, so a cached record is computed anew, and a missing one is added.
  // Allowances and mirror are 0, so only records with such a key are renewed. The result is
  // ignored: if the recomputation fails, the old record stays in use.
  hg_bestimme_hodo_zweier_schabl_aus_liste(pState->stencil[a], flip_a, angle_a, scale, 0.0, 0.0,
                                           pState->stencil[b], flip_b, angle_b, 0.0, 0.0,
                                           dist_x, dist_y, 0, &sOut, pEntry->uses);
  hodo_output_free(&sOut);
  return 0;
}
