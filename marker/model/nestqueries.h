/*
 * nestqueries.h: the marker queries the nesting driver asks by these names: a piece outline's
 * stripe link (its first fabric match across the width, matchcheck.h), the rank of a size
 * among a garment's ordered sizes (bundles.h) and whether a marker has a flagged (set-aside)
 * garment (mgarment.h). Each answers with the routine that owns the question.
 *
 * Owns these three names only.
 */
#ifndef VESTAMO_MARKER_MODEL_NESTQUERIES_H
#define VESTAMO_MARKER_MODEL_NESTQUERIES_H

#include <stdint.h>

struct MatchLinkRec;
struct PieceOutlineRec;
struct MGarmentRec;
struct MrkDoc;

/* The first matching record of kind 2 (piece to fabric) on side 3 or 4 across the width. */
MatchLinkRec *findStripeLink(PieceOutlineRec **outline);
/* Sizes below the given one with a quantity above 0. */
int32_t sizeRank(MGarmentRec **garment, int32_t size);
/* 1 when a garment of the marker has flag bit 0 (set aside) set. */
int hasFlaggedGarment(MrkDoc **doc);

#endif
