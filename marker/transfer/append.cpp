/*
 * append.cpp: Marker > Append, another marker laid behind the end of the current one (see
 * merge.h).
 *
 * The source's garments join the target: one the target has already (the same garment file,
 * the same fabric) only adds its quantities, any other is copied in as a garment of its own.
 * The maps then pair every source garment with the one that received it, and the source's
 * placed pieces are carried behind the target's end.
 */
#include "marker/transfer/merge.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "marker/app/edit/mrkundo.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/files/mrkmarkermade.h"
#include "marker/files/mrkremove.h"
#include "marker/model/fabricmatch.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/refresh.h"
#include "marker/transfer/carry.h"
#include "marker/transfer/transferInt.h"
#include "marker/transfer/update.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"
#include "storage/files/fileinfo.h"

namespace {

constexpr double kTol = 0.0001;

// Null is treated as the empty text, so the result is then a one-byte block and nullptr means only
// that memory ran out. The caller owns the block.
char *dupText(const char *s) {
  const size_t n = strlen(s ? s : "") + 1;
  char *p = (char *)NewPtr((Size)n);
  if (allocFailed(p)) return nullptr;
  memcpy(p, s ? s : "", n);
  return p;
}

// Null and the empty text count as equal, so two garments without a fabric name can still be the
// same garment.
bool sameBytes(const char *a, const char *b) { return strcmp(a ? a : "", b ? b : "") == 0; }

// The count is held between 0 and kMrkMaxSizes because callers index the fixed per-size arrays
// with it; a garment without a record has no sizes.
int32_t sizeCountOf(MGarmentRec **g) {
  const int32_t n = (*g)->garmentRec ? (*(*g)->garmentRec)->sizeCount : 0;
  return n < 0 ? 0 : n > kMrkMaxSizes ? kMrkMaxSizes : n;
}
int32_t pieceCountOf(MGarmentRec **g) {
  const int32_t n = (*g)->pieceCount;
  return n < 0 ? 0 : n > kMrkMaxPieces ? kMrkMaxPieces : n;
}

/* The pieces a garment still has to build: its piece count for every size with a quantity
   that is not built yet. */
int32_t piecesToBuild(MGarmentRec **g) {
  // The quantity itself does not multiply. With 5 pieces and quantities 2, 0 and 1, of which the
  // first size is built, only the third size counts and the result is 5.
  int32_t n = 0;
  for (int32_t s = 0; s < sizeCountOf(g); s++)
    if ((*g)->sizeQty[s] > 0 && !(*g)->sizeBytes[s]) n += pieceCountOf(g);
  return n;
}

/* A question of list 1001: 1 for its first button. */
int ask(short entry) { return askByIndex(entry, 4); }

// A difference of exactly kTol already counts as differing.
bool differs(double a, double b) { return fabs(a - b) >= kTol; }

/* What the append switches off while the pieces are carried, and gives back. */
struct KeptParams {
  uint8_t napMode, matchX, matchY;
};
// Call this only after checkAppendCompat, which compares the same three settings and would
// otherwise read zeros for the target. Every path after it has to reach restoreParams, or the
// marker stays without its nap and matching.
KeptParams keepParams(MrkDoc **doc) {
  MrkParamRec *p = *(*doc)->params;
  KeptParams k{p->napMode, p->matchX, p->matchY};
  p->napMode = p->matchX = p->matchY = 0;
  return k;
}
void restoreParams(MrkDoc **doc, const KeptParams &k) {
  MrkParamRec *p = *(*doc)->params;
  p->napMode = k.napMode;
  p->matchX = k.matchX;
  p->matchY = k.matchY;
}

}  // namespace

/* ---------------------------------------------------------------- garments */

MGarmentRec **findSameGarment(MGarmentRec **garment, MrkDoc **marker) {
  // A garment without a record has no file to compare, so it never matches and is copied in as a
  // new one.
  GarmentRec **rec = (*garment)->garmentRec;
  if (!rec || !marker) return nullptr;
  for (MGarmentRec **g = (*marker)->garments; g; g = (*g)->next) {
    GarmentRec **other = (*g)->garmentRec;
    if (other && equalFileInfo((*other)->fileInfo, (*rec)->fileInfo) &&
        sameBytes((*g)->fabricName, (*garment)->fabricName))
      return g;
  }
  return nullptr;
}

GarmentRec **dupGarmentRec(GarmentRec **garment) {
  GarmentRec **copy = newGarment(1);
  if (!copy) return nullptr;
  GarmentRec *src = *garment;
  char *style = dupText(src->styleName), *text2 = dupText(src->text2), *text3 = dupText(src->text3);
  // Until the copy takes them over, the three texts belong to no record, so a failure has to free
  // them one by one beside the copy.
  if (!style || !text2 || !text3 || !copyGarmentSizes(garment, copy)) {
    DisposePtr(style);
    DisposePtr(text2);
    DisposePtr(text3);
    disposeGarment(copy);
    return nullptr;
  }
  GarmentRec *c = *copy;
  c->fileInfo = (*garment)->fileInfo;
  // The copy names the same file but does not take over the source's file reference.
  c->fileInfo.fileRef = 0;
  // The texts newGarment gave the copy go first, since the assignments below would lose the only
  // pointers to them.
  DisposePtr(c->styleName);
  DisposePtr(c->text2);
  DisposePtr(c->text3);
  c->styleName = style;
  c->text2 = text2;
  c->text3 = text3;
  c->reserved = (*garment)->reserved;
  c->altSizesOn = (*garment)->altSizesOn;
  // Keeping the last article made lets each new one be linked behind it, so the articles keep the
  // order of the source.
  ArticleRec **tail = nullptr;
  for (ArticleRec **a = (*garment)->articles; a; a = (*a)->next) {
    ArticleRec **d = dupArticle(a);
    if (!d) {
      disposeGarment(copy);
      return nullptr;
    }
    if (tail) (*tail)->next = d;
    else (*copy)->articles = d;
    tail = d;
    (*copy)->articleCount++;
  }
  return copy;
}

// Returns 0 when memory runs out and leaves dst partly filled; copyGarmentInto then takes the
// whole garment out again.
int copyGarmentSettings(MGarmentRec **src, MGarmentRec **dst) {
  (*dst)->pieceCount = (*src)->pieceCount;
  (*dst)->bundleCount = (*src)->bundleCount;
  (*dst)->flags = (*src)->flags;
  // Quantities are taken over but the built marks are cleared, so piecesToBuild counts every size
  // with a quantity for the new garment.
  for (int32_t s = 0; s < kMrkMaxSizes; s++) {
    (*dst)->sizeQty[s] = (*src)->sizeQty[s];
    (*dst)->sizeOnes[s] = (*src)->sizeOnes[s];
    (*dst)->sizeWords[s] = 0;
    (*dst)->sizeBytes[s] = 0;
  }
  for (int32_t p = 0; p < kMrkMaxPieces; p++) {
    for (int k = 0; k < 4; k++) bufferSides(*dst, k)[p] = bufferSides(*src, k)[p];
    (*dst)->pieceFlags[p] = (*src)->pieceFlags[p];
    (*dst)->pieceIncluded[p] = (*src)->pieceIncluded[p];
    (*dst)->rotationStep[p] = (*src)->rotationStep[p];
    (*dst)->pieceOnes[p] = (*src)->pieceOnes[p];
    (*dst)->pieceByte1[p] = (*src)->pieceByte1[p];
    (*dst)->pieceByte2[p] = (*src)->pieceByte2[p];
  }
  /* The patterns go into the new garment's own pattern document. */
  PatDoc **saved = gCurPatDoc;
  // dupPatFamily puts its copy at the head of the current pattern document, which is why that
  // document is switched here and firstPat is read right after each call. The loop leaves by
  // break, not by return, so that the caller's document is put back on failure too.
  gCurPatDoc = (*dst)->patDoc;
  int ok = 1;
  for (int32_t p = 0; p < pieceCountOf(src); p++) {
    PatRec **pat = (*src)->piecePats[p];
    // An empty pattern slot is passed over without moving the others, so piece indexes stay the
    // same in both garments.
    if (!pat) continue;
    if (!dupPatFamily(pat)) {
      ok = 0;
      break;
    }
    (*dst)->piecePats[p] = (*gCurPatDoc)->firstPat;
  }
  if (ok) settleReadIds(gCurPatDoc);
  gCurPatDoc = saved;
  if (!ok) return 0;
  char *fabric = dupText((*src)->fabricName);
  if (!fabric) return 0;
  // The old name goes only once its replacement exists, so a failed copy leaves the garment with a
  // valid name.
  DisposePtr((*dst)->fabricName);
  (*dst)->fabricName = fabric;
  return 1;
}

MGarmentRec **copyGarmentInto(MGarmentRec **g) {
  GarmentRec **rec = (*g)->garmentRec ? dupGarmentRec((*g)->garmentRec) : nullptr;
  if (!rec) return nullptr;
  // The new record stays the current garment on success; each failure below sets gCurGarment to
  // null before returning, so that it does not point at a disposed record.
  gCurGarment = rec;
  installGarmentSizes(rec);
  PatDoc **pats = newPatDoc();
  // The result has three cases: -1 is a failure, null means the new garment is the first in the
  // marker, and anything else is the garment before the new one.
  MGarmentRec **tail = pats ? appendMGarment(pats, gMergeTarget) : (MGarmentRec **)-1;
  // The record is not yet attached to a garment here, so it and the pattern document are disposed
  // of directly. Further down the garment holds both and is removed as a whole.
  if (tail == (MGarmentRec **)-1) {
    if (pats) disposePatDoc(pats);
    gCurGarment = nullptr;
    disposeGarment(rec);
    return nullptr;
  }
  MGarmentRec **made = tail ? (*tail)->next : (*gMergeTarget)->garments;
  (*made)->garmentRec = rec;
  if (!copyGarmentSettings(g, made) || !addGarmentToPalette(made, gMergeTarget)) {
    if (tail) disposeNextMGarment(tail, gMergeTarget);
    else disposeMGarmentReturnNext(made, gMergeTarget);
    gCurGarment = nullptr;
    return nullptr;
  }
  return made;
}

// Pieces are paired by pattern name, not by index, and the first piece of that name in dst takes
// the bit. The bit is only ever set, so one dst already has survives a source without it.
void copyPieceFlagBits(MGarmentRec **src, MGarmentRec **dst) {
  for (int32_t p = 0; p < pieceCountOf(src); p++) {
    if ((*src)->pieceIncluded[p]) continue;
    PatRec **pat = (*src)->piecePats[p];
    const char *name = pat && (*pat)->name ? (*pat)->name : "";
    for (int32_t q = 0; q < pieceCountOf(dst); q++) {
      PatRec **other = (*dst)->piecePats[q];
      if (!other || !sameBytes((*other)->name, name)) continue;
      if ((*src)->pieceByte1[p] & 0x01) (*dst)->pieceByte1[q] |= 0x01;
      break;
    }
  }
}

/* ---------------------------------------------------------------- maps and attachments */

void mapAddedGarments(MGarmentRec ***added) {
  // The source list is walked in step with the maps, so map i belongs to source garment i. If the
  // second of three garments was refused, added holds null there, and map 1 gets target -1 and is
  // switched off while maps 0 and 2 stay paired.
  MGarmentRec **src = (*gMergeSource)->garments;
  for (int32_t i = 0; i < gMergeMapCount; i++) {
    MergeMapRec &m = gMergeMaps[i];
    memset(&m, 0, sizeof m);
    MGarmentRec **target = i < gMergeSourceCount ? added[i] : nullptr;
    if (!target) {
      m.targetGarment = -1;
      gMergeGarmentOn[i] = 0;
    } else {
      gMergeGarmentOn[i] = 1;
      m.targetGarment = garmentIndexInMarker(target, gMergeTarget);
      defaultMergeMap(&m, src, target);
    }
    if (src) src = (*src)->next;
  }
  gMergeMapsStale = 0;
}

// Returns 1 also when there is nothing to copy; 0 means only that the outline could not be
// duplicated.
int copyOutlineAttachments(PieceOutlineRec **src, PieceOutlineRec **dst) {
  if (!src || !dst || !outlineHoldsData(src) || !outlineHoldsData(dst)) return 1;
  // One list that src has and dst lacks is enough to go on, and then both lists of dst are
  // replaced together.
  if (!((*src)->innerLinks && !(*dst)->innerLinks) && !((*src)->annotLinks && !(*dst)->annotLinks))
    return 1;
  /* The two lists of an independent copy of the source outline, taken over by dst. */
  PieceOutlineRec **copy = copyPieceOutline(src);
  if (!copy) return 0;
  // The lists are detached before the rest of the copy is freed, so that they outlive it and can
  // pass to dst.
  AttachLinkRec *inner = (*copy)->innerLinks, *annot = (*copy)->annotLinks;
  (*copy)->innerLinks = (*copy)->annotLinks = nullptr;
  freeOutlineData(copy);
  DisposeHandle((Handle)copy);
  releaseOutlineParts(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, (*dst)->innerLinks,
                      (*dst)->annotLinks);
  (*dst)->innerLinks = inner;
  (*dst)->annotLinks = annot;
  if ((*src)->flags & 0x04) (*dst)->flags |= 0x04;
  return 1;
}

// The merge maps must be filled before this runs, since they decide which target piece receives
// the attachments. Besides the main outline, each orientation slot is handled, because it holds an
// outline of its own.
int carryOutlineAttachments(void) {
  for (MPieceRec **s = (*gMergeSource)->pieces; s; s = (*s)->next) {
    MPieceRec **t = findMappedTargetPiece(s);
    if (!t) continue;
    if (!copyOutlineAttachments((*s)->outline, (*t)->outline)) return 0;
    for (int k = 1; k <= kMrkOutlineSlots; k++)
      if (!copyOutlineAttachments(orientSlot(s, k), orientSlot(t, k))) return 0;
  }
  return 1;
}

/* ---------------------------------------------------------------- the command */

int checkAppendCompat(void) {
  const MrkParamRec *t = *(*gMergeTarget)->params, *s = *(*gMergeSource)->params;
  // Different fold layouts end the append outright; the differences below are put to the user one
  // after another, and the first one declined ends it.
  if (t->fabricLayout != s->fabricLayout) {
    showTransferAlert(kMsgFoldModeDiffers, kTransferEmpty);
    return 0;
  }
  if (!isFabricMatch(t->fabricName, s->fabricName) && !ask(kAskFabricsDiffer)) return 0;
  if (t->fabricWidth != s->fabricWidth && !ask(kAskWidthsDiffer)) return 0;
  if (t->napMode != s->napMode && !ask(kAskDirectionsDiffer)) return 0;
  // The negations compare on with off, so two different nonzero settings do not count as a
  // difference.
  if ((!t->matchX != !s->matchX || !t->matchY != !s->matchY) && !ask(kAskRepeatsDiffer)) return 0;
  // Repeats and starts matter only if both markers match along the same axis; values left over in
  // a marker that does not match raise no question.
  if (((t->matchX && s->matchX) || (t->matchY && s->matchY)) &&
      (differs(t->stripeRepeatX, s->stripeRepeatX) || differs(t->stripeRepeatY, s->stripeRepeatY) ||
       differs(t->stripeStartX, s->stripeStartX) || differs(t->stripeStartY, s->stripeStartY)) &&
      !ask(kAskRepeatsDiffer))
    return 0;
  if ((differs(t->offsetX, s->offsetX) || differs(t->offsetY, s->offsetY)) && !ask(kAskOffsetsDiffer)) return 0;
  return 1;
}

long appendMarkerCmd(void) {
  traceCmd("appendMarkerCmd", 0, 0, 0, 0);
  gMergeTarget = gCurMarker;
  if (!gMergeTarget) return 0;
  MrkDoc **source = openSourceMarker();
  // Set back before the result is tested, so that the target is current again after a cancelled
  // choice too. The carrying later makes its pieces in gCurMarker.
  gCurMarker = gMergeTarget;
  if (!source) return 0;
  gMergeSource = source;
  /* The saved versions describe the marker as it is: they go once the user has chosen the
     other marker and accepted its differences, and not when anything before is cancelled. */
  if (!checkAppendCompat() || !gConfirmDiscardVersionsHook(gMergeTarget)) {
    // Nothing in the target has changed yet, so closing the source is all there is to undo.
    disposeMarkerDoc(source);
    gMergeSource = nullptr;
    return 0;
  }
  clearMarkerUndo();
  const KeptParams kept = keepParams(gMergeTarget);
  gPieceBuildCount = 0;
  const int32_t n = gMergeSourceCount = [] {
    int32_t c = 0;
    for (MGarmentRec **g = (*gMergeSource)->garments; g; g = (*g)->next) c++;
    return c;
  }();
  /* The garment that received each source garment, by source position; nil when none did. */
  std::vector<MGarmentRec **> added((size_t)(n > 0 ? n : 1), nullptr);
  markMergeableGarments();
  const char *targetFabric = (*(*gMergeTarget)->params)->fabricName;
  const char *sourceFabric = (*(*gMergeSource)->params)->fabricName;
  bool anything = false, stopped = false;
  int32_t position = 0;
  for (MGarmentRec **g = (*gMergeSource)->garments; g && !stopped; g = (*g)->next, position++) {
    MGarmentRec **t = findSameGarment(g, gMergeTarget);
    const bool setAside = ((*g)->flags & kGarmentSetAside) != 0;
    // The fabrics compared are those of the two markers, so when they do not match, even a garment
    // found in the target is copied in again. One set aside in the source is rebuilt, whether or
    // not the target has it.
    if (!t || !isFabricMatch(targetFabric, sourceFabric) || setAside) {
      MGarmentRec **made = setAside ? rebuildSetAsideGarment(g) : copyGarmentInto(g);
      if (!made) {
        stopped = true;
        break;
      }
      // The count is raised before the refresh, which builds the pieces it stands for.
      gPieceBuildCount += piecesToBuild(made);
      if (!refreshMarkerPieces()) {
        // Only this garment is dropped and the loop goes on. The position still advances, so later
        // garments keep their own slot in added.
        removeMGarment(made, 0);
        continue;
      }
      added[(size_t)position] = made;
      anything = true;
      copyPieceFlagBits(g, made);
    } else {
      // The old quantities serve twice: to put the garment back if the refresh fails, and to tell
      // which sizes were already in use before the append.
      int32_t previous[kMrkMaxSizes];
      for (int32_t s = 0; s < kMrkMaxSizes; s++) {
        previous[s] = (*t)->sizeQty[s];
        (*t)->sizeQty[s] += s < sizeCountOf(g) ? (*g)->sizeQty[s] : 0;
        if (!(*t)->sizeBytes[s] && (*t)->sizeQty[s] > 0) gPieceBuildCount += pieceCountOf(g);
      }
      if (!refreshMarkerPieces()) {
        for (int32_t s = 0; s < kMrkMaxSizes; s++) (*t)->sizeQty[s] = previous[s];
        continue;
      }
      added[(size_t)position] = t;
      anything = true;
      // Sizes that had a quantity before get the source's request added to their entries. With 2
      // ordered before and 3 in the source, sizeQty is already 5 and the entry's requested count
      // grows by that of the matching source entry. Sizes that had none are left as the refresh
      // made them.
      for (int32_t s = 0; s < kMrkMaxSizes; s++) {
        if (previous[s] <= 0) continue;
        for (int32_t k = 0; k < pieceCountOf(t); k++) {
          MPieceRec **e = (*t)->entries[k][s];
          if (!e) continue;
          // The source entry is found by garment, size and piece names; for the second of a
          // mirrored pair the second match is taken, so each side gets its own count.
          if (MPieceRec **from = findMatchingPieceEntry(e, gMergeSource)) (*e)->requested += (*from)->requested;
        }
      }
    }
  }
  gPieceBuildCount = 0;
  long result = 0;
  /* A garment that could not be copied ends the append: what was added stays, nothing is
     carried. */
  if (anything && !stopped && newMergeMaps()) {
    // The order matters: the attachments find their target pieces through the maps, and the maps
    // are disposed of only after the placements are carried.
    mapAddedGarments(added.data());
    carryOutlineAttachments();
    if (mergeSourcePlacements()) {
      if (gMarkerWindow) gMrkWindowServices.invalMarkerWindow(gMarkerWindow);
      (*(*gMergeTarget)->options)->outlineState = 0;
      result = 1;
    }
    disposeMergeMaps();
  }
  // The source goes only now, because the carrying reads its pieces and outlines to the end.
  disposeMarkerDoc(source);
  gMergeSource = nullptr;
  // Nap and matching come back after the last piece is placed, and also when nothing was carried.
  // A result of 0 therefore does not mean an unchanged marker: garments added before a stop
  // remain.
  restoreParams(gMergeTarget, kept);
  updateMarkerFabric(gMergeTarget);
  flagAllPiecesWithPatValues(gMergeTarget);
  return result;
}
