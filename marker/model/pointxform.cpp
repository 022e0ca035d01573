/*
 * pointxform.cpp: transforms of inner points and matching records (see pointxform.h).
 */
#include "marker/model/pointxform.h"

#include "marker/model/matchlink.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/xformcontext.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

namespace {

/* A copy of the list with every position through the map; nil after the message. */
Handle mappedInnerPts(int32_t count, Handle points, DPoint (*map)(DPoint), const char *failure) {
  // A null handle means the outline has no inner points, so nil comes back without a message; a
  // nil after a failed copy has shown one.
  if (!points) return nullptr;
  Handle c = points;
  // HandToHand puts a new handle in c in place of the one it was given, so the caller's points
  // stay as they were and the caller gets a block of its own to dispose of.
  if (HandToHand(&c) != 0 || allocFailed(c)) {
    internalMessageC(failure);
    return nullptr;
  }
  // The block's size limits the loop as well as count: with count 10 and room for 7 whole records,
  // 7 are mapped and nothing past the block is written.
  const Size have = GetHandleSize(c) / (Size)sizeof(InnerPointRec);
  InnerPointRec *p = (InnerPointRec *)*c;
  for (int32_t i = 0; i < count && i < (int32_t)have; i++) p[i].pos = map(p[i].pos);
  return c;
}

DPoint mirrorX(DPoint p) { return makeDPt(xformMirror(p.x), p.y); }
DPoint mirrorY(DPoint p) { return makeDPt(p.x, xformMirror(p.y)); }

// The result is nil both for an empty list and when memory is short, and no message tells them
// apart here. The callers therefore test c in their loop condition and pass the nil on.
MatchLinkRec *copiedMatches(int32_t count, const MatchLinkRec *records) {
  if (count <= 0 || !records) return nullptr;
  MatchLinkRec *c = (MatchLinkRec *)NewPtr((Size)count * (Size)sizeof(MatchLinkRec));
  if (allocFailed(c)) return nullptr;
  for (int32_t i = 0; i < count; i++) copyMatchLink(&records[i], &c[i]);
  return c;
}

// Holds only for matches that are not to the fabric, so it never applies together with mirrorSide,
// which its callers reserve for fabric matches.
bool directionFollowsMirror(const MatchLinkRec &m) {
  return m.kind != kMatchKindFabric && m.modeX != kMatchModeFixed;
}

/* The side of a fabric match mirrored: the two sides exchange, any other side word has the
   cross direction negated. */
void mirrorSide(MatchLinkRec &m) {
  // The exchange must stay one else-if chain: as two separate tests, a near side turned to far
  // would be turned straight back.
  if (m.modeY == kMatchSideNear) m.modeY = kMatchSideFar;
  else if (m.modeY == kMatchSideFar) m.modeY = kMatchSideNear;
  else m.offsetY = -m.offsetY;
}

// The match point is a position and goes through the given map; the offset is a direction and goes
// through xformRotateVector, whichever map was passed.
MatchLinkRec *turnedMatches(int32_t count, const MatchLinkRec *records, DPoint (*map)(DPoint)) {
  MatchLinkRec *c = copiedMatches(count, records);
  for (int32_t i = 0; c && i < count; i++) {
    c[i].point = map(c[i].point);
    // Both components are read into d before either is stored, as each turned component can depend
    // on both old ones.
    DPoint d = xformRotateVector(makeDPt(c[i].offsetX, c[i].offsetY));
    c[i].offsetX = d.x;
    c[i].offsetY = d.y;
  }
  return c;
}

}  // namespace

Handle rotateInnerPtsShrunk(int32_t count, Handle points) {
  return mappedInnerPts(count, points, xformRotateShrunkPt, "rot inter pts - mem error");
}
Handle rotateInnerPts(int32_t count, Handle points) {
  return mappedInnerPts(count, points, xformRotatePt, "rot inter pts - mem error");
}
Handle halfTurnInnerPts(int32_t count, Handle points) {
  return mappedInnerPts(count, points, xformHalfTurnPt, "rot inter pts - mem error");
}
Handle flipInnerPtsV(int32_t count, Handle points) {
  return mappedInnerPts(count, points, mirrorX, "flipV inter pts - mem error");
}
Handle flipInnerPtsH(int32_t count, Handle points) {
  return mappedInnerPts(count, points, mirrorY, "flipH inter pts - mem error");
}

// Works in place on the caller's block, unlike the routines above, so it allocates nothing and has
// no failure to report.
void translateInnerPts(int32_t count, Handle points, double dx, double dy) {
  if (!points) return;
  const Size have = GetHandleSize(points) / (Size)sizeof(InnerPointRec);
  InnerPointRec *p = (InnerPointRec *)*points;
  for (int32_t i = 0; i < count && i < (int32_t)have; i++) {
    p[i].pos.x += dx;
    p[i].pos.y += dy;
  }
}

MatchLinkRec *rotateMatchLinksShrunk(int32_t count, const MatchLinkRec *records) {
  return turnedMatches(count, records, xformRotateShrunkPt);
}

MatchLinkRec *rotateMatchLinks(int32_t count, const MatchLinkRec *records) {
  return turnedMatches(count, records, xformRotatePt);
}

// Does not go through turnedMatches, because the offset is not rotated as a vector here: its sign
// or its side word changes according to the kind of match.
MatchLinkRec *halfTurnMatchLinks(int32_t count, const MatchLinkRec *records) {
  MatchLinkRec *c = copiedMatches(count, records);
  for (int32_t i = 0; c && i < count; i++) {
    MatchLinkRec &m = c[i];
    m.point = xformHalfTurnPt(m.point);
    // Of this test and the next at most one applies: a piece match with a free position gets its
    // offsetX negated, a fabric match gets its side mirrored.
    if (directionFollowsMirror(m)) m.offsetX = -m.offsetX;
    if (m.kind == kMatchKindFabric) mirrorSide(m);
  }
  return c;
}

MatchLinkRec *flipMatchLinksV(int32_t count, const MatchLinkRec *records) {
  MatchLinkRec *c = copiedMatches(count, records);
  for (int32_t i = 0; c && i < count; i++) {
    c[i].point.x = xformMirror(c[i].point.x);
    // Only x is mirrored, so a fabric match keeps its side word and offsets, and a piece match
    // with a fixed mode keeps its offsetX.
    if (directionFollowsMirror(c[i])) c[i].offsetX = -c[i].offsetX;
  }
  return c;
}

MatchLinkRec *flipMatchLinksH(int32_t count, const MatchLinkRec *records) {
  MatchLinkRec *c = copiedMatches(count, records);
  for (int32_t i = 0; c && i < count; i++) {
    c[i].point.y = xformMirror(c[i].point.y);
    // Only y is mirrored, which for a fabric match swaps near and far; offsetX keeps its sign for
    // every kind.
    if (c[i].kind == kMatchKindFabric) mirrorSide(c[i]);
  }
  return c;
}
