/*
 * nestpolygons.h: the polygons of a nesting request from the piece entries of the marker's
 * current section: one polygon per piece still to be nested, in entry list order, each bound
 * to a placed piece (one already on the marker that is kept, or a new one made for the run),
 * with its fold kind, rotation argument, rotation tolerance and placement group.
 *
 * Kinds of a polygon's piece: 0 laid as it is, 1 turned by a half turn (the one-way rule gave
 * the new piece orientation 1), 2 turned and flipped about axis 0, 3 flipped about axis 0 (the
 * second piece of a pair cut on folded fabric), 4 turned by foldMirrorTurn (the second entry of
 * a mirrored pair on folded fabric), 5 turned by foldMirrorTurnOntoKept (a member of such a pair
 * laid opposite a kept piece of its partner); a kept piece's kind is its orientation code.
 *
 * The rotation argument is computed for the request only: a garment's rotation table is never
 * changed by building a request.
 *
 * Works on the request's marker (the current marker when counting). Owns these routines; the
 * held group members are nestheld.h, the constraints nestconstraints.h.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTPOLYGONS_H
#define VESTAMO_MARKER_NESTING_NESTPOLYGONS_H

#include <stdint.h>

#include "marker/nesting/nestdata.h"

struct PatInstance;
struct MPieceRec;
struct MrkDoc;

/* 1, or 0 when there is nothing to nest (with a request) or an allocation or piece creation
   fails (what was made stays with the request and is freed with it). Without a request it
   only counts and prepares the placed pieces of the current marker. */
int buildNestPolygons(NestRequest *req);
/* The first placed piece of the entry (left-edge order) that may be kept for the run, or nil. */
PatInstance **findReusableInstance(MPieceRec **entry);
/* Visible placed pieces of the entry with the kept mark; foldedOnly: only orientation 6 or 8. */
int32_t countKeptInstances(MPieceRec **entry, uint8_t foldedOnly);
/* On folded fabric the second entry of a mirrored pair (its partner comes right before it) is
   cut as the first one's mirror image across the fold, a line along the length. The entry's
   own outline is its partner's mirror in the pattern's frame, which differs from that by a turn
   when the article turns the piece or the marker turns its grain: (*cosA, *sinA) get the turn
   that takes the entry's outline onto the mirror of its partner's, found from their grain
   lines. 1 when the entry is such a second entry and the turn is not nil, else 0. */
int foldMirrorTurn(MPieceRec **entry, double *cosA, double *sinA);
/* 1 when the entry is a member of a mirrored pair whose second entry foldMirrorTurn turns. */
int isTurnedFoldPair(MPieceRec **entry);
/* For a member of such a pair laid opposite a kept piece of its partner: the turn that takes
   the entry's outline onto the mirror across the length of the kept piece as it lies. 1 when
   there is one, else 0 (the turn nil). */
int foldMirrorTurnOntoKept(MPieceRec **entry, PatInstance **kept, double *cosA, double *sinA);
/* The polygon of the request just built that is cut opposite polygon i on folded fabric when
   i's entry has a partner: the same copy of the partner entry; -1 when there is none. */
int32_t foldMatePolygon(MrkDoc **doc, int32_t i);
/* Polygon at gets the piece's outline in engine units, at+1 .. at+n-1 copies of it; 1, or 0
   when memory is short. */
int addPiecePolygons(NestRequest *req, PatInstance **piece, int32_t n, int32_t at);
/* Polygon i's points replaced by the piece's current outline; 1, or 0 when memory is short
   (the old points then stay). */
int replacePiecePolygon(NestRequest *req, PatInstance **piece, int32_t i);
/* One more selected piece in the marker display's count, and the shell's selection kind. */
void countNestSelected(MrkDoc **doc);
/* Clears the kept and made marks of every placed piece of the marker. */
void clearNestMarks(MrkDoc **doc);
/* The request's rotation argument for a piece of the entry, from its garment's allowed
   rotation and the marker's rotation mode. */
double nestRotationArgument(MPieceRec **entry, MrkDoc **doc);
/* Vertices of the piece's outline as the engine gets them (the closing point not repeated);
   0 for a piece without an outline that holds points (nestlayout.cpp). */
int32_t nestVertexCount(PatInstance **piece);
/* Those vertices in the outline's own block (valid until memory moves), *count of them; nil
   and 0 when there are none (nestlayout.cpp). */
const DPoint *nestOutlinePoints(PatInstance **piece, int32_t *count);

#endif
