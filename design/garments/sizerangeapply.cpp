/*
 * sizerangeapply.cpp: the garment, preferences and pattern roads of the size range dialog (see
 * sizerangeapply.h). The dialog itself is sizerange.cpp; the rule-level size edits are the
 * pattern model's (patmodel/sizeedits.h).
 */
#include "design/garments/sizerangeapply.h"

#include <string.h>

#include <initializer_list>

#include "design/garments/articlepat.h"
#include "design/garments/garmentinfo.h"
#include "geometry/vertex.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradetosize.h"
#include "patmodel/modelhooks.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/pattern.h"
#include "patmodel/sizeedits.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "patmodel/undo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "storage/commands/cmdhooks.h"
#include "services/menubar/cmdtrace.h"

namespace {

// Strictly more than this many bytes, 1 MB, must be free before a garment with graded patterns is
// opened for size editing.
constexpr long kUndoReserve = 1048576;
int freeMemAboveReserve(void) { return FreeMem() > kUndoReserve; }
int32_t runSizesDirectly(int32_t flags, uint8_t) { return applySizeChanges(flags); }
void noInval(void) { traceHookDefault("gSizeRangeHooks.invalGradedPats"); }

/* The answer of alert 505: 1 reshapes to the new base. */
int askReshapeToBase(void) {
  positionDialogRes(FOUR_CC('A', 'L', 'R', 'T'), kBaseMovedAlertId);
  return Alert(kBaseMovedAlertId, alertFilter) == 1;
}

/* The pattern reshaped to its size base, which then becomes the base of every rule (the
   reshaping moves the points; the rules are measured from the new base afterwards), or only
   rebased. 1 when anything changed. */
int reshapeOrRebase(PatRec **pat, int32_t base, int reshape) {
  int changed = 0;
  // The rebase below runs whatever this returns, so a pattern that could not be reshaped still
  // gets the new base.
  if (reshape && gradePatToSize(pat, base)) changed = 1;
  if (setPatBaseSize(pat, base)) changed = 1;
  return changed;
}

/* visit(window, pattern) on every reachable article pattern with its own document current
   meanwhile: the size edits read the grading display mode, and so which rules of a pattern
   with alternate sets carry the edited list, from the current document. */
template <typename Visit>
void forEachArticlePatOfDoc(Visit visit) {
  forEachArticlePat(gCurGarment, [&](WindowPtr window, PatRec **pat) {
    PatDoc **const kept = gCurPatDoc;
    // A window without a document is still visited, with the previous document left current. The
    // old pointer goes back after each visit, so the walk ends with the caller's document current.
    if (PatDoc **doc = docOfPWindow(window)) gCurPatDoc = doc;
    visit(window, pat);
    gCurPatDoc = kept;
  });
}

/* Copies the garment's own list back into the alternate list shown and rebuilds the grid. */
void storeShownAltList(int32_t mode) {
  // Mode 0 falls through here, so callers need not test whether alternate lists are in use.
  if (mode != 1 && mode != 2) return;
  saveGarmentSizesToAltList(mode);
  combineGarmentAltLists();
}

/* What the set switches of one run of the dialog did to the article patterns: they clear the
   dialog's change kinds, but the rules they changed must still be saved, their undo lists
   cleared and their windows redrawn when the dialog closes. */
struct SwitchedSetChanges {
  int rulesTouched, changed, regraded;
};
// Emptied when a run of the garment dialog starts, then added to by each set switch and read after
// the dialog ends.
SwitchedSetChanges sSwitched = {};

/* Items 103 and 104 on the garment road. */
void switchGarmentSizeSet(DialogPtr dialog, SizeChanges *ch) {
  const int32_t mode = gSizeEdit.mode;
  if (mode != 1 && mode != 2) return;
  readSizePage(dialog);
  if (ch->changed) {
    // Declining leaves the dialog on the same set with its edits and change flags intact. Nothing
    // has been stored yet, only the page read.
    if (!askByIndex(kAskSwitchSizeSet, 4)) return;
    storeGarmentSizes(ch->names);
  }
  // This copies from the garment's own list, so the edited sizes must already have been stored
  // there.
  storeShownAltList(mode);
  if (ch->changed) {
    // The size map belongs to the list being left. It has to be used before the other list is
    // loaded below, which clears it.
    applyGarmentSizeChanges(ch->count, ch->names, ch->base, gSizeEdit.map, mode,
                            &sSwitched.changed, &sSwitched.regraded);
    if (ch->count || ch->names || ch->base) sSwitched.rulesTouched = 1;
    // Only these three kinds are cleared, since the patterns now have them. changed and flags stay
    // set, so closing the dialog still counts as a change.
    ch->count = ch->names = ch->base = 0;
  }
  gSizeEdit.mode = mode == 1 ? 2 : 1;
  // The other list goes through the garment into the working copy: it must be in the garment
  // before loadGarmentSizeEdit reads it from there.
  loadAltListIntoGarment(gSizeEdit.mode);
  loadGarmentSizeEdit(dialog);
}

}  // namespace

SizeRangeHooks gSizeRangeHooks = {freeMemAboveReserve, runSizesDirectly, noInval};

/* ---- Garment road ---- */

int garmentHasGradedPats(void) {
  int graded = 0;
  forEachArticlePat(gCurGarment, [&](WindowPtr, PatRec **pat) {
    if (patNodesHaveGRules(pat)) graded = 1;
  });
  return graded;
}

void stampArticlePats(void) {
  uint32_t now = 0;
  GetDateTime(&now);
  forEachArticlePat(gCurGarment, [&](WindowPtr, PatRec **pat) { (*pat)->modTime = now; });
}

int storeGarmentSizes(int namesChanged) {
  if (!gCurGarment || gSizeEdit.count < 1) return 0;
  GarmentRec **g = gCurGarment;
  char *const *names = namesChanged ? gSizeEdit.names : (*g)->sizeNames;
  // The garment's own names fit only while the count is the same. If it held 5 sizes and the copy
  // has 6, its array has no entry for the sixth, so the copy's names are used even without a name
  // change.
  if (!namesChanged && (*g)->sizeCount != gSizeEdit.count) names = gSizeEdit.names;
  if (!setGarmentSizes(gSizeEdit.count, gSizeEdit.base, names, g)) return 0;
  // Flags past the count are zeroed, so no old value shows up if the list grows later.
  for (int32_t i = 0; i < kMaxSizes; i++)
    (*g)->sizeFlags[i] = i < gSizeEdit.count ? gSizeEdit.inUse[i] : 0;
  installGarmentSizes(g);
  return 1;
}

int applyGarmentSizeChanges(int countChanged, int namesChanged, int baseChanged,
                            const uint8_t *map, int32_t mode, int *changed, int *regraded) {
  if (!gCurGarment || !(*gCurGarment)->articles) return 1;
  // Each pattern window is put into the edited list's mode first, because the edits below pick the
  // rules to change from the document's mode.
  if ((*gCurGarment)->altSizesOn && (countChanged || namesChanged || baseChanged))
    forEachArticlePat(gCurGarment, [&](WindowPtr window, PatRec **) {
      if (PatDoc **doc = docOfPWindow(window)) changeGradingMode(doc, mode);
    });
  int any = 0;
  // Count goes first: the names and the base index are positions in the new list, so the rules
  // must already have the inserted or deleted sizes. If a size goes in before base 2, the same
  // base size is then 3.
  if (countChanged) {
    const int32_t count = getModeSizeCount(mode);
    forEachArticlePatOfDoc([&](WindowPtr window, PatRec **pat) {
      if (!changePatSizeCount(pat, count, map)) return;
      gGarmentDocHooks.setDocModified(window);
      any = 1;
    });
  }
  if (namesChanged) {
    char **names = getModeSizeNames(mode);
    forEachArticlePatOfDoc([&](WindowPtr window, PatRec **pat) {
      if (!setPatSizeNames(pat, names)) return;
      gGarmentDocHooks.setDocModified(window);
      any = 1;
    });
  }
  if (baseChanged) {
    const int32_t base = getModeBaseSize(mode);
    // Asked once, before the walk, so one answer holds for all patterns.
    const int reshape = askReshapeToBase();
    forEachArticlePatOfDoc([&](WindowPtr window, PatRec **pat) {
      if (!reshapeOrRebase(pat, base, reshape)) return;
      gGarmentDocHooks.setDocModified(window);
      // Set for any pattern that changed after a yes, even if only its base moved.
      if (reshape) *regraded = 1;
      any = 1;
    });
  }
  if (any) {
    *changed = 1;
    // One changed pattern is enough to stamp all the reachable ones, with the same time.
    stampArticlePats();
  }
  return 1;
}

long doGarmentSizesDialog(int32_t prefsMode) {
  if (!gCurGarment) return 0;
  const int graded = prefsMode ? 0 : garmentHasGradedPats();
  // Tested before the dialog opens, so that no edits are lost for want of memory. Without graded
  // patterns, or in preferences mode, the test is skipped.
  if (graded && !gSizeRangeHooks.hasUndoMemory()) {
    static const unsigned char kEmpty[1] = {0};
    errorMessage(kErrMemAfterCommand, kEmpty);
    return 0;
  }
  int32_t mode = 0;
  // If the alternate lists cannot be set up or loaded, mode stays 0 and the dialog shows the
  // garment's own list without the set buttons.
  if (!prefsMode && (*gCurGarment)->altSizesOn) {
    if (!(*gCurGarment)->altSizes1) {
      if (enableGarmentAltGrading()) mode = 1;
    } else if (loadAltListIntoGarment(1)) {
      mode = 1;
    }
  }
  gSizeEdit.mode = mode;
  gSizeEdit.forPats = 0;
  // Loading a stored set replaces the whole list, with no size map to carry existing grade rules
  // over, so it is barred once a pattern is graded.
  gSizeEdit.presetLoadOK = graded ? 0 : 1;
  DialogPtr dialog = openSizesDialog(mode != 0, prefsMode ? kSizeStrPrefsTitle : 0);
  if (!dialog) return 0;
  long result = 0;
  if (loadGarmentSizeEdit(dialog)) {
    showDialogWindow(dialog);
    sSwitched = SwitchedSetChanges{};
    gSwitchSizeSetProc = switchGarmentSizeSet;
    SizeChanges ch;
    const int ok = runSizesDialog(dialog, &ch, graded);
    gSwitchSizeSetProc = nullptr;
    if (ok) readSizePage(dialog);
    if (ok && ch.changed) storeGarmentSizes(ch.names);
    // Runs after Cancel too, because the garment's own list still holds the alternate list that
    // was shown. Edits not yet stored are not in it. The mode is read from gSizeEdit, as a switch
    // may have changed it since the dialog opened.
    storeShownAltList(gSizeEdit.mode);
    // After Cancel, changed can still be set from a set switch, whose edits are already in the
    // garment and its patterns.
    if (ok || ch.changed) {
      result = 1;
      if (!prefsMode) {
        installGarmentSizes(gCurGarment);
        if ((*gCurGarment)->articles) {
          // Starts from what the switches did, so their patterns are redrawn even if nothing was
          // edited after the last switch.
          int changed = sSwitched.changed, regraded = sSwitched.regraded;
          if (ok && ch.changed)
            applyGarmentSizeChanges(ch.count, ch.names, ch.base, gSizeEdit.map, gSizeEdit.mode,
                                    &changed, &regraded);
          const bool rulesTouched =
              graded && (ch.count || ch.names || ch.base || sSwitched.rulesTouched);
          /* Undo records hold rules of the old size list: they cannot come back. */
          if (rulesTouched) clearArticleUndoLists(gCurGarment);
          if (gCurPatDoc) {
            if (regraded || changed) gGarmentDocHooks.refreshChangedGradedPats();
            else if (ch.flags) gSizeRangeHooks.invalGradedPats();
          }
          if (rulesTouched) saveArticlePats(gCurGarment);
        }
      }
    }
  }
  closeSizesDialog(dialog);
  freeSizeEdit();
  gSizeEdit.mode = 0;
  return result;
}

/* ---- Pattern road ---- */

namespace {

bool hasAltSets(PatRec **pat) { return ((*pat)->upkeep & kUpkeepAltSets) != 0; }

PatRec **firstSelVisiblePat(void) {
  if (!gCurPatDoc) return nullptr;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && isPatSelected(p, 1)) return p;
  return nullptr;
}

int32_t docGradeMode(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? (*(*gCurPatDoc)->state)->gradeMode : 0;
}

/* Runs command 53 with what the dialog reported; 0 when nothing was to be done. */
int32_t runSizesCmd(const SizeChanges &ch, uint8_t invalBefore) {
  if (!ch.changed) return 0;
  // Count and names together give 2 | 8 = 10.
  const int32_t flags = (ch.count ? kSizesCountChanged : 0) | (ch.base ? kSizesBaseChanged : 0) |
                        (ch.names ? kSizesNamesChanged : 0) | (ch.flags ? kSizesFlagsChanged : 0);
  return gSizeRangeHooks.runSizesCmd(flags, invalBefore);
}

PatRec **sDialogPat = nullptr;   /* the pattern the dialog was loaded from */

/* Items 103 and 104 on the pattern road: what was edited so far becomes one command. */
void switchPatSizeSetInDialog(DialogPtr dialog, SizeChanges *ch) {
  const int32_t mode = gSizeEdit.mode;
  if (mode != 1 && mode != 2) return;
  if (ch->changed) {
    readSizePage(dialog);
    runSizesCmd(*ch, 0);
  }
  *ch = SizeChanges{};
  // The command above must run first: it writes the flags by the document's mode and takes the
  // sizes from the working copy, and both are replaced from here on. Cancel does not take that
  // command back.
  gSizeEdit.mode = mode == 1 ? 2 : 1;
  if (gCurPatDoc) changeGradingMode(gCurPatDoc, gSizeEdit.mode);
  loadPatSizeEdit(dialog, sDialogPat);
}

}  // namespace

PatRec **getSelPatsForSizes(int *noRules) {
  PatRec **first = firstSelVisiblePat();
  if (!first) return nullptr;
  int32_t c0 = 0, b0 = 0;
  char **n0 = nullptr;
  // The first pattern is the yardstick for the rest. *noRules is only ever cleared, so the caller
  // must set it to 1 beforehand.
  getPatSizes(first, &c0, &b0, &n0);
  for (PatRec **p = first; p; p = (*p)->next) {
    if (!isPatVisible(p) || !isPatSelected(p, 1)) continue;
    int32_t c = 0, b = 0, reason = 0;
    char **n = nullptr;
    getPatSizes(p, &c, &b, &n);
    if (hasAltSets(p) != hasAltSets(first) || !sameSizeLists(c0, b0, n0, c, b, n, 0, &reason)) {
      beepWithMessage(kBeepSizeListsDisagree);
      return nullptr;
    }
    if (patNodesHaveGRules(p)) *noRules = 0;
  }
  return first;
}

void ensurePatSizeRule(PatRec **pat) {
  VertexRec *ref = (*pat)->refPoint;
  if (!ref) return;
  const bool alt = hasAltSets(pat);
  if (!alt) {
    if (patNodesHaveGRules(pat) || ref->gRule) return;
    ref->gRule = newGRuleForPat(pat);
    return;
  }
  if (patHasAltSetGRules(pat, 1) && patHasAltSetGRules(pat, 2)) return;
  /* Each set without a rule anywhere gets one at the reference point, in that set's sizes; the
     current rule is then the shown set's, or in mode 0 their combination. */
  const int32_t mode = docGradeMode();
  bool made = false;
  for (int32_t set : {kGRuleSet1, kGRuleSet2}) {
    GRuleRec **&slot = set == kGRuleSet1 ? ref->gRuleAlt1 : ref->gRuleAlt2;
    if (patHasAltSetGRules(pat, set) || slot) continue;
    // The rule in use already belongs to the shown set, so the slot shares that pointer instead of
    // getting a second rule.
    if (mode == set && ref->gRule) {
      slot = ref->gRule;
      continue;
    }
    if (newVertexGRuleForSet(ref, set)) made = true;
  }
  // With a single set shown, the current rule and that set's slot are the same record. In mode 1
  // with no rules at all, both sets get one and gRule then points to gRuleAlt1.
  if (mode == 1 || mode == 2) {
    if (!ref->gRule) ref->gRule = mode == 1 ? ref->gRuleAlt1 : ref->gRuleAlt2;
  } else if (made) {
    recombineNodeSets(ref);
  }
}

int applyPatSizeChanges(PatRec **pat, int countChanged, int namesChanged, int baseChanged,
                        int flagsChanged, int regrade) {
  // Cleared for each pattern, so the message below concerns this pattern's reshaping alone.
  gGradeWarning = 0;
  bool rebuild = false, reshaped = false;
  if (countChanged && changePatSizeCount(pat, gSizeEdit.count, gSizeEdit.map)) rebuild = true;
  if (namesChanged && setPatSizeNames(pat, gSizeEdit.names)) rebuild = true;
  if (baseChanged) {
    if (regrade) reshaped = reshapeOrRebase(pat, gSizeEdit.base, 1) != 0;
    else if (setPatBaseSize(pat, gSizeEdit.base)) rebuild = true;
  }
  // A count change shifts the positions, so the flags are rewritten even if none was clicked. The
  // senses are opposite: 1 in inUse means in use, 1 in sizeFlags means switched off.
  if ((flagsChanged || countChanged) && (*pat)->sizeList) {
    uint8_t *off = (*pat)->sizeList->sizeFlags;
    const int32_t mode = docGradeMode();
    if (!hasAltSets(pat) || mode == 0) {
      for (int32_t i = 0; i < gSizeEdit.count; i++) off[i] = gSizeEdit.inUse[i] ? 0 : 1;
    } else {
      int32_t c1 = 0, c2 = 0, b = 0;
      char **n = nullptr;
      // The counts are read after the count change, as they give the layout of the combined flags.
      // With c2 = 3, size 1 of list 1 owns entries 3 to 5, and switching it off sets all three.
      getPatSizesForMode(pat, &c1, &b, &n, 1);
      getPatSizesForMode(pat, &c2, &b, &n, 2);
      writeAltInUse(off, c1, c2, mode, gSizeEdit.inUse);
    }
    syncCopySizeFlags(pat);
  }
  if (gCurPatDoc && (reshaped || rebuild)) gInvalPatHook(pat);
  refreshPatSeam(pat);
  if (gGradeWarning == 1) doMessage(kMsgRegradeProblem1);
  else if (gGradeWarning == 2) doMessage(kMsgRegradeProblem2);
  gEraseOnUpdateHook();
  return 1;
}

int32_t applySizeChanges(int32_t flags) {
  int regrade = 0;
  // The question comes once, ahead of the loop, and its answer serves every selected pattern.
  if (flags & kSizesBaseChanged) regrade = askReshapeToBase();
  int32_t any = 0;
  if (gCurPatDoc)
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
      if (!isPatVisible(p) || !isPatSelected(p, 1)) continue;
      // The edits work on grade rules and the size list, so a pattern without rules must get one
      // before them.
      ensurePatSizeRule(p);
      applyPatSizeChanges(p, flags & kSizesCountChanged, flags & kSizesNamesChanged,
                          flags & kSizesBaseChanged, flags & kSizesFlagsChanged, regrade);
      any = 1;
    }
  return any;
}

long doPatSizesCmd(void) {
  PatRec **first = firstSelVisiblePat();
  if (!first) return 0;
  const int32_t savedMode = docGradeMode();
  // The selected patterns are compared in the combined mode, whichever set was on show. If they
  // disagree, the earlier mode is put back.
  if (hasAltSets(first)) setGradingMode(gCurPatDoc, 0);
  int noRules = 1;
  if (!getSelPatsForSizes(&noRules)) {
    if (hasAltSets(first)) setGradingMode(gCurPatDoc, savedMode);
    return 0;
  }
  int32_t mode = 0;
  if (hasAltSets(first)) {
    // The dialog edits one set at a time, so a document in the combined mode opens on set 1.
    mode = savedMode == 2 ? 2 : 1;
    changeGradingMode(gCurPatDoc, mode);
  }
  gSizeEdit.mode = mode;
  gSizeEdit.forPats = 1;
  gSizeEdit.presetLoadOK = noRules ? 1 : 0;
  DialogPtr dialog = openSizesDialog(mode != 0, kSizeStrPatsTitle);
  if (!dialog) return 0;
  long result = 0;
  sDialogPat = first;
  if (loadPatSizeEdit(dialog, first)) {
    showDialogWindow(dialog);
    gSwitchSizeSetProc = switchPatSizeSetInDialog;
    SizeChanges ch;
    const int ok = runSizesDialog(dialog, &ch, 0);
    gSwitchSizeSetProc = nullptr;
    if (ok) {
      // Takes in what was typed on the visible page before the command reads the working copy.
      readSizePage(dialog);
      result = runSizesCmd(ch, 1);
    }
  }
  sDialogPat = nullptr;
  closeSizesDialog(dialog);
  freeSizeEdit();
  gSizeEdit.mode = 0;
  gSizeEdit.forPats = 0;
  return result;
}
