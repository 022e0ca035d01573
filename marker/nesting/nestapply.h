/*
 * nestapply.h: putting a solution of the engine onto the marker. Each polygon's placed piece
 * (the marker's nestPieceInsts) is put back or taken off, reset to its plain orientation,
 * given its polygon's kind again, turned like the polygon about its first outline point and
 * moved to its place (marker coordinate = 5 x engine coordinate); on folded fabric the pieces
 * across the fold are folded and those on the mirrored half taken off; the held group members
 * are laid beside their anchors again and their groups turned with the anchors.
 *
 * Folding a placed piece is the marker's placement commands' (foldPatInstance): the nesting's
 * installation puts foldNestPiece into gNestFoldPiece; until then it leaves a hook-default
 * record in the command trace and reports that nothing changed.
 *
 * Owns these routines, gNestFoldPiece and gNestBrowsingVersions.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTAPPLY_H
#define VESTAMO_MARKER_NESTING_NESTAPPLY_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct MrkDoc;
struct MPieceRec;
struct PatInstance;
struct MrkVersionRec;
struct NestRequest;

enum { kNestFoldLowerEdge = 1, kNestFoldAtLine = 2, kNestUnfold = 3 };

/* Folds (mode 1 at the lower edge, 2 at the fold line) or unfolds (3) a piece on folded
   fabric: 1 when the piece changed. */
extern int (*gNestFoldPiece)(PatInstance **piece, int mode);
/* What gNestFoldPiece is installed with: the piece folded against the fabric's top edge
   (mode 1), against the fold at its bottom edge (2) or unfolded (3), as the placement commands
   fold it, without asking about stock. */
int foldNestPiece(PatInstance **piece, int mode);
/* Set while the saved-versions dialog is open: every held member is laid again. */
extern uint8_t gNestBrowsingVersions;

/* placed, x, y, rot: one element per polygon of the marker's nesting; refPoints (one pair per
   polygon) or nil; refMode 0 for the engine's solutions. Nothing when placed is nil. */
void applyNestSolution(MrkDoc **doc, const int32_t *placed, const double *x, const double *y,
                       const double *rot, const DPoint *refPoints, int32_t refMode);
void resetNestOrientation(PatInstance **piece, MrkDoc **doc);
void orientLikeCopy(PatInstance **member, PatInstance **copy);
void turnGroupWithAnchor(PatInstance **anchor, double cosA, double sinA);
PatInstance **findOtherGroupedPiece(MPieceRec **entry, PatInstance **piece, MrkDoc **doc);

#endif
