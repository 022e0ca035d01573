/*
 * outlinebuild.h: making a piece's outline record for one size from its working rings: the
 * main polygon (the buffered ring's when the piece has a spacing buffer) and the sew polygon,
 * box and origin, grain line, region, label spot, inner points and matching records.
 *
 * Annotation copies are placed relative to the reference point. The cut line and every linked
 * pattern are graded to the size (makeSizeRing, refresh.h) and become inner polygons; the linked
 * patterns' inner points and matching records join the piece's.
 */
#ifndef VESTAMO_MARKER_MODEL_OUTLINEBUILD_H
#define VESTAMO_MARKER_MODEL_OUTLINEBUILD_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/types.h"

struct PatRec;
struct VertexRec;
struct PiecePolyRec;
struct PieceOutlineRec;
struct AttachLinkRec;
struct MatchLinkRec;
struct InnerPointRec;

/* Bits of an inner polygon link: first byte, then second byte. */
enum {
  kInnerLinkCutLine = 0x01,  /* the piece's cut line */
  kInnerLinkOpen = 0x02,     /* a linked pattern with an open outline */
  kInnerLinkCutOut = 0x04,   /* the linked line's cut-out mark */
  kInnerLinkKindA = 0x08,    /* the linked pattern's line kinds */
  kInnerLinkKindB = 0x10,
  kInnerLinkMarked = 0x40,   /* the linked pattern's options mark */
  kInnerLink2Frame = 0x01    /* second byte: a picture frame (folded on its first four points) */
};

/* The record of the pattern for the size, or nil (everything built so far released). The ring
   and the optional buffered and inner-point rings are the caller's and are not changed. */
PieceOutlineRec **makePieceOutline(PatRec **pat, const VertexRec *ring,
                                   const VertexRec *bufferedRing, const VertexRec *innerRing,
                                   int32_t sizeIndex);
/* A record owning every part given; flags 0x01, plus the cut-line and own-grain bits; no
   drawing polygons; index -1. Nil when memory is short (the parts stay the caller's). */
PieceOutlineRec **newPieceOutline(const double box[4], PiecePolyRec *main, PiecePolyRec *sew,
                                  int32_t innerCount, Handle innerPoints, RgnHandle region,
                                  DPoint labelSpot, DPoint origin, DPoint g1, DPoint g2,
                                  DPoint g3, Handle bumpInfo, Handle sewBumpInfo,
                                  AttachLinkRec *innerLinks, AttachLinkRec *annotLinks,
                                  int32_t matchCount, MatchLinkRec *matches, int cutLine,
                                  int ownGrain);
/* A new link holding object with the two flag bytes at the front of the chain; nil when memory
   is short (the object stays the caller's). */
AttachLinkRec *pushOutlineLink(AttachLinkRec **chain, void *object, uint8_t flags,
                               uint8_t flags2);
/* One InnerPointRec per inner point of the inner ring, positions less the ring's first vertex;
   a dart point gives one record per visible dart it is the tip of, moved towards the dart's
   outline vertex by the marker's dart point offset. Nil with count 0 for no inner points;
   nil with gMemFailed set when memory is short. */
Handle makeInnerPointList(PatRec **pat, const VertexRec *ring, const VertexRec *innerRing,
                          int32_t *count);

/* The list (made when nil) grown by m records copied from entries, their points less offset;
   count raised. Nil with error 3 shown when memory is short (the old list stays the caller's). */
Handle appendInnerPoints(int32_t *count, Handle list, int32_t m, const InnerPointRec *entries,
                         DPoint offset);
/* A new block of the old records then copies of the m new ones, their points less offset; the
   old block is released and count raised. Nil with the old block kept when memory is short. */
MatchLinkRec *appendMatchRecords(int32_t *count, MatchLinkRec *old, int32_t m,
                                 const MatchLinkRec *records, DPoint offset);

#endif
