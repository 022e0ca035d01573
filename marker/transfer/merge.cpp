/*
 * merge.cpp: the merge maps and Marker > Merge (see merge.h).
 */
#include "marker/transfer/merge.h"

#include <string.h>

#include <unordered_map>
#include <unordered_set>

#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/mrkfile.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/fabricmatch.h"
#include "marker/model/guidelines.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/transfer/carry.h"
#include "marker/transfer/mergedlg.h"
#include "marker/transfer/transferInt.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

// Lays the placed pieces of a second marker into the current one. The command reads the chosen
// file into a source document, builds one merge map per garment position, lets the dialog change
// the maps, and hands the carry a lookup that turns a source piece into a target entry through
// them. gMergeSource, gMergeTarget and the maps are shared by these steps, so both markers must be
// set before newMergeMaps and the maps must live until the carry is over. Copy numbers are
// recorded just before the carry and dropped right after it.
MrkDoc **gMergeSource = nullptr, **gMergeTarget = nullptr;
MergeMapRec *gMergeMaps = nullptr;
uint8_t *gMergeGarmentOn = nullptr;
int32_t gMergeSourceCount = 0, gMergeTargetCount = 0, gMergeMapCount = 0;
uint8_t gMergeMapsStale = 0;
uint8_t gMergeConfirmed = 0;

namespace {

/* What markMergeableGarments leaves for the carry: the source garments that merge into an
   equal target garment, and per target entry the last copy placed before the merge. */
std::unordered_set<MGarmentRec **> sMergingGarments;
std::unordered_map<MPieceRec **, int32_t> sLastCopy;

// CarryMerge takes plain function pointers without a context argument, so these two callbacks read
// their answers from the file-level containers above. An entry that was not recorded answers 0, as
// if no copy of it had been placed.
int mergeFlag(MGarmentRec **g) { return sMergingGarments.count(g) ? 1 : 0; }
int32_t lastCopyScratch(MPieceRec **e) {
  auto it = sLastCopy.find(e);
  return it == sLastCopy.end() ? 0 : it->second;
}
const CarryMerge kMergeNumbering = {mergeFlag, lastCopyScratch};

int32_t garmentCount(MrkDoc **doc) {
  int32_t n = 0;
  for (MGarmentRec **g = doc ? (*doc)->garments : nullptr; g; g = (*g)->next) n++;
  return n;
}

MGarmentRec **garmentAt(MrkDoc **doc, int32_t index) {
  int32_t i = 0;
  for (MGarmentRec **g = doc ? (*doc)->garments : nullptr; g; g = (*g)->next, i++)
    if (i == index) return g;
  return nullptr;
}

// Clamped to 0..kMrkMaxSizes because the result bounds loops over the fixed arrays of MergeMapRec;
// a missing garment counts as having no sizes.
int32_t sizeCountOf(MGarmentRec **g) {
  const int32_t n = g && (*g)->garmentRec ? (*(*g)->garmentRec)->sizeCount : 0;
  return n < 0 ? 0 : n > kMrkMaxSizes ? kMrkMaxSizes : n;
}
int32_t pieceCountOf(MGarmentRec **g) {
  const int32_t n = g ? (*g)->pieceCount : 0;
  return n < 0 ? 0 : n > kMrkMaxPieces ? kMrkMaxPieces : n;
}

/* The marker current before a command, made current again. */
void makeCurrent(MrkDoc **doc) { gCurMarker = doc; }

}  // namespace

// The maps run as far as the target goes, the switches only as far as both garments go. With 3
// source sizes and 5 target sizes, sizeMap becomes 0 to 4 and then -1, while sizeOn is set for 0
// to 2; target sizes 3 and 4 are thus listed and can still be dragged onto a source size.
void defaultMergeMap(MergeMapRec *map, MGarmentRec **source, MGarmentRec **target) {
  MergeMapRec &m = *map;
  const int32_t tp = pieceCountOf(target), ts = sizeCountOf(target);
  for (int32_t p = 0; p < kMrkMaxPieces; p++) m.pieceMap[p] = p < tp ? p : -1;
  for (int32_t s = 0; s < kMrkMaxSizes; s++) m.sizeMap[s] = s < ts ? s : -1;
  const int32_t sp = pieceCountOf(source), ss = sizeCountOf(source);
  for (int32_t s = 0; s < (ss < ts ? ss : ts); s++) m.sizeOn[s] = 1;
  for (int32_t p = 0; p < (sp < tp ? sp : tp); p++) m.pieceOn[p] = 1;
}

/* ---------------------------------------------------------------- maps */

int newMergeMaps(void) {
  // Frees the maps of an earlier run first, since the pointers are overwritten below.
  disposeMergeMaps();
  gMergeSourceCount = garmentCount(gMergeSource);
  gMergeTargetCount = garmentCount(gMergeTarget);
  gMergeMapCount = gMergeSourceCount > gMergeTargetCount ? gMergeSourceCount : gMergeTargetCount;
  // At least one record is allocated, so two markers without garments do not ask for an empty
  // block.
  const Size n = gMergeMapCount > 0 ? gMergeMapCount : 1;
  // The block has to come cleared: defaultMergeMap writes only ones into the switches and relies
  // on the rest being 0.
  gMergeMaps = (MergeMapRec *)NewPtrClear(n * (Size)sizeof(MergeMapRec));
  gMergeGarmentOn = (uint8_t *)NewPtrClear(n);
  if (allocFailed(gMergeMaps) || allocFailed(gMergeGarmentOn)) {
    disposeMergeMaps();
    return 0;
  }
  // With 3 source and 2 target garments, positions 0 and 1 are paired and on, and position 2 gets
  // -1 and stays off. With 2 source and 3 target garments, position 2 keeps target 2 but is off,
  // which leaves that garment in the list for the user to drag onto a source.
  for (int32_t i = 0; i < gMergeMapCount; i++) {
    MergeMapRec &m = gMergeMaps[i];
    if (i >= gMergeSourceCount) {
      m.targetGarment = i;
      gMergeGarmentOn[i] = 0;
    } else if (i >= gMergeTargetCount) {
      m.targetGarment = -1;
      gMergeGarmentOn[i] = 0;
    } else {
      m.targetGarment = i;
      gMergeGarmentOn[i] = 1;
    }
  }
  // Only the garment pairing is set here; the stale flag makes the dialog call
  // initMergePieceSizeMaps before the piece and size maps are used.
  gMergeMapsStale = 1;
  return 1;
}

int initMergePieceSizeMaps(void) {
  for (int32_t i = 0; i < gMergeMapCount && i < gMergeSourceCount; i++) {
    MergeMapRec &m = gMergeMaps[i];
    // Positions that are off or unpaired keep their old map contents; they are filled once they
    // take part and this runs again.
    if (!gMergeGarmentOn[i] || m.targetGarment == -1) continue;
    MGarmentRec **target = getMGarmentFromIndex(gMergeTarget, m.targetGarment);
    // Leaves gMergeMapsStale set, so the maps do not count as built.
    if (!target) return 0;
    defaultMergeMap(&m, garmentAt(gMergeSource, i), target);
  }
  gMergeMapsStale = 0;
  return 1;
}

void disposeMergeMaps(void) {
  if (gMergeMaps) DisposePtr((Ptr)gMergeMaps);
  if (gMergeGarmentOn) DisposePtr((Ptr)gMergeGarmentOn);
  gMergeMaps = nullptr;
  gMergeGarmentOn = nullptr;
}

/* ---------------------------------------------------------------- lookups */

int32_t garmentIndexInMarker(MGarmentRec **garment, MrkDoc **marker) {
  int32_t i = 0;
  for (MGarmentRec **g = marker ? (*marker)->garments : nullptr; g; g = (*g)->next, i++)
    if (g == garment) return i;
  return -1;
}

int32_t garmentIndexOfPiece(MPieceRec **entry, MrkDoc **marker) {
  return entry ? garmentIndexInMarker((*entry)->garment, marker) : -1;
}

// For callers to whom a missing garment is an error; garmentAt does the same walk without the
// message.
MGarmentRec **getMGarmentFromIndex(MrkDoc **marker, int32_t index) {
  MGarmentRec **g = garmentAt(marker, index);
  if (!g) internalMessageC("getMGarmentFromIndex - can't find gar with specified index");
  return g;
}

// Translates the source entry through the map at its garment's position and compares the result
// with the target entry. If pieceMap[2] is 3 and sizeMap[1] is 1, source piece 2 in size 1 matches
// piece 3 in size 1 of the paired garment, provided the garment, piece and size switches are all
// on.
bool isMappedPiecePair(MPieceRec **s, MPieceRec **t) {
  if (!s || !t || !gMergeMaps) return false;
  const int32_t i = garmentIndexOfPiece(s, gMergeSource), j = garmentIndexOfPiece(t, gMergeTarget);
  if (i < 0 || i >= gMergeMapCount || j < 0) return false;
  const MergeMapRec &m = gMergeMaps[i];
  const int32_t p = (*s)->pieceIndex, z = (*s)->sizeIndex;
  // The indices address the fixed map arrays, so they are checked before either is used.
  if (p < 0 || p >= kMrkMaxPieces || z < 0 || z >= kMrkMaxSizes) return false;
  return m.targetGarment == j && gMergeGarmentOn[i] && (*t)->pieceIndex == m.pieceMap[p] &&
         m.pieceOn[p] == 1 && (*t)->sizeIndex == m.sizeMap[z] && m.sizeOn[z] == 1;
}

MPieceRec **findMappedTargetPiece(MPieceRec **s) {
  for (MPieceRec **t = gMergeTarget ? (*gMergeTarget)->pieces : nullptr; t; t = (*t)->next)
    if (isMappedPiecePair(s, t)) return t;
  return nullptr;
}

// The lookup handed to the carry. It walks the current marker's entries, but isMappedPiecePair
// looks their garment up in gMergeTarget, so it finds a match only while the target is the current
// marker.
MPieceRec **targetPieceForInstance(PatInstance **src) {
  MPieceRec **s = src ? (*src)->entry : nullptr;
  for (MPieceRec **t = gCurMarker ? (*gCurMarker)->pieces : nullptr; t; t = (*t)->next)
    if (isMappedPiecePair(s, t)) return t;
  return nullptr;
}

int32_t countMappedGarments(void) {
  int32_t n = 0;
  for (int32_t i = 0; i < gMergeSourceCount && i < gMergeMapCount; i++)
    if (gMergeGarmentOn[i] && gMergeMaps[i].targetGarment != -1) n++;
  return n;
}

// Starting from -1 yields the first switched-on position, which is how a walk over them begins.
int32_t nextMappedGarment(int32_t k) {
  for (int32_t i = k + 1; i < gMergeMapCount; i++)
    if (gMergeGarmentOn[i]) return i;
  return -1;
}

int32_t prevMappedGarment(int32_t k) {
  // A k beyond the end is pulled back to the count, so the search then starts at the last
  // position.
  for (int32_t i = (k < gMergeMapCount ? k : gMergeMapCount) - 1; i >= 0; i--)
    if (gMergeGarmentOn[i]) return i;
  return -1;
}

/* ---------------------------------------------------------------- placed copies */

int32_t countPlacedPieces(MPieceRec **e) {
  const int32_t per = (*e)->perGarment > 0 ? (*e)->perGarment : 1;
  const int32_t copies = (*e)->total / per;
  if (!(*e)->copyCounts) return (*e)->total - (*e)->remaining;
  int32_t n = 0;
  for (int32_t c = 0; c < copies; c++) n += per - (*e)->copyCounts[c];
  return n;
}

int32_t lastPlacedCopy(MPieceRec **e) {
  const int32_t per = (*e)->perGarment > 0 ? (*e)->perGarment : 1;
  const int32_t copies = (*e)->total / per;
  if (!(*e)->copyCounts) return 0;
  int32_t last = 0;
  // A copy counts as soon as one of its pieces is placed. Counts 0, 1, 2 with 2 per garment give
  // 2: copy 2 is half placed and copy 3 untouched.
  for (int32_t c = 0; c < copies; c++)
    if ((*e)->copyCounts[c] != per) last = c + 1;
  return last;
}

// A source garment failing one of the three tests stays out of the set, and the carry then keeps
// its own copy numbers. The copy numbers are read here, ahead of the carry, so that pieces laid
// during the merge do not shift the starting point.
void markMergeableGarments(void) {
  sMergingGarments.clear();
  sLastCopy.clear();
  if (!gMergeSource || !gMergeTarget) return;
  const char *targetFabric = (*(*gMergeTarget)->params)->fabricName;
  const char *sourceFabric = (*(*gMergeSource)->params)->fabricName;
  for (MGarmentRec **g = (*gMergeSource)->garments; g; g = (*g)->next) {
    if (!findSameGarment(g, gMergeTarget)) continue;
    if (!isFabricMatch(targetFabric, sourceFabric)) continue;
    if ((*g)->flags & kGarmentSetAside) continue;
    for (MPieceRec **e = (*gMergeTarget)->pieces; e; e = (*e)->next) sLastCopy[e] = lastPlacedCopy(e);
    sMergingGarments.insert(g);
  }
}

int mergeSourcePlacements(void) {
  // Measured before anything is laid; the same offset then moves every source piece behind the
  // target's present end.
  const double x = markerUsedLength();
  const int ok = mergeMarkerPlacements(x, 0.0, targetPieceForInstance, gMergeSource, &kMergeNumbering);
  // Runs even when the carry stopped short, because the pieces laid until then stay in the marker.
  gPlacedHooks.resortInstanceLists(gCurMarker);
  // Both containers are keyed by handles, and the source garments go away with the source
  // document, so nothing may stay behind for a later carry.
  sMergingGarments.clear();
  sLastCopy.clear();
  return ok;
}

/* ---------------------------------------------------------------- the source marker */

MrkDoc **openSourceMarker(void) {
  MrkDoc **before = gCurMarker;
  Str255 name;
  name[0] = 0;
  short vol = 0;
  long dir = 0;
  if (!askOpenFileName(kMarkerFileKind, name, &vol, &dir)) return nullptr;
  short ref = 0;
  if (openDocFile(name, vol, dir, &ref, kOpenRead, kBufNone) != 1) return nullptr;
  MrkDoc **doc = newMarkerDoc();
  if (!doc) {
    closeDocFile(ref, vol);
    return nullptr;
  }
  // readMarkerDoc is given only the file reference, so the new document must be current before the
  // call.
  makeCurrent(doc);
  const int read = readMarkerDoc(ref);
  closeDocFile(ref, vol);
  FileInfo &info = (*(*doc)->patDoc)->fileInfo;
  setFileInfo(&info, name, vol, dir);
  // The file is already closed, so the record must not keep a reference number.
  info.fileRef = 0;
  setFileInfoFolderFlags(&info, name, vol, dir);
  if (!read || hasNoVisiblePieces(doc)) {
    // The message is for a file that was read but has nothing to merge; a failed read only returns
    // nil.
    if (read) showTransferAlert(kMsgNoVisiblePieces, kTransferEmpty);
    disposeMarkerDoc(doc);
    makeCurrent(before);
    return nullptr;
  }
  return doc;
}

/* ---------------------------------------------------------------- Marker > Merge */

long doMergeMarker(void) {
  traceCmd("doMergeMarker", 0, 0, 0, 0);
  GarmentRec **keptGarment = gCurGarment;
  gMergeTarget = gCurMarker;
  if (!gMergeTarget) return 0;
  MrkDoc **source = openSourceMarker();
  if (!source) {
    makeCurrent(gMergeTarget);
    gCurGarment = keptGarment;
    return 0;
  }
  gMergeSource = source;
  // openSourceMarker leaves the source current, while the lookup and the carry work on gCurMarker
  // as the target.
  makeCurrent(gMergeTarget);
  if (!newMergeMaps()) {
    disposeMarkerDoc(source);
    gMergeSource = nullptr;
    gCurGarment = keptGarment;
    return 0;
  }
  gMergeConfirmed = 0;
  runDialogWithProc(kMergeDialogId, mergeDialogProc);
  if (!gMergeConfirmed) {
    /* Nothing changed: the last command stays undoable. */
    disposeMergeMaps();
    disposeMarkerDoc(source);
    gMergeSource = nullptr;
    gCurGarment = keptGarment;
    return 0;
  }
  /* The pieces are about to change: the last command can no longer be undone. */
  clearMarkerUndo();
  // The carry runs with nap mode and both match settings at 0. The saved values are written back
  // after it, so no return may be added between the two blocks.
  MrkParamRec *prm = *(*gMergeTarget)->params;
  const uint8_t napMode = prm->napMode, matchX = prm->matchX, matchY = prm->matchY;
  prm->napMode = prm->matchX = prm->matchY = 0;
  markMergeableGarments();
  mergeSourcePlacements();
  // Dereferenced afresh, because a handle's block may have moved while the carry allocated memory.
  prm = *(*gMergeTarget)->params;
  prm->napMode = napMode;
  prm->matchX = matchX;
  prm->matchY = matchY;
  if (gMarkerWindow) gMrkWindowServices.invalMarkerWindow(gMarkerWindow);
  (*(*gMergeTarget)->options)->outlineState = 0;
  disposeMergeMaps();
  disposeMarkerDoc(source);
  gMergeSource = nullptr;
  gCurGarment = keptGarment;
  return 1;
}
