/*
 * seamupkeep.cpp: seam upkeep after edits (see seamupkeep.h).
 */
#include "patmodel/seamupkeep.h"

#include <math.h>

#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "patmodel/gradedseam.h"
#include "geometry/pickradius.h"
#include "geometry/seamwidth.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/gradedbound.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "services/prefs/shapeprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/util/program.h"
#include "services/util/pstrconcat.h"

// Decides when a pattern's cut line is built, rebuilt, hidden, dropped or swapped with the
// outline, leaving the geometry to the builder in seam.h. The state lives in bits of the pattern:
// whether the cut line follows the outline, is stale, is shown, or has exchanged roles with it.
// After an edit, refreshPatSeam rebuilds a shown seam at once but only marks a hidden one stale,
// and toggleSeamShown brings that one up to date when it is shown again. The commands on selected
// patterns walk the current document's list and apply the same steps to one pattern after another.
// Wherever the two lines are swapped, dimensions have to be remapped first.
void reportSeamError(PatRec **pat, int code) {
  short entry;
  switch (code) {
    case kSeamErrBuild: entry = ((*pat)->seamMode & kSeamExchanged) ? 34 : 47; break;
    case kSeamErrGrade: entry = 46; break;
    case kSeamErrExchange: entry = 51; break;
    default: return;
  }
  Str255 param;
  makeQuotedNameMsg((*pat)->name, param);
  errorMessage(entry, param);
}

/* ---------------------------------------------------------------- small helpers */

static bool hasSeam(PatRec **pat) { return ((*pat)->upkeep & kUpkeepHasSeam) != 0; }
static bool isOpen(PatRec **pat) { return ((*pat)->attrs & kAttrOpen) != 0; }
static bool follows(PatRec **pat) { return ((*pat)->seamMode & kSeamFollows) != 0; }
static bool exchanged(PatRec **pat) { return ((*pat)->seamMode & kSeamExchanged) != 0; }
static bool shown(PatRec **pat) { return ((*pat)->status & kStatusSeamShown) != 0; }
static bool stale(PatRec **pat) { return ((*pat)->status & kStatusSeamStale) != 0; }

static void eraseCutLine(PatRec **pat) {
  if (gProgram != kProgramMarker && gEraseCutLineHook) gEraseCutLineHook(pat);
}

/* A failed cut-line build, told to the user. */
static void reportBuildFailure(PatRec **pat) {
  reportMemFailure(0);
  reportSeamError(pat, kSeamErrBuild);
}

/* Builds the cut line when it is missing, or follows the outline and is stale: 1 when it is
   current, else the builder's answer (0 nothing to build, -1 failed, reported). */
static int ensureCutLineBuilt(PatRec **pat) {
  if ((*pat)->cutLine && !(follows(pat) && stale(pat))) return 1;
  int r = refreshCutLine(pat);
  if (r == -1) reportBuildFailure(pat);
  return r;
}

/* ---------------------------------------------------------------- applying */

/* Gives pat back the outline (and the darts on it) of its reference copy ref; ref takes the
   outline the failed change left. */
static void restoreOutlineFrom(PatRec **pat, PatRec **ref) {
  // Dimensions are remapped before the exchange, while pat still holds the outline it is about to
  // give up.
  remapPatDims(pat, (*ref)->outline, 0);
  VertexRec *outline = (*pat)->outline;
  (*pat)->outline = (*ref)->outline;
  (*ref)->outline = outline;
  clearPatSelFree(pat);
  clearPatSelFree(ref);
  DartRec *darts = (*pat)->darts;
  (*pat)->darts = (*ref)->darts;
  (*ref)->darts = darts;
  // The inner points stay with their own patterns while the dart lists change places, so the tips
  // in both lists have to be moved from one set of inner points to the other.
  remapDartTips((*pat)->darts, (*ref)->innerPoints, (*pat)->innerPoints);
  remapDartTips((*ref)->darts, (*pat)->innerPoints, (*ref)->innerPoints);
  fixPatOwnerLinks(pat);
  fixPatOwnerLinks(ref);
}

// Works against a temporary copy of the pattern as it was, which is deleted again whatever the
// outcome. Only a result of 1 commits the widths and shows the cut line; with restoreOnFailure
// set, any other result, 0 included, takes the outline and darts back from the copy. Build errors
// are returned and not reported here, so telling the user is up to the caller.
int applyPatSeam(PatRec **pat, int restoreOnFailure) {
  if (!hasSeam(pat)) {
    (*pat)->status &= (uint8_t)~(kStatusSeamStale | kStatusSeamShown);
    return 0;
  }
  /* The reference copy is held by its handle and only that handle is deleted: when the copy
     cannot be made, the first pattern of the list is someone else's. */
  if (!dupPatFamily(pat)) return kSeamErrBuild;
  PatRec **ref = (*gCurPatDoc)->firstPat;
  // The copy is looked for at the head of the list; finding pat itself there means there is no
  // separate copy to compare with or to delete.
  if (ref == pat) return kSeamErrBuild;
  int r = applySeamChange(ref, pat, 1);
  if (r == 1) {
    commitPatSeamWidths(pat);
    if ((*pat)->cutLine) (*pat)->status |= kStatusSeamShown;
    makePatRgn(pat);
    if ((*pat)->gradedBounds) (*pat)->status |= kStatusGradedStale;
  } else if (restoreOnFailure) {
    restoreOutlineFrom(pat, ref);
    makePatRgn(pat);
  }
  deletePat(ref, 1);
  return r;
}

int applyPendingSeams(void) {
  int any = 0;
  // Hidden seams are passed over and keep their stale bit, which makes toggleSeamShown rebuild
  // them when they are next shown.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (follows(p) && stale(p) && shown(p) && applyPatSeam(p, 0) > 0) any = 1;
  return any;
}

int applySeamToSelected(int autoOnly) {
  gDeselectAttachmentsOfSelHook();
  bool openSkipped = false, splitSkipped = false, manualSkipped = false;
  int any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatSelected(p, 1) || !isPatVisible(p)) continue;
    // An open outline counts as skipped only when it has a seam; without one it goes on to
    // applyPatSeam, which just clears its stale and shown bits.
    if (isOpen(p) && hasSeam(p)) {
      openSkipped = true;
      continue;
    }
    if (autoOnly && !follows(p)) {
      manualSkipped = true;
      continue;
    }
    if (patHasSplit(p) && !exchanged(p)) {
      splitSkipped = true;
      continue;
    }
    if (hasSeam(p) && !exchanged(p)) {
      // kSeamCmdMark is used up here. With autoOnly a marked pattern becomes stale and an unmarked
      // one loses the stale bit; without autoOnly the bit is set in both cases.
      if (autoOnly && !((*p)->seamMode & kSeamCmdMark)) (*p)->status &= (uint8_t)~kStatusSeamStale;
      else (*p)->status |= kStatusSeamStale;
      (*p)->seamMode &= (uint8_t)~kSeamCmdMark;
    }
    int r = applyPatSeam(p, 0);
    if (r >= 1) any = 1;
    if (r == kSeamErrBuild) reportBuildFailure(p);
  }
  // The reasons are gathered during the walk, so ten skipped patterns give one message for each
  // reason and not ten.
  if (openSkipped) beepWithMessage(kBeepOpenSeamSkipped);
  if (splitSkipped) beepWithMessage(kBeepSplitPatSkipped);
  if (manualSkipped) doMessage(kMsgSeamNotAutomatic);
  return any;
}

/* ---------------------------------------------------------------- after an edit */

int refreshPatSeam(PatRec **pat) {
  if (!follows(pat) || (*pat)->cutLine == nullptr) return 0;
  (*pat)->upkeep |= kUpkeepEdited;
  if (!shown(pat)) {
    (*pat)->status |= kStatusSeamStale;
    return 0;
  }
  /* The old cut line is erased from the screen but kept until the new one is there, so that a
     failed rebuild loses nothing; the seam is then hidden and stays stale. */
  eraseCutLine(pat);
  int r = refreshCutLine(pat);
  if (r >= 1) {
    (*pat)->status |= kStatusSeamShown;
    makePatRgn(pat);
    return 1;
  }
  (*pat)->status &= (uint8_t)~kStatusSeamShown;
  (*pat)->status |= kStatusSeamStale;
  // An answer of 0, from a missing seam allowance or an open outline, hides the seam without a
  // message; only a failed build is reported.
  if (r == kSeamErrBuild) reportBuildFailure(pat);
  makePatRgn(pat);
  return 0;
}

static int dropCutLineErasing(PatRec **pat, int erase) {
  // A cut line that does not follow the outline is left alone, shown bit included. Callers that
  // want such a line removed too must set kSeamFollows first, as removeSeamFromSelected does.
  if (!follows(pat)) return 0;
  int r = disposeCutLine(pat, erase);
  (*pat)->status &= (uint8_t)~kStatusSeamShown;
  return r;
}

int dropCutLine(PatRec **pat) { return dropCutLineErasing(pat, 1); }
int dropCutLineQuiet(PatRec **pat) { return dropCutLineErasing(pat, 0); }

/* ---------------------------------------------------------------- showing */

int toggleSeamShown(PatRec **pat) {
  gInvalPatHook(pat);
  if (!hasSeam(pat) || isOpen(pat)) return 1;
  if (shown(pat)) {
    // Hiding the seam also clears option 0x08, in keeping with toggleGradedSeamShown, which does
    // not let that bit stay set while the seam is hidden.
    eraseCutLine(pat);
    (*pat)->status &= (uint8_t)~kStatusSeamShown;
    (*pat)->options &= ~0x08u;
  } else {
    // The shown bit is set only once a current cut line exists, so a failed build leaves the seam
    // hidden and returns 0.
    if (ensureCutLineBuilt(pat) < 1) return 0;
    (*pat)->status |= kStatusSeamShown;
  }
  makePatRgn(pat);
  gInvalPatHook(pat);
  return 1;
}

int toggleGradedSeamShown(PatRec **pat) {
  gInvalPatHook(pat);
  if (!hasSeam(pat) || isOpen(pat) || !shown(pat)) {
    (*pat)->options &= ~0x08u;
    return 1;
  }
  // Without graded bounds there is nothing to build or erase, so only the option is flipped.
  if ((*pat)->gradedBounds == nullptr) {
    (*pat)->options ^= 0x08u;
    return 1;
  }
  if (gProgram != kProgramMarker) gEraseGradedOutlinesHook(pat);
  if (!((*pat)->options & 0x08u)) {
    bool rebuilt = false;
    // ensureCutLineBuilt also answers 1 when it had nothing to do, so the same condition is tested
    // here to learn whether a build really takes place.
    if ((*pat)->cutLine == nullptr || (follows(pat) && stale(pat))) {
      if (ensureCutLineBuilt(pat) < 1) return 0;
      rebuilt = true;
    }
    // Graded cut lines made beside an earlier base cut line no longer match a new one, so a
    // rebuild of the base forces theirs even when they exist.
    if (rebuilt || (*(*pat)->gradedBounds)->cutLine == nullptr) {
      if (!rebuildGradedCutLines(pat)) {
        beepWithMessage(kBeepGradedCutFailed);
        return 0;
      }
    }
    (*pat)->options |= 0x08u;
  } else {
    (*pat)->options &= ~0x08u;
  }
  makePatRgn(pat);
  gInvalPatHook(pat);
  return 1;
}

/* ---------------------------------------------------------------- roles of the two lines */

void remapDimsToCutLine(PatRec **pat) {
  // Needs a cut line, and must run before swapSewCutLines, while the dimensions still refer to the
  // outline. When the vertex counts differ, say 12 against 14, the dimensions are cleared instead
  // of carried over.
  if (countVertices((*pat)->outline) != countVertices((*pat)->cutLine)) clearPatDims(pat);
  if ((*pat)->dims) remapPatDims(pat, (*pat)->cutLine, 0);
}

int exchangePatLines(PatRec **pat, int wasShown) {
  int r = ensurePatSeam(pat, 0);
  if (r == kSeamErrBuild) {
    reportBuildFailure(pat);
    return 0;
  }
  // A grading error is reported but does not stop the exchange; only a failed build does, and that
  // returns before the mode bit is flipped.
  if (r == kSeamErrGrade) reportSeamError(pat, kSeamErrGrade);
  (*pat)->seamMode ^= kSeamExchanged;
  // With no seam to build there is no second line to swap, so the changed role bit is the whole
  // exchange.
  if (r == 0) return 1;
  bool hadGraded = (*pat)->gradedBounds != nullptr;
  // Graded bounds belong to the outline that is about to be replaced, so they are cleared before
  // the swap and built again from the new outline after it.
  if (hadGraded) {
    gInvalPatHook(pat);
    clearGradedBounds(pat);
  }
  if ((*pat)->cutLine) {
    if ((*pat)->dims) remapDimsToCutLine(pat);
    gInvalPatHook(pat);
    swapSewCutLines(pat);
    // wasShown comes from the caller, who read it before any rebuilding, so the seam ends up as
    // visible as it was at the start.
    if (wasShown) (*pat)->status |= kStatusSeamShown;
    if ((*pat)->options & 0x08u) {
      (*pat)->options &= ~0x08u;
      disposeGradedCutLines(pat);
    }
    makePatRgn(pat);
    gInvalPatHook(pat);
    gEraseOnUpdateHook();
  }
  if (hadGraded) {
    buildGradedBounds(pat);
    gInvalPatHook(pat);
    gEraseOnUpdateHook();
  }
  return 1;
}

int setPatSeamMode(PatRec **pat, int follow, int exchange) {
  bool exchangeChanges = (exchange != 0) != exchanged(pat);
  bool wasFollowing = follows(pat);
  // This 0 means nothing had to change; a failed exchange further down returns 0 as well.
  if ((follow != 0) == wasFollowing && !exchangeChanges) return 0;
  bool wasShown = shown(pat);
  /* A cut line that stops following the outline is frozen as it is now: current first. */
  if (wasFollowing && !follow && ((*pat)->cutLine == nullptr || stale(pat))) {
    int r = refreshCutLine(pat);
    if (r == kSeamErrBuild) reportBuildFailure(pat);
  }
  if (follow) (*pat)->seamMode |= kSeamFollows;
  else (*pat)->seamMode &= (uint8_t)~kSeamFollows;
  int result = 1;
  if (exchangeChanges) {
    if (!exchangePatLines(pat, wasShown)) {
      result = 0;
    } else {
      if (hasSeam(pat) && !isOpen(pat)) commitPatSeamWidths(pat);
      // Sets the bit to the requested value outright, whatever the steps before have left in it.
      if (exchange) (*pat)->seamMode |= kSeamExchanged;
      else (*pat)->seamMode &= (uint8_t)~kSeamExchanged;
    }
  }
  if (!wasFollowing && follow) {
    // Works only because kSeamFollows was set above: dropCutLine ignores a pattern that does not
    // follow. The frozen line is discarded and rebuilt now only if it was shown; otherwise the
    // next showing finds no cut line and builds one.
    dropCutLine(pat);
    if (wasShown) {
      int r = refreshCutLine(pat);
      if (r >= 1) (*pat)->status |= kStatusSeamShown;
      else if (r == kSeamErrBuild) reportBuildFailure(pat);
    }
    if (!exchangeChanges) refreshPatRgn(pat);
  }
  deselectPat(pat, 1);
  return result;
}

int setSeamModeWithCopies(PatRec **pat, int follow, int exchange) {
  int r = setPatSeamMode(pat, follow, exchange);
  // A 0, whether for no change or for a failed exchange, stops here and leaves the linked copies
  // as they are.
  if (!r) return r;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (l->object) setPatSeamMode((PatRec **)l->object, follow, exchange);
  return r;
}

int removeSeamFromSelected(void) {
  int any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatSelected(p, 1) || !isPatVisible(p) || !hasSeam(p)) continue;
    (*p)->seamMode |= kSeamFollows;
    // kSeamFollows has just been set so that a frozen cut line is dropped too.
    dropCutLine(p);
    clearSeamWidths(p, 1);
    makePatRgn(p);
    (*p)->status &= (uint8_t)~kStatusSeamStale;
    any = 1;
  }
  return any;
}

int toggleOutlineRoleOfSelected(void) {
  bool openSkipped = false, splitSkipped = false;
  int any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatSelected(p, 1) || !isPatVisible(p)) continue;
    if (isOpen(p)) {
      openSkipped = true;
      continue;
    }
    if (patHasSplit(p)) {
      splitSkipped = true;
      continue;
    }
    if (setSeamModeWithCopies(p, follows(p), !exchanged(p))) {
      (*p)->seamMode |= kSeamCmdMark;
      any = 1;
    }
  }
  // setPatSeamMode ends by deselecting the pattern, so the mark left by the first walk tells this
  // one which patterns to select again. The mark is cleared on the way.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!((*p)->seamMode & kSeamCmdMark)) continue;
    selectPat(p, 1);
    (*p)->seamMode &= (uint8_t)~kSeamCmdMark;
  }
  gEraseOnUpdateHook();
  if (splitSkipped) beepWithMessage(kBeepSplitPatSkipped);
  if (openSkipped) beepWithMessage(kBeepOpenSeamSkipped);
  return any;
}

/* The patterns the exchange commands take: a selected outline edge, and with a seam, the side
   of its widths matching the sign of width (0 takes both). */
static bool takenByExchange(PatRec **pat, double width) {
  if (!isPatVisible(pat) || !gPatHasSelectedEdgeHook(pat)) return false;
  if (!hasSeam(pat)) return true;
  bool negative = ((*pat)->upkeep & kUpkeepNegSeam) != 0;
  if (width < 0.0) return negative;
  if (width > 0.0) return !negative;
  return true;
}

void exchangeSelectedLines(double width) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!takenByExchange(p, width)) continue;
    // A pattern not yet exchanged only gets its bits set and its lines stay in place; kSeamCmdMark
    // records this for unexchangeSelectedLines. One already exchanged has its seam applied and its
    // lines really swapped, and gets no mark.
    if (!exchanged(p)) {
      (*p)->seamMode |= kSeamExchanged | kSeamCmdMark;
    } else if ((*p)->cutLine) {
      applyPatSeam(p, 0);
      if ((*p)->dims) remapDimsToCutLine(p);
      swapSewCutLines(p);
    }
    if (hasSeam(p)) negateRingSeamWidths((*p)->outline, 1);
    gInvalPatHook(p);
  }
}

void unexchangeSelectedLines(double width) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!takenByExchange(p, width)) continue;
    // The mark tells which of the two ways exchangeSelectedLines took: marked patterns just lose
    // both bits, while the others have their lines swapped back.
    if ((*p)->seamMode & kSeamCmdMark) {
      (*p)->seamMode &= (uint8_t)~(kSeamExchanged | kSeamCmdMark);
    } else if ((*p)->cutLine) {
      if ((*p)->dims) remapDimsToCutLine(p);
      swapSewCutLines(p);
    }
    if (hasSeam(p)) {
      negateRingSeamWidths((*p)->outline, 0);
      negateRingSeamWidths((*p)->cutLine, 0);
      makePatRgn(p);
    }
    gInvalPatHook(p);
  }
}

int setOutlineRole(PatRec **pat, int outlineIsCut) {
  if (exchanged(pat) == (outlineIsCut != 0)) return 0;
  // Has to be read before the drop below, which removes the cut line and clears the shown bit.
  const bool rebuild = (*pat)->cutLine != nullptr || shown(pat);
  /* The other line is built anew from the outline where it lies, by the full widths. */
  if ((*pat)->cutLine) dropCutLineQuiet(pat);
  restoreAppliedSeamWidths((*pat)->outline, 0);
  if (outlineIsCut) (*pat)->seamMode |= kSeamExchanged;
  else (*pat)->seamMode &= (uint8_t)~kSeamExchanged;
  if (hasSeam(pat)) (*pat)->status |= kStatusSeamStale;
  // A pattern that had no cut line and showed none is only left stale.
  if (rebuild && hasSeam(pat) && applyPatSeam(pat, 0) == kSeamErrBuild) reportBuildFailure(pat);
  makePatRgn(pat);
  gInvalPatHook(pat);
  return 1;
}

int setOutlineRoleWithCopies(PatRec **pat, int outlineIsCut) {
  if (!setOutlineRole(pat, outlineIsCut)) return 0;
  // The copies are given the role itself rather than a toggle, so one that already has it is left
  // unchanged.
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (l->object) setOutlineRole((PatRec **)l->object, outlineIsCut);
  return 1;
}

/* Some outline edge of pat has both its ends in selection 1. */
static bool hasSelectedOutlineEdge(PatRec **pat) {
  VertexRec *first = (*pat)->outline, *v = first;
  if (!v) return false;
  do {
    if (v->outEdge && isEdgeSelected(v->outEdge, 1)) return true;
    v = v->next;
  } while (v && v != first);
  return false;
}

void setOutlineRoleOfSelected(int outlineIsCut) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    // Open and split patterns are passed over silently here, unlike in
    // toggleOutlineRoleOfSelected, which beeps for them.
    if (!isPatVisible(p) || !hasSelectedOutlineEdge(p) || isOpen(p) || patHasSplit(p)) continue;
    setOutlineRole(p, outlineIsCut);
  }
}

void addDefaultSplitSeam(PatRec **pat) {
  if (fabs(gSplitSeamDefault) < kSeamWidthTol) return;
  if (((*pat)->upkeep & kUpkeepNegSeam) || !patHasSplit(pat)) return;
  // Widths already present on the split ring take precedence over the default.
  if (ringHasSeamWidth((*pat)->split->ring)) return;
  // The default is scaled by gPickRadius: 0.5 with a radius of 20 gives a width of 10. Nothing is
  // built here; the stale bit leaves that to a later apply.
  setRingSeamWidth((*pat)->split->ring, gPickRadius * gSplitSeamDefault);
  (*pat)->status |= kStatusSeamStale;
  (*pat)->upkeep |= kUpkeepHasSeam;
}
