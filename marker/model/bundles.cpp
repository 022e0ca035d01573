/*
 * bundles.cpp: bundles, layers and the one-way rule (see bundles.h).
 */
#include "marker/model/bundles.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/memory.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/sound.h"
#include "storage/files/fileinfo.h"
#include "services/ui/memfail.h"

// Hands out garment copies to placed pieces and derives numbers, direction and layers from them.
// Each entry keeps an array with one count per copy of the pieces still free; assigning a bundle
// lowers counts and stores the copy's index in the piece, and releasing or retaking moves the same
// counts again from that index. The counts and the stored indexes must stay in step, so a full
// reassignment needs the counts reset first. The direction rules read the same index to find the
// piece's flag, and the layer rules can use it to find the layer that holds the copy.
uint8_t gBundleNumbersContinuous = 0;
uint8_t gBundleNumbersAsLetters = 0;

namespace {

const MrkParamRec *paramsOf(MrkDoc **doc) {
  return doc && (*doc)->params ? *(*doc)->params : nullptr;
}

bool twoLayers(MrkDoc **doc) {
  // A document without parameters is treated as one layer.
  const MrkParamRec *p = paramsOf(doc);
  return p && p->fabricLayout != kFabricOpen;
}

/* The counts of an entry with their bound; count 0 when it has none. */
struct Copies {
  int32_t *counts = nullptr;
  int32_t n = 0;
  int32_t full = 0;
  // The view borrows the entry's array, so it must not be used after that array is disposed. It
  // stays empty for a nil entry, missing counts or a perGarment of zero, and the methods below
  // then do nothing.
  explicit Copies(MPieceRec **e) {
    if (!e || !(*e)->copyCounts || (*e)->perGarment <= 0) return;
    counts = (*e)->copyCounts;
    n = garmentCopyCount(e);
    /* The array may be shorter than the total says after a failed resize. */
    const int32_t have = (int32_t)(GetPtrSize((Ptr)counts) / (Size)sizeof(int32_t));
    if (have < n) n = have;
    full = (*e)->perGarment;
  }
  bool has(int32_t j) const { return counts && j >= 0 && j < n; }
  bool avail(int32_t j) const { return has(j) && counts[j] > 0; }
  // An index of -1 is ignored, so assignBundle can pass its search result without a test.
  void take(int32_t j) const {
    if (avail(j)) counts[j]--;
  }
  void give(int32_t j) const {
    // Stopping at full keeps a repeated release from raising a count above perGarment.
    if (has(j) && counts[j] < full) counts[j]++;
  }
};

/* Which of the four rules of the two layers applies to the piece in the orientation. */
enum Rule { kOneCopy, kLayerPair, kWithPartner, kPartnerSingle };

// Orientations up to 4 use two copies on two layers, from one entry or from it and its partner;
// higher ones use one. Without a partner, orientation 3 gives kLayerPair unless kInstSingleOfPair
// is set, and orientation 5 gives kOneCopy.
Rule ruleFor(PatInstance **inst, int32_t orientation, MrkDoc **doc) {
  MPieceRec **e = (*inst)->entry;
  const bool partner = (*e)->partner != nullptr;
  if (!twoLayers(doc)) return kOneCopy;
  if (!partner) return orientation > 4 || ((*inst)->flags & kInstSingleOfPair) ? kOneCopy : kLayerPair;
  return orientation <= 4 ? kWithPartner : kPartnerSingle;
}

// A linked piece without linkCounts takes no copies itself; assignBundle writes its bundle from
// the linked piece that has linkCounts set.
bool countsNothing(PatInstance **inst) {
  return ((*inst)->link && !(*inst)->linkCounts) || !(*inst)->entry ||
         (*(*inst)->entry)->perGarment <= 0;
}

}  // namespace

int32_t garmentCopyCount(MPieceRec **entry) {
  if (!entry || (*entry)->perGarment <= 0) return 0;
  // The division drops a remainder: a total of 7 with 2 per garment gives 3 copies.
  return (*entry)->total / (*entry)->perGarment;
}

// The old array goes first and the pointer is cleared, so after a failed allocation the entry has
// no counts instead of a dangling pointer. An entry with nothing per garment succeeds without an
// array.
int makeGarmentCopyCounts(MPieceRec **entry) {
  if (!entry) return 0;
  DisposePtr((Ptr)(*entry)->copyCounts);
  (*entry)->copyCounts = nullptr;
  if ((*entry)->perGarment <= 0) return 1;
  const int32_t c = garmentCopyCount(entry);
  // At least one element is requested, so a total of zero still gets a real block.
  int32_t *a = (int32_t *)NewPtr((Size)(c > 0 ? c : 1) * (Size)sizeof(int32_t));
  if (allocFailed(a)) return 0;
  for (int32_t j = 0; j < c; j++) a[j] = (*entry)->perGarment;
  (*entry)->copyCounts = a;
  return 1;
}

int makeAllGarmentCopyCounts(MrkDoc **doc) {
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next)
    if (!makeGarmentCopyCounts(e)) return 0;
  return 1;
}

// The entry's total must already hold the new value, while oldTotal tells how many counts were in
// use. With 2 per garment, counts 0, 1 and a total going from 4 to 8, the result is 0, 1, 2, 2.
int resizeGarmentCopyCounts(MPieceRec **entry, int32_t oldTotal) {
  if (!entry) return 0;
  const int32_t per = (*entry)->perGarment;
  if (per <= 0) {
    DisposePtr((Ptr)(*entry)->copyCounts);
    (*entry)->copyCounts = nullptr;
    return 1;
  }
  const int32_t c = garmentCopyCount(entry);
  int32_t *a = (int32_t *)NewPtr((Size)(c > 0 ? c : 1) * (Size)sizeof(int32_t));
  // The old array is still in place here, so a failure leaves the entry's counts as they were.
  if (allocFailed(a)) return 0;
  const Copies old(entry);
  int32_t keep = oldTotal / per;
  // old.n is bounded by the new copy count and the old block's size, so the copy loop cannot read
  // past the old array.
  if (keep > old.n) keep = old.n;
  for (int32_t j = 0; j < c; j++) a[j] = j < keep ? old.counts[j] : per;
  DisposePtr((Ptr)(*entry)->copyCounts);
  (*entry)->copyCounts = a;
  return 1;
}

// Only the counts are refilled; the pieces keep their stored bundles until they are assigned
// again.
void resetGarmentCopyCounts(MPieceRec **entry) {
  const Copies c(entry);
  for (int32_t j = 0; j < c.n; j++) c.counts[j] = c.full;
}

void resetAllGarmentCopyCounts(MrkDoc **doc) {
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) resetGarmentCopyCounts(e);
}

// Takes the lowest free copy and stores -1 when none fits. It does not give back a bundle the
// piece already holds, so that must be released first. The rule follows the orientation passed in,
// whereas a later release follows the stored one; the two must agree for the same counts to
// return.
void assignBundle(PatInstance **inst, int32_t orientation, MrkDoc **doc) {
  if (!inst || countsNothing(inst)) return;
  MPieceRec **e = (*inst)->entry;
  const Copies mine(e), theirs((*e)->partner);
  int32_t found = -1;
  switch (ruleFor(inst, orientation, doc)) {
    case kOneCopy:
      for (int32_t j = 0; j < mine.n && found < 0; j++)
        if (mine.avail(j)) found = j;
      mine.take(found);
      break;
    case kLayerPair:
      // Pairs start at even indexes only: counts 1, 0, 1, 1 skip the first pair and take copies 2
      // and 3. With an odd number of copies the last one is not offered.
      for (int32_t j = 0; j + 1 < mine.n && found < 0; j += 2)
        if (mine.avail(j) && mine.avail(j + 1)) found = j;
      if (found >= 0) {
        mine.take(found);
        mine.take(found + 1);
      }
      break;
    case kWithPartner:
      // Both entries must have the same copy free, so the piece and its partner belong to one
      // garment copy.
      for (int32_t j = 0; j < mine.n && found < 0; j++)
        if (mine.avail(j) && theirs.avail(j)) found = j;
      if (found >= 0) {
        mine.take(found);
        theirs.take(found);
      }
      break;
    case kPartnerSingle:
      for (int32_t j = 0; j < mine.n && found < 0; j++)
        if (mine.avail(j)) found = j;
      if (found >= 0) {
        mine.take(found);
      } else {
        // The partner's copies are tried only when the entry itself has none left.
        for (int32_t j = 0; j < theirs.n && found < 0; j++)
          if (theirs.avail(j)) found = j;
        theirs.take(found);
      }
      break;
  }
  (*inst)->bundle = found;
  if ((*inst)->link && (*inst)->linkCounts) (*(*inst)->link)->bundle = found;
}

namespace {

/* Gives back (give) or takes again the counts of the piece's stored bundle. */
void moveBundleCounts(PatInstance **inst, MrkDoc **doc, bool give) {
  if (!inst || countsNothing(inst)) return;
  MPieceRec **e = (*inst)->entry;
  const Copies mine(e), theirs((*e)->partner);
  const int32_t j = (*inst)->bundle;
  // A piece without a bundle, or with an index beyond the present counts, has nothing to move.
  if (!mine.has(j)) return;
  auto step = [give](const Copies &c, int32_t k) {
    if (give) c.give(k);
    else c.take(k);
  };
  switch (ruleFor(inst, (*inst)->orientation, doc)) {
    case kOneCopy:
      step(mine, j);
      break;
    case kLayerPair:
      step(mine, j);
      step(mine, j + 1);
      break;
    case kWithPartner:
      step(mine, j);
      step(theirs, j);
      break;
    // The stored index does not tell which entry the copy came from, so the side is worked out
    // from the counts.
    case kPartnerSingle: {
      /* Given back to the entry unless it is full and the partner is not; taken from the entry
         while it has one or the partner has none. */
      const bool toMine = give ? mine.counts[j] < mine.full || !theirs.has(j) ||
                                     theirs.counts[j] >= theirs.full
                               : mine.avail(j) || !theirs.avail(j);
      // With 1 per garment on both sides, an own count of 1 and a partner count of 0, a release
      // raises the partner's count.
      step(toMine ? mine : theirs, j);
      break;
    }
  }
}

}  // namespace

// The piece's stored bundle is left unchanged, which lets retakeBundle take the same copies again.
void releaseBundle(PatInstance **inst, MrkDoc **doc) { moveBundleCounts(inst, doc, true); }

// A count already at zero stays there without notice, so ask canTakeBundle first when the copy may
// have gone to another piece.
void retakeBundle(PatInstance **inst, MrkDoc **doc) { moveBundleCounts(inst, doc, false); }

// Changes nothing, and answers 1 when there is no count to check: no entry, a negative index, or
// one beyond the counts.
int canTakeBundle(PatInstance **inst, int32_t j, MrkDoc **doc) {
  if (!inst || countsNothing(inst) || j < 0) return 1;
  MPieceRec **e = (*inst)->entry;
  const Copies mine(e), theirs((*e)->partner);
  if (!mine.has(j)) return 1;
  switch (ruleFor(inst, (*inst)->orientation, doc)) {
    case kOneCopy: return mine.avail(j);
    // The last of an odd number of copies has no second copy, and that alone does not refuse it.
    case kLayerPair: return mine.avail(j) && (!mine.has(j + 1) || mine.avail(j + 1));
    case kWithPartner: return mine.avail(j) && theirs.avail(j);
    case kPartnerSingle: return mine.avail(j) || theirs.avail(j);
  }
  return 1;
}

// Pieces draw on the counts as they stand and nothing is given back, so the counts must be reset
// beforehand.
void reassignAllBundles(MrkDoc **doc) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p; p = getNextPatInstance(&c))
    assignBundle(p, (*p)->orientation, doc);
}

void reassignBundlesVisibleFirst(MrkDoc **doc) {
  // Visible pieces choose first and get the lowest copies; hidden ones share what is left.
  for (bool visible : {true, false}) {
    MrkCursor c;
    for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p;
         p = getNextPatInstance(&c))
      if ((((*p)->flags & kInstHidden) == 0) == visible) assignBundle(p, (*p)->orientation, doc);
  }
}

void assignMissingBundles(MrkDoc **doc) {
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p;
       p = getNextVisPatInstance(&c))
    if ((*p)->bundle < 0) assignBundle(p, (*p)->orientation, doc);
}

/* ---------------------------------------------------------------- numbering */

int sameGarmentFile(MGarmentRec **a, MGarmentRec **b) {
  // A garment without a pattern document matches nothing, not even itself.
  if (!a || !b || !(*a)->patDoc || !(*b)->patDoc) return 0;
  return equalFileInfo((*(*a)->patDoc)->fileInfo, (*(*b)->patDoc)->fileInfo) ? 1 : 0;
}

// The nearest match before g wins, not the first, so numberBundles can add up quantities along the
// chain.
MGarmentRec **findEarlierGarmentOfFile(MGarmentRec **g, MrkDoc **doc) {
  MGarmentRec **found = nullptr;
  for (MGarmentRec **h = (*doc)->garments; h && h != g; h = (*h)->next)
    if (sameGarmentFile(h, g)) found = h;
  return found;
}

int numberBundles(MrkDoc **doc) {
  if (gBundleNumbersContinuous) {
    int32_t next = 0;
    for (MGarmentRec **g = getFirstActiveMGarment(doc); g; g = getNextActiveMGarment(g))
      for (int s = 0; s < kMrkMaxSizes; s++) {
        // A size without quantity keeps its old firstBundle. Quantities 2, 0, 3 start at 0 and 2,
        // and the next garment goes on from 5.
        if ((*g)->sizeQty[s] <= 0) continue;
        (*g)->firstBundle[s] = next;
        next += (*g)->sizeQty[s];
      }
    return 1;
  }
  for (MGarmentRec **g = getFirstActiveMGarment(doc); g; g = getNextActiveMGarment(g)) {
    // The earlier garment must be numbered already, which is why the walk runs forward. Three
    // garments of one file with quantities 2, 3 and 4 in a size start at 0, 2 and 5.
    MGarmentRec **earlier = findEarlierGarmentOfFile(g, doc);
    for (int s = 0; s < kMrkMaxSizes; s++)
      (*g)->firstBundle[s] = earlier ? (*earlier)->firstBundle[s] + (*earlier)->sizeQty[s] : 0;
  }
  return 1;
}

int32_t pieceBundleNumber(PatInstance **p) {
  int32_t n = (*p)->bundle;
  if (n == -1) return -1;
  MrkDoc **d = gCurMarker;
  // Two consecutive copies share a number on two layers, so the index is halved before anything is
  // added. Index 5 with base 1 and firstBundle 4 gives 2 + 1 + 4 = 7.
  if (d && (*d)->params && (*(*d)->params)->fabricLayout != kFabricOpen) n /= 2;
  /* The marker's first bundle number (its numbering base, 1 by default). */
  n += d && (*d)->params ? (*(*d)->params)->lastWord : 1;
  MPieceRec **e = (*p)->entry;
  MGarmentRec **g = e ? (*e)->garment : nullptr;
  const int32_t s = e ? (*e)->sizeIndex : -1;
  if (g && s >= 0 && s < kMrkMaxSizes) n += (*g)->firstBundle[s];
  return n;
}

// Writes a Pascal string, a length byte and then the characters without a terminator. The longest
// text has 11 characters, so out needs 12 bytes.
void bundleNumberText(int32_t n, StringPtr out) {
  char buf[32];
  int len = 0;
  // Zero and negative numbers are written as digits even when letters are on.
  if (gBundleNumbersAsLetters && n > 0) {
    char rev[32];
    int k = 0;
    while (n > 0 && k < 31) {
      // There is no letter for zero, so each digit runs from 1 to 26 and is lowered by one first:
      // 26 gives Z, 27 gives AA and 28 gives AB.
      n -= 1;
      rev[k++] = (char)('A' + n % 26);
      n /= 26;
    }
    while (k > 0) buf[len++] = rev[--k];
  } else {
    len = snprintf(buf, sizeof buf, "%d", (int)n);
  }
  out[0] = (unsigned char)len;
  memcpy(out + 1, buf, (size_t)len);
}

/* ---------------------------------------------------------------- direction */

namespace {

bool reversedCode(int32_t o) { return o == 1 || o == 2 || o == 7 || o == 8; }

/* The direction table and size the piece's rule reads; false when none applies. */
bool directionSlot(PatInstance **inst, int32_t **table, int32_t *count) {
  MrkDoc **doc = gCurMarker;
  const MrkParamRec *prm = paramsOf(doc);
  MPieceRec **e = (*inst)->entry;
  if (!prm || !e || !(*e)->garment || (*inst)->bundle < 0) return false;
  MGarmentRec **g = (*e)->garment;
  if ((*g)->flags & kGarmentSetAside) return false;
  int32_t size = (*e)->sizeIndex;
  // With acrossGarments set, all garments read and write the first active garment's table, with
  // the size matched by its rank among the used sizes.
  if (prm->acrossGarments) {
    MGarmentRec **first = getFirstActiveMGarment(doc);
    if (first && first != g) {
      size = mapSizeToGarment(g, size, first);
      g = first;
    }
  }
  if (size < 0 || size >= kMrkMaxSizes || !(*g)->bundleReversed[size]) return false;
  const int32_t have =
      (int32_t)(GetPtrSize((Ptr)(*g)->bundleReversed[size]) / (Size)sizeof(int32_t));
  *count = (*g)->bundleCount < have ? (*g)->bundleCount : have;
  // Together with the test for a negative bundle above, this lets callers index the table by
  // bundle without a check.
  if ((*inst)->bundle >= *count) return false;
  *table = (*g)->bundleReversed[size];
  return true;
}

}  // namespace

void setPieceFlipFlags(PatInstance **inst, int32_t orientation) {
  int32_t *t, n;
  if (!inst || !directionSlot(inst, &t, &n)) return;
  const int32_t r = reversedCode(orientation) ? 1 : 0;
  // The parameters exist here, since directionSlot fails without them.
  const MrkParamRec *prm = paramsOf(gCurMarker);
  // Except in nap mode 3, all copies of the size share one direction, so the whole table is
  // overwritten.
  if (prm->napMode != 3) {
    for (int32_t j = 0; j < n; j++) t[j] = r;
    return;
  }
  const int32_t j = (*inst)->bundle;
  t[j] = r;
  if (twoLayers(gCurMarker)) {
    // Copies pair up as 0 and 1, 2 and 3, and so on, so the mate of 4 is 5 and that of 5 is 4. The
    // mate of the last copy may lie past the table.
    const int32_t mate = j % 2 == 0 ? j + 1 : j - 1;
    if (mate >= 0 && mate < n) t[mate] = r;
  }
}

void applyFlipFlag(PatInstance **inst, int32_t *orientation) {
  int32_t *t, n;
  if (!inst || !directionSlot(inst, &t, &n)) return;
  const bool f = t[(*inst)->bundle] == 1;
  int32_t o = *orientation;
  bool beep = false;
  // Afterwards any code from 0 to 8 is a reversed one exactly when the flag is set. The beep marks
  // a requested reversal that was undone; the other changes are silent.
  switch (o) {
    case 0: case 3: if (f) o = 1; break;
    case 1: case 2: if (!f) { o = 0; beep = true; } break;
    case 4: o = f ? 1 : 0; break;
    case 5: if (f) o = 7; break;
    case 6: if (f) o = 8; break;
    case 7: if (!f) { o = 5; beep = true; } break;
    case 8: if (!f) { o = 6; beep = true; } break;
    default: break;
  }
  if (beep) SysBeep(1);
  *orientation = o;
}

// Adds up the copies already taken and compares them with what the piece itself may account for.
// With no garment given it looks in the piece's own garment and ignores sizeIndex. It answers 1
// when the rule cannot apply, such as for a busy document or a piece without a bundle.
int isFirstOfBundleIn(PatInstance **inst, int32_t orientation, MGarmentRec **garment,
                      int32_t sizeIndex) {
  MrkDoc **doc = gCurMarker;
  if (!inst || (doc && (*doc)->busy) || (*inst)->bundle < 0) return 1;
  MPieceRec **e = (*inst)->entry;
  const MrkParamRec *prm = paramsOf(doc);
  if (!e || !prm) return 1;
  MGarmentRec **g = garment ? garment : (*e)->garment;
  const int32_t size = garment ? sizeIndex : (*e)->sizeIndex;
  if (!g || size < 0 || size >= kMrkMaxSizes) return 1;
  const int32_t j = (*inst)->bundle;
  const bool two = twoLayers(doc);
  int32_t taken = 0;
  for (int32_t p = 0; p < (*g)->pieceCount && p < kMrkMaxPieces; p++) {
    const Copies c((*g)->entries[p][size]);
    if (!c.counts) continue;
    // Outside nap mode 3 the copies taken from the whole size count, matching the shared
    // direction; in mode 3 only the piece's copy and, on two layers, its mate.
    if (prm->napMode != 3) {
      for (int32_t k = 0; k < c.n; k++) taken += c.full - c.counts[k];
    } else {
      if (c.has(j)) taken += c.full - c.counts[j];
      const int32_t mate = j % 2 == 0 ? j + 1 : j - 1;
      if (two && c.has(mate)) taken += c.full - c.counts[mate];
    }
  }
  // A piece that uses two copies may find two taken and still be first; a third makes the answer
  // 0. Otherwise the second one does.
  int32_t limit = two && orientation < 5 && !((*inst)->flags & kInstSingleOfPair) ? 3 : 2;
  // Copies taken in another garment are not the piece's own, so a limit of 2 becomes 1 and one
  // taken copy is enough to answer 0.
  if (garment) limit -= 1;
  return taken < limit;
}

int isFirstOfBundle(PatInstance **inst, int32_t orientation) {
  if (!isFirstOfBundleIn(inst, orientation, nullptr, 0)) return 0;
  const MrkParamRec *prm = paramsOf(gCurMarker);
  if (!prm || !prm->acrossGarments || !inst || !(*inst)->entry) return 1;
  MGarmentRec **own = (*(*inst)->entry)->garment;
  for (MGarmentRec **g = getFirstActiveMGarment(gCurMarker); g; g = getNextActiveMGarment(g)) {
    if (g == own) continue;
    const int32_t s = mapSizeToGarment(own, (*(*inst)->entry)->sizeIndex, g);
    // A garment with no size of that rank is reported by a beep and passed over, so it cannot
    // change the answer.
    if (s < 0) {
      SysBeep(1);
      continue;
    }
    if (!isFirstOfBundleIn(inst, orientation, g, s)) return 0;
  }
  return 1;
}

// Counts the used sizes below size; passing kMrkMaxSizes counts them all.
int32_t sizeRankInGarment(MGarmentRec **g, int32_t size) {
  int32_t r = 0;
  for (int32_t s = 0; s < size && s < kMrkMaxSizes; s++)
    if ((*g)->sizeQty[s] > 0) r++;
  return r;
}

// Matches sizes by rank, not by index: if from uses sizes 1 and 3 and to uses 0, 2 and 5, size 3
// has rank 1 and maps to 2. The result is -1 when to has too few used sizes.
int32_t mapSizeToGarment(MGarmentRec **from, int32_t size, MGarmentRec **to) {
  if (from == to) return size;
  const int32_t r = sizeRankInGarment(from, size);
  int32_t k = 0;
  for (int32_t s = 0; s < kMrkMaxSizes; s++)
    if ((*to)->sizeQty[s] > 0 && k++ == r) return s;
  return -1;
}

// Compare the result with 1, since both failures, -2 for nap mode 3 and -1 for differing counts,
// are nonzero too.
int checkGarmentSizeCounts(MrkDoc **doc) {
  const MrkParamRec *prm = paramsOf(doc);
  if (prm && prm->napMode == 3) return -2;
  MGarmentRec **first = getFirstActiveMGarment(doc);
  if (!first || !getNextActiveMGarment(first)) return 1;
  const int32_t n = sizeRankInGarment(first, kMrkMaxSizes);
  for (MGarmentRec **g = getNextActiveMGarment(first); g; g = getNextActiveMGarment(g))
    if (sizeRankInGarment(g, kMrkMaxSizes) != n) return -1;
  return 1;
}

int garmentsShareSizeIds(MrkDoc **doc) {
  MGarmentRec **first = getFirstActiveMGarment(doc);
  if (!first) return 1;
  int32_t ids[kMrkMaxSizes], n = 0;
  for (int s = 0; s < kMrkMaxSizes; s++)
    if ((*first)->sizeQty[s] > 0) ids[n++] = (*first)->sizeIds[s];
  for (MGarmentRec **g = getNextActiveMGarment(first); g; g = getNextActiveMGarment(g)) {
    int32_t k = 0;
    // Used sizes are compared in index order, so the same ids in another order answer 0. The loop
    // ends after n matches, so extra sizes at the end of a later garment do not matter.
    for (int s = 0; s < kMrkMaxSizes && k < n; s++) {
      if ((*g)->sizeQty[s] <= 0) continue;
      if ((*g)->sizeIds[s] != ids[k]) return 0;
      k++;
    }
    if (k < n) return 0;
  }
  return 1;
}

/* ---------------------------------------------------------------- layers */

namespace {

bool validSize(int32_t s) { return s >= 0 && s < kMrkMaxSizes; }
bool validPiece(int32_t p) { return p >= 0 && p < kMrkMaxPieces; }
bool validBit(int b) { return b >= 0 && b < 32; }

/* The piece after p, when p's entry in the garment has a mirrored partner. */
bool partnerFollows(MGarmentRec **g, int32_t p) {
  // Callers write to piece p + 1 on a true answer, so this test also keeps them inside the array.
  if (!validPiece(p + 1)) return false;
  for (int s = 0; s < kMrkMaxSizes; s++)
    if ((*g)->entries[p][s]) return (*(*g)->entries[p][s])->partner != nullptr;
  return false;
}

}  // namespace

void setGarmentLayerBit(MGarmentRec **g, int32_t size, int b) {
  // An invalid size or bit is ignored; the unsigned 1 keeps a shift by 31 well defined.
  if (validSize(size) && validBit(b)) (*g)->layerBits[size] |= 1u << b;
}
void clearGarmentLayerBit(MGarmentRec **g, int32_t size, int b) {
  if (validSize(size) && validBit(b)) (*g)->layerBits[size] &= ~(1u << b);
}
int testGarmentLayerBit(MGarmentRec **g, int32_t size, int b) {
  return validSize(size) && validBit(b) && ((*g)->layerBits[size] & (1u << b)) != 0;
}
void setPieceLayerBit(MGarmentRec **g, int32_t piece, int b) {
  if (!validPiece(piece) || !validBit(b)) return;
  (*g)->pieceLayerBits[piece] |= 1u << b;
  // The mirrored partner gets the same bit so that both stay in the same layers. This works
  // forward only: setting the partner's own bit leaves the piece before it alone.
  if (partnerFollows(g, piece)) (*g)->pieceLayerBits[piece + 1] |= 1u << b;
}
void clearPieceLayerBit(MGarmentRec **g, int32_t piece, int b) {
  if (!validPiece(piece) || !validBit(b)) return;
  (*g)->pieceLayerBits[piece] &= ~(1u << b);
  if (partnerFollows(g, piece)) (*g)->pieceLayerBits[piece + 1] &= ~(1u << b);
}
int testPieceLayerBit(MGarmentRec **g, int32_t piece, int b) {
  return validPiece(piece) && validBit(b) && ((*g)->pieceLayerBits[piece] & (1u << b)) != 0;
}

int pieceInAllLayers(MGarmentRec **g, int32_t piece) {
  const MrkParamRec *prm = paramsOf(gCurMarker);
  const int32_t n = prm ? prm->layerCount : 0;
  // With fewer than two layers there is nothing to choose, so the bits are not read.
  if (n < 2) return 1;
  for (int b = 1; b <= n; b++)
    if (!testPieceLayerBit(g, piece, b)) return 0;
  return 1;
}

int layerHasCopy(PatInstance **inst, MGarmentRec **g, int32_t size, int layer) {
  if (!validSize(size) || layer < 1 || layer > kMrkMaxLayers) return 0;
  // A piece without a bundle is judged as copy 0.
  const int32_t j = inst && (*inst)->bundle >= 0 ? (*inst)->bundle : 0;
  int32_t start = 0;
  for (int k = 1; k <= kMrkMaxLayers; k++) {
    const int32_t count = (*g)->layerCounts[size][k - 1];
    // Layers own consecutive runs of copies: counts 2, 0, 3 give layer 1 copies 0 and 1, layer 2
    // none, and layer 3 copies 2 to 4.
    if (k == layer) return count >= 1 && j >= start && j < start + count;
    start += count > 0 ? count : 0;
  }
  return 0;
}

int pieceLayerAvailable(PatInstance **inst, MGarmentRec **g, int32_t size, int layer) {
  const MrkParamRec *prm = paramsOf(gCurMarker);
  // Without laneChoice the size's layer bits decide and the piece's bundle plays no part.
  if (!prm || !prm->laneChoice) return testGarmentLayerBit(g, size, layer);
  return layerHasCopy(inst, g, size, layer);
}

// An invalid size counts as having no layer. The source, bits or counts, is chosen as in
// pieceLayerAvailable, so the two answers rest on the same data.
int sizeHasNoLayer(PatInstance **, MGarmentRec **g, int32_t size) {
  if (!validSize(size)) return 1;
  const MrkParamRec *prm = paramsOf(gCurMarker);
  if (!prm || !prm->laneChoice) return (*g)->layerBits[size] == 0;
  const int32_t n = prm->layerCount < kMrkMaxLayers ? prm->layerCount : kMrkMaxLayers;
  for (int k = 0; k < n; k++)
    if ((*g)->layerCounts[size][k] > 0) return 0;
  return 1;
}
