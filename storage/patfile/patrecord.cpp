/*
 * patrecord.cpp: the pattern record and the annotation record (layout in patrecord.h).
 *
 * The reader builds the new pattern step by step at the head of the document's list and, when
 * any field cannot be read or is malformed, takes it out again and disposes it with all it
 * holds: a record is read whole or not at all. Counts read from the file are checked against
 * their bounds and the bytes left before anything is allocated or looped over.
 */
#include "storage/patfile/patrecord.h"

#include <string.h>

#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "geometry/dartgeom.h"
#include "geometry/edge.h"
#include "patmodel/gradedseam.h"
#include "geometry/pointinfo.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/innerpts.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/outlinerun.h"
#include "patmodel/ringutil.h"
#include "patmodel/sizelist.h"
#include "patmodel/split.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileheader.h"
#include "storage/files/grulerec.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patcolor.h"
#include "storage/patfile/patdocfileInt.h"
#include "storage/patfile/patedges.h"
#include "storage/patfile/patpoints.h"
#include "storage/patfile/pattables.h"
#include "storage/patfile/pendinglinks.h"
#include "patmodel/imageobj.h"

// Writes and reads one pattern as a fixed run of big-endian fields, and writes one annotation.
// readPat builds a pattern from the stored outline points, readPatBody fills it field by field,
// and finishReadPat refreshes it; writePatBody puts out the same fields in the same order, so a
// change on one side needs its match on the other. gReadFileVersion decides which fields an older
// record has. Vertices and edges are named by 1-based ring position and other objects by id, so
// rings must exist before the fields that point into them. The cut line goes through the outline's
// own routines while the two rings are exchanged.
Boolean gPatReadIncomplete = 0;
// Raised by readGroupLink when a record names a group partner by id, and not lowered in this code.
Boolean gGroupIdsPending = 0;
// Looked at when the running program is marker: with this or gMrkPatExport set, writePat and
// writeAnnotation pass over objects that carry the marker's hidden flag and report them through
// skip.
Boolean gMarkerSkipHiddenObjs = 0;
// Besides the skipping of hidden objects, this makes writePatBody call gInstallPatGarmentSizesHook
// before the first byte is written.
uint8_t gMrkPatExport = 0;

static void keepCurrentSizes(PatRec **) {}

// The default does nothing, so writePatBody can call the hook without testing it for nil.
void (*gInstallPatGarmentSizesHook)(PatRec **pat) = keepCurrentSizes;
// Makes the empty pattern for records that hold grain points. It may return nil, which readPat
// treats as a failed read; older records go through makePatFromPoints instead.
PatRec **(*gNewReadPatHook)(void) = newPat;
// Called by marker in place of writeCutLine. What it writes stands where readCutLine will look, so
// a replacement must begin with the presence byte 0 or 1 and keep to the cut ring's layout.
int (*gWritePatBoundsHook)(PatRec **pat, short ref) = writePatCutLine;

namespace {

int32_t imageObjId(ImageObjRec *image) { return image->id; }

}  // namespace

// Gives the id stored for an attached image. A negative result makes writeAttachLists fail, and
// with it the whole pattern.
int32_t (*gImageObjIdHook)(ImageObjRec *image) = imageObjId;

namespace {

constexpr uint32_t kOptionOldFlag04 = 0x04;  /* 32-bit flag that files 3030 ... 3035 misused */
constexpr uint32_t kOptionNewFlag20 = 0x20;
constexpr int kSlotsPerPlace = 3;
constexpr int32_t kMaxCornerType = 13;  /* seam corner treatments 0 ... 13 */

// Shows the message and returns 0, so that a reader can report damage and fail in one return
// statement.
int refuse(const char *what, long value) {
  fileInternalMessage(what, value);
  return 0;
}

/* A stored position (1-based) in a ring of count nodes, nil when it names no node. */
VertexRec *nodeAtPosition(VertexRec *first, long count, int32_t pos) {
  // With 5 nodes, positions 1 to 5 are accepted and 5 becomes index 4. The 0 and -1 that writers
  // store for "none" come back as nil, as does a position past the ring in a damaged file.
  if (first == nullptr || pos < 1 || pos > count) return nullptr;
  return getNthNode(first, pos - 1L);
}

/* The stored position of v in the ring from first: 1-based, -1 when not in it. */
int32_t positionOf(const VertexRec *v, const VertexRec *first) {
  long i = getNodeIndex(v, first);
  return i < 0 ? -1 : (int32_t)(i + 1);
}

long countRing(const VertexRec *first) { return first != nullptr ? countVertices(first) : 0; }

/* ---- The walk of edge, vertex and rule records ----
   The outline along its ring and then, with whole set and a split shown, the split line: its
   vertices and the edges between them (the edge that closes its ring is not part of it). */

struct RingPart {
  VertexRec *first;
  long vertices;
  long edges;
};

// Fills one or two parts and returns how many. For an outline of 6 vertices and a split ring of 4
// the parts hold 6 vertices and 6 edges, then 4 vertices and 3 edges. Writer and reader both take
// their loop counts from here, so they agree only while the pattern has the same rings and split
// at the same point of the record.
int recordParts(PatRec **pat, bool whole, RingPart parts[2]) {
  long n = countRing((*pat)->outline);
  parts[0] = RingPart{(*pat)->outline, n, n};
  if (!whole || !patHasSplit(pat)) return 1;
  long m = countRing((*pat)->split->ring);
  parts[1] = RingPart{(*pat)->split->ring, m, m - 1};
  return 2;
}

/* ---- Vertex data and point information ---- */

/* The vertex 16-bit value: the vertex's auxShort (-1 for every vertex design makes, numbers
   that marker gives its own copies), or, when the vertex carries any of the marks of its second
   flag word that the record keeps, those marks with the high byte kStoredMarksTag. The tag
   lies outside both kinds of auxShort, so a vertex without the marks is stored as before and
   readers that keep the value as auxShort read these records unchanged. */
constexpr uint16_t kStoredMarksTag = 0xC000;
constexpr uint16_t kStoredMarks =
    (uint16_t)kVFlag2FoldMirrored | (uint16_t)kVFlag2StartMark | kVFlag2PointType2 | kVFlag2PointType3;

// A vertex with marks loses its auxShort in the file. Were the marks 0x02, the stored value would
// be 0xC002, which is -16382 as a signed short; without marks an auxShort of -1 is stored as
// 0xFFFF.
int16_t storedVertexShort(const VertexRec *v) {
  const uint16_t marks = v->flags2 & kStoredMarks;
  return marks ? (int16_t)(kStoredMarksTag | marks) : v->auxShort;
}

// Tells the two meanings apart by the high byte: 0xC0 means marks, and anything else, such as the
// 0xFF of -1, is a plain auxShort. With marks, only the bits of kStoredMarks are replaced in
// flags2; the other bits stay, and auxShort becomes -1 because its value was not stored.
void takeVertexShort(VertexRec *v, int16_t s) {
  if (((uint16_t)s & 0xFF00) != kStoredMarksTag) {
    v->auxShort = s;
    return;
  }
  v->auxShort = -1;
  v->flags2 = (uint16_t)((v->flags2 & ~kStoredMarks) | ((uint16_t)s & kStoredMarks));
}

int writeVertexData(const VertexRec *v, short ref) {
  // The direction point is present for curve vertices alone, so the reader must know the kind
  // beforehand. A curve vertex without one is written as 0,0 to keep the field in its place.
  if (v->kind == kVertexCurve) {
    DPoint dir = v->dirPoint != nullptr ? *v->dirPoint : DPoint{0, 0};
    if (!writeBEDoublePair(dir, ref)) return 0;
  }
  return writeBEShort(storedVertexShort(v), ref) && writeBELong(v->curveKind, ref) &&
         writeBEDouble(v->curveParam, ref) && writeBELong(v->cornerType, ref) &&
         writeBEDouble(v->cornerParam1, ref) && writeBELong(v->cornerMode, ref) &&
         writeBELong(v->cornerSide, ref) && writeBEDouble(v->cornerLength, ref) &&
         writeBEDouble(v->cornerParam2, ref) && writeBEShort((int16_t)v->dirMode, ref);
}

// Needs v->kind set already, since it decides whether a direction point comes first. Fields newer
// than the file's version are not read and keep the value the vertex was made with.
int readVertexData(VertexRec *v, short ref) {
  if (v->kind == kVertexCurve) {
    DPoint dir;
    if (!readBEDoublePair(&dir, ref) || !checkStoredPoints(&dir, 1)) return 0;
    if (v->dirPoint == nullptr) {
      // The block belongs to the vertex from here on, so a later failed read need not free it: it
      // goes when the refused pattern is disposed.
      v->dirPoint = reinterpret_cast<DPoint *>(NewPtr(sizeof(DPoint)));
      if (allocFailed(v->dirPoint)) return 0;
    }
    *v->dirPoint = dir;
  }
  long ver = gReadFileVersion;
  int16_t s;
  if (ver >= kVerVertexShort) {
    if (!readBEShort(&s, ref)) return 0;
    takeVertexShort(v, s);
  }
  if (ver >= kVerVertexParams &&
      (!readBELong(&v->curveKind, ref) || !readBEDouble(&v->curveParam, ref)))
    return 0;
  if (ver >= kVerVertexAttr12) {
    if (!readBELong(&v->cornerType, ref) || !readBEDouble(&v->cornerParam1, ref)) return 0;
    // Checked at once, so that a value outside 0 to 13 stops the record here and does not reach
    // the code that later works with the seam corners.
    if (v->cornerType < 0 || v->cornerType > kMaxCornerType)
      return refuse("Damaged pattern: corner treatment ", v->cornerType);
  }
  if (ver >= kVerVertexAttr34 &&
      (!readBELong(&v->cornerMode, ref) || !readBELong(&v->cornerSide, ref)))
    return 0;
  if (ver >= kVerVertexAttr5 && !readBEDouble(&v->cornerLength, ref)) return 0;
  if (ver >= kVerVertexAttr6 && !readBEDouble(&v->cornerParam2, ref)) return 0;
  if (ver >= kVerVertexAttr7) {
    if (!readBEShort(&s, ref)) return 0;
    v->dirMode = s;
  }
  return 1;
}

int writePointInfo(const VertexRec *v, short ref) {
  const PointInfoRec *info = v->info;
  if (info == nullptr) return writeFileByte(0, ref);
  return writeFileByte(1, ref) && writeBELong(info->number, ref) &&
         writeBELong(info->type, ref) && writeBELong(info->choice1, ref) &&
         writeBELong(info->choice2, ref) && writeBEDouble(info->value1, ref) &&
         writeBEDouble(info->value2, ref) && writePString(info->name, ref);
}

// Files before kVerPointInfo hold no presence byte, so nothing may be read for them. A byte other
// than 0 or 1 means the reading is out of step with the record or the record is damaged, and it is
// refused.
int readPointInfo(VertexRec *v, short ref) {
  if (gReadFileVersion < kVerPointInfo) return 1;
  uint8_t present;
  if (!readFileByte(&present, ref)) return 0;
  if (present == 0) return 1;
  if (present != 1) return refuse("Damaged pattern: point information mark ", present);
  // Filled apart from the vertex and attached only when the last field has been read. On failure
  // it is disposed here, and the vertex keeps the information it had.
  PointInfoRec *info = reinterpret_cast<PointInfoRec *>(NewPtrClear(sizeof(PointInfoRec)));
  if (allocFailed(info)) return 0;
  if (!readBELong(&info->number, ref) || !readBELong(&info->type, ref) ||
      !readBELong(&info->choice1, ref) || !readBELong(&info->choice2, ref) ||
      !readBEDouble(&info->value1, ref) || !readBEDouble(&info->value2, ref) ||
      !readPString(info->name, ref)) {
    disposePointInfoRec(info);
    return 0;
  }
  disposePointInfoRec(v->info);
  v->info = info;
  return 1;
}

/* ---- Edges, vertices and their grade rules ---- */

int writeEdges(PatRec **pat, short ref, bool whole) {
  // With whole false, as for the cut ring, the split line is left out and the split marks are not
  // touched.
  RingPart parts[2];
  int n = recordParts(pat, whole, parts);
  for (int k = 0; k < n; k++) {
    EdgeRec *e = parts[k].first->outEdge;
    for (long i = 0; i < parts[k].edges; i++, e = e->next) {
      /* a split mark left on a pattern that no longer has its split */
      if (k == 0 && whole && (*pat)->split == nullptr) e->flags &= (uint16_t)~kEFlagSplitLine;
      if (!writeEdgeRecord(e, ref)) return 0;
    }
  }
  return 1;
}

// Fills edges that already exist: the ring was made from its points, and its size rather than a
// stored count ends the loop. The split must therefore have been read before this runs with whole
// set, or its edge records would be taken for the fields that follow.
int readEdges(PatRec **pat, short ref, bool whole) {
  RingPart parts[2];
  int n = recordParts(pat, whole, parts);
  for (int k = 0; k < n; k++) {
    EdgeRec *e = parts[k].first->outEdge;
    for (long i = 0; i < parts[k].edges; i++, e = e->next)
      if (!readEdgeRecord(e, ref)) return 0;
  }
  return 1;
}

int writeVertices(PatRec **pat, short ref, bool whole) {
  RingPart parts[2];
  int n = recordParts(pat, whole, parts);
  for (int k = 0; k < n; k++) {
    VertexRec *v = parts[k].first;
    for (long i = 0; i < parts[k].vertices; i++, v = v->next) {
      // Clears the mark in the live vertex as well as in the file. It is limited to the whole
      // walk, because during the cut line pass the ring in the outline's place is not the one the
      // split refers to.
      if (k == 0 && whole && (*pat)->split == nullptr) v->flags &= (uint16_t)~kVFlagSplitLine;
      if (!writeBELong(v->kind, ref) || !writeVertexData(v, ref) || !writePointInfo(v, ref))
        return 0;
    }
  }
  return 1;
}

int readVertices(PatRec **pat, short ref, bool whole) {
  RingPart parts[2];
  int n = recordParts(pat, whole, parts);
  for (int k = 0; k < n; k++) {
    VertexRec *v = parts[k].first;
    for (long i = 0; i < parts[k].vertices; i++, v = v->next) {
      int32_t kind;
      if (!readBELong(&kind, ref)) return 0;
      // A ring vertex can be a corner or a curve; an inner point's kind is refused here too.
      if (kind != kVertexCorner && kind != kVertexCurve)
        return refuse("Damaged pattern: vertex kind ", kind);
      // Must come before readVertexData, which uses the kind to decide whether a direction point
      // follows.
      v->kind = kind;
      if (!readVertexData(v, ref) || !readPointInfo(v, ref)) return 0;
    }
  }
  return 1;
}

// Writes a slot for each of the three rules even when the vertex has none, so the number of slots
// depends only on withDir: 3 without the direction point, 6 with it.
int writeVertexSlots(const VertexRec *v, short ref, bool withDir) {
  GRuleRec **own[kSlotsPerPlace] = {v->gRule, v->gRuleAlt1, v->gRuleAlt2};
  GRuleRec **dir[kSlotsPerPlace] = {v->dirGRule, v->dirGRuleAlt1, v->dirGRuleAlt2};
  for (GRuleRec **rule : own)
    if (!writeGRuleSlot(rule, ref)) return 0;
  if (!withDir) return 1;
  for (GRuleRec **rule : dir)
    if (!writeGRuleSlot(rule, ref)) return 0;
  return 1;
}

/* The slots of one vertex: three of its own (the second and third from 3017), then for a
   curve point the three of its direction point from 3024. */
int readVertexSlots(VertexRec *v, short ref, bool withDir) {
  // Files before kVerPatFlags3 have one slot per place, so a corner takes 1 slot there and 3 in
  // later files. A curve point from kVerCurveRuleSlots on takes 6.
  int slots = gReadFileVersion >= kVerPatFlags3 ? kSlotsPerPlace : 1;
  for (int s = 0; s < slots; s++)
    if (!readAllGRules(v, ref, kGRulePlaceVertex, s)) return 0;
  if (!withDir || gReadFileVersion < kVerCurveRuleSlots) return 1;
  for (int s = 0; s < slots; s++)
    if (!readAllGRules(v, ref, kGRulePlaceDirPoint, s)) return 0;
  return 1;
}

int writeAllVertexGRules(PatRec **pat, short ref, bool whole) {
  RingPart parts[2];
  int n = recordParts(pat, whole, parts);
  for (int k = 0; k < n; k++) {
    VertexRec *v = parts[k].first;
    for (long i = 0; i < parts[k].vertices; i++, v = v->next)
      if (!writeVertexSlots(v, ref, v->kind == kVertexCurve)) return 0;
  }
  return 1;
}

// Runs after readVertices, as the kind read there tells how many slots a vertex has. Called
// earlier, it would read too few or too many and lose its place in the file.
int readAllVertexGRules(PatRec **pat, short ref, bool whole) {
  RingPart parts[2];
  int n = recordParts(pat, whole, parts);
  for (int k = 0; k < n; k++) {
    VertexRec *v = parts[k].first;
    for (long i = 0; i < parts[k].vertices; i++, v = v->next)
      if (!readVertexSlots(v, ref, v->kind == kVertexCurve)) return 0;
  }
  return 1;
}

/* ---- Split line ---- */

int writeSplit(PatRec **pat, short ref) {
  // A lone 0 stands for a pattern without a split; otherwise 1, the split ring's points, the two
  // parameters and the two edge positions follow.
  if (!patHasSplit(pat)) return writeBELong(0, ref);
  const SplitRec *s = (*pat)->split;
  long n = countRing((*pat)->outline);
  int32_t start = -1, end = -1;
  /* one turn of the outline at most: a split whose edges are not on it keeps -1 */
  EdgeRec *e = (*pat)->outline->outEdge;
  for (long i = 0; i < n && (start < 0 || end < 0); i++, e = e->next) {
    // An edge is stored by its 1-based place counted from the first vertex's outgoing edge. In an
    // outline of 6 the edge leaving the third vertex gets 3, and readSplit finds it again as the
    // outEdge of node 2 counted from 0. Both ends may lie on the same edge, which is why these are
    // two separate tests.
    if (e == s->startEdge && start < 0) start = (int32_t)(i + 1);
    if (e == s->endEdge && end < 0) end = (int32_t)(i + 1);
  }
  if (NEVER(start < 0 || end < 0)) return 0;
  return writeBELong(1, ref) && writeBoundPts(s->ring, ref) &&
         writeBEDouble(s->startParam, ref) && writeBEDouble(s->endParam, ref) &&
         writeBELong(start, ref) && writeBELong(end, ref);
}

int readSplit(PatRec **pat, short ref) {
  int32_t present;
  if (!readBELong(&present, ref)) return 0;
  if (present == 0) return 1;
  if (present != 1) return refuse("ReadSplit Failed", 0);
  long m;
  Handle pts = readBoundPts(ref, &m);
  if (pts == nullptr) return 0;
  double p1, p2;
  int32_t start, end;
  // All four fields are read before any is judged. Failures from here on go through ok, so that
  // the point handle is disposed in one place below.
  int ok = readBEDouble(&p1, ref) && readBEDouble(&p2, ref) && readBELong(&start, ref) &&
           readBELong(&end, ref);
  long n = countRing((*pat)->outline);
  EdgeRec *startEdge = nullptr, *endEdge = nullptr;
  if (ok) {
    // Both positions must name an edge of the outline just read, since getNthNode's result is used
    // at once without a test. A split line also needs at least two points.
    if (m < 2 || start < 1 || start > n || end < 1 || end > n) {
      ok = refuse("ReadSplit Failed", 0);
    } else {
      startEdge = getNthNode((*pat)->outline, start - 1L)->outEdge;
      endEdge = getNthNode((*pat)->outline, end - 1L)->outEdge;
    }
  }
  VertexRec *ring = ok ? makeBoundFromPts(pat, m, pts) : nullptr;
  DisposeHandle(pts);
  if (ring == nullptr) return 0;
  // The ring passes to the pattern only when this succeeds; until then it belongs to this function
  // and has to be disposed here.
  if (!attachPatSplit(ring, startEdge, endEdge, p1, p2)) {
    disposeBound(ring);
    return 0;
  }
  return 1;
}

/* ---- Inner points ---- */

bool isDeletedPoint(const VertexRec *p) { return (p->flags & kVFlagHidden) != 0; }

// Stores the reference point's place among the points that are not deleted, since deleted ones are
// left out of the record. With points A, B (deleted) and C, a reference point C is stored as 2.
// When there is none, or it is itself deleted, 0 is stored and finishReadPat makes a new one.
int writeRefPointIndex(PatRec **pat, short ref) {
  int32_t pos = 0;
  VertexRec *first = (*pat)->innerPoints, *refPt = (*pat)->refPoint;
  if (first != nullptr && refPt != nullptr) {
    int32_t k = 0;
    VertexRec *p = first;
    do {
      if (!isDeletedPoint(p)) {
        k++;
        if (p == refPt) {
          pos = k;
          break;
        }
      }
      p = p->next;
    } while (p != first);
  }
  return writeBELong(pos, ref);
}

// Positions go out last to first, while the grade rules and the reference point's position count
// first to last. The two fit together because the reader adds the points one by one and ends with
// the ring in the original order; changing the direction here would give the rules to the wrong
// points.
int writeInnerPoints(PatRec **pat, short ref) {
  VertexRec *first = (*pat)->innerPoints;
  int32_t count = 0;
  if (first != nullptr) {
    VertexRec *p = first;
    do {
      if (!isDeletedPoint(p)) count++;
      p = p->next;
    } while (p != first);
  }
  if (!writeBELong(count, ref)) return 0;
  if (first == nullptr) return 1;
  VertexRec *p = first->prev;  /* the last, then backwards to the first */
  // Tests for the first point after handling it, so a ring of one point, where p starts out equal
  // to first, is still written once.
  for (;;) {
    if (!isDeletedPoint(p) &&
        (!writeBEDoublePair(p->pos, ref) || !writeVertexData(p, ref) || !writePointInfo(p, ref)))
      return 0;
    if (p == first) break;
    p = p->prev;
  }
  return 1;
}

int readInnerPoints(PatRec **pat, short ref) {
  int32_t count;
  if (!readBELong(&count, ref)) return 0;
  long left = docFileBytesLeft(ref);
  // Each point takes at least the 16 bytes of its two coordinates, so a count of 100 with 1500
  // bytes left is refused, needing 1600. The point data behind the coordinates is not counted, so
  // this is a lower bound. A negative byte count switches the size test off.
  if (count < 0 || (left >= 0 && 16L * count > left))
    return refuse("Damaged pattern: inner point count ", count);
  for (int32_t i = 0; i < count; i++) {
    DPoint pos;
    if (!readBEDoublePair(&pos, ref) || !checkStoredPoints(&pos, 1)) return 0;
    VertexRec *p = addPatPoint(pos.x, pos.y, pat);
    if (p == nullptr) return 0;  /* gMemFailed is set */
    // A point that was read must not arrive selected, whatever addPatPoint left in this flag.
    p->flags &= (uint16_t)~kVFlagSel1;
    if (!readVertexData(p, ref) || !readPointInfo(p, ref)) return 0;
  }
  return 1;
}

// Walks forwards and passes over deleted points just as the count in writeInnerPoints does, so the
// reader finds slots for exactly the points it has made. Inner points have no direction slots,
// hence the false.
int writeInnerPointGRules(PatRec **pat, short ref) {
  VertexRec *first = (*pat)->innerPoints;
  if (first == nullptr) return 1;
  VertexRec *p = first;
  do {
    if (!isDeletedPoint(p) && !writeVertexSlots(p, ref, false)) return 0;
    p = p->next;
  } while (p != first);
  return 1;
}

int readInnerPointGRules(PatRec **pat, short ref) {
  VertexRec *first = (*pat)->innerPoints;
  if (first == nullptr) return 1;
  VertexRec *p = first;
  do {
    if (!readVertexSlots(p, ref, false)) return 0;
    p = p->next;
  } while (p != first);
  return 1;
}

/* ---- Dimensions and darts ---- */

int writeDims(PatRec **pat, short ref) {
  // Has to come before the count, which would otherwise include dimensions that the purge removes.
  purgePatDims(pat);
  int32_t count = 0;
  for (DimRec *d = (*pat)->dims; d != nullptr; d = d->next) count++;
  if (!writeBELong(count, ref)) return 0;
  /* last to first: the reader pushes each at the head */
  for (int32_t k = count - 1; k >= 0; k--) {
    DimRec *d = (*pat)->dims;
    for (int32_t j = 0; j < k; j++) d = d->next;
    uint8_t inner1 = d->vertex1->kind == kVertexInner, inner2 = d->vertex2->kind == kVertexInner;
    VertexRec *first1 = inner1 ? (*pat)->innerPoints : (*pat)->outline;
    VertexRec *first2 = inner2 ? (*pat)->innerPoints : (*pat)->outline;
    if (!saveName(d->label != nullptr ? d->label : "", ref) ||
        !writeFileByte((uint8_t)d->dimCode, ref) || !writeBELong(d->dimValue, ref) ||
        !writeFileByte(inner1, ref) || !writeFileByte(inner2, ref) ||
        !writeBELong(positionOf(d->vertex1, first1), ref) ||
        !writeBELong(positionOf(d->vertex2, first2), ref))
      return 0;
  }
  return 1;
}

/* The end a dimension record names: an inner point or an outline vertex. */
int readDimEnd(PatRec **pat, uint8_t inner, int32_t pos, VertexRec **end) {
  // Chooses the ring by the stored kind of the end. A position that names no node leaves a nil end
  // and is not an error here.
  VertexRec *first = inner ? (*pat)->innerPoints : (*pat)->outline;
  *end = nodeAtPosition(first, countRing(first), pos);
  return 1;
}

int readDims(PatRec **pat, short ref) {
  int32_t count;
  if (!readBELong(&count, ref)) return 0;
  long left = docFileBytesLeft(ref);
  if (count < 0 || (left >= 0 && 11L * count > left))
    return refuse("Damaged pattern: dimension count ", count);
  for (int32_t i = 0; i < count; i++) {
    char *label = readName(ref);
    if (label == kReadNameFailed) return refuse("Damaged pattern: dimension label ", i + 1);
    if (label == nullptr) return 0;  /* gMemFailed is set */
    // Files without end kinds keep both at 0, which makes both ends outline vertices.
    uint8_t code, inner1 = 0, inner2 = 0;
    int32_t value = 0, pos1 = 0, pos2 = 0;
    int ok = readFileByte(&code, ref) &&
             (gReadFileVersion < kVerDimValue || readBELong(&value, ref)) &&
             (gReadFileVersion < kVerDimEndKinds ||
              (readFileByte(&inner1, ref) && readFileByte(&inner2, ref))) &&
             readBELong(&pos1, ref) && readBELong(&pos2, ref);
    if (ok && (inner1 > 1 || inner2 > 1))
      ok = refuse("Damaged pattern: dimension end kind ", inner1 > 1 ? inner1 : inner2);
    DimRec *d = ok ? newDim(label, nullptr, nullptr, code, value) : nullptr;
    // Until newDim succeeds the label belongs to this loop, so it is disposed here both when a
    // field could not be read and when memory ran short.
    if (d == nullptr) {
      DisposePtr(label);
      return 0;
    }
    readDimEnd(pat, inner1, pos1, &d->vertex1);
    readDimEnd(pat, inner2, pos2, &d->vertex2);
    d->next = (*pat)->dims;
    (*pat)->dims = d;
  }
  // Runs once the list is complete, because ends that named no vertex were stored as nil above.
  purgePatDims(pat);
  return 1;
}

// Hidden darts are neither counted nor written; what goes out is in reverse list order, as for the
// dimensions.
int writeDarts(PatRec **pat, short ref) {
  int32_t count = 0;
  for (DartRec *d = (*pat)->darts; d != nullptr; d = d->next)
    if (!(d->flags & kDartHidden)) count++;
  if (!writeBELong(count, ref)) return 0;
  VertexRec *inner = (*pat)->innerPoints, *outline = (*pat)->outline;
  for (int32_t k = count - 1; k >= 0; k--) {
    DartRec *d = (*pat)->darts;
    // Finds dart number k among those not hidden: j grows only for a visible one. With A, hidden B
    // and C the count is 2, so k = 1 stops at C and k = 0 at A. The loop needs no test for the end
    // of the list because k is below the count of visible darts.
    for (int32_t j = 0;; d = d->next) {
      if (d->flags & kDartHidden) continue;
      if (j++ == k) break;
    }
    if (!writeBELong((int32_t)d->flags, ref) || !writeBELong(positionOf(d->tip, inner), ref) ||
        !writeBELong(positionOf(d->mid, outline), ref) ||
        !writeBELong(positionOf(d->legStart, outline), ref) ||
        !writeBELong(positionOf(d->legEnd, outline), ref))
      return 0;
  }
  return 1;
}

int readDarts(PatRec **pat, short ref) {
  int32_t count;
  if (!readBELong(&count, ref)) return 0;
  long left = docFileBytesLeft(ref);
  // Each dart is five longs, the flags and four positions, so 20 bytes is its exact size.
  if (count < 0 || (left >= 0 && 20L * count > left))
    return refuse("Damaged pattern: dart count ", count);
  VertexRec *inner = (*pat)->innerPoints, *outline = (*pat)->outline;
  long nInner = countRing(inner), nOutline = countRing(outline);
  for (int32_t i = 0; i < count; i++) {
    int32_t flags, pos[4];
    if (!readBELong(&flags, ref) || !readBELongArray(pos, 4, ref)) return 0;
    DartRec *d = newDart(nodeAtPosition(inner, nInner, pos[0]),
                         nodeAtPosition(outline, nOutline, pos[1]),
                         nodeAtPosition(outline, nOutline, pos[2]),
                         nodeAtPosition(outline, nOutline, pos[3]));
    if (d == nullptr) return 0;  /* gMemFailed is set */
    d->flags = (uint32_t)flags;
    // A dart with one of its four vertices not found is marked hidden instead of failing the
    // record. It is then not marked on the vertices, and the purge after the loop works on it.
    if (!d->tip || !d->mid || !d->legStart || !d->legEnd) d->flags |= kDartHidden;
    if (!(d->flags & kDartHidden)) markDartVertices(d);
    d->next = (*pat)->darts;
    (*pat)->darts = d;
  }
  purgeHiddenDarts(pat);
  return 1;
}

/* ---- Links ---- */

int writeAttachLists(PatRec **pat, short ref) {
  int32_t counts[3] = {0, 0, 0};
  AttachLinkRec *lists[3] = {(*pat)->copyLinks, (*pat)->annotLinks, (*pat)->imageLinks};
  for (int k = 0; k < 3; k++)
    for (AttachLinkRec *l = lists[k]; l != nullptr; l = l->next) counts[k]++;
  // The three counts stand together before any entry, so the reader knows the length of each list
  // before it starts on the first.
  if (!writeBELongArray(counts, 3, ref)) return 0;
  for (AttachLinkRec *l = lists[0]; l != nullptr; l = l->next) {
    PatRec **copy = static_cast<PatRec **>(l->object);
    if (!writeBELong((*copy)->id, ref) || !writeFileByte(l->linkFlags, ref) ||
        !writeFileByte(l->linkFlags2, ref))
      return 0;
  }
  for (AttachLinkRec *l = lists[1]; l != nullptr; l = l->next) {
    const AnnotRec *annot = static_cast<const AnnotRec *>(l->object);
    if (!writeBELong(annot->id, ref) || !writeFileByte(l->linkFlags, ref)) return 0;
  }
  for (AttachLinkRec *l = lists[2]; l != nullptr; l = l->next) {
    int32_t id = gImageObjIdHook(static_cast<ImageObjRec *>(l->object));
    if (id < 0 || !writeBELong(id, ref) || !writeFileByte(l->linkFlags, ref)) return 0;
  }
  return 1;
}

/* Skips count entries of entryBytes each, after checking they fit. */
int skipEntries(int32_t count, long entryBytes, short ref) {
  long left = docFileBytesLeft(ref);
  if (count < 0 || (left >= 0 && entryBytes * count > left))
    return refuse("Damaged pattern: attachment count ", count);
  // Holds one entry at a time. Entries are at most 6 bytes, an id and two link bytes, so a longer
  // entry format would need a larger buffer.
  unsigned char buf[8];
  for (int32_t i = 0; i < count; i++)
    if (!readFileBlock(buf, entryBytes, ref)) return 0;
  return 1;
}

/* Reads count entries of one attachment list into deferred list `list`: L id, then the link
   bytes that are present. */
int deferEntries(int list, int32_t count, int linkBytes, short ref) {
  long left = docFileBytesLeft(ref);
  if (count < 0 || (left >= 0 && (4L + linkBytes) * count > left))
    return refuse("Damaged pattern: attachment count ", count);
  for (int32_t i = 0; i < count; i++) {
    int32_t id;
    // Link bytes the file does not have are passed on as 0. The array bounds linkBytes at 2.
    uint8_t bytes[2] = {0, 0};
    if (!readBELong(&id, ref)) return 0;
    for (int b = 0; b < linkBytes; b++)
      if (!readFileByte(&bytes[b], ref)) return 0;
    if (!addDeferredLink(list, id, bytes[0], bytes[1])) return 0;
  }
  return 1;
}

/* A whole document makes the links again from the dependants' own owner references: the
   entries are read and dropped. A pattern read through the object tables notes them as
   deferred links, to read its dependants by id. */
int readAttachLists(short ref) {
  long ver = gReadFileVersion;
  int32_t copies, annots, images = 0;
  if (!readBELong(&copies, ref) || !readBELong(&annots, ref)) return 0;
  if (ver >= kVerImageAttach && !readBELong(&images, ref)) return 0;
  int linkByte = ver >= kVerAttachLinkBytes ? 1 : 0;
  // A copy entry grew from the bare id to one and then two link bytes, so it takes 4, 5 or 6 bytes
  // by version. Annotation entries have at most one, and image entries have one in every version
  // that stores them.
  int copyBytes = linkByte + (ver >= kVerCopyLinkByte2 ? 1 : 0);
  if (gDeferAttachLists)
    return deferEntries(kPendingCopies, copies, copyBytes, ref) &&
           deferEntries(kPendingAnnots, annots, linkByte, ref) &&
           deferEntries(kPendingImages, images, 1, ref);
  return skipEntries(copies, 4 + copyBytes, ref) && skipEntries(annots, 4 + linkByte, ref) &&
         skipEntries(images, 5, ref);
}

int writeParentLink(PatRec **pat, short ref) {
  // Nothing at all is written for a pattern that is not a linked copy, not even a mark. The reader
  // relies on the attrs byte stored earlier in the record to know that.
  if (!((*pat)->attrs & kAttrLinkedCopy)) return 1;
  PatRec **parent = (*pat)->parent;
  if (NEVER(parent == nullptr)) return 0;
  AttachLinkRec *link = findCopyLink(pat);
  return writeBELong((*parent)->id, ref) &&
         writeFileByte(link != nullptr ? link->linkFlags : 0, ref);
}

int readParentLink(PatRec **pat, short ref) {
  if (!((*pat)->attrs & kAttrLinkedCopy)) return 1;
  if (gReadFileVersion <= kVerTagAndIndex) {
    /* no parent is stored: the pattern cannot be a linked copy */
    (*pat)->attrs &= (uint8_t)~kAttrLinkedCopy;
    return 1;
  }
  int32_t parentId;
  uint8_t link = 0;
  if (!readBELong(&parentId, ref)) return 0;
  if (gReadFileVersion >= kVerLinkByte && !readFileByte(&link, ref)) return 0;
  // Only the parent's id is known here, as the parent may not have been read yet, so the link is
  // noted as pending. discardReadPat drops the note again if the rest of this record fails.
  return addPendingLink(kPendingCopies, pat, parentId, link, 0);
}

/* ---- Cut line ---- */

int writeCutRing(PatRec **pat, short ref) {
  // The order is the outline's own: points first, then edges, vertex data, rules that depend on
  // the vertex kind, and darts whose positions count along this ring.
  return writeBoundPts((*pat)->outline, ref) && writeEdges(pat, ref, false) &&
         writeVertices(pat, ref, false) && writeAllVertexGRules(pat, ref, false) &&
         writeDarts(pat, ref);
}

int writeCutLine(PatRec **pat, short ref) {
  if ((*pat)->cutLine == nullptr) return writeFileByte(0, ref);
  if (!writeFileByte(1, ref)) return 0;
  // Puts the cut ring in the outline's place so that the outline routines can write it. The second
  // exchange must run whatever the result, or a failed write would leave the user's pattern with
  // its two lines changed over; this is why ok is kept and not returned directly.
  swapSewCutLines(pat);
  int ok = writeCutRing(pat, ref);
  swapSewCutLines(pat);
  return ok;
}

/* With outline and cut line exchanged: the cut ring in the outline's place. */
int readCutRing(PatRec **pat, short ref) {
  long n;
  Handle pts = readBoundPts(ref, &n);
  if (pts == nullptr) return 0;
  // A ring needs at least two points. The handle is released before refusing, as the points are
  // only copied from it by makeBoundFromPts further down.
  if (n < 2) {
    DisposeHandle(pts);
    return refuse("Damaged pattern: cut line point count ", n);
  }
  VertexRec *ring = makeBoundFromPts(pat, n, pts);
  DisposeHandle(pts);
  if (ring == nullptr) return 0;
  (*pat)->outline = ring;
  return readEdges(pat, ref, false) && readVertices(pat, ref, false) &&
         readAllVertexGRules(pat, ref, false) && readDarts(pat, ref);
}

int readCutLine(PatRec **pat, short ref) {
  if (gReadFileVersion < kVerCutLine) return 1;
  uint8_t present;
  if (!readFileByte(&present, ref)) return 0;
  if (present == 0) return 1;
  if (present != 1) return refuse("Damaged pattern: cut line mark ", present);
  // After the exchange this empty place becomes the outline's, and readCutRing stores its new ring
  // there without disposing one. An existing cut line would be lost.
  if (NEVER((*pat)->cutLine != nullptr)) return 0;
  swapSewCutLines(pat);
  int ok = readCutRing(pat, ref);
  swapSewCutLines(pat);  /* also on failure: the outline goes back in place */
  return ok;
}

/* ---- Dates, scale, sizes and group ---- */

int readDateStamps(PatRec **pat, short ref) {
  PatRec *p;
  uint32_t stamp1 = 0, stamp2;
  if (gReadFileVersion >= kVerDateStamp1) {
    // The first stamp is the modification time and the second the creation time. A file that has
    // just one uses it for both.
    int32_t v;
    if (!readBELong(&v, ref)) return 0;
    stamp1 = stamp2 = (uint32_t)v;
    if (gReadFileVersion >= kVerDateStamp2) {
      if (!readBELong(&v, ref)) return 0;
      stamp2 = (uint32_t)v;
    }
  } else {
    const FileInfo &fi = (*gCurPatDoc)->fileInfo;
    // Records without stamps take the modification date of the document's file, or 0 when the
    // document has no directory or the date cannot be had.
    if (fi.dirID == 0 || getFileModDate(fi.name, (short)fi.vRefNum, fi.dirID, &stamp1) != 0)
      stamp1 = 0;
    stamp2 = stamp1;
  }
  p = *pat;
  p->modTime = stamp1;
  p->createTime = stamp2;
  return 1;
}

int writeSizeFlags(PatRec **pat, short ref) {
  // A pattern without a size list still writes kMaxSizes bytes, all zero, so the block has a fixed
  // length and needs no presence mark.
  static const uint8_t kNone[kMaxSizes] = {};
  const SizeListRec *list = (*pat)->sizeList;
  return writeFileBlock(list != nullptr ? list->sizeFlags : kNone, kMaxSizes, ref);
}

int readSizeFlags(PatRec **pat, short ref) {
  if (gReadFileVersion < kVerSizeFlags) {
    // The new list is made before the old one is disposed, so when memory is short the pattern
    // keeps a valid list.
    SizeListRec *list = newSizeList();
    if (list == nullptr) return 0;
    disposeSizeList((*pat)->sizeList);
    (*pat)->sizeList = list;
    return 1;
  }
  uint8_t flags[kMaxSizes];
  // Read into a local array first: a read that fails halfway leaves the pattern's own flags as
  // they were. The rest of an existing list is kept, as only sizeFlags is copied over.
  if (!readFileBlock(flags, kMaxSizes, ref)) return 0;
  if ((*pat)->sizeList == nullptr) {
    (*pat)->sizeList = newSizeList();
    if ((*pat)->sizeList == nullptr) return 0;
  }
  memcpy((*pat)->sizeList->sizeFlags, flags, kMaxSizes);
  return 1;
}

int readGroupLink(PatRec **pat, short ref) {
  if (gReadFileVersion < kVerGroupLink) return 1;
  int32_t id;
  if (!readBELong(&id, ref)) return 0;
  // The writer stores -1 for a pattern with no group partner. Any other id is kept as a number; no
  // pointer to the partner is made here, since it may come later in the file.
  if (id == -1) return 1;
  if (!setPatInfoRelatedId(pat, id)) return 0;
  gGroupIdsPending = 1;
  return 1;
}

/* ---- Finishing a pattern that was read ---- */

bool anySeamWidth(PatRec **pat, bool *negative) {
  // The two answers use different limits: any needs a width of at least 0.0001 either way,
  // negative takes any width below zero. With a single edge at -0.00005, negative is set but the
  // result is false, so look at negative only when the result is true. The outline must not be
  // nil.
  bool any = false;
  *negative = false;
  VertexRec *first = (*pat)->outline;
  VertexRec *v = first;
  do {
    double w = v->outEdge->seamWidth;
    if (w >= 0.0001 || w <= -0.0001) any = true;
    if (w < 0) *negative = true;
    v = v->next;
  } while (v != first);
  return any;
}

int finishReadPat(PatRec **pat, int32_t refPos) {
  PatRec *p = *pat;
  // The edge into the first vertex closes the ring; in an open pattern it is the gap and not a
  // real side.
  if (p->attrs & kAttrOpen) p->outline->inEdge->edgeFlags |= kEdgeGap;
  if (refPos == 0) {
    if (addPatRefPoint(pat) == nullptr) return 0;
  } else {
    VertexRec *first = (*pat)->innerPoints;
    // Resolved before assureCcwise and the refresh, while the inner points still stand in the
    // order the record gave them. A position beyond the ring is damage and refuses the pattern,
    // unlike a lost dimension end.
    VertexRec *rp = nodeAtPosition(first, countRing(first), refPos);
    if (rp == nullptr) return refuse("Damaged pattern: reference point ", refPos);
    (*pat)->refPoint = rp;
  }
  assureCcwise(pat);
  uint8_t stale, edited;
  // The refresh below counts as an edit and could change these two flags, so the state that came
  // from the file is taken out first and put back afterwards.
  getPatSeamFlags(pat, &stale, &edited);
  (*pat)->status &= (uint8_t)~kStatusSeamShown;
  if (!updatePatAfterEdit(pat)) return 0;
  (*pat)->status &= (uint8_t)~kStatusReader;
  setPatSeamFlags(pat, stale, edited);

  long ver = gReadFileVersion;
  // Files before kVerSeamBits do not hold these upkeep bits dependably, so they are worked out
  // from the edges' seam widths.
  if (ver < kVerSeamBits) {
    bool negative;
    p = *pat;
    if (anySeamWidth(pat, &negative)) {
      p->upkeep |= kUpkeepHasSeam | kUpkeepEdited;
      if (negative) p->upkeep |= kUpkeepNegSeam;
    } else {
      p->upkeep &= (uint8_t)~(kUpkeepHasSeam | kUpkeepNegSeam);
    }
    if (!(p->seamMode & kSeamFollows)) {
      p->status |= kStatusSeamStale;
      p->upkeep |= kUpkeepEdited;
    }
  }
  // Applies to files of exactly this version: a cut line stored for an outline without any seam
  // width is dropped together with its darts. Both pointers are set to nil, so that later disposal
  // does not free them twice.
  if (ver == kVerFlag04Kept && (*pat)->cutLine != nullptr) {
    bool negative;
    if (!anySeamWidth(pat, &negative)) {
      disposeBound((*pat)->cutLine);
      (*pat)->cutLine = nullptr;
      disposeDartList((*pat)->cutDarts);
      (*pat)->cutDarts = nullptr;
    }
  }
  return 1;
}

/* Everything after the outline. */
int readPatBody(PatRec **pat, short ref) {
  // The split comes first because readEdges and readVertices walk its ring as well and learn its
  // size from the pattern.
  if (!readSplit(pat, ref) || !readEdges(pat, ref, true) || !readVertices(pat, ref, true))
    return 0;
  PatRec *p = *pat;
  DPoint offset;
  double rc, rs;
  if (!readBEDoublePair(&offset, ref) || !readBEDouble(&rc, ref) || !readBEDouble(&rs, ref))
    return 0;
  p = *pat;
  p->pendingOffset = offset;
  p->rotCos = rc;
  p->rotSin = rs;
  if (!readAllVertexGRules(pat, ref, true)) return 0;

  char *name = readName(ref);
  if (name == kReadNameFailed) return refuse("Damaged pattern: name", 0);
  if (name == nullptr) return 0;
  // The new name is already read at this point, so a failure above leaves the old one in place.
  DisposePtr((*pat)->name);
  (*pat)->name = name;

  int32_t refPos;
  // The position is read before the inner points exist and can only be held as a number;
  // finishReadPat turns it into a vertex at the end.
  if (!readBELong(&refPos, ref) || !readInnerPoints(pat, ref) ||
      !readInnerPointGRules(pat, ref))
    return 0;

  long ver = gReadFileVersion;
  uint8_t f[4] = {0, 0, 0, 0};
  int32_t options = 0;
  if (!readFileByte(&f[0], ref) || !readFileByte(&f[1], ref) ||
      (ver >= kVerPatFlags2 && !readFileByte(&f[2], ref)) ||
      (ver >= kVerPatFlags3 && !readFileByte(&f[3], ref)) ||
      (ver >= kVerPatFlags32 && !readBELong(&options, ref)))
    return 0;
  // In this range of versions bit 0x04 stood for what is now 0x20, so it is moved: options of 0x05
  // become 0x21. From kVerFlag04Kept on, 0x04 has its own meaning and is left alone.
  if (ver >= kVerPatFlags32 && ver < kVerFlag04Kept && (options & kOptionOldFlag04))
    options = (int32_t)(((uint32_t)options & ~kOptionOldFlag04) | kOptionNewFlag20);
  p = *pat;
  /* Older files may carry the selection bits; they only summarise the nodes' selection, which
     no file holds. */
  p->status = (uint8_t)(f[0] & ~(kStatusGradedStale | kStatusSel1 | kStatusSel2));
  p->attrs = f[1];
  if (ver >= kVerPatFlags2) p->seamMode = f[2];
  /* the pattern's cut line is its own, whatever the pattern it was copied from */
  if (ver >= kVerPatFlags3) p->upkeep = (uint8_t)(f[3] & ~kUpkeepSharedSeam);
  p->options = (uint32_t)options;

  if (ver >= kVerGrainPoints) {
    DPoint g[3];
    if (!readBEDPointArray(g, 3, ref)) return 0;
    p = *pat;
    p->grainStart = g[0];
    p->grainEnd = g[1];
    p->grainArrow = g[2];
  }
  if (!readDims(pat, ref) || !readDarts(pat, ref)) return 0;
  int32_t extensions;
  // The writer always puts 0 here. Anything else announces data of unknown length, which can be
  // neither read nor skipped, so the whole pattern is refused.
  if (!readBELong(&extensions, ref)) return 0;
  if (extensions != 0)
    return refuse(
        "This file contains elements which cannot be read from this version of the software", 0);
  if (!readParentLink(pat, ref)) return 0;
  if (ver > kVerParentLink && !readAttachLists(ref)) return 0;
  if (!readCutLine(pat, ref) || !readDateStamps(pat, ref) || !readPatColor(pat, ref)) return 0;
  if (ver >= kVerPatScale) {
    // The file holds the value for shrinkAcross first and the one for shrinkAlong after it, the
    // order writePatBody uses; the local names do not follow the file order.
    double second, first;
    if (!readBEDouble(&second, ref) || !readBEDouble(&first, ref)) return 0;
    (*pat)->shrinkAcross = second;
    (*pat)->shrinkAlong = first;
  }
  if (!readSizeFlags(pat, ref) || !readGroupLink(pat, ref)) return 0;
  return finishReadPat(pat, refPos);
}

/* Takes the refused pattern (at the head of the list) out of the document and disposes it. */
void discardReadPat(PatDoc **doc, PatRec **pat, int32_t nextId) {
  if ((*doc)->firstPat == pat) (*doc)->firstPat = (*pat)->next;
  (*pat)->next = nullptr;
  // Pending links refer to the pattern itself, so they have to go before it is disposed, or a
  // later pass would follow a pointer to freed memory.
  dropPendingLinksOf(pat);
  disposePat(pat);
  (*doc)->nextPatId = nextId;  /* its id was never used */
}

/* marker writes the patterns it holds through its own forms. */
bool markerExport(void) { return gProgram == kProgramMarker && gMrkPatExport; }

int writePatBody(PatRec **pat, short ref) {
  PatRec *p = *pat;
  if (NEVER(p->outline == nullptr)) return 0;
  if (markerExport()) gInstallPatGarmentSizesHook(pat);
  if (!writeBoundPts(p->outline, ref) || !writeSplit(pat, ref) || !writeEdges(pat, ref, true) ||
      !writeVertices(pat, ref, true))
    return 0;
  p = *pat;
  if (!writeBEDoublePair(p->pendingOffset, ref) || !writeBEDouble(p->rotCos, ref) ||
      !writeBEDouble(p->rotSin, ref) || !writeAllVertexGRules(pat, ref, true) ||
      !saveName((*pat)->name != nullptr ? (*pat)->name : "", ref) ||
      !writeRefPointIndex(pat, ref) || !writeInnerPoints(pat, ref) ||
      !writeInnerPointGRules(pat, ref))
    return 0;
  p = *pat;
  /* The selection is the session's: a document saved with patterns selected holds the same
     bytes as one saved without. */
  uint8_t status = (uint8_t)(p->status & ~(kStatusSel1 | kStatusSel2));
  // Four single bytes in the order status, attrs, seamMode, upkeep, which the reader takes as f[0]
  // to f[3]. The shared seam bit is taken off here and again on reading.
  if (!writeFileByte(status, ref) || !writeFileByte(p->attrs, ref) ||
      !writeFileByte(p->seamMode, ref) ||
      !writeFileByte((uint8_t)(p->upkeep & ~kUpkeepSharedSeam), ref) ||
      !writeBELong((int32_t)p->options, ref) || !writeBEDoublePair(p->grainStart, ref) ||
      !writeBEDoublePair(p->grainEnd, ref) || !writeBEDoublePair(p->grainArrow, ref))
    return 0;
  // The long 0 after the darts is the extension count that readPatBody insists on.
  if (!writeDims(pat, ref) || !writeDarts(pat, ref) || !writeBELong(0, ref) ||
      !writeParentLink(pat, ref) || !writeAttachLists(pat, ref) ||
      !(gProgram == kProgramMarker ? gWritePatBoundsHook(pat, ref) : writeCutLine(pat, ref)))
    return 0;
  p = *pat;
  // The partner is stored by id, with -1 for none, which readGroupLink takes as nothing to do.
  int32_t group = p->groupNext != nullptr ? (*p->groupNext)->id : -1;
  return writeBELong((int32_t)p->modTime, ref) && writeBELong((int32_t)p->createTime, ref) &&
         writePatColor(pat, ref) && writeBEDouble((*pat)->shrinkAcross, ref) &&
         writeBEDouble((*pat)->shrinkAlong, ref) && writeSizeFlags(pat, ref) &&
         writeBELong(group, ref);
}

}  // namespace

// Makes the cut line writer reachable from outside the unnamed namespace, so that it can be the
// default of gWritePatBoundsHook.
int writePatCutLine(PatRec **pat, short ref) { return writeCutLine(pat, ref); }

int readPat(short ref) {
  gPatReadIncomplete = 0;
  PatDoc **doc = gCurPatDoc;
  if (NEVER(doc == nullptr)) return 0;
  // Taken before a pattern is made, because making one can use up an id. Each failure path after
  // that puts the number back.
  int32_t nextId = (*doc)->nextPatId;
  long n;
  Handle pts = readBoundPts(ref, &n);
  if (pts == nullptr) return 0;
  if (n < 2) {
    DisposeHandle(pts);
    return refuse("Damaged pattern: point count ", n);
  }
  PatRec **pat = nullptr;
  if (gReadFileVersion >= kVerGrainPoints) {
    /* The record holds the reference point and the grain line and everything the region
       depends on: the pattern starts as its outline alone and is refreshed once, finished. */
    pat = gNewReadPatHook();
    // The pattern enters the document's list only after its ring exists, so a failure here just
    // disposes it and has nothing to unlink.
    VertexRec *ring = pat != nullptr ? makeBoundFromPts(pat, n, pts) : nullptr;
    DisposeHandle(pts);
    if (ring == nullptr) {
      disposePat(pat);
      (*doc)->nextPatId = nextId;
      return 0;
    }
    (*pat)->outline = ring;
    setBoundOwner(ring, pat);
    (*pat)->next = (*doc)->firstPat;
    (*doc)->firstPat = pat;
  } else {
    /* Older records hold no grain line: it is measured on the outline as a new piece's. */
    int made = makePatFromPoints(doc, n, pts, 0);
    DisposeHandle(pts);
    if (!made) {
      (*doc)->nextPatId = nextId;
      return 0;
    }
    pat = (*doc)->firstPat;
    // The record brings its own inner points, and their stored positions count from the first of
    // them. A reference point made in advance would shift that count, so it is removed;
    // finishReadPat sets the recorded one or makes another.
    removePatPoint((*pat)->refPoint, pat);
    (*pat)->refPoint = nullptr;
  }
  // From here on the pattern is in the document, so failure has to go through discardReadPat,
  // which unlinks it as well.
  if (!readPatBody(pat, ref)) {
    discardReadPat(doc, pat, nextId);
    return 0;
  }
  return 1;
}

// A skipped pattern returns 1 with *skip set and not a byte written. The caller must look at *skip
// before counting the pattern as stored.
int writePat(PatRec **pat, short ref, Boolean *skip) {
  if (NEVER(pat == nullptr || skip == nullptr)) return 0;
  *skip = 0;
  if (gProgram == kProgramMarker && (gMarkerSkipHiddenObjs || gMrkPatExport) &&
      ((*pat)->options & kPatOptionMarkerHidden)) {
    *skip = 1;
    return 1;
  }
  return writePatBody(pat, ref);
}

int writeAnnotation(AnnotRec *annot, short ref, Boolean *skip) {
  if (NEVER(annot == nullptr || skip == nullptr)) return 0;
  *skip = 0;
  if (gProgram == kProgramMarker && (gMarkerSkipHiddenObjs || gMrkPatExport) &&
      (annot->flags & kAnnotMarkerHidden)) {
    *skip = 1;
    return 1;
  }
  /* the owner follows only for an attached annotation that has one */
  bool attached = (annot->flags & kAnnotAttached) && annot->owner != nullptr;
  /* Only what the reader takes over: selection and marks are the session's. */
  uint8_t flags = (uint8_t)(annot->flags & kAnnotFileFlags);
  // The bit tells whether an owner id and a link byte follow the text, so it must be off when they
  // are not written.
  if (!attached) flags &= (uint8_t)~kAnnotAttached;
  TextStyle style;
  style.tsFont = annot->style.font;
  style.tsFace = annot->style.face;
  style.tsSize = annot->style.size;
  style.tsColor = annot->style.color;
  // A nil text is stored with length 0, whatever textLen says, so the length always agrees with
  // the block written below.
  int32_t len = annot->text != nullptr ? annot->textLen : 0;
  /* An annotation that is not drawn turned reads back unturned, whatever turn is stored; a
     turn too small to draw (kept by the rotation routine, the flag cleared) is written as
     none, so that the file reads back as it was written. */
  const bool turned = (annot->flags & kAnnotRotated) != 0;
  const double rotCos = turned ? annot->rotCos : 1.0, rotSin = turned ? annot->rotSin : 0.0;
  if (!writeFileByte(flags, ref) || !writeBELong(annot->id, ref) || !writeBELong(len, ref) ||
      !writeBERect(annot->textRect, ref) || !writeTextStyle(style, ref) ||
      !writeBEDouble(annot->hScale, ref) || !writeBEDouble(annot->vScale, ref) ||
      !writeBEDouble(rotCos, ref) || !writeBEDouble(rotSin, ref) ||
      !writeBEDoublePair(annot->rotCentre, ref) || !writeBERect(annot->rotRect, ref) ||
      !writeFileBlock(annot->text, len, ref))
    return 0;
  if (!attached) return 1;
  // An owner whose link cannot be found still gets its link byte, as 0, to keep the record's
  // length right.
  AttachLinkRec *link = findAnnotLink(annot);
  return writeBELong((*annot->owner)->id, ref) &&
         writeFileByte(link != nullptr ? link->linkFlags : 0, ref);
}
