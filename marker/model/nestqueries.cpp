/*
 * nestqueries.cpp: the nesting driver's names for three marker queries (nestqueries.h).
 */
#include "marker/model/nestqueries.h"

#include "marker/model/bundles.h"
#include "marker/model/matchcheck.h"
#include "marker/model/mgarment.h"

MatchLinkRec *findStripeLink(PieceOutlineRec **outline) { return findFabricMatchAcross(outline); }

int32_t sizeRank(MGarmentRec **garment, int32_t size) { return sizeRankInGarment(garment, size); }

int hasFlaggedGarment(MrkDoc **doc) { return doc ? hasInactiveGarment(doc) : 0; }
