/*
 * garmentcheck.cpp: the garment check (see garmentcheck.h).
 */
#include "design/garments/garmentcheck.h"

#include <string.h>

#include "design/garments/articlepat.h"
#include "design/garments/articles.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/garmentadd.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/util/pstrconcat.h"
#include "storage/commands/cmdhooks.h"
#include "storage/files/fileinfo.h"

namespace {

// Walks the article chain of the current garment and judges each pattern once, however many
// articles use it. checkArticlePat tests one pattern and adds its sizes to counters that
// checkGarment owns; the counters can be compared only after the walk, when all patterns have been
// added. Names are compared for each article whose pattern and window were found, repeats
// included. Last, the articles are compared in pairs for duplicates.
const unsigned char kEmpty[1] = {0};

// Lets a missing name compare equal to an empty one and keeps null out of the string routines.
const char *orEmpty(const char *s) { return s ? s : ""; }

void quoted(const char *name, StringPtr out) { makeQuotedNameMsg(orEmpty(name), out); }

int32_t docGradeMode(PatDoc **doc) {
  return doc && (*doc)->state ? (*(*doc)->state)->gradeMode : 0;
}

/* The checks of one reachable pattern; 0 when one failed (each failure was shown). */
int checkArticlePat(PatRec **pat, PatDoc **doc, int32_t *counters) {
  int good = 1;
  /* The first grade-rule set is the one the garment's sizes describe. */
  const int32_t mode = docGradeMode(doc);
  // A swap is needed only when the pattern keeps alternative sets and its document shows one other
  // than the first; mode 0 already has the first in place.
  const bool swap = ((*pat)->upkeep & kUpkeepAltSets) && mode != 0;
  int32_t heldMode = 0;
  // The current document is held at grade mode 0 while sizes are compared and counted. It may be
  // the pattern's own document, so mode had to be read before this.
  if (gCurPatDoc && (*gCurPatDoc)->state) {
    heldMode = (*(*gCurPatDoc)->state)->gradeMode;
    (*(*gCurPatDoc)->state)->gradeMode = 0;
  }
  if (swap) swapPatGRuleSet(mode, 0, pat);
  if (!checkPatSizesMatch(pat)) good = 0;
  if ((*pat)->sizeList) countPatSizesInUse(pat, counters);
  else
    for (int32_t i = 0; i < kMaxSizes; i++) counters[i]++;  /* no list: every size in use */
  // The same swap with its arguments reversed puts the document's set back. An early return
  // between the two swaps would leave the pattern with the wrong set.
  if (swap) swapPatGRuleSet(0, mode, pat);
  if (gCurPatDoc && (*gCurPatDoc)->state) (*(*gCurPatDoc)->state)->gradeMode = heldMode;

  // Only a seam that is both shown and out of date is rebuilt. Alerts are held back meanwhile, so
  // a result of -1 is reported once, by reportSeamError.
  if (((*pat)->status & kStatusSeamShown) && ((*pat)->status & kStatusSeamStale)) {
    gQuietAlerts++;
    const int r = applyPatSeam(pat, 1);
    gQuietAlerts--;
    if (r == -1) {
      reportSeamError(pat, -1);
      good = 0;
    }
  }
  Str255 name;
  if (gradedOutlinesCross(pat)) {
    quoted((*pat)->name, name);
    errorMessage(kErrGradedOutlineCrosses, name);
    good = 0;
  }
  int failed = 0;
  if (patHasRelativeGRules(pat, &failed)) {
    quoted((*pat)->name, name);
    errorMessage(kErrRelativeGRules, name);
    good = 0;
  }
  return good;
}

/* Alert 512 when the article's name is no longer its pattern's; button 1 renames every
   article of the pattern's id and file. */
void compareArticleName(ArticleRec **article, PatRec **pat, WindowPtr window) {
  const char *now = orEmpty((*pat)->name);
  if (strcmp(orEmpty((*article)->name), now) == 0) return;
  useArrowCursor();
  Str255 oldName, newName;
  CopyCStringToPascal(orEmpty((*article)->name), oldName);
  CopyCStringToPascal(now, newName);
  ParamText(oldName, newName, kEmpty, kEmpty);
  alertLogRecordOwn(kPatRenamedAlertId, oldName, newName);
  positionDialogRes(FOUR_CC('A', 'L', 'R', 'T'), kPatRenamedAlertId);
  if (Alert(kPatRenamedAlertId, alertFilter) != 1) return;
  PatDoc **doc = docOfPWindow(window);
  if (!doc) return;
  // The name and the file location are copied to locals before the renaming, which gets no pointer
  // into the pattern or its document. strncpy writes no end mark when it fills all 255 bytes, so
  // the last byte is set by hand.
  char copy[256];
  strncpy(copy, now, 255);
  copy[255] = 0;
  const FileInfo location = (*doc)->fileInfo;
  renameArticleById((*pat)->id, &location, copy);
}

}  // namespace

// Only articles earlier in the chain count. Three articles with pattern ids 7, 7 and 8 from one
// file answer 1, 0 and 1. Without a current garment the answer is 1.
int isFirstArticleOfPat(ArticleRec **article) {
  if (!gCurGarment) return 1;
  for (ArticleRec **a = (*gCurGarment)->articles; a && a != article; a = (*a)->next)
    if ((*a)->patId == (*article)->patId && equalFileInfo((*a)->fileInfo, (*article)->fileInfo))
      return 0;
  return 1;
}

int checkGarment(void) {
  // A garment without articles fails silently.
  if (!gCurGarment || !(*gCurGarment)->articles) return 0;
  int32_t counters[kMaxSizes];
  clearSizeCounts(counters);
  startBusyCursor();
  int good = 1;
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) {
    WindowPtr window = nullptr;
    int wasOpen = 0;
    const bool first = isFirstArticleOfPat(a);
    // The pattern is fetched for repeated articles as well, because the name comparison below
    // needs it.
    PatRec **pat = getArticlePat(a, &window, &wasOpen);
    if (first) {
      if (window && !pat) {
        Str255 name;
        quoted((*a)->name, name);
        useArrowCursor();
        errorMessage(kErrArticleNotFound, name);
      }
      if (!pat && !window) good = 0;
      if (pat && !checkArticlePat(pat, window ? docOfPWindow(window) : nullptr, counters))
        good = 0;
      // A window that was not open before is shown and brought to the front; one already open
      // keeps its place.
      if (pat && window && !wasOpen) {
        ShowWindow(window);
        SelectWindow(window);
      }
    }
    if (pat && window) compareArticleName(a, pat, window);
    animateBusyCursor();
  }
  useArrowCursor();
  int32_t value = 0, index = -1;
  // With three different patterns, each size should have been counted three times. A value of 0
  // means no size is in use; otherwise index picks the size named in the message, and an index
  // outside the size names gives an empty one.
  if (!sameSizeCounts(counters, &value, &index)) {
    if (value == 0) {
      errorMessage(kErrNoSizeUsed, kEmpty);
    } else {
      Str255 size;
      CopyCStringToPascal(index >= 0 && index < gSizeCount ? orEmpty(gSizeNames[index]) : "", size);
      errorMessageNote(kErrSizeUseUneven, size);
    }
    good = 0;
  }
  // The inner loop starts after the outer article, so each pair is met once. Name and text2 must
  // both match, and two missing texts count as equal.
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next)
    for (ArticleRec **b = (*a)->next; b; b = (*b)->next)
      if (strcmp(orEmpty((*a)->name), orEmpty((*b)->name)) == 0 &&
          strcmp(orEmpty((*a)->text2), orEmpty((*b)->text2)) == 0) {
        Str255 name;
        quoted((*b)->name, name);
        errorMessage(kErrDuplicateArticle, name);
        return 0;
      }
  if (good) {
    Str255 text;
    GetIndString(text, kMessageStrList, kMsgGarmentChecked);
    alertLogRecordOwn(kMsgGarmentChecked, text, nullptr);
    doMessage(kMsgGarmentChecked);
  }
  return good;
}
