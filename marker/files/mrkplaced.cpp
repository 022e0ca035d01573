/*
 * mrkplaced.cpp: the placed-piece section, the placement block and the linked-items block of
 * the marker file.
 *
 * Placed-piece records map onto PatInstance as: flag byte, box, orientation, position, id,
 * entry, outline, group ring (next id), bundle, I2 and I3 the free rotation (rotCos, rotSin),
 * I4 flipParity, I6 ownArea, I8 linkCounts, I9 and I10 the group anchor, the second link
 * `link`; I5 and I7 are kept beside the record (mrkkept.h). The byte I8 carries the no-cut bit
 * of the cut flags (kInstNoCut, 0x10) beside linkCounts (0 or 1), so that a piece left out of
 * the cut stays left out after a save. The run values of the placement block map onto the
 * document's nest fields: R1 nestSetting1 (minutes), R2 nestDouble1 (the minimum yield),
 * R3 to R6 nestSetting2..5, R7 nestFlag1, R8 nestGap (the section gap, cm), R9 nestSetting6
 * (section marks), R10 nestFlag2, R13 nestFlag3, R14 and R15 nestDouble2 and nestDouble3,
 * R17 nestFlag4; R11, R12, R16 and R18 are kept beside the document. R2 is a double the
 * layout stores as a 32-bit integer: the minimum yield is a whole percent, its fraction does
 * not survive a save; the section gap is a double in the file and keeps its fraction.
 *
 * Saved versions: name (text, length-prefixed), version byte (keep), per-piece integers, the
 * three per-piece double arrays (pieceX, pieceY, pieceAngle), the per-piece points (the first
 * 16 bytes of pieceExtra) and the stored-data field (extraCount); minutes, value 2, efficiency
 * and value 4 are kept beside the version.
 *
 * Only visible placed pieces are written, so the cut order is completed before a write: every
 * visible piece it misses is appended in list-1 order and a piece it holds twice keeps its
 * first place, so that exactly the pieces the reader counts are written.
 */
#include <string.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "marker/files/mrkfile.h"
#include "marker/files/mrkfileInt.h"
#include "marker/files/mrkkept.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/versions.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/patrecord.h"

enum {
  kMrkVerBundle = 3005,
  kMrkVerPlacement = 3015,
  kMrkVerRun1 = 3017,
  kMrkVerI2 = 3022,
  kMrkVerI4 = 3029,
  kMrkVerRun7 = 3030,
  kMrkVerI5 = 3031,
  kMrkVerVersionValue4 = 3044,
  kMrkVerStored = 3046,
  kMrkVerRun18 = 3057,
  kMrkVerRun8 = 3092,
  kMrkVerCutOrder = 3101,
  kMrkVerRun10 = 3102,
  kMrkVerRun11 = 3104,
  kMrkVerRun13 = 3120,
  kMrkVerVersionPoints = 3121,
  kMrkVerRun16 = 3122,
  kMrkVerRun17 = 3123
};

enum {
  kMrkMaxPlaced = 10000000,      /* placed pieces a file may hold */
  kMrkMaxVersions = 100000,
  kPlacedRecordMin = 1 + 16 + 4 + 16 + 4 * 4  /* bytes of the shortest record */
};

namespace {

MrkDoc **doc() { return gCurMarker; }

bool visible(PatInstance **p) { return !((*p)->flags & kInstHidden); }

int32_t idOf(PatInstance **p) { return p ? (*p)->id : -1; }

/* ---------------------------------------------------------------- records */

/* The byte I8: linkCounts with the no-cut bit of the cut flags. */
uint8_t instanceByteI8(const PatInstance &r) {
  return (uint8_t)((r.linkCounts & ~kInstNoCut) | (r.cutFlags & kInstNoCut));
}

/* Rows 1 and 2 of the record: the flag byte and the integer box (read by readFlagBox). */
int writeInstanceHead(const PatInstance &r, short ref) {
  int32_t box[4] = {r.left, r.right, r.top, r.bottom};
  return writeFileByte(r.flags, ref) && writeBELongArray(box, 4, ref);
}

/* A reference to a placed piece: its id, -1 for none. */
int writeInstanceRef(PatInstance **piece, short ref) { return writeBELong(idOf(piece), ref); }

/* The id of a reference, kept until every piece is read and it can be resolved. */
int readInstanceRef(int32_t *pendingId, short ref) { return readBELong(pendingId, ref); }

int writeInstance(PatInstance **inst, bool groupLink, short ref) {
  const MrkInstanceKept kept = mrkInstanceKept(inst);
  PatInstance r = **inst;  /* the writes below may move the block */
  return writeInstanceHead(r, ref) &&
         writeBELong(r.orientation, ref) && writeBEDoublePair(r.position, ref) &&
         writeBELong(r.id, ref) && writePieceRef(r.entry, ref) && writeOutlineRef(r.outline, ref) &&
         writeInstanceRef(groupLink ? r.groupNext : nullptr, ref) && writeBELong(r.bundle, ref) &&
         writeBEDouble(r.rotCos, ref) && writeBEDouble(r.rotSin, ref) &&
         writeFileByte(r.flipParity, ref) && writeBELong(kept.i5, ref) &&
         writeBEDouble(r.ownArea, ref) && writeBELong(kept.i7, ref) &&
         writeFileByte(instanceByteI8(r), ref) && writeBEDoublePair(r.anchor, ref) &&
         writeInstanceRef(r.link, ref);
}

/* A placed piece read with its two links pending by id. */
struct Pending {
  PatInstance **piece;
  int32_t groupId, linkId;
};

/* Reads one record into a new placed piece (in no list): the piece, or nil after a failure.
   A piece that lies on the marker (placed) must name one of the marker's outlines; a stored
   one may name none. */
PatInstance **readInstance(Pending *pending, bool placed, short ref) {
  PatInstance **inst = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
  if (allocFailed(inst)) {
    mrkNoMemory();
    return nullptr;
  }
  const long v = gMrkFileVersion;
  uint8_t flags = 0;
  int32_t box[4], orientation = 0, id = 0, entryId = 0, outlineIndex = 0, group = -1;
  int32_t bundle = -1, link = -1;
  DPoint pos{0, 0};
  PieceOutlineRec **outline = nullptr;
  MPieceRec **entry = nullptr;
  MrkInstanceKept kept{0, 0};
  bool ok = readFlagBox(&flags, box, ref) && readBELong(&orientation, ref) &&
            readBEDoublePair(&pos, ref) && readBELong(&id, ref) &&
            readPieceRef(&entry, &entryId, ref) &&
            readOutlineRef(&outline, &outlineIndex, ref) && readInstanceRef(&group, ref);
  PatInstance *r = *inst;
  r->flags = flags;
  r->left = box[0];
  r->right = box[1];
  r->top = box[2];
  r->bottom = box[3];
  r->orientation = orientation;
  r->position = pos;
  r->id = id;
  r->outline = outline;
  r->bundle = -1;
  r->rotCos = 1;
  if (ok && v >= kMrkVerBundle) ok = readBELong(&bundle, ref);
  (*inst)->bundle = bundle;
  if (ok && v >= kMrkVerI2) {
    double c = 1, s = 0;
    ok = readBEDouble(&c, ref) && readBEDouble(&s, ref);
    (*inst)->rotCos = c;
    (*inst)->rotSin = s;
  }
  if (ok && v >= kMrkVerI4) {
    uint8_t b = 0;
    ok = readFileByte(&b, ref);
    (*inst)->flipParity = b;
  }
  if (ok && v >= kMrkVerI5) {
    double area = 0;
    uint8_t counts = 0;
    DPoint anchor{0, 0};
    ok = readBELong(&kept.i5, ref) && readBEDouble(&area, ref) && readBELong(&kept.i7, ref) &&
         readFileByte(&counts, ref) && readBEDoublePair(&anchor, ref) &&
         readInstanceRef(&link, ref);
    r = *inst;
    r->ownArea = area;
    r->linkCounts = (uint8_t)(counts & ~kInstNoCut);
    r->cutFlags = (uint8_t)(counts & kInstNoCut);
    r->anchor = anchor;
    if (ok && (kept.i5 || kept.i7) && !setMrkInstanceKept(inst, kept)) ok = mrkNoMemory();
  }
  /* What the piece names must exist: the outline of its index, and the entry of its piece
     when it names one. */
  const bool noOutline = outlineIndex != -1 ? !outline : placed;
  if (ok && (noOutline || (entryId != -1 && !entry))) ok = mrkRefuseDamaged();
  /* Where it lies and how it is turned must be numbers the boxes and the checks can take. */
  const double where[6] = {(*inst)->position.x, (*inst)->position.y, (*inst)->anchor.x,
                           (*inst)->anchor.y, (*inst)->rotCos, (*inst)->rotSin};
  if (ok) ok = mrkCheckCoords(where, 6);
  if (!ok) {
    DisposeHandle((Handle)inst);
    return nullptr;
  }
  (*inst)->entry = entry;
  *pending = Pending{inst, group, link};
  return inst;
}

/* The placed pieces of list 1 by id (the first of an id wins). */
std::unordered_map<int32_t, PatInstance **> piecesById(MrkDoc **d) {
  std::unordered_map<int32_t, PatInstance **> byId;
  for (MrkListNode **n = (*d)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    byId.emplace((*p)->id, p);
  }
  return byId;
}

/* The placed piece with the id among those read, nil for -1 or an id no piece has. */
PatInstance **findInstanceById(const std::unordered_map<int32_t, PatInstance **> &byId,
                               int32_t id) {
  if (id == -1) return nullptr;
  auto it = byId.find(id);
  return it == byId.end() ? nullptr : it->second;
}

/* List 1 as the file holds it while its left sides never decrease, which is what our writer
   stores and what the band queries need. A list out of that order (a file of another or an
   older writer) is sorted again by sorted insertion from its last node to its first, so that
   pieces of equal keys keep the file's order. */
void sortByLeftWhenOutOfOrder(MrkDoc **d) {
  bool inOrder = true;
  for (MrkListNode **n = (*d)->listByLeft; n && (*n)->next && inOrder; n = (*n)->next)
    inOrder = (*(PatInstance **)(*(*n)->next)->item)->left >= (*(PatInstance **)(*n)->item)->left;
  if (inOrder) return;
  MrkListNode **reversed = nullptr;
  for (MrkListNode **n = (*d)->listByLeft; n;) {
    MrkListNode **next = (*n)->next;
    (*n)->next = reversed;
    reversed = n;
    n = next;
  }
  MrkListNode **sorted = nullptr;
  while (reversed) {
    MrkListNode **next = (*reversed)->next;
    (*reversed)->next = nullptr;
    sorted = insertSorted(kOrderLeft, reversed, sorted);
    reversed = next;
  }
  (*d)->listByLeft = sorted;
}

/* Lists 2, 4 and 8 built again from list 1 by sorted insertion. */
int rebuildSortedInstanceLists(MrkDoc **d) {
  static const int kOrders[3] = {kOrderRight, kOrderTop, kOrderBottom};
  for (int order : kOrders) {
    MrkListNode ***head = placedListHead(order, d);
    disposeMrkNodeChain(*head);
    *head = nullptr;
    for (MrkListNode **n = (*d)->listByLeft; n; n = (*n)->next) {
      MrkListNode **node = newMrkListNode((*n)->item);
      if (!node) return mrkNoMemory();
      *head = insertSorted(order, node, *head);
    }
  }
  return 1;
}

/* Writes the list from its last node to its first: the visible pieces only, as records or
   as their ids. */
int writeBackwards(MrkListNode **n, bool records, short ref) {
  std::vector<PatInstance **> items;
  for (; n; n = (*n)->next) items.push_back((PatInstance **)(*n)->item);
  for (size_t k = items.size(); k-- > 0;) {
    if (!visible(items[k])) continue;
    if (records ? !writeInstance(items[k], true, ref) : !writeBELong((*items[k])->id, ref))
      return 0;
  }
  return 1;
}

/* The records of the visible pieces of the list of the order code, from its last node to its
   first. */
int writeInstanceList(int order, short ref) {
  return writeBackwards(*placedListHead(order, doc()), true, ref);
}

/* The ids of the visible pieces of the cut order (order code 16), from its last node to its
   first. */
int writeOrder16List(short ref) { return writeBackwards((*doc())->listPlaced, false, ref); }

}  // namespace

/* ---------------------------------------------------------------- the cut order */

/* Completes the cut order: 1, or 0 when memory is short (the list is as it was). */
static int completeCutOrder(MrkDoc **d) {
  if (!(*d)->listPlaced) return 1;
  std::unordered_map<Handle, int> seen;
  std::vector<MrkListNode **> missing;
  for (MrkListNode **n = (*d)->listPlaced; n; n = (*n)->next) seen[(*n)->item]++;
  for (MrkListNode **n = (*d)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (!visible(p) || seen.count((Handle)p)) continue;
    MrkListNode **node = newMrkListNode((Handle)p);
    if (!node) {
      for (MrkListNode **m : missing) disposeMrkNodeChain(m);
      return mrkNoMemory();
    }
    missing.push_back(node);
  }
  /* Repeats after the first place go. */
  std::unordered_map<Handle, bool> kept;
  MrkListNode **prev = nullptr;
  for (MrkListNode **n = (*d)->listPlaced; n;) {
    MrkListNode **next = (*n)->next;
    if (kept[(*n)->item]) {
      (*prev)->next = next;
      (*n)->next = nullptr;
      disposeMrkNodeChain(n);
    } else {
      kept[(*n)->item] = true;
      prev = n;
    }
    n = next;
  }
  for (MrkListNode **m : missing) {
    (*prev)->next = m;
    prev = m;
  }
  return 1;
}

/* ---------------------------------------------------------------- placed pieces */

/* count records into the list of the order code, each put at its head so that the list gets
   back its written order; their links pending by id. */
static int readInstanceList(int order, int32_t count, std::vector<Pending> *pending, short ref) {
  pending->reserve((size_t)count);
  for (int32_t k = 0; k < count; k++) {
    Pending p{};
    PatInstance **inst = readInstance(&p, true, ref);
    if (!inst) return 0;
    /* Only visible pieces are written here: a hidden mark in a damaged or foreign file is
       dropped, so that the piece stays in the lists that own it. */
    (*inst)->flags = (uint8_t)((*inst)->flags & ~kInstHidden);
    MrkListNode **node = newMrkListNode((Handle)inst);
    if (!node) {
      DisposeHandle((Handle)inst);
      return mrkNoMemory();
    }
    MrkListNode ***head = placedListHead(order, doc());  /* after the allocations */
    (*node)->next = *head;
    *head = node;
    pending->push_back(p);
  }
  return 1;
}

/* The cut order (order code 16): count ids, each piece put at the head; an id no piece has is
   left out. */
static int readOrder16List(int32_t count,
                           const std::unordered_map<int32_t, PatInstance **> &byId, short ref) {
  MrkDoc **d = doc();
  if (!mrkCheckCount(count, kMrkMaxPlaced, 4, ref)) return 0;
  for (int32_t k = 0; k < count; k++) {
    int32_t id = 0;
    if (!readInstanceRef(&id, ref)) return 0;
    PatInstance **p = findInstanceById(byId, id);
    if (!p) continue;
    MrkListNode **node = newMrkListNode((Handle)p);
    if (!node) return mrkNoMemory();
    (*node)->next = (*d)->listPlaced;
    (*d)->listPlaced = node;
  }
  return 1;
}

int writeMrkInstances(short ref) {
  MrkDoc **d = doc();
  if (!completeCutOrder(d)) return 0;
  int32_t v = 0;
  for (MrkListNode **n = (*d)->listByLeft; n; n = (*n)->next)
    if (visible((PatInstance **)(*n)->item)) v++;
  if (!writeBELong((*d)->nextInstanceId, ref) || !writeBELong(v, ref) ||
      !writeInstanceList(kOrderLeft, ref))
    return 0;
  MrkListNode **cut = (*d)->listPlaced;
  if (!writeFileByte(cut ? 1 : 0, ref)) return 0;
  return !cut || writeOrder16List(ref);
}

int readMrkInstances(short ref) {
  MrkDoc **d = doc();
  int32_t counter = 0, v = 0;
  if (!readBELong(&counter, ref) || !readBELong(&v, ref)) return 0;
  if (!mrkCheckCount(v, kMrkMaxPlaced, kPlacedRecordMin, ref)) return 0;
  (*d)->nextInstanceId = counter;
  (*d)->instanceCount = v;
  std::vector<Pending> pending;
  if (!readInstanceList(kOrderLeft, v, &pending, ref)) return 0;
  sortByLeftWhenOutOfOrder(d);
  const auto byId = piecesById(d);
  for (const Pending &p : pending) {
    (*p.piece)->groupNext = findInstanceById(byId, p.groupId);
    (*p.piece)->link = findInstanceById(byId, p.linkId);
  }
  if (!rebuildSortedInstanceLists(d)) return 0;
  if (gMrkFileVersion < kMrkVerCutOrder) return 1;
  uint8_t cutOrder = 0;
  if (!readFileByte(&cutOrder, ref)) return 0;
  if (cutOrder != 1) return 1;
  return readOrder16List(v, byId, ref);
}

/* ---------------------------------------------------------------- saved versions */

static int writeMrkVersionRec(MrkVersionRec *ver, int32_t p, short ref) {
  const MrkVersionKept kept = mrkVersionKept(ver, p);
  unsigned char name[256];
  memcpy(name, ver->text, sizeof name);
  if (!writePString(name, ref) || !writeFileByte(ver->keep, ref) ||
      !writeBEDouble(kept.minutes, ref) || !writeBELong(kept.value2, ref) ||
      !writeBEDouble(kept.efficiency, ref) || !writeBEDouble(kept.value4, ref))
    return 0;
  if (!writeBELongArray(ver->pieceInts, p, ref) || !writeBEDoubleArray(ver->pieceX, p, ref) ||
      !writeBEDoubleArray(ver->pieceY, p, ref) || !writeBEDoubleArray(ver->pieceAngle, p, ref))
    return 0;
  for (int32_t k = 0; k < p; k++) {
    DPoint pt;
    memcpy(&pt, ver->pieceExtra[k].bytes, sizeof pt);
    if (!writeBEDoublePair(pt, ref)) return 0;
  }
  return writeBELong(ver->extraCount, ref);
}

static int readMrkVersionRec(MrkVersionRec *ver, int32_t p, short ref) {
  const long v = gMrkFileVersion;
  MrkVersionKept kept{0, 0, 0, 0};
  unsigned char name[256] = {0};
  uint8_t keep = 0;
  if (!readPString(name, ref) || !readFileByte(&keep, ref) || !readBEDouble(&kept.minutes, ref) ||
      !readBELong(&kept.value2, ref) || !readBEDouble(&kept.efficiency, ref))
    return 0;
  if (v >= kMrkVerVersionValue4 && !readBEDouble(&kept.value4, ref)) return 0;
  memcpy(ver->text, name, sizeof name);
  ver->keep = keep;
  if (!readBELongArray(ver->pieceInts, p, ref) || !readBEDoubleArray(ver->pieceX, p, ref) ||
      !readBEDoubleArray(ver->pieceY, p, ref) || !readBEDoubleArray(ver->pieceAngle, p, ref))
    return 0;
  if (v >= kMrkVerVersionPoints) {
    for (int32_t k = 0; k < p; k++) {
      DPoint pt{0, 0};
      if (!readBEDoublePair(&pt, ref)) return 0;
      memcpy(ver->pieceExtra[k].bytes, &pt, sizeof pt);
    }
    int32_t stored = 0;
    if (!readBELong(&stored, ref)) return 0;
    ver->extraCount = stored;
  }
  return setMrkVersionKept(ver, p, kept) ? 1 : mrkNoMemory();
}

/* ---------------------------------------------------------------- placement block */

/* The whole part of a double as a 32-bit integer, toward zero; held inside the integer's
   range. */
static int32_t wholePart(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return (int32_t)-2147483647 - 1;
  return (int32_t)d;
}

int writeMrkPlacementBlock(short ref) {
  MrkDoc **d = doc();
  const int32_t p = (*d)->versionPieceCount > 0 ? (*d)->versionPieceCount : 0;
  const MrkRunKept run = mrkRunKept(d);
  std::vector<int32_t> table((size_t)p, 0);
  if ((*d)->versionPieceArray && p > 0) {
    Size have = GetPtrSize((*d)->versionPieceArray);
    memcpy(table.data(), (*d)->versionPieceArray,
           (size_t)(have < (Size)p * 4 ? have : (Size)p * 4));
  }
  int32_t w = 0;
  for (MrkVersionRec *ver = (*d)->versions; ver; ver = ver->next) w++;
  MrkDoc *r = *d;
  int32_t longs[6] = {r->nestSetting1, wholePart(r->nestDouble1), r->nestSetting2,
                      r->nestSetting3, r->nestSetting4, r->nestSetting5};
  if (!writeBELong(p, ref) || !writeBELong((*d)->versionLimit, ref) || !writeBELong(w, ref) ||
      !writeBELongArray(table.data(), p, ref) || !writeBELongArray(longs, 6, ref))
    return 0;
  r = *d;
  const uint8_t flag1 = r->nestFlag1, flag2 = r->nestFlag2, flag3 = r->nestFlag3,
                flag4 = r->nestFlag4;
  const double gap = r->nestGap, d2 = r->nestDouble2, d3 = r->nestDouble3;
  const int32_t s6 = r->nestSetting6;
  if (!writeFileByte(flag1, ref) || !writeBEDouble(gap, ref) || !writeBELong(s6, ref) ||
      !writeFileByte(flag2, ref) || !writeBEDouble(run.r11, ref) || !writeBELong(run.r12, ref) ||
      !writeFileByte(flag3, ref) || !writeBEDouble(d2, ref) || !writeBEDouble(d3, ref) ||
      !writeFileByte(run.r16, ref) || !writeFileByte(flag4, ref))
    return 0;
  for (MrkVersionRec *ver = (*d)->versions; ver; ver = ver->next)
    if (!writeMrkVersionRec(ver, p, ref)) return 0;
  const int32_t s = (*d)->storedInstances ? (*d)->storedCount : 0;
  if (!writeBELong(run.r18, ref) || !writeBELong(s, ref)) return 0;
  for (int32_t k = 0; k < s; k++) {
    PatInstance **piece = ((MrkStoredInstance *)(*d)->storedInstances)[k].piece;
    MrkStoredKept kept{};
    if (const MrkStoredKept *have = mrkStoredKept(d, k)) kept = *have;
    else if (piece) kept.entry = (*piece)->entry;
    int ok;
    if (!piece) {
      /* An empty slot of the table: the record of a cleared piece keeps the file whole. */
      PatInstance **blank = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
      if (allocFailed(blank)) return mrkNoMemory();
      (*blank)->id = -1;
      (*blank)->bundle = -1;
      ok = writeBELong(-1, ref) && writeInstance(blank, false, ref);
      DisposeHandle((Handle)blank);
    } else {
      (*piece)->groupNext = nullptr;
      const uint8_t flags = (*piece)->flags;
      (*piece)->flags = (uint8_t)(flags & ~kInstHidden);
      ok = writeBELong((*piece)->id, ref) && writeInstance(piece, false, ref);
      (*piece)->flags = flags;
    }
    if (!ok || !writePieceRef(kept.entry, ref) || !writeBEDoublePair(kept.point1, ref) ||
        !writeBEDoublePair(kept.point2, ref) || !writeBEDoubleArray(kept.values, 4, ref))
      return 0;
  }
  return 1;
}

int readMrkPlacementBlock(short ref) {
  const long v = gMrkFileVersion;
  if (v < kMrkVerPlacement) return 1;
  MrkDoc **d = doc();
  int32_t p = 0, limit = 0, w = 0;
  if (!readBELong(&p, ref) || !readBELong(&limit, ref) || !readBELong(&w, ref)) return 0;
  if (!mrkCheckCount(p, kMrkMaxPlaced, 4, ref) || !mrkCheckCount(w, kMrkMaxVersions, 1, ref))
    return 0;
  Ptr table = NewPtrClear((Size)(p > 0 ? p : 1) * 4);
  if (allocFailed(table)) return mrkNoMemory();
  if (!readBELongArray((int32_t *)table, p, ref)) {
    DisposePtr(table);
    return 0;
  }
  disposeMarkerVersions(d, 0);
  (*d)->versionPieceArray = table;
  (*d)->versionPieceCount = p;
  (*d)->versionLimit = limit;
  MrkRunKept run = mrkRunKept(d);
  int32_t l = 0;
  double x = 0;
  uint8_t b = 0;
  if (v >= kMrkVerRun1) {
    int32_t longs[6];
    if (!readBELongArray(longs, 6, ref)) return 0;
    MrkDoc *r = *d;
    r->nestSetting1 = longs[0];
    r->nestDouble1 = (double)longs[1];
    r->nestSetting2 = longs[2];
    r->nestSetting3 = longs[3];
    r->nestSetting4 = longs[4];
    r->nestSetting5 = longs[5];
  }
  if (v >= kMrkVerRun7) {
    if (!readFileByte(&b, ref)) return 0;
    (*d)->nestFlag1 = b;
  }
  if (v >= kMrkVerRun8) {
    if (!readBEDouble(&x, ref) || !readBELong(&l, ref)) return 0;
    (*d)->nestGap = x;
    (*d)->nestSetting6 = l;
  }
  if (v >= kMrkVerRun10) {
    if (!readFileByte(&b, ref)) return 0;
    (*d)->nestFlag2 = b;
  }
  run.r11 = -1.0;
  run.r12 = -1;
  if (v >= kMrkVerRun11 && (!readBEDouble(&run.r11, ref) || !readBELong(&run.r12, ref))) return 0;
  if (v >= kMrkVerRun13) {
    double d2 = 0, d3 = 0;
    if (!readFileByte(&b, ref) || !readBEDouble(&d2, ref) || !readBEDouble(&d3, ref)) return 0;
    (*d)->nestFlag3 = b;
    (*d)->nestDouble2 = d2;
    (*d)->nestDouble3 = d3;
  } else {
    (*d)->nestFlag3 = 0;
    (*d)->nestDouble2 = gMrkNewDocPrefs.nestDouble2;
    (*d)->nestDouble3 = gMrkNewDocPrefs.nestDouble3;
  }
  run.r16 = 0;
  if (v >= kMrkVerRun16 && !readFileByte(&run.r16, ref)) return 0;
  if (v >= kMrkVerRun17) {
    if (!readFileByte(&b, ref)) return 0;
    (*d)->nestFlag4 = b;
  } else {
    (*d)->nestFlag4 = gMrkNewDocPrefs.nestFlag4;
  }
  /* The versions in list order; the oldest beyond the limit go afterwards. */
  for (int32_t k = 0; k < w; k++) {
    MrkVersionRec *ver = addMarkerVersion(d, 1);
    if (!ver) return mrkNoMemory();
    (*d)->versionCount++;
    if (!readMrkVersionRec(ver, p, ref)) return 0;
  }
  while ((*d)->versionLimit > 0 && (*d)->versionCount > (*d)->versionLimit) {
    const int32_t before = (*d)->versionCount;
    dropOldestVersion(d);
    if ((*d)->versionCount == before) break;
  }
  if (v >= kMrkVerRun18 && !readBELong(&run.r18, ref)) return 0;
  if (!setMrkRunKept(d, run)) return mrkNoMemory();
  if (v < kMrkVerStored) return 1;
  int32_t s = 0;
  if (!readBELong(&s, ref) || !mrkCheckCount(s, kMrkMaxPlaced, kPlacedRecordMin, ref)) return 0;
  if (s == 0) return 1;
  char *stored = newMrkStoredTable(s);
  if (!stored) return mrkNoMemory();
  (*d)->storedInstances = stored;
  (*d)->storedCount = s;
  for (int32_t k = 0; k < s; k++) {
    int32_t id = 0, entryId = 0;
    Pending pend{};
    if (!readBELong(&id, ref)) return 0;
    PatInstance **piece = readInstance(&pend, false, ref);
    if (!piece) return 0;
    (*piece)->groupNext = nullptr;
    (*piece)->link = nullptr;
    (*piece)->flags |= kInstHidden;
    ((MrkStoredInstance *)(*d)->storedInstances)[k].piece = piece;
    MrkStoredKept *kept = mrkStoredKept(d, k);
    kept->second = nullptr;
    DPoint p1{0, 0}, p2{0, 0};
    double values[4] = {0, 0, 0, 0};
    MPieceRec **entry = nullptr;
    if (!readPieceRef(&entry, &entryId, ref) || !readBEDoublePair(&p1, ref) ||
        !readBEDoublePair(&p2, ref) || !readBEDoubleArray(values, 4, ref))
      return 0;
    if (entryId != -1 && !entry) return mrkRefuseDamaged();
    kept = mrkStoredKept(d, k);
    kept->entry = entry;
    kept->point1 = p1;
    kept->point2 = p2;
    memcpy(kept->values, values, sizeof values);
  }
  /* The stored pieces were never put into a list, so none has to be taken off one. */
  return 1;
}

/* ---------------------------------------------------------------- linked items */

int writeMrkLinkedItems(short ref) {
  PatDoc **doc = markerFilesDoc(gCurMarker);
  if (!doc) return 0;
  int32_t copies = 0, annots = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if ((*p)->attrs & kAttrLinkedCopy) copies++;
  for (AnnotRec *a = (*(*doc)->objLists)->annots; a; a = a->next)
    if (a->flags & kAnnotAttached) annots++;
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = doc;
  Boolean savedSkip = gMarkerSkipHiddenObjs;
  gMarkerSkipHiddenObjs = false;
  int ok = writeBELong(copies, ref);
  for (PatRec **p = (*doc)->firstPat; ok && p; p = (*p)->next) {
    Boolean skip = false;
    if ((*p)->attrs & kAttrLinkedCopy) ok = writePat(p, ref, &skip);
  }
  ok = ok && writeBELong(annots, ref);
  for (AnnotRec *a = (*(*doc)->objLists)->annots; ok && a; a = a->next) {
    Boolean skip = false;
    if (a->flags & kAnnotAttached) ok = writeAnnotation(a, ref, &skip);
  }
  gMarkerSkipHiddenObjs = savedSkip;
  gCurPatDoc = saved;
  return ok;
}

int readMrkLinkedItems(short ref) {
  if (gMrkFileVersion < kMrkVerLinks) return 1;
  PatDoc **doc = markerFilesDoc(gCurMarker);
  if (!doc) return 0;
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = doc;
  int32_t n = 0;
  int ok = readBELong(&n, ref) && mrkCheckCount(n, 100000, 1, ref);
  for (int32_t i = 0; ok && i < n; i++) ok = readPat(ref);
  ok = ok && readBELong(&n, ref) && mrkCheckCount(n, 1000000, 1, ref);
  for (int32_t i = 0; ok && i < n; i++) ok = readAnnotation(ref);
  gCurPatDoc = saved;
  return ok;
}
