/*
 * sizepats.cpp: size patterns (see sizepats.h).
 */
#include "design/commands/sizepats.h"

#include "design/commands/cmdregister.h"
#include <stdio.h>
#include <string.h>

#include <vector>

#include "design/commands/editmodes.h"
#include "design/commands/gradedrefresh.h"
#include "design/commands/gradingsel.h"
#include "design/commands/links.h"
#include "design/commands/selcmds.h"
#include "design/commands/toolclicks.h"
#include "design/commands/undocmd.h"
#include "design/garments/sizepick.h"
#include "design/tools/hiding.h"
#include "design/tools/selection.h"
#include "geometry/bound.h"
#include "geometry/hittest.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "output/draw/outputcmds.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradeops.h"
#include "patmodel/gradetosize.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/patwalk.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "patmodel/windowinfo.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"

namespace {

// Converts between one graded pattern and a set of patterns, one per size, in both directions. In
// the grading direction clickGradeFromSizes gathers one vertex per active size, and
// gradeFromSizePats turns the differences between the picked patterns into rules on the base
// pattern. In the other direction doMakeSizePatsCmd compares the size lists and runs the dialog,
// whose choices stay in the gSizePick globals until makeSizePats reads them for a selected source.
// Both directions number sizes by their place in the size list, so the order of the clicks and the
// agreement of the lists are essential.
int hasAltSets(PatRec **pat) { return pat && ((*pat)->upkeep & kUpkeepAltSets); }

/* The picks made so far, highlighted until the command ends. */
struct Picks {
  // In click order, so the index of a vertex is the place of its size among the active sizes.
  std::vector<VertexRec *> v;
  void add(VertexRec *p) {
    v.push_back(p);
    // unhilite makes this same call to take the highlight away again, so a pick must be drawn once
    // here and once there.
    hiliteVertex(p);
  }
  void unhilite() {
    for (VertexRec *p : v) hiliteVertex(p);
  }
  bool has(const VertexRec *p) const {
    for (VertexRec *q : v)
      if (q == p) return true;
    return false;
  }
  // Asked after has(), so that a second vertex of a used pattern gets another beep than the same
  // vertex clicked again.
  bool hasPat(PatRec **pat) const {
    for (VertexRec *q : v)
      if (q->owner == pat) return true;
    return false;
  }
};

// Ends the mode and gives 0, so a refusal is a single return statement. A beep of 0 stops
// silently, for a click that did not come.
long stopPicking(Picks &picks, short beep) {
  if (beep) beepWithMessage(beep);
  picks.unhilite();
  exitGradeFromSizesMode();
  return 0;
}

// A pattern without inner points counts as 0 and so matches another one without them.
long ringCount(VertexRec *ring) { return ring ? countVertices(ring) : 0; }


/* Every point of pat gets a new rule whose explicit sizes are the sizes in use. */
int giveSizeRules(PatRec **pat) {
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  auto give = [&](VertexRec *v) {
    GRuleRec **rule = newGRuleForPat(pat);
    if (!rule) return false;
    // The base is not explicit even when its flag is on. With four sizes, base 1 and sizes 0, 1
    // and 3 in use, the explicit ones are 0 and 3.
    for (int32_t s = 0; s < count; s++) (*rule)->isExplicit[s] = s != base && gSizeFlags[s];
    v->gRule = rule;
    return true;
  };
  for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat))
    if (!give(v)) return 0;
  for (VertexRec *v = firstPatPoint(pat); v; v = nextPatPoint(v, pat))
    if (!give(v)) return 0;
  return 1;
}

/* ---- Making size patterns ---- */

/* The selected visible patterns that are not linked copies, in list order. */
std::vector<PatRec **> selectedSources(void) {
  // The list is copied out before anything is made, because makeSizePats puts duplicates at its
  // head and deselects the source while the caller is still looping.
  std::vector<PatRec **> out;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && isPatSelected(p, 1) && !((*p)->attrs & kAttrLinkedCopy))
      out.push_back(p);
  return out;
}

}  // namespace

int32_t makeSizePatsCallback(CmdArgsRec) {
  int32_t any = 0;
  for (PatRec **p : selectedSources())
    if (makeSizePats(p)) any = 1;
  return any;
}

namespace {


/* name + "_" + the size's name into the pattern's name. */
void nameForSize(PatRec **dup, const char *name, const char *size) {
  char buf[256];
  // A name "Front" and a size "M" give "Front_M". Null names count as empty, and a longer result
  // is cut to fit the buffer.
  snprintf(buf, sizeof buf, "%s_%s", name ? name : "", size ? size : "");
  setPatName(dup, buf);
}

/* The duplicate of pat at the head of the list, with its linked copies, named for the size. */
void nameFamilyForSize(PatRec **pat, PatRec **dup, const char *size) {
  nameForSize(dup, (*pat)->name, size);
  // The two lists of linked copies are walked in step, which relies on the duplicate's list having
  // the source's order. A copy is named after its own source, not after the main pattern.
  AttachLinkRec *s = (*pat)->copyLinks, *d = (*dup)->copyLinks;
  for (; s && d; s = s->next, d = d->next)
    nameForSize((PatRec **)d->object, (*(PatRec **)s->object)->name, size);
}

/* Every size of the duplicate's list off but size (and its copies likewise). */
void keepOwnSizeOnly(PatRec **dup, int32_t size) {
  SizeListRec *list = (*dup)->sizeList;
  if (!list) return;
  // A nonzero flag switches a size off, so size 2 gives 1, 1, 0, 1 and so on up to kMaxSizes.
  for (int32_t i = 0; i < kMaxSizes; i++) list->sizeFlags[i] = i != size;
  syncCopySizeFlags(dup);
}

}  // namespace

// The base counts even when its flag is off. With five sizes, base 2 and flags on for 1, 3 and 4,
// the count is 4 and the base's place is 1.
void countActiveSizes(int32_t *count, int32_t *basePlace) {
  int32_t n = 0, b = 0;
  for (int32_t s = 0; s < gSizeCount && s < kMaxSizes; s++) {
    if (s == gBaseSize) b = n;
    if (s == gBaseSize || gSizeFlags[s]) n++;
  }
  *count = n;
  *basePlace = b;
}

long enterGradeFromSizesMode(void) {
  if (!gCurPatDoc) return 0;
  return setEditMode(kModeGradeFromSizes, 1);
}

void exitGradeFromSizesMode(void) {
  if (gCurPatDoc) clearEditMode();
}

long clickGradeFromSizes(Point, DPoint pt, int16_t) {
  if (!gCurPatDoc) return 0;
  Picks picks;
  VertexRec *first = findBoundVertexAtPt(pt);
  if (!first || !first->owner) return stopPicking(picks, kBeepNoVertexAtFirstPick);
  // The first pattern's counts are the measure for the later picks, since the patterns are matched
  // vertex by vertex.
  const long nOutline = ringCount((*first->owner)->outline);
  const long nInner = ringCount((*first->owner)->innerPoints);
  picks.add(first);
  int32_t n = 0, b = 0;
  countActiveSizes(&n, &b);
  for (int32_t k = 1; k < n; k++) {
    DPoint q;
    if (!nextModelClick(&q)) return stopPicking(picks, 0);
    // Inner points are found here too, so that such a click can be refused with its own beep.
    VertexRec *v = findAnyVertexAtPt(q);
    if (!v || !v->owner) return stopPicking(picks, kBeepPickNoPoint);
    if (v->kind == kVertexInner) return stopPicking(picks, kBeepPickInnerPoint);
    if (picks.has(v)) return stopPicking(picks, kBeepPickTwice);
    if (picks.hasPat(v->owner)) return stopPicking(picks, kBeepPickSamePat);
    if (ringCount((*v->owner)->outline) != nOutline || ringCount((*v->owner)->innerPoints) != nInner)
      return stopPicking(picks, kBeepPickCounts);
    picks.add(v);
  }
  picks.unhilite();
  for (VertexRec *v : picks.v) selectPat(v->owner, 1);
  // This can be tested only now, because the base's pattern is known by its place among the
  // finished picks.
  if (hasAltSets(picks.v[(size_t)b]->owner)) {
    beepWithMessage(kBeepBaseAltSets);
    exitGradeFromSizesMode();
    return 0;
  }
  drawPatDoc();
  CmdArgsRec args = cmdArgs(n);
  args.param = b;
  // The pointer goes into the local vector, so the command must be done with it before this
  // function returns.
  args.ref1 = (intptr_t)picks.v.data();
  const long r = doRegisteredCmd(kCodeGradeFromSizes, kFormUsual, args);
  exitGradeFromSizesMode();
  return r;
}

int32_t gradeFromSizePats(VertexRec **picks, int32_t n, int32_t basePlace) {
  if (!gCurPatDoc || !picks || basePlace < 0 || basePlace >= n) return 0;
  PatRec **pat = picks[basePlace]->owner;
  if (!pat) return 0;
  for (int32_t k = 0; k < n; k++) {
    PatRec **other = picks[k]->owner;
    if (k == basePlace || !other) continue;
    bringPatToFront(other);
    hidePatWithAttachments(other);
  }
  // The old rules go before the hidden copy is made and the new ones come after it. In another
  // order the copy would carry rules.
  for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat)) removeVertexGRules(v);
  for (VertexRec *v = firstPatPoint(pat); v; v = nextPatPoint(v, pat)) removeVertexGRules(v);
  /* The ungraded base pattern is kept as a hidden copy. */
  if (!makeHiddenCopies()) return 0;
  if (!giveSizeRules(pat)) return 0;
  // gBaseSize is the base's number among all sizes, basePlace its place among the picks; they
  // differ when a smaller size is switched off.
  if (!gradeRulesFromSizePatterns(picks, gSizeCount, gBaseSize, 1, basePlace)) return 0;
  (*pat)->status |= kStatusGradedStale;
  buildGradedBounds(pat);
  return 1;
}

long doMakeSizePatsCmd(void) {
  if (!gCurPatDoc) return 0;
  std::vector<PatRec **> sources = selectedSources();
  if (sources.empty()) return 0;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(sources[0], &count, &base, &names);
  // The dialog's picks are one set of size numbers used for all sources, so number 3 must mean the
  // same size in each of them.
  for (PatRec **p : sources) {
    int32_t c = 0, b = 0, reason = 0;
    char **n = nullptr;
    getPatSizes(p, &c, &b, &n);
    if (!sameSizeLists(count, base, names, c, b, n, 1, &reason)) {
      doMessage(kMsgSizePatListsDiffer);
      return 0;
    }
  }
  gSizePickForGarment = 0;
  // Cleared before the dialog, so that leaving it without accepting reads as a cancel.
  gSizePickAccepted = 0;
  runModalDialog(kSizePickDialogId, sizePickDialogProc);
  if (!gSizePickAccepted) return 0;
  gSizePickAccepted = 0;
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  const int alt = hasAltSets(sources[0]);
  const int32_t mode = (*(*gCurPatDoc)->state)->gradeMode;
  // The command runs in grading mode 0 when the first source has alternate sets. The mode read
  // above is put back afterwards, whatever the command returned.
  if (alt) setGradingMode(gCurPatDoc, 0);
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)sources[0];
  const long r = doRegisteredCmd(kCodeMakeSizePats, kFormUsual, args);
  if (alt && mode != 0) changeGradingMode(gCurPatDoc, mode);
  return r;
}

int32_t makeSizePats(PatRec **pat) {
  if (!gCurPatDoc || !pat) return 0;
  gGradeWarning = 0;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  // Runs from the last size to the first because a duplicate lands at the head of the list: with
  // sizes 0 and 2 picked, 2 is made first and 0 ends up before it.
  for (int32_t s = gSizePickCount - 1; s >= 0; s--) {
    if (!gSizePickFlags[s]) continue;
    if (!dupPatWithNewIds(pat, (*pat)->name, 1)) continue;
    PatRec **dup = (*gCurPatDoc)->firstPat;
    nameFamilyForSize(pat, dup, gSizePickNames[s]);
    /* The pattern's own base: a pattern of the same sizes may have another base than the
       first selected one, whose base the dialog offered. */
    if (s != base) {
      // Cleared for this size, so that an earlier failure does not drop it as well.
      gMemFailed = 0;
      gradePatToSize(dup, s);
      if (s >= count || gMemFailed) {
        /* This size alone is dropped. */
        (*gCurPatDoc)->firstPat = deleteFirstPat(dup, 1);
        continue;
      }
    }
    if (gSizePickOwnSizeOnly) keepOwnSizeOnly(dup, s);
    selectPat(dup, 1);
    updatePatAfterEdit(dup);
    invalPat(dup);
  }
  deselectPat(pat, 1);
  deselectPatAttachments(pat, 1);
  // The warning is gathered over all sizes and shown once per source pattern.
  if (gGradeWarning == 1) doMessage(kMsgGradeRelative);
  else if (gGradeWarning == 2) doMessage(kMsgGradeDarts);
  gGradeWarning = 0;
  return 1;
}
