/*
 * mrkoutlines.cpp: the outline section of the marker file: every outline record of the marker,
 * the last of the list first, with its polygon records, bump values, segments, attached
 * polygons and annotations, inner polygon and matching links; and the outline references that
 * piece entries use. The list device and the field mapping are described in mrkfile.h.
 */
#include <string.h>

#include <vector>

#include "marker/files/mrkfile.h"
#include "marker/files/mrkfileInt.h"
#include "marker/model/matchlink.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/patrecord.h"
#include "storage/patfile/pendinglinks.h"

/* The size an extra point of a polygon gets when its file does not store one. */
static const double kDefaultNotchWidth = 0.5;
/* Segments, attached polygons, annotations and matching links of one outline. */
static const int32_t kMaxOutlineItems = 1000000;

/* ---------------------------------------------------------------- polygon record */

int writeMrkPoly(const PiecePolyRec *poly, short ref) {
  // A count of n stands for n + 1 stored points, and every per-point array below has that length
  // too. With n = 4, no extra points and no vertex numbers the record takes 8 bytes of counts, 80
  // of points, 40 of angles, 10 of flags, 1 flag byte and 2 for the closing short: 141 bytes.
  int32_t n = poly->count, h = poly->notchCount;
  if (n < 0 || !poly->points || !writeBELong(n, ref) || !writeBELong(h, ref) ||
      !writeBEDPointArray(polyPoints(poly), n + 1, ref))
    return 0;
  // Nothing is written for the extra points when there are none; the reader makes the same test on
  // the count, so the two must change together.
  if (h > 0) {
    // The buffers start with defaults and are overwritten only by the arrays the polygon has. A
    // missing array therefore still fills its full place in the file, and the reader needs no flag
    // for it.
    std::vector<DPoint> tips(h, DPoint{0, 0});
    std::vector<int32_t> kinds(h, 0);
    std::vector<double> widths(h, kDefaultNotchWidth);
    if (poly->notchTips) memcpy(tips.data(), polyNotchTips(poly), (size_t)h * sizeof(DPoint));
    if (poly->notchKinds) memcpy(kinds.data(), poly->notchKinds, (size_t)h * 4);
    if (poly->notchWidths) memcpy(widths.data(), poly->notchWidths, (size_t)h * 8);
    if (!writeBEDPointArray(tips.data(), h, ref) || !writeBELongArray(kinds.data(), h, ref) ||
        !writeBEDoubleArray(widths.data(), h, ref))
      return 0;
  }
  // Angles, concave flags and marks follow the same rule: an absent array is stored as n + 1
  // zeros.
  std::vector<double> angles(n + 1, 0.0);
  std::vector<uint8_t> concave(n + 1, 0), marks(n + 1, 0);
  if (poly->angle) memcpy(angles.data(), polyAngles(poly), (size_t)(n + 1) * 8);
  if (poly->isconcave) memcpy(concave.data(), poly->isconcave, (size_t)(n + 1));
  if (poly->marks) memcpy(marks.data(), polyMarks(poly), (size_t)(n + 1));
  if (!writeBEDoubleArray(angles.data(), n + 1, ref) || !writeFileBlock(concave.data(), n + 1, ref) ||
      !writeFileBlock(marks.data(), n + 1, ref))
    return 0;
  // Vertex numbers are the one per-point array whose absence is kept: the byte tells the reader
  // whether n + 1 shorts follow.
  uint8_t hasShorts = poly->vertexNumbers ? 1 : 0;
  if (!writeFileByte(hasShorts, ref)) return 0;
  if (hasShorts) {
    std::vector<int16_t> v(polyVertexNumbers(poly), polyVertexNumbers(poly) + n + 1);
    if (!writeBEShortArray(v.data(), n + 1, ref)) return 0;
  }
  // The low 16 bits are stored as a signed short and the reader takes them back as unsigned, so
  // 40000 goes out as -25536 and returns as 40000.
  return writeBEShort((int16_t)poly->vertexCount, ref);
}

// Reads what writeMrkPoly wrote, in the same order, leaving out the fields that the file's version
// does not have. The caller owns the polygon returned; on failure the partly filled one is
// released here and nil comes back.
PiecePolyRec *readMrkPoly(short ref) {
  int32_t n = 0, h = 0;
  // Both counts are checked before anything is allocated from them.
  if (!readBELong(&n, ref) || !readBELong(&h, ref)) return nullptr;
  /* Points, doubles and two flag bytes per point; a point and a long per extra point. */
  if (!mrkCheckCount(n, kMrkMaxPolyPoints, 26, ref) || !mrkCheckCount(h, kMrkMaxPolyPoints, 16, ref))
    return nullptr;
  // The reads below go straight into the points, angles, marks and vertex numbers, so newPiecePoly
  // must supply room for n + 1 of each. Only the concave flags and the extra-point arrays are
  // allocated here.
  PiecePolyRec *poly = newPiecePoly(n);
  if (!poly) return nullptr;
  // From here a failure only clears ok: later reads are skipped and control reaches the one exit
  // that frees the polygon.
  long v = gMrkFileVersion;
  bool ok = readBEDPointArray(polyPoints(poly), n + 1, ref);
  if (ok && h > 0) {
    // Count and arrays are stored in the polygon before the allocations are tested, so whatever
    // was obtained reaches freePiecePoly on failure.
    poly->notchCount = h;
    poly->notchTips = NewHandleClear((Size)h * (Size)sizeof(DPoint));
    poly->notchKinds = (int32_t *)NewPtrClear((Size)h * 4);
    poly->notchWidths = (double *)NewPtrClear((Size)h * 8);
    ok = !allocFailed(poly->notchTips) && !allocFailed(poly->notchKinds) &&
         !allocFailed(poly->notchWidths);
    ok = ok && readBEDPointArray(polyNotchTips(poly), h, ref);
    // Files before this version hold only the tips: the kinds stay 0 from the cleared block, while
    // the widths must be set because their default is not 0.
    if (ok && v >= kMrkVerExtraPoints)
      ok = readBELongArray(poly->notchKinds, h, ref) && readBEDoubleArray(poly->notchWidths, h, ref);
    else if (ok)
      for (int32_t i = 0; i < h; i++) poly->notchWidths[i] = kDefaultNotchWidth;
  }
  if (ok) {
    poly->isconcave = (uint8_t *)NewPtrClear((Size)n + 1);
    ok = !allocFailed(poly->isconcave) && readBEDoubleArray(polyAngles(poly), n + 1, ref) &&
         readFileBlock(poly->isconcave, n + 1, ref) && readFileBlock(polyMarks(poly), n + 1, ref);
  }
  uint8_t hasShorts = 0;
  if (ok && v >= kMrkVerPolyShorts) ok = readFileByte(&hasShorts, ref);
  // The byte can only be 0 or 1. Another value means the reading position or the file is wrong, so
  // it is refused before shorts are read on its word.
  if (ok && hasShorts > 1) ok = mrkRefuseDamaged();
  if (ok && hasShorts) ok = readBEShortArray(polyVertexNumbers(poly), n + 1, ref);
  // Without stored numbers the handle goes away, because a nil handle is what makes writeMrkPoly
  // store the flag as 0 again.
  if (ok && !hasShorts) {
    DisposeHandle(poly->vertexNumbers);
    poly->vertexNumbers = nullptr;
  }
  // A file too old to hold this short leaves -1, which becomes 65535 in the unsigned conversion
  // below.
  int16_t code = -1;
  if (ok && v >= kMrkVerPolyCode) ok = readBEShort(&code, ref);
  if (!ok) {
    freePiecePoly(poly);
    return nullptr;
  }
  poly->vertexCount = (uint16_t)code;
  poly->notchShapes = nullptr;
  return poly;
}

/* ---------------------------------------------------------------- outline references */

int writeOutlineRef(PieceOutlineRec **outline, short ref) {
  // An outline is referred to by its index, not its place in the list; -1 stands for no outline or
  // one without data.
  return writeBELong(outline && outlineHoldsData(outline) ? (*outline)->index : -1, ref);
}

// The index is looked up in the current marker, so its outlines must already be listed. The result
// 1 says only that the index was read; *index lets the caller tell a stored -1 from an index that
// gave no outline.
int readOutlineRef(PieceOutlineRec ***out, int32_t *index, short ref) {
  *out = nullptr;
  if (!readBELong(index, ref)) return 0;
  if (*index != -1) *out = findOutlineByIndex(*index, gCurMarker);
  return 1;
}

/* ---------------------------------------------------------------- writing */

static int writeBumpValues(Handle bump, const PiecePolyRec *poly, short ref) {
  int32_t n = poly->count + 1;
  std::vector<int32_t> v(n, 0);
  Handle made = nullptr;
  // When the outline has no bump values they are worked out from the polygon. That temporary
  // handle is also kept in made, so that only it is disposed below and never the outline's own.
  if (!bump) bump = made = makeVertexBumpInfo(poly);
  // The shorter of the two sizes is copied. For a count of 4 the file takes 5 longs, 20 bytes; a
  // 12-byte handle fills three and the other two stay 0, as all five do when no handle could be
  // made.
  if (bump) memcpy(v.data(), *bump, (size_t)n * 4 <= (size_t)GetHandleSize(bump) ? (size_t)n * 4
                                                                             : (size_t)GetHandleSize(bump));
  DisposeHandle(made);
  return writeBELongArray(v.data(), n, ref);
}

// The field order is the file format and must stay the same as in readMatchLink.
static int writeMatchLink(const MatchLinkRec *m, short ref) {
  return writeBELong(m->matchId, ref) && writeBELong(m->kind, ref) && writeBELong(m->modeX, ref) &&
         writeBELong(m->modeY, ref) && writeBEDouble(m->offsetX, ref) &&
         writeBEDouble(m->offsetY, ref) && writeBEDoublePair(m->point, ref) &&
         writePString(m->name, ref);
}

/* Rows 1 to 5: the flag byte, the box, the five points, the segment count G and the index. */
static int writeOutlineHead(PieceOutlineRec **rec, short ref) {
  // Everything is taken out of the record before the first write, so no write depends on r still
  // pointing at a block that may move. The head takes 1 + 32 + 80 + 4 + 4 = 121 bytes.
  PieceOutlineRec *r = *rec;
  DPoint pts[5] = {r->labelSpot, r->origin, r->grain[0], r->grain[1], r->grain[2]};
  double box[4] = {r->box[0], r->box[1], r->box[2], r->box[3]};
  const int32_t g = r->innerCount, index = r->index;
  const uint8_t flags = r->flags;
  return writeFileByte(flags, ref) && writeBEDoubleArray(box, 4, ref) &&
         writeBEDPointArray(pts, 5, ref) && writeBELong(g, ref) && writeBELong(index, ref);
}

/* Row 8: the G segments, each a kind byte and two points. */
static int writeOutlineSegs(PieceOutlineRec **rec, short ref) {
  const int32_t g = (*rec)->innerCount;
  for (int32_t i = 0; i < g; i++) {
    // Each segment is copied out through the handles afresh, so no pointer into their blocks is
    // held across a write.
    const InnerPointRec s = ((InnerPointRec *)*(*rec)->innerPoints)[i];
    if (!writeFileByte(s.kind, ref) || !writeBEDoublePair(s.pos, ref) ||
        !writeBEDoublePair(s.second, ref))
      return 0;
  }
  return 1;
}

/* Rows 9 to 12: the counts of attached polygons and annotations, the polygons from the last
   link to the first, the annotations in list order. */
static int writeOutlineAttach(PieceOutlineRec **rec, short ref) {
  // Both chains are gathered first because their counts go ahead of the items, and because a
  // singly linked chain cannot be walked backwards.
  std::vector<AttachLinkRec *> polys, annots;
  for (AttachLinkRec *l = (*rec)->innerLinks; l; l = l->next) polys.push_back(l);
  for (AttachLinkRec *l = (*rec)->annotLinks; l; l = l->next) annots.push_back(l);
  if (!writeBELong((int32_t)polys.size(), ref) || !writeBELong((int32_t)annots.size(), ref))
    return 0;
  // The reader puts each polygon at the head, so A, B, C written as C, B, A comes back as A, B, C.
  // The index is unsigned, hence the test before the decrement; an empty list is passed over.
  for (size_t i = polys.size(); i-- > 0;)
    if (!writeMrkPoly((PiecePolyRec *)polys[i]->object, ref) ||
        !writeFileByte(polys[i]->linkFlags, ref) || !writeFileByte(polys[i]->linkFlags2, ref))
      return 0;
  for (AttachLinkRec *l : annots) {
    Boolean skip = false;
    if (!writeAnnotation((AnnotRec *)l->object, ref, &skip) || !writeFileByte(l->linkFlags, ref) ||
        !writeFileByte(l->linkFlags2, ref))
      return 0;
  }
  return 1;
}

// The main polygon is used without a test, so only outlines accepted by writable may come here.
static int writeOutlineRec(PieceOutlineRec **rec, short ref) {
  if (!writeOutlineHead(rec, ref) || !writeMrkPoly((*rec)->main, ref) ||
      !writeBumpValues((*rec)->bumpInfo, (*rec)->main, ref) || !writeOutlineSegs(rec, ref) ||
      !writeOutlineAttach(rec, ref))
    return 0;
  PiecePolyRec *inner = (*rec)->sew;
  // The inner polygon and its bump values go together behind one byte; without an inner polygon
  // that 0 is all that is stored.
  if (!writeFileByte(inner ? 1 : 0, ref)) return 0;
  if (inner && (!writeMrkPoly(inner, ref) || !writeBumpValues((*rec)->sewBumpInfo, inner, ref)))
    return 0;
  int32_t l = (*rec)->matchCount;
  if (!writeBELong(l, ref)) return 0;
  for (int32_t i = 0; i < l; i++)
    if (!writeMatchLink(&(*rec)->matches[i], ref)) return 0;
  return 1;
}

// Used for both the count and the records, so the number at the head of the section is the number
// of records that follow.
static bool writable(PieceOutlineRec **r) { return outlineHoldsData(r) && (*r)->main; }

int writeMrkOutlines(short ref) {
  std::vector<PieceOutlineRec **> list;
  for (MrkListNode **n = (*gCurMarker)->outlines; n; n = (*n)->next)
    if (writable((PieceOutlineRec **)(*n)->item)) list.push_back((PieceOutlineRec **)(*n)->item);
  if (!writeBELong((int32_t)list.size(), ref)) return 0;
  /* The last of the list first: the reader pushes each at the head again. */
  Boolean savedSkip = gMarkerSkipHiddenObjs;
  // Annotation counts are written ahead of the annotations and the skip answer is not consulted,
  // so none may be left out for being hidden. The saved setting is restored after a failed write
  // too, since the loop just ends.
  gMarkerSkipHiddenObjs = false;
  int ok = 1;
  for (size_t i = list.size(); ok && i-- > 0;) ok = writeOutlineRec(list[i], ref);
  gMarkerSkipHiddenObjs = savedSkip;
  return ok;
}

/* ---------------------------------------------------------------- reading */

static Handle readBumpValues(const PiecePolyRec *poly, short ref) {
  int32_t n = poly->count + 1;
  // The limit is one above the polygon's because a polygon of the greatest count has one more
  // value than its count.
  if (!mrkCheckCount(n, kMrkMaxPolyPoints + 1, 4, ref)) return nullptr;
  Handle h = NewHandleClear((Size)n * 4);
  if (allocFailed(h)) return nullptr;
  if (!readBELongArray((int32_t *)*h, n, ref)) {
    DisposeHandle(h);
    return nullptr;
  }
  return h;
}

// Mirrors writeMatchLink field by field; the caller has cleared the record.
static int readMatchLink(MatchLinkRec *m, short ref) {
  return readBELong(&m->matchId, ref) && readBELong(&m->kind, ref) && readBELong(&m->modeX, ref) &&
         readBELong(&m->modeY, ref) && readBEDouble(&m->offsetX, ref) &&
         readBEDouble(&m->offsetY, ref) && readBEDoublePair(&m->point, ref) &&
         readPString(m->name, ref);
}

/* A link at the head of *chain; nil when memory is short. */
static AttachLinkRec *pushLink(AttachLinkRec **chain, void *object) {
  // The cleared block leaves both flag bytes 0, which is what a link from a file without them
  // keeps. On nil the object still belongs to the caller.
  AttachLinkRec *l = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  if (allocFailed(l)) return nullptr;
  l->object = object;
  l->next = *chain;
  *chain = l;
  return l;
}

static int readLinkBytes(AttachLinkRec *l, short ref) {
  // The two bytes came in with different versions, so each has its own test; a file may hold the
  // first without the second.
  if (gMrkFileVersion >= kMrkVerLinkByte1 && !readFileByte(&l->linkFlags, ref)) return 0;
  if (gMrkFileVersion >= kMrkVerLinkByte2 && !readFileByte(&l->linkFlags2, ref)) return 0;
  return 1;
}

/* One annotation record, taken off the head of the marker's own document again. */
static AnnotRec *readOutlineAnnot(short ref) {
  PatDoc **doc = markerFilesDoc(gCurMarker);
  if (!doc) return nullptr;
  PatDoc **saved = gCurPatDoc;
  // readAnnotation has no parameter for a destination and adds to the current pattern document, so
  // the marker's own is made current for the call. The previous one is put back before the result
  // is tested.
  gCurPatDoc = doc;
  int ok = readAnnotation(ref);
  gCurPatDoc = saved;
  if (!ok) return nullptr;
  DocObjLists *lists = *(*doc)->objLists;
  AnnotRec *a = lists->annots;
  // The annotation just read is the first of the list. It is unlinked at once, otherwise the
  // document and the outline would both hold it.
  lists->annots = a->next;
  a->next = nullptr;
  /* The copy belongs to the outline, not to a pattern. */
  dropPendingLinksOf(a);
  a->flags &= (uint16_t)~kAnnotAttached;
  a->owner = nullptr;
  return a;
}

/* Rows 9 to 12: the attached polygons and annotations, each link put at the head. */
static int readOutlineAttach(PieceOutlineRec **rec, short ref) {
  int32_t a = 0, b = 0;
  if (!readBELong(&a, ref) || !readBELong(&b, ref) || !mrkCheckCount(a, kMaxOutlineItems, 26, ref) ||
      !mrkCheckCount(b, kMaxOutlineItems, 1, ref))
    return 0;
  for (int32_t i = 0; i < a; i++) {
    PiecePolyRec *p = readMrkPoly(ref);
    if (!p) return 0;
    AttachLinkRec *l = pushLink(&(*rec)->innerLinks, p);
    if (!l) {
      // Until it is linked the polygon belongs to no one else and must be freed here. Once linked
      // it is part of the outline, so a failure in the link bytes leaves it to the caller's
      // clean-up. Annotations below follow the same rule.
      freePiecePoly(p);
      return 0;
    }
    if (!readLinkBytes(l, ref)) return 0;
  }
  for (int32_t i = 0; i < b; i++) {
    AnnotRec *an = readOutlineAnnot(ref);
    if (!an) return 0;
    AttachLinkRec *l = pushLink(&(*rec)->annotLinks, an);
    if (!l) {
      disposeAnnot(an);
      return 0;
    }
    if (!readLinkBytes(l, ref)) return 0;
  }
  return 1;
}

/* Rows 1 to 5 into rec, the segment count into *g. */
static int readOutlineHead(PieceOutlineRec **rec, int32_t *g, short ref) {
  PieceOutlineRec *r = *rec;
  DPoint pts[5];
  if (!readFileByte(&r->flags, ref) || !readBEDoubleArray((*rec)->box, 4, ref) ||
      !readBEDPointArray(pts, 5, ref) || !readBELong(g, ref) || !readBELong(&(*rec)->index, ref))
    return 0;
  /* The box places every piece of the outline: it must be numbers a box can hold. */
  if (!mrkCheckCoords((*rec)->box, 4)) return 0;
  // The pointer is taken again from the handle after the reads, before the points are stored
  // through it.
  r = *rec;
  r->labelSpot = pts[0];
  r->origin = pts[1];
  r->grain[0] = pts[2];
  r->grain[1] = pts[3];
  r->grain[2] = pts[4];
  // A segment takes 33 bytes in the file: the kind byte and two points of 16 bytes.
  return mrkCheckCount(*g, kMaxOutlineItems, 33, ref);
}

/* Row 8: the g segments. */
static int readOutlineSegs(PieceOutlineRec **rec, int32_t g, short ref) {
  // The count comes from the head, which lies before the main polygon and its bump values, so it
  // is handed in rather than read here.
  if (g <= 0) return 1;
  Handle h = NewHandleClear((Size)g * (Size)sizeof(InnerPointRec));
  if (allocFailed(h)) return 0;
  (*rec)->innerPoints = h;
  (*rec)->innerCount = g;
  for (int32_t i = 0; i < g; i++) {
    InnerPointRec &s = ((InnerPointRec *)*h)[i];
    if (!readFileByte(&s.kind, ref) || !readBEDoublePair(&s.pos, ref) ||
        !readBEDoublePair(&s.second, ref))
      return 0;
    // The kind byte is in these files too and has to be read to keep the position, but its value
    // is replaced by 1.
    if (gMrkBefore3080) s.kind = 1;
  }
  return 1;
}

/* Rows 1 to 12 into rec (not yet listed: the caller frees it on failure). */
static int readOutlineBody(PieceOutlineRec **rec, short ref) {
  int32_t g = 0;
  if (!readOutlineHead(rec, &g, ref)) return 0;
  PiecePolyRec *main = readMrkPoly(ref);
  if (!main) return 0;
  (*rec)->main = main;
  // The region is made from the record, so the main polygon has to be attached to it first.
  if (!makeOutlineRegion(rec)) return 0;
  if (!((*rec)->bumpInfo = readBumpValues(main, ref))) return 0;
  if (!readOutlineSegs(rec, g, ref)) return 0;
  (*rec)->mainDraw = nullptr;
  (*rec)->flags |= kOutlineDrawStale;
  // Older files have no attached polygons or annotations, and the body counts as complete without
  // them.
  return gMrkFileVersion < kMrkVerOutlineAttach || readOutlineAttach(rec, ref);
}

/* Rows 13 to 17 into a listed record. */
static int readOutlineTail(PieceOutlineRec **rec, short ref) {
  // The record is already in the marker's list, so a failure here must not free it: what was read
  // so far stays attached to it and 0 is returned.
  long v = gMrkFileVersion;
  if (v >= kMrkVerInnerPoly) {
    uint8_t hasInner = 0;
    if (!readFileByte(&hasInner, ref)) return 0;
    if (hasInner > 1) return mrkRefuseDamaged();
    if (hasInner) {
      PiecePolyRec *inner = readMrkPoly(ref);
      if (!inner) return 0;
      (*rec)->sew = inner;
      // Files with an inner polygon but no bump values for it get them worked out from the
      // polygon.
      Handle bump = v >= kMrkVerInnerBump ? readBumpValues(inner, ref) : makeVertexBumpInfo(inner);
      // A failed read returns plain 0, while values that could not be made are reported as a lack
      // of memory.
      if (!bump) return v >= kMrkVerInnerBump ? 0 : mrkNoMemory();
      (*rec)->sewBumpInfo = bump;
    }
  }
  if (v >= kMrkVerMatchLinks) {
    int32_t l = 0;
    if (!readBELong(&l, ref) || !mrkCheckCount(l, kMaxOutlineItems, 57, ref)) return 0;
    if (l > 0) {
      MatchLinkRec *m = (MatchLinkRec *)NewPtrClear((Size)l * (Size)sizeof(MatchLinkRec));
      if (allocFailed(m)) return 0;
      (*rec)->matches = m;
      (*rec)->matchCount = l;
      // The array and its count already belong to the outline, so a read that stops halfway leaves
      // zeroed links at the end rather than a lost block.
      for (int32_t i = 0; i < l; i++)
        if (!readMatchLink(&m[i], ref)) return 0;
    }
  }
  return 1;
}

static int readOutlineRec(short ref) {
  PieceOutlineRec **rec = newEmptyPieceOutline();
  if (!rec) return 0;
  // Until the record is listed nothing else refers to it, so both its data and its handle are
  // released here on failure. The index is read in the body, so it is set before the record is
  // listed.
  if (!readOutlineBody(rec, ref)) {
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
    return 0;
  }
  if (!addPieceOutline(rec, gCurMarker)) {
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
    return 0;
  }
  // From here the marker's list holds the record, and the clean-up above no longer applies.
  return readOutlineTail(rec, ref);
}

int readMrkOutlines(short ref) {
  int32_t n = 0;
  if (!readBELong(&n, ref) || !mrkCheckCount(n, kMrkMaxOutlines, 100, ref)) return 0;
  // Reading stops at the first bad record; the outlines listed before it remain in the current
  // marker.
  for (int32_t i = 0; i < n; i++)
    if (!readOutlineRec(ref)) return 0;
  return 1;
}
