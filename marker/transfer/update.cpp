/*
 * update.cpp: Marker > Update, the marker rebuilt from its source files (see update.h).
 */
#include "marker/transfer/update.h"

#include <string.h>

#include <utility>
#include <vector>

#include "marker/app/edit/mrklists.h"
#include "marker/app/prefs/piecebuf.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/files/mrkmarkermade.h"
#include "marker/model/fabricmatch.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/placedhooks.h"
#include "marker/model/refresh.h"
#include "marker/transfer/carry.h"
#include "marker/transfer/transferInt.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

// Borrowed, not owned: rereadGarment() points it at the old garment's own string for the length of
// one read.
const char *gGarmentFabricOverride = nullptr;

namespace {

/* While a garment is read again, the fabric question answers the garment's own fabric. */
NameListDialogProc sAskFabric = nullptr;

// Takes the place of the fabric list dialog during a reread. The names are Pascal strings, so the
// length byte is compared before the characters. The last entry stands for various fabrics and is
// left out of the loop: with count 4, entries 0 to 2 are compared and 3 is returned only for
// kVariousFabrics. A fabric that the file no longer offers falls through to the real dialog.
short answerOwnFabric(short id, const Str255 *names, short count, short index, const char *text) {
  if (gGarmentFabricOverride) {
    const size_t n = strlen(gGarmentFabricOverride);
    for (short i = 0; i + 1 < count; i++)
      if (names[i][0] == n && memcmp(names[i] + 1, gGarmentFabricOverride, n) == 0) return i;
    if (strcmp(gGarmentFabricOverride, kVariousFabrics) == 0) return (short)(count - 1);
  }
  return sAskFabric(id, names, count, index, text);
}

// A null name is copied as an empty one, so a null result means only that memory ran out. The
// caller owns the copy and frees it with DisposePtr.
char *dupName(const char *s) {
  const size_t n = strlen(s ? s : "") + 1;
  Ptr p = NewPtr((Size)n);
  if (allocFailed(p)) return nullptr;
  memcpy(p, s ? s : "", n);
  return p;
}

// Gives an empty string instead of null for a missing record, index or name, so the result can go
// straight into strcmp.
const char *sizeName(GarmentRec **rec, int32_t s) {
  return rec && s < (*rec)->sizeCount && (*rec)->sizeNames[s] ? (*rec)->sizeNames[s] : "";
}

const char *pieceName(MGarmentRec **g, int32_t p) {
  PatRec **pat = (*g)->piecePats[p];
  return pat && (*pat)->name ? (*pat)->name : "";
}

/* Reads the garment's file again into the current marker, with its own fabric chosen. */
MGarmentRec **rereadGarment(MGarmentRec **g) {
  GarmentRec **rec = (*g)->garmentRec;
  // Without a garment record there is no file to go back to; the null result makes the whole
  // update fail.
  if (!rec) return nullptr;
  gCurGarment = rec;
  Str255 name;
  short vol = 0;
  long dir = 0;
  resolveFileInfoDir((*rec)->fileInfo, name, &vol, &dir);
  if (vol == 0 && dir == 0) {
    /* A folder that is gone: the file of that name beside the marker, as the source check
       finds it, else the user locates it. */
    Str255 markerName;
    short mvol = 0;
    long mdir = 0;
    // gCurMarker is already the new document here. It knows the marker's folder because
    // updateMarkerCmd() copies the file record before the garments are read.
    resolveFileInfoDir((*(*gCurMarker)->patDoc)->fileInfo, markerName, &mvol, &mdir);
    if (mdir != 0 && fileExists(name, mvol, mdir) == noErr) {
      vol = mvol;
      dir = mdir;
    } else if (!askGarmentFile(name, &vol, &dir)) {
      return nullptr;
    }
  }
  // The override and the dialog procedure are in force for this one read and are put back whether
  // or not it succeeds. The fabric name stays valid meanwhile, as the old marker is disposed only
  // after the whole rebuild.
  gGarmentFabricOverride = (*g)->fabricName;
  sAskFabric = gNameListDialog;
  gNameListDialog = answerOwnFabric;
  MGarmentRec **made = addGarmentFile(name, vol, dir, 1);
  gNameListDialog = sAskFabric;
  gGarmentFabricOverride = nullptr;
  return made;
}

/* What the update keeps aside from the old marker while the new one is built. */
struct Kept {
  // The first fields live in records that both documents share, so the rebuild overwrites them for
  // the old marker too. The fabric string is owned here until it is handed back or freed.
  double usedArea = 0, markerLength = 0;
  uint8_t napMode = 0;
  char *fabric = nullptr;
  MarkerCostRec costing{};
};

// Used when the update is undone. The parameter record takes over the kept fabric string, so the
// name it holds now is freed first and k.fabric is cleared to leave one owner.
void restoreKept(MrkDoc **doc, Kept &k) {
  MrkParamRec *prm = *(*doc)->params;
  prm->usedArea = k.usedArea;
  (*(*doc)->options)->markerLength = k.markerLength;
  prm->napMode = k.napMode;
  DisposePtr(prm->fabricName);
  prm->fabricName = k.fabric;
  k.fabric = nullptr;
  (*doc)->costing = k.costing;
}

/* The new document without the records it borrowed, disposed. */
void disposeBorrower(MrkDoc **made) {
  (*made)->params = nullptr;
  (*made)->options = nullptr;
  (*(*made)->patDoc)->fileInfo.fileRef = 0;
  // With both pointers null and the file reference 0, disposal cannot free or close what the old
  // marker goes on using.
  disposeMarkerDoc(made);
}

}  // namespace

// Goes through the new sizes and takes the settings of the first old size with the same name. If
// S, M, L, XL became S, M, L, XXL, the first three are carried and XXL keeps what the new file
// gave it. A reordered size list is followed as well, since i and j are independent.
void carrySizeSettings(MGarmentRec **oldG, MGarmentRec **newG) {
  GarmentRec **oldRec = (*oldG)->garmentRec, **newRec = (*newG)->garmentRec;
  if (!oldRec || !newRec) return;
  for (int32_t i = 0; i < (*newRec)->sizeCount && i < kMrkMaxSizes; i++) {
    const char *want = sizeName(newRec, i);
    for (int32_t j = 0; j < (*oldRec)->sizeCount && j < kMrkMaxSizes; j++) {
      if (strcmp(sizeName(oldRec, j), want) != 0) continue;
      (*newG)->sizeQty[i] = (*oldG)->sizeQty[j];
      (*newG)->sizeOnes[i] = (*oldG)->sizeOnes[j];
      (*newG)->sizeWords[i] = (*oldG)->sizeWords[j];
      memcpy((*newG)->layerCounts[i], (*oldG)->layerCounts[j], sizeof (*newG)->layerCounts[i]);
      break;
    }
  }
}

// Index i belongs to the old garment and j to the new one. Neither is checked here; the caller
// keeps both below the piece counts and kMrkMaxPieces.
void copyPieceSettings(int32_t i, MGarmentRec **oldG, int32_t j, MGarmentRec **newG) {
  (*newG)->rotationStep[j] = (*oldG)->rotationStep[i];
  (*newG)->pieceZero[j] = (*oldG)->pieceZero[i];
  (*newG)->pieceOnes[j] = (*oldG)->pieceOnes[i];
  (*newG)->pieceByte3[j] = (*oldG)->pieceByte3[i];
  (*newG)->pieceLayerBits[j] = (*oldG)->pieceLayerBits[i];
  (*newG)->pieceDouble[j] = (*oldG)->pieceDouble[i];
}

// Goes through the old pieces and looks for the first new one of the same name; an old piece
// without a match is dropped. redo is set but never cleared, so one flag gathers the answer over
// several garments.
void carryPieceSettings(MGarmentRec **oldG, MGarmentRec **newG, int *redo) {
  for (int32_t i = 0; i < (*oldG)->pieceCount && i < kMrkMaxPieces; i++) {
    const char *want = pieceName(oldG, i);
    for (int32_t j = 0; j < (*newG)->pieceCount && j < kMrkMaxPieces; j++) {
      if (strcmp(pieceName(newG, j), want) != 0) continue;
      carryPieceBuffers((*oldG)->piecePats[i], i, oldG, (*newG)->piecePats[j], j, newG);
      if ((*oldG)->pieceFlags[i] & kBufferKeepOutlines) *redo = 1;
      // Only the lowest bit is carried, and it is added to the new piece's other bits instead of
      // replacing them.
      if ((*oldG)->pieceByte1[i] & 0x01) (*newG)->pieceByte1[j] |= 0x01;
      copyPieceSettings(i, oldG, j, newG);
      break;
    }
  }
}

void carryActiveCounts(MrkDoc **old) {
  MrkDoc **doc = gCurMarker;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    MPieceRec **was = findMatchingPieceEntry(e, old);
    // A count is carried only while the total is unchanged. With 5 of 8 requested before, a new
    // total of 8 gives 5 again, whereas a total of 10 keeps the value the build set.
    if (was && (*was)->total == (*e)->total) (*e)->requested = (*was)->requested;
  }
}

// Counts the work first: the pieces of each garment times its sizes that have a quantity and a
// zero sizeBytes entry. Ten pieces in four sizes, one of them with quantity 0, make 30. The number
// stands in gPieceBuildCount only during the build.
int buildEntriesWithProgress(MrkDoc **old) {
  MrkDoc **doc = gCurMarker;
  int32_t work = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    const int32_t sizes = (*g)->garmentRec ? (*(*g)->garmentRec)->sizeCount : 0;
    for (int32_t s = 0; s < sizes && s < kMrkMaxSizes; s++)
      if (!(*g)->sizeBytes[s] && (*g)->sizeQty[s] > 0) work += (*g)->pieceCount;
  }
  gPieceBuildCount = work;
  const int built = refreshMarkerPieces();
  gPieceBuildCount = 0;
  // Has to follow the build, because it walks the new entries.
  carryActiveCounts(old);
  return built;
}

void copyNestSettings(MrkDoc **from, MrkDoc **to) {
  MrkDoc *f = *from, *t = *to;
  t->nestGap = f->nestGap;
  t->nestSetting1 = f->nestSetting1;
  t->nestSetting2 = f->nestSetting2;
  t->nestSetting3 = f->nestSetting3;
  t->nestSetting4 = f->nestSetting4;
  t->nestSetting5 = f->nestSetting5;
  t->nestFlag1 = f->nestFlag1;
  t->nestDouble1 = f->nestDouble1;
  t->nestFlag3 = f->nestFlag3;
  t->nestSetting6 = f->nestSetting6;
  t->nestDouble2 = f->nestDouble2;
  t->nestDouble3 = f->nestDouble3;
  t->nestFlag2 = f->nestFlag2;
  t->nestFlag4 = f->nestFlag4;
}

// Fills the current marker from the old one's garments: read or rebuild each, carry its settings,
// build the entries, then place the pieces. The sizes must be carried before the build, since the
// quantities decide what it counts as work. A garment that fails ends the run with 0 and leaves a
// half-filled document for updateMarkerCmd() to dispose.
int reloadMarkerGarments(MrkDoc **old) {
  MrkDoc **doc = gCurMarker;
  int redo = 0;
  for (MGarmentRec **g = (*old)->garments; g; g = (*g)->next) {
    MGarmentRec **made = nullptr;
    if (!((*g)->flags & kGarmentSetAside)) {
      made = rereadGarment(g);
      if (!made) return 0;
      /* Old and new entries are matched by garment name afterwards. */
      GarmentRec **oldRec = (*g)->garmentRec, **newRec = (*made)->garmentRec;
      if (oldRec && newRec) {
        // The style name may have changed in the file, so the old garment takes the new one to
        // make the match work. updateMarkerCmd() has saved the earlier names for an undo.
        char *name = dupName((*newRec)->styleName);
        if (name) {
          DisposePtr((*oldRec)->styleName);
          (*oldRec)->styleName = name;
        }
      }
    } else {
      made = rebuildSetAsideGarment(g);
      if (!made) return 0;
    }
    carrySizeSettings(g, made);
    carryPieceSettings(g, made, &redo);
    if ((*g)->flags & kGarmentSetAside) {
      // The set-aside garment's last piece takes its count per garment from the old entry. With a
      // quantity of 3 and 2 per garment, total and remaining both become 6; nothing has been
      // placed yet.
      const int32_t p = (*made)->pieceCount - 1;
      MPieceRec **ne = p >= 0 ? (*made)->entries[p][0] : nullptr;
      MPieceRec **oe = p >= 0 && p < (*g)->pieceCount ? (*g)->entries[p][0] : nullptr;
      if (ne && oe) {
        (*ne)->perGarment = (*oe)->perGarment;
        (*ne)->total = (*ne)->remaining = (*made)->sizeQty[0] * (*oe)->perGarment;
      }
    }
  }
  const int built = buildEntriesWithProgress(old);
  if (built) {
    // Pieces can be placed only once their entries exist, as findEntryInCurMarker looks each of
    // them up in the new document.
    mergeMarkerPlacements(0, 0, findEntryInCurMarker, old);
    gPlacedHooks.resortInstanceLists(doc);
    if (redo) showTransferAlert(kMsgBuffersToRedo, kTransferEmpty);
  }
  return built;
}

// Works like a transaction. Until the garments are rebuilt and the user has agreed, everything
// taken from the old marker can be given back; after that the new document takes over the shared
// records and the old one is disposed.
long updateMarkerCmd(void) {
  MrkDoc **old = gCurMarker;
  if (!old) return 0;
  if (!askByIndex(kAskUpdateMarker, 4)) return 0;
  MrkDoc **made = newMarkerDoc();
  if (!made) return 0;
  /* The two documents share the parameter and option records while the new one is built. */
  disposeMarkerParams((*made)->params);
  DisposeHandle((Handle)(*made)->options);
  (*made)->params = (*old)->params;
  (*made)->options = (*old)->options;
  MrkParamRec *prm = *(*old)->params;
  Kept kept;
  kept.napMode = prm->napMode;
  // The nap mode is 0 during the rebuild and its value waits in gSavedLinkMode. The exits below
  // therefore put the mode back and reset that global.
  gSavedLinkMode = prm->napMode;
  prm->napMode = 0;
  kept.costing = (*old)->costing;
  kept.fabric = dupName(prm->fabricName);
  if (!kept.fabric) {
    gSavedLinkMode = 0;
    prm->napMode = kept.napMode;
    // gCurMarker has not been changed yet, so giving up here needs no more than this.
    disposeBorrower(made);
    return 0;
  }
  /* What the garment names were, so that a failed rebuild gives them back. */
  std::vector<char *> names;
  for (MGarmentRec **g = (*old)->garments; g; g = (*g)->next) {
    GarmentRec **rec = (*g)->garmentRec;
    // A garment without a record still gets an entry, a null one, so that the list stays in step
    // with the garments when names are given back.
    names.push_back(rec ? dupName((*rec)->styleName) : nullptr);
  }
  gCurMarker = made;
  calcMarkerScale(made);
  gMrkWindowServices.copyViewSettings(old, made);
  // Read before the two fields are cleared. They start from 0 because the pieces placed during the
  // rebuild count towards them again.
  kept.usedArea = prm->usedArea;
  kept.markerLength = (*(*old)->options)->markerLength;
  prm->usedArea = 0;
  (*(*old)->options)->markerLength = 0;
  (*(*old)->options)->flags &= ~(uint32_t)(kMrkOptOverlap | kMrkOptMatchBroken);
  (*(*made)->patDoc)->fileInfo = (*(*old)->patDoc)->fileInfo;
  int ok = reloadMarkerGarments(old);
  /* The saved versions go with the old document: only now is the user asked to let them go. */
  if (ok && (*old)->versionCount > 0) {
    /* The window still shows the old marker while the question is up. */
    gCurMarker = old;
    ok = gConfirmDiscardVersionsHook(old);
    // Back to the new document whatever the answer, since both ways out below start from there.
    gCurMarker = made;
  }
  if (!ok) {
    disposeBorrower(made);
    gCurMarker = old;
    restoreKept(old, kept);
    size_t k = 0;
    for (MGarmentRec **g = (*old)->garments; g; g = (*g)->next, k++) {
      GarmentRec **rec = (*g)->garmentRec;
      if (rec && k < names.size() && names[k]) {
        // The name taken from the new file is freed and the saved one handed over. Its slot is
        // cleared so that the clean-up loop does not free a string now in use.
        DisposePtr((*rec)->styleName);
        (*rec)->styleName = names[k];
        names[k] = nullptr;
      }
    }
    for (char *n : names) DisposePtr(n);
    gSavedLinkMode = 0;
    if (gMarkerWindow) gMrkWindowServices.invalMarkerWindow(gMarkerWindow);
    return 0;
  }
  for (char *n : names) DisposePtr(n);
  /* Guide lines and output settings move over; the nesting settings are copied. */
  (*made)->guides = (*old)->guides;
  (*old)->guides = nullptr;
  MrkPatDoc **from = (*old)->patDoc, **to = (*made)->patDoc;
  // Swapped rather than copied, so each record keeps one owner and the new document's unused ones
  // go with the old marker.
  std::swap((*from)->outputSettings, (*to)->outputSettings);
  std::swap((*from)->outputRec, (*to)->outputRec);
  copyNestSettings(old, made);
  (*old)->params = nullptr;
  (*old)->options = nullptr;
  (*from)->fileInfo.fileRef = 0;
  // The nesting job and the window must let go of the old document before it is disposed.
  gRetargetNestJobHook(old, made);
  if (gMarkerWindow) gMrkWindowServices.setWindowMarker(gMarkerWindow, made);
  disposeMarkerDoc(old);
  gCurMarker = made;
  // The length was set to 0 for the rebuild and is worked out from the pieces now placed.
  updateMarkerLength(made);
  /* The light was put out for the rebuild; the carried pieces may overlap (as they did, or
     because a changed pattern file made a piece larger): it shows what they do now. */
  if (anyPiecesOverlap(made)) (*(*made)->options)->flags |= kMrkOptOverlap;
  (*(*made)->options)->outlineState = 0;
  prm = *(*made)->params;
  prm->napMode = kept.napMode;
  gSavedLinkMode = 0;
  (*made)->costing = kept.costing;
  // On success the copy is not needed: the parameter record keeps the fabric name that the rebuild
  // left in it.
  DisposePtr(kept.fabric);
  if (gMarkerWindow) gMrkWindowServices.invalMarkerWindow(gMarkerWindow);
  return 1;
}
