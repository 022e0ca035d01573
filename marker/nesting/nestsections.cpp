/*
 * nestsections.cpp: section slots, joining them, keeping and undoing a pass, and the section
 * and group counts (nestsections.h).
 */
#include "marker/nesting/nestsections.h"

#include <math.h>
#include <string.h>

#include "marker/files/mrkkept.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestapply.h"
#include "marker/nesting/nestheld.h"
#include "marker/nesting/nestpolygons.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestshow.h"
#include "marker/nesting/nestversions.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

/* A copy of a pointer block, nil for nil; *ok cleared when memory is short. */
Ptr copyBlock(const void *src, bool *ok) {
  if (!src) return nullptr;
  const Size n = GetPtrSize((Ptr)src);
  // An empty source still gets a block of one byte, so nil from here means either no source or no
  // memory, and ok tells the two apart.
  Ptr p = NewPtr(n > 0 ? n : 1);
  if (allocFailed(p)) {
    *ok = false;
    // The flag is only ever cleared here, so a caller can make several copies with one flag and
    // test it once after the last.
    return nullptr;
  }
  memcpy(p, src, (size_t)n);
  return p;
}

// Frees the slot's two arrays and its version, but not the piece instances the array points at.
// The slot is cleared afterwards, so freeing it a second time does no harm.
void freeSlot(NestSectionSlot &s) {
  if (s.kinds) DisposePtr((Ptr)s.kinds);
  if (s.insts) DisposePtr((Ptr)s.insts);
  disposeVersion(s.version);
  s = NestSectionSlot{};
}

// The section is looked up by the entry's size in its garment's record. Without a record, or with
// a size index out of range, the entry falls into section 0.
int32_t entrySection(MPieceRec **e) {
  NestGarmentRec *g = nestGarmentRec((*e)->garment);
  const int32_t s = (*e)->sizeIndex;
  return g && s >= 0 && s < kMrkMaxSizes ? g->sizeSection[s] : 0;
}

// Like entrySection, but looked up by piece index, and the fallback is group 1 rather than 0.
int32_t entryGroup(MPieceRec **e) {
  NestGarmentRec *g = nestGarmentRec((*e)->garment);
  const int32_t p = (*e)->pieceIndex;
  return g && p >= 0 && p < kMrkMaxPieces ? g->piecePlaceGroup[p] : 1;
}

/* Adds v to the distinct values (at most kNestSectionSlots kept). */
void addDistinct(int32_t *values, int32_t *n, int32_t v) {
  for (int32_t k = 0; k < *n; k++)
    if (values[k] == v) return;
  // Once the array is full, further new values are dropped, so the counts built on this stop at
  // kNestSectionSlots.
  if (*n < kNestSectionSlots) values[(*n)++] = v;
}

bool inArray(PatInstance **p, PatInstance ***a, int32_t n) {
  for (int32_t k = 0; a && k < n; k++)
    if (a[k] == p) return true;
  return false;
}

}  // namespace

/* ---------------------------------------------------------------- version values */

double nestVersionMinutes(const MrkVersionRec *v, int32_t n) {
  return v ? mrkVersionKept(v, n).minutes : 0.0;
}
double nestVersionEfficiency(const MrkVersionRec *v, int32_t n) {
  return v ? mrkVersionKept(v, n).efficiency : 0.0;
}
double nestVersionLength(const MrkVersionRec *v, int32_t n) {
  // The kept block has no field named for the length: value4 carries it, here and in
  // setNestVersionValues.
  return v ? mrkVersionKept(v, n).value4 : 0.0;
}
int setNestVersionValues(MrkVersionRec *v, int32_t n, double minutes, double efficiency,
                         double length) {
  // The kept block is read first and written back whole, so that fields other than these three
  // keep their contents.
  MrkVersionKept k = mrkVersionKept(v, n);
  k.minutes = minutes;
  k.efficiency = efficiency;
  k.value4 = length;
  return setMrkVersionKept(v, n, k);
}

DPoint nestVersionRefPoint(const MrkVersionRec *v, int32_t i) {
  DPoint p{0, 0};
  // The point lies in the first bytes of the piece's extra block and is copied out bytewise, which
  // needs no alignment. Only the array is tested; i must be a valid piece index.
  if (v && v->pieceExtra) memcpy(&p, v->pieceExtra[i].bytes, sizeof p);
  return p;
}

// A deep copy that shares no block with v. Its next field stays nil from the cleared allocation,
// so the copy is on no list and belongs to the caller.
MrkVersionRec *copyNestVersion(const MrkVersionRec *v) {
  if (!v) return nullptr;
  MrkVersionRec *c = (MrkVersionRec *)NewPtrClear((Size)sizeof(MrkVersionRec));
  if (allocFailed(c)) return nullptr;
  memcpy(c->text, v->text, sizeof c->text);
  c->keep = v->keep;
  c->extraCount = v->extraCount;
  c->minutes = v->minutes;
  c->number = v->number;
  c->efficiency = v->efficiency;
  c->length = v->length;
  bool ok = true;
  c->pieceInts = (int32_t *)copyBlock(v->pieceInts, &ok);
  c->pieceX = (double *)copyBlock(v->pieceX, &ok);
  c->pieceY = (double *)copyBlock(v->pieceY, &ok);
  c->pieceAngle = (double *)copyBlock(v->pieceAngle, &ok);
  c->pieceExtra = (MrkVersionExtra *)copyBlock(v->pieceExtra, &ok);
  // The five copies share one flag. Those that failed are nil in c, so disposing of c releases
  // just what was obtained.
  if (!ok) {
    disposeVersion(c);
    return nullptr;
  }
  return c;
}

/* ---------------------------------------------------------------- slots */

NestSectionSlot *nestSectionSlot(MrkDoc **doc, int32_t k) {
  NestMarkerRec *m = nestMarkerRec(doc);
  // k counts from 0 while sectionIndex counts from 1, so callers pass sectionIndex - 1 for the
  // current section.
  if (!m || k < 0 || k >= kNestSectionSlots) return nullptr;
  if (!m->slots) {
    m->slots = (NestSectionSlot *)NewPtrClear((Size)kNestSectionSlots * sizeof(NestSectionSlot));
    if (allocFailed(m->slots)) return nullptr;
  }
  return &m->slots[k];
}

// Empties the slots but keeps their array for the next use; freeSectionSlots releases the array as
// well.
void clearSectionSlots(MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m || !m->slots) return;
  for (int32_t k = 0; k < kNestSectionSlots; k++) freeSlot(m->slots[k]);
}

void freeSectionSlots(NestMarkerRec *m) {
  if (!m->slots) return;
  for (int32_t k = 0; k < kNestSectionSlots; k++) freeSlot(m->slots[k]);
  DisposePtr((Ptr)m->slots);
  m->slots = nullptr;
}

int saveSectionArrays(MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m) return 0;
  // Section 1 goes to slot 0. The copies hold the same instance pointers as the marker's arrays,
  // so slot and marker refer to the same pieces.
  NestSectionSlot *s = nestSectionSlot(doc, m->sectionIndex - 1);
  if (!s) return 0;
  bool ok = true;
  PatInstance ***insts = (PatInstance ***)copyBlock(m->nestPieceInsts, &ok);
  int32_t *kinds = (int32_t *)copyBlock(m->nestPieceKinds, &ok);
  // Both copies must exist before the slot's old arrays are freed, so that short memory leaves the
  // slot as it was.
  if (!ok) {
    if (insts) DisposePtr((Ptr)insts);
    if (kinds) DisposePtr((Ptr)kinds);
    return 0;
  }
  if (s->insts) DisposePtr((Ptr)s->insts);
  if (s->kinds) DisposePtr((Ptr)s->kinds);
  s->insts = insts;
  s->kinds = kinds;
  s->count = m->nestPieceCount;
  return 1;
}

int saveSectionResult(NestRequest *req) {
  MrkDoc **doc = req->marker;
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m) return 0;
  if (m->sectionCount < 2) return 1;
  if (!saveSectionArrays(doc)) return 0;
  MrkVersionRec *best = nestBestVersion(doc);
  // A section that got no solution still counts as saved: its pieces are in the slot and can be
  // joined later.
  if (!best) return 1;
  MrkVersionRec *copy = copyNestVersion(best);
  if (!copy) return 0;
  // Needs no nil test, since saveSectionArrays has just obtained this same slot.
  NestSectionSlot *s = nestSectionSlot(doc, m->sectionIndex - 1);
  disposeVersion(s->version);
  s->version = copy;
  return 1;
}

void savePassStart(NestRequest *req) {
  NestMarkerRec *m = nestMarkerRec(req->marker);
  if (!m) return;
  // saveSectionResult does nothing for fewer than two sections, so the marker poses as having two,
  // at the first, while its placement goes into slot 0. The count is then put back to 1.
  m->sectionCount = 2;
  m->sectionIndex = 1;
  saveSectionResult(req);
  m->sectionCount = 1;
}

void dropSavedPass(NestRequest *req) {
  MrkDoc **doc = req->marker;
  NestMarkerRec *m = nestMarkerRec(doc);
  NestSectionSlot *s = nestSectionSlot(doc, 0);
  if (!m || !s) return;
  /* The pieces the pass's cut took off and replaced: no longer on the marker nor bound. */
  for (int32_t k = 0; s->insts && k < s->count; k++) {
    PatInstance **p = s->insts[k];
    if (p && !inArray(p, m->nestPieceInsts, m->nestPieceCount)) disposePatInstance(p, doc);
  }
  // This frees the only list of the replaced pieces, so it has to come after the loop that
  // disposes of them.
  freeSlot(*s);
}

// Undoes a pass: its new pieces leave, the arrays and version saved by savePassStart return, and
// the pieces hidden by the cut are put back. Without a saved piece array nothing is changed.
void restoreSavedPass(NestRequest *req) {
  MrkDoc **doc = req->marker;
  NestMarkerRec *m = nestMarkerRec(doc);
  NestSectionSlot *s = nestSectionSlot(doc, 0);
  if (!m || !s || !s->insts) return;
  /* The pass's new pieces off the marker and out of its lists; those the cut took off are
     not linked and survive. */
  for (int32_t k = 0; m->nestPieceInsts && k < m->nestPieceCount; k++) {
    PatInstance **p = m->nestPieceInsts[k];
    if (p && !inArray(p, s->insts, s->count) && !((*p)->flags & kInstHidden))
      removePatInstance(p, doc, 1);
  }
  gPlacedHooks.purgeHiddenInstances(doc);

  if (m->nestPieceInsts) DisposePtr((Ptr)m->nestPieceInsts);
  if (m->nestPieceKinds) DisposePtr((Ptr)m->nestPieceKinds);
  // The marker takes over the slot's blocks. The slot is therefore cleared below and not freed, or
  // the marker would be left with released arrays.
  m->nestPieceInsts = s->insts;
  m->nestPieceKinds = s->kinds;
  m->nestPieceCount = m->nestPieceRoom = s->count;
  disposeVersionList(doc);
  MrkVersionRec *v = s->version;
  if (v) {
    // The saved version was a copy on no list; it now becomes the whole list.
    v->next = nullptr;
    (*doc)->versions = v;
    (*doc)->versionCount = 1;
  }
  (*doc)->versionPieceCount = s->count;
  // v may be nil when no version had been saved; the marker then has no best version.
  setNestBestVersion(doc, v);
  *s = NestSectionSlot{};

  for (int32_t k = 0; k < m->nestPieceCount; k++) {
    PatInstance **p = m->nestPieceInsts[k];
    // Pieces that are not hidden stayed on the marker through the pass and need no relinking.
    if (!p || !((*p)->flags & kInstHidden)) continue;
    restorePatInstance(p, doc);
    gPlacedHooks.addInstanceToLists(p, 1, doc);
  }
  // The placement is applied last, when the hidden pieces are back to receive it.
  if (v) applyMarkerVersion(doc, v);
}

// Joins the slots in section order into one set of arrays and, unless arraysOnly is set, one
// version replacing the marker's list. With fewer than two sections there is nothing to join and
// it reports success.
int mergeSectionResults(MrkDoc **doc, uint8_t arraysOnly) {
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m) return 0;
  if (m->sectionCount < 2) return 1;
  const int32_t sections = m->sectionCount < kNestSectionSlots ? m->sectionCount
                                                                : kNestSectionSlots;
  int32_t n = 0;
  // nestSectionSlot creates the slot array on first use, so m->slots is read only after it has
  // succeeded. The test below catches the case where it could not be created.
  for (int32_t k = 0; k < sections; k++) n += nestSectionSlot(doc, k) ? m->slots[k].count : 0;
  if (!m->slots) return 0;

  const int32_t oldCount = m->nestPieceCount;
  const int32_t oldVersionCount = (*doc)->versionPieceCount;
  PatInstance ***insts = (PatInstance ***)NewPtrClear((Size)(n > 0 ? n : 1) * sizeof(void *));
  int32_t *kinds = (int32_t *)NewPtrClear((Size)(n > 0 ? n : 1) * sizeof(int32_t));
  if (allocFailed(insts) || allocFailed(kinds)) {
    if (insts) DisposePtr((Ptr)insts);
    if (kinds) DisposePtr((Ptr)kinds);
    return 0;
  }
  MrkVersionRec *v = nullptr;
  double efficiency = 0, length = 0;
  if (!arraysOnly) {
    MrkVersionRec *newest = (*doc)->versions;
    // Read with the old piece count, before versionPieceCount is changed to the joined total.
    efficiency = nestVersionEfficiency(newest, oldVersionCount);
    length = nestVersionLength(newest, oldVersionCount);
    /* The combined version is made before the old list goes, so a failure loses nothing. */
    MrkVersionRec *old = (*doc)->versions;
    const int32_t oldN = (*doc)->versionCount;
    MrkVersionRec *oldBest = nestBestVersion(doc);
    (*doc)->versions = nullptr;
    (*doc)->versionCount = 0;
    (*doc)->versionPieceCount = n;
    v = addMarkerVersion(doc, 0);
    // Minutes are 0 for now; the sum is known only after the sections are walked, and is written
    // over this below.
    if (!v || !setNestVersionValues(v, n, 0, efficiency, length)) {
      if (v) disposeVersion(v);
      (*doc)->versions = old;
      (*doc)->versionCount = oldN;
      (*doc)->versionPieceCount = oldVersionCount;
      setNestBestVersion(doc, oldBest);
      m->nestPieceCount = oldCount;
      DisposePtr((Ptr)insts);
      DisposePtr((Ptr)kinds);
      return 0;
    }
    // The old list is detached from the marker by now, so it is walked by hand, taking next before
    // each record is freed. A best version on it goes too, which is why v is made the best one
    // further down.
    for (MrkVersionRec *o = old; o;) {
      MrkVersionRec *next = o->next;
      disposeVersion(o);
      o = next;
    }
  }
  m->nestPieceCount = n;

  double minutes = 0;
  int32_t i = 0;
  for (int32_t k = 0; k < sections; k++) {
    const NestSectionSlot &s = m->slots[k];
    // i runs on through all sections while j restarts in each: with 3 and 2 pieces, the second
    // section's piece 0 lands at index 3.
    for (int32_t j = 0; j < s.count && i < n; j++, i++) {
      insts[i] = s.insts ? s.insts[j] : nullptr;
      kinds[i] = s.kinds ? s.kinds[j] : 0;
      if (!v) continue;
      /* A section without a version joins as unplaced. */
      v->pieceInts[i] = s.version ? s.version->pieceInts[j] : 0;
      // No offset is added here, so a section's x values must already stand behind the sections
      // before it.
      v->pieceX[i] = s.version ? s.version->pieceX[j] : 0;
      v->pieceY[i] = s.version ? s.version->pieceY[j] : 0;
      v->pieceAngle[i] = s.version ? s.version->pieceAngle[j] : 0;
    }
    // The joined version carries the sum of the sections' minutes, for example 4.0 and 2.5 give
    // 6.5; a section without a version adds 0.
    if (v) minutes += nestVersionMinutes(s.version, s.count);
  }
  if (m->nestPieceInsts) DisposePtr((Ptr)m->nestPieceInsts);
  if (m->nestPieceKinds) DisposePtr((Ptr)m->nestPieceKinds);
  m->nestPieceInsts = insts;
  m->nestPieceKinds = kinds;
  m->nestPieceRoom = n;
  if (v) {
    setNestVersionValues(v, n, minutes, efficiency, length);  /* the block has its room */
    nameMarkerVersionOf(doc, v, n);
    setNestBestVersion(doc, v);
    // Everything needed has been copied out of the slots by now. In the arraysOnly case they are
    // left filled.
    clearSectionSlots(doc);
  }
  return 1;
}

int countNestPieces(MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  // Any marker but the current one is refused. The result is used as success or failure by
  // prepareSectionArrays, not as a number of pieces.
  if (!m || doc != gCurMarker) return 0;
  if (!buildNestPolygons(nullptr)) return 0;
  return restoreHeldMembers(m->heldCount, m->heldMembers, nullptr);
}

int prepareSectionArrays(MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m) return 0;
  if (m->sectionCount < 2) return countNestPieces(doc);
  for (int32_t k = 1; k <= m->sectionCount && k <= kNestSectionSlots; k++) {
    // The build and saveSectionArrays both go by the current section, so it is set before them.
    // With three sections, indexes 1, 2, 3 fill slots 0, 1, 2, and sectionIndex is left at 3.
    m->sectionIndex = k;
    if (!countNestPieces(doc) || !saveSectionArrays(doc)) return 0;
  }
  return mergeSectionResults(doc, 1);
}

int32_t countSections(uint8_t force) {
  MrkDoc **doc = gCurMarker;
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m) return 0;
  // Combination type 2 counts as a single section whatever the sizes say, unless the caller forces
  // the real count.
  if (!force && m->combiType == 2) return 1;
  int32_t values[kNestSectionSlots], n = 0;
  for (MPieceRec **e = firstNestEntry(doc); e; e = (*e)->next)
    if (entryNestCount(e) > 0) addDistinct(values, &n, entrySection(e));
  // Counts distinct values, section 0 included: entries in sections 0, 1 and 1 give 2. With
  // nothing to nest the result is 0.
  return n;
}

int32_t countPlaceGroups(void) {
  int32_t values[kNestSectionSlots], n = 0;
  for (MPieceRec **e = firstNestEntry(gCurMarker); e; e = (*e)->next)
    if (entryNestCount(e) > 0) addDistinct(values, &n, entryGroup(e));
  // Only groups of entries with something to nest are counted; entries without a garment record
  // share group 1.
  return n;
}

uint8_t isInCurrentSection(PatInstance **piece) {
  return piece && isInCurrentSection((*piece)->entry, gCurMarker) ? 1 : 0;
}

void spreadSectionGroups(NestRequest *req) {
  NestMarkerRec *m = nestMarkerRec(req->marker);
  if (!m || !m->nestPieceInsts) return;
  int32_t groups[kNestSectionSlots], G = 0, sections[kNestSectionSlots], S = 0;
  // Polygon i belongs to piece instance i, so both loops stop at the shorter of the two arrays.
  for (int32_t i = 0; i < req->polyCount && i < m->nestPieceRoom; i++) {
    PatInstance **p = m->nestPieceInsts[i];
    if (!p) continue;
    addDistinct(groups, &G, req->placeGroups[i]);
    addDistinct(sections, &S, entrySection((*p)->entry));
  }
  // With a single section the groups are already right and stay untouched.
  if (S <= 1) return;
  for (int32_t i = 0; i < req->polyCount && i < m->nestPieceRoom; i++) {
    PatInstance **p = m->nestPieceInsts[i];
    if (!p) continue;
    const int32_t s = entrySection((*p)->entry);
    // Gives equal groups of different sections different numbers. With G = 2 and S = 2, groups 1
    // and 2 become 5 and 6 in section 1, and 10 and 11 in section 2. Sections lie G * S + 1 apart,
    // so the original group numbers must span no more than G * S. G and S have to be final first,
    // hence the separate loop.
    req->placeGroups[i] = s * G * S + req->placeGroups[i] + s - 1;
  }
}
