/*
 * stencil_hodograph.h: the hodograph of a stencil (or a surface obstacle) against a moving
 * stencil as the placement needs it.
 *
 * Both outlines come with their alignment allowances (alignment.h); the moving stencil B is
 * enlarged by its frame (a rectangle of half sizes fx, fy, or a circle of radius fx), both are
 * flipped, turned, B scaled and A mirrored into the wanted placement, optionally coarsened,
 * and their hodograph (hodograph.h) is taken with B's reference point, then thinned. For two
 * stencils every hole of A larger than B adds the region of positions where B fits inside it:
 * those polygons follow the hodograph's own and, like its holes, are free regions that the
 * outer boundary encloses.
 *
 * The result is the main hodograph's: when it fails the call fails and hands out nothing; a
 * hole whose inner fit fails or is empty adds no free region.
 *
 * Coarsening modes: 0 none; 1 the computation by convex pieces only; 2 outlines reduced to an
 * enclosing polygon of at most 12 vertices (holes to an inscribed one of 12); 3 convex hulls
 * (holes 8); 4 enclosing rectangles (holes 4).
 *
 * Every array handed out belongs to the caller; outlines shared with the stencils stay theirs.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_STENCIL_HODOGRAPH_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_STENCIL_HODOGRAPH_H

#include <stdint.h>

#include "nestengine/foundation/star_decomposition.h"
#include "nestengine/hodographs/hodograph_alt.h"

/* Types of bestimme_schabl_hodograph_vergroebert */
#define STENCIL_HODO_TWO_STENCILS 1
#define STENCIL_HODO_SURFACE_OBSTACLE 3

/* Frame limit: fy at or beyond it (or below 0) makes the frame a circle */
#define FRAME_CIRCLE_LIMIT 1e20

/* The hodograph of A (stencil number, or for type 3 the index of a surface obstacle) at its
   flip, angle, allowances and mirror flag against stencil B at its flip, angle, allowances and
   scale, B enlarged by the frame (fx, fy). Outputs: the hodograph set (angles and extremes may
   be null; extremes: per polygon a new block of four vertex indices, min x, max x, max y,
   min y). method goes to the hodograph; coarsening 0 to 4. Returns 0, 99 when the hodograph
   fails, 1 when B cannot be enlarged; on failure every output is null and *pnPolys 0. */
int32_t bestimme_schabl_hodograph_vergroebert(
    int32_t a, int32_t flip_a, double angle_a, double dx_a, double dy_a, int32_t mirror_a,
    int32_t b, int32_t flip_b, double angle_b, double dx_b, double dy_b, double scale_b,
    double fx, double fy, int32_t type, double ***paaPolys, int32_t **paCounts,
    double ***paaAngles, double **paAreas, int32_t ***paaExtremes, int32_t *pnPolys,
    int32_t method, int32_t coarsening);

/* two_polygons_hodograph with its leading 21 arguments, then each result polygon reduced
   (enclosing for polygon 0 of a hodograph, inscribed otherwise), freed of nearly straight
   vertices and measured again; extremes as above (or null). paAreas must be given. Returns 0,
   or 99 (outputs null). */
int32_t coarse_pair_hodograph(const double *aA, int32_t nA, int32_t convexA, int32_t placedA,
                              const double *aAnglesA, const ConvexPiecesRec *pPiecesA,
                              const StarDecomposition *pStarsA, double areaA, const double *aB,
                              int32_t nB, int32_t convexB, int32_t placedB,
                              const double *aAnglesB, const ConvexPiecesRec *pPiecesB,
                              const StarDecomposition *pStarsB, double areaB,
                              const double *pRef, double ***paaPolys, int32_t **paCounts,
                              double ***paaAngles, double **paAreas, int32_t ***paaExtremes,
                              int32_t *pnPolys, int32_t method);

/* The outline enlarged by the frame (fx, fy) as a polygon set: the outline itself without a
   frame. Returns 0, or 1 when n < 3 or the hodograph fails (outputs empty). */
int32_t ermittle_rahmen_umriss_mit_hodo(const double *aPts, const double *aAngles, double area,
                                        const ConvexPiecesRec *pPieces,
                                        const StarDecomposition *pStars, int32_t n, double fx,
                                        double fy, int32_t method, double ***paaPolys,
                                        int32_t *pnPolys, int32_t **paCounts,
                                        double ***paaAngles, double **paAreas);

/* p becomes p * f, or c + (p - c) * f about the centre c (null: the origin). Return 0. Two
   calls of scale_point about the same centre are scale_point_about. */
int32_t scale_polygon(double *aPts, int32_t n, double factor, const double *pCentre);
int32_t scale_point(double *pX, double *pY, double factor, const double *pCentre);

/* Frees a hodograph set with extremes; every pointer may be null. */
void free_stencil_hodograph(double **aaPolys, int32_t *aCounts, double **aaAngles,
                            double *aAreas, int32_t **aaExtremes, int32_t nPolys);

#endif
