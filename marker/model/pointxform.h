/*
 * pointxform.h: the inner points and matching records of an outline record, turned (plain,
 * shrunk, half turn), mirrored about a vertical or horizontal axis, or moved, over the
 * parameters of xformcontext.h.
 *
 * A matching record's direction is (offsetX, offsetY), its mode word modeX and its side word
 * modeY (3 the fixed position, 4 mirrored from the far edge of the fabric). A half turn and a
 * horizontal mirror exchange the two sides of a fabric match; a piece match's direction
 * follows the mirror unless its mode fixes the position.
 *
 * The copying routines leave their input unchanged and give a new block, nil when memory is
 * short: the inner point copies then show their internal message.
 */
#ifndef VESTAMO_MARKER_MODEL_POINTXFORM_H
#define VESTAMO_MARKER_MODEL_POINTXFORM_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct MatchLinkRec;

Handle rotateInnerPtsShrunk(int32_t count, Handle points);
Handle rotateInnerPts(int32_t count, Handle points);
Handle halfTurnInnerPts(int32_t count, Handle points);
Handle flipInnerPtsV(int32_t count, Handle points);
Handle flipInnerPtsH(int32_t count, Handle points);
void translateInnerPts(int32_t count, Handle points, double dx, double dy);

MatchLinkRec *rotateMatchLinksShrunk(int32_t count, const MatchLinkRec *records);
MatchLinkRec *rotateMatchLinks(int32_t count, const MatchLinkRec *records);
MatchLinkRec *halfTurnMatchLinks(int32_t count, const MatchLinkRec *records);
MatchLinkRec *flipMatchLinksV(int32_t count, const MatchLinkRec *records);
MatchLinkRec *flipMatchLinksH(int32_t count, const MatchLinkRec *records);

/* Values of the matching record's words read here. */
enum {
  kMatchKindFabric = 2,   /* kind: matched to the fabric */
  kMatchModeFixed = 3,    /* modeX: a fixed position, whose direction never turns */
  kMatchSideNear = 3,     /* modeY: the two sides of a fabric match */
  kMatchSideFar = 4
};

#endif
