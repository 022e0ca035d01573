/*
 * garmentadd.cpp: adding a document's patterns to the current garment (see garmentadd.h).
 */
#include "patmodel/garmentadd.h"

#include <stdio.h>

#include <string>
#include <unordered_set>

#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/modelhooks.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/questions.h"
#include "services/util/program.h"
#include "services/util/pstrconcat.h"

// Turns the patterns of the current document into articles of the current garment, and compares
// size lists. Each pattern goes through the same steps: a name already listed is settled, sizes
// are checked or adopted, the article is appended, and only then are the count raised and the
// window row added. Once gStopAddingPats is set, the rest of the document's patterns are refused.
// An optional run, opened before the additions and closed after them, caches names and the last
// article to shorten these steps. The size checks at the end share one report routine.
uint8_t gStopAddingPats = 0;

namespace {

/* What a run of additions keeps of the garment (see beginGarmentAddRun). */
struct AddRun {
  GarmentRec **garment = nullptr;
  // Holds copies of the text, so it does not depend on the articles' own blocks; equal names
  // collapse into one entry, which is enough for a membership test.
  std::unordered_set<std::string> names;  /* of every article of the garment */
  ArticleRec **known = nullptr;           /* an article of the garment, at position knownAt */
  // -1 goes with a nil known; the next lookup then starts at the first article.
  int32_t knownAt = -1;
};
AddRun *sRun = nullptr;

// The cache is valid only for the garment it was gathered from. If another garment has become
// current, callers get nil and take the uncached path.
AddRun *runOf(GarmentRec **garment) { return sRun && sRun->garment == garment ? sRun : nullptr; }

/* The article at position index, walked to from the one the run knows when it lies before. */
ArticleRec **runArticleAt(AddRun *run, int32_t index) {
  ArticleRec **a = run->known;
  int32_t at = run->knownAt;
  // The list is linked forward only. With known at position 4, index 5 takes one step; with known
  // at 6, index 5 needs a fresh walk from the first article.
  if (!a || at > index) {
    a = (*run->garment)->articles;
    at = 0;
  }
  for (; a && at < index; at++) a = (*a)->next;
  run->known = a;
  run->knownAt = a ? index : -1;
  return a;
}

}  // namespace

void beginGarmentAddRun(void) {
  // Frees a run left open, so that a second begin neither leaks it nor keeps its names.
  endGarmentAddRun();
  if (gCurGarment == nullptr) return;
  sRun = new AddRun;
  sRun->garment = gCurGarment;
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next)
    if ((*a)->name) sRun->names.insert((*a)->name);
}

void endGarmentAddRun(void) {
  delete sRun;
  // Cleared so that runOf gives nil from here on and a repeated call deletes nothing.
  sRun = nullptr;
}

/* Position of addGarmentListRow that appends the row. */
static const short kRowAtEnd = 32767;

int addPatAsArticle(PatRec **pat, uint8_t ask, uint8_t adoptSizes) {
  if (gCurGarment == nullptr || gCurPatDoc == nullptr) return 0;
  // Refused without setting gStopAddingPats, so the patterns after it are still tried.
  if ((*pat)->attrs & kAttrOpen) return 0;
  GarmentRec **garment = gCurGarment;
  if ((*garment)->articleCount == 0 && adoptSizes && patNodesHaveGRules(pat)) {
    int32_t count, base, reason;
    char **names;
    getPatSizes(pat, &count, &base, &names);
    // The 0 makes a different base size a mismatch too, unlike the 1 passed in
    // patSizesMatchCurrent.
    if (!sameSizeLists(count, base, names, gSizeCount, gBaseSize, gSizeNames, 0, &reason)) {
      if (ask && !askByIndex(kAskTakePatSizes, 4)) {
        gStopAddingPats = 1;
        return 0;
      }
      /* Without the pattern's sizes its article would not match the garment: stop here. */
      if (!installPatSizesInGarment(count, base, names, garment, pat)) {
        gStopAddingPats = 1;
        return 0;
      }
    }
  } else if (!gCheckPatSizesForGarmentHook(pat)) {
    gStopAddingPats = 1;
    return 0;
  }
  AddRun *run = runOf(garment);
  // The count is not raised yet: with 3 articles the last is at position 2 and the new one goes to
  // position 3. Outside a run nil is passed and addArticleAfter looks for the end itself.
  ArticleRec **last =
      run && (*garment)->articleCount > 0 ? runArticleAt(run, (*garment)->articleCount - 1) : nullptr;
  if (!addArticleAfter(garment, gCurPatDoc, pat, last)) return 0;
  // Entered only after the append succeeded, so the set gets no name without an article. A pattern
  // without a name was already refused by the append, so the string is never built from nil.
  if (run) run->names.insert((*pat)->name);
  (*garment)->articleCount++;
  gAddGarmentListRowHook(kRowAtEnd, (*pat)->name, (*garment)->articleCount);
  return 1;
}

void updateArticlesOfPat(PatRec **pat) {
  // The search resumes at the follower of each match, so several articles of the same name are all
  // updated.
  for (ArticleRec **a = findArticleByName((*pat)->name, (*gCurGarment)->articles); a != nullptr;
       a = findArticleByName((*pat)->name, (*a)->next)) {
    copyFileInfo((*gCurPatDoc)->fileInfo, &(*a)->fileInfo);
    (*a)->fileInfo.locFlags |= kLocResolved;
    (*a)->patId = (*pat)->id;
  }
}

int addPatToGarment(PatRec **pat) {
  if (gStopAddingPats || gCurGarment == nullptr) return 0;
  int answer = 0;
  AddRun *run = runOf(gCurGarment);
  // During a run, a name missing from the set leaves answer at 0 and goes straight to the
  // addition. Without a run each named pattern takes the duplicate check.
  if ((*pat)->name != nullptr && (!run || run->names.count((*pat)->name) != 0)) {
    if (gProgram == kProgramMarker) {
      /* marker asks nothing: it updates the articles of the name and adds the pattern. */
      if (findArticleByName((*pat)->name, (*gCurGarment)->articles)) answer = kDupUpdateAndAdd;
    } else {
      short row = 0;
      answer = gAskDuplicateArticleHook((*pat)->name, &row);
    }
  }
  if (answer == kDupSkip) return 0;
  if (answer != 0) {
    // Both remaining answers update the listed articles; kDupUpdateAndAdd then falls through to
    // the addition, which still checks sizes.
    updateArticlesOfPat(pat);
    if (answer == kDupUpdate) return 1;
  }
  return addPatAsArticle(pat, 1, 1);
}

int addDocPatsToGarment(void) {
  gStopAddingPats = 0;
  if (gCurPatDoc == nullptr) return 0;
  int any = 0;
  // Once gStopAddingPats is set the loop runs on, but each call returns 0 at once. Articles added
  // before that stay.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if ((*p)->attrs & (kAttrLinkedCopy | kAttrOpen)) continue;
    if (!addPatToGarment(p)) continue;
    any = 1;
    if (gProgram == kProgramMarker) gMarkerPatAddedHook(p);
  }
  return any;
}

/* ---- Size-list mismatch reports ---- */

namespace {

enum { kMsgList = 1001, kReportList = 1004 };
enum { kTextSizes = 14, kTextSizeCount = 15, kTextBaseSize = 16 };
enum { kMismatchAlertId = 502 };

/* dst += the C text src, kept within 255 bytes. */
void appendC(StringPtr dst, const char *src) {
  // dst[0] is the length byte and is raised before each store, so text starts at index 1. With 250
  // characters present, only the first 5 of a longer text are taken.
  for (; *src && dst[0] < 255; src++) dst[++dst[0]] = (unsigned char)*src;
}

}  // namespace

void reportSizeMismatch(int32_t reason, int32_t count, int32_t base, char *const *names,
                        short entry, ConstStringPtr nameText) {
  if (gQuietAlerts) return;
  Str255 heading, why, detail;
  GetIndString(heading, kMsgList, entry);
  // Any reason other than count or base is reported as differing names.
  const short whyEntry = reason == kSizeListsCountDiffers  ? kMsgSizeCountDiffers
                         : reason == kSizeListsBaseDiffers ? kMsgSizeBaseDiffers
                                                           : kMsgSizeNamesDiffer;
  GetIndString(why, kMsgList, whyEntry);
  char text[32];
  if (reason == kSizeListsCountDiffers) {
    GetIndString(detail, kReportList, kTextSizeCount);
    snprintf(text, sizeof text, " %d", (int)count);
    appendC(detail, text);
  } else if (reason == kSizeListsBaseDiffers) {
    GetIndString(detail, kReportList, kTextBaseSize);
    appendC(detail, " ");
    // A base outside the list or without a name leaves just the introductory text.
    if (names && base >= 0 && base < kMaxSizes && names[base]) appendC(detail, names[base]);
  } else {
    GetIndString(detail, kReportList, kTextSizes);
    appendC(detail, " ");
    // Names S, M and L add "S M L " with a closing space; a nil name adds only its space, and
    // appendC cuts a long list.
    for (int32_t i = 0; names && i < count && i < kMaxSizes; i++) {
      appendC(detail, names[i] ? names[i] : "");
      appendC(detail, " ");
    }
  }
  static const unsigned char kEmpty[1] = {0};
  ConstStringPtr name = nameText ? nameText : kEmpty;
  // Recorded before the test below, so the mismatch is kept even when no alert can be shown.
  alertLogRecordOwn(entry, why, detail);
  if (!alertsCanShow()) return;
  ParamText(heading, why, detail, name);
  positionDialogRes(FOUR_CC('A', 'L', 'R', 'T'), kMismatchAlertId);
  showAlertKind(kMismatchAlertId, 2);
}

int patSizesMatchCurrent(PatRec **pat, int32_t *reason) {
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  return sameSizeLists(count, base, names, gSizeCount, gBaseSize, gSizeNames, 1, reason);
}

int checkPatSizesMatch(PatRec **pat) {
  int32_t reason = 0;
  if (patSizesMatchCurrent(pat, &reason)) return 1;
  // Fetched again because patSizesMatchCurrent hands back only the reason, while the report needs
  // the list itself.
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  Str255 quoted;
  makeQuotedNameMsg((*pat)->name ? (*pat)->name : "", quoted);
  reportSizeMismatch(reason, count, base, names, kMsgPatSizesDiffer, quoted);
  return 0;
}

int checkRuleSizesMatch(GRuleRec **rule, PatRec **pat, int report) {
  if (!rule) return 1;
  int32_t count = 0, base = 0, reason = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  // Compares with the pattern's own sizes, not the program-wide list, so the result does not
  // depend on which garment is installed.
  if (sameSizeLists((*rule)->sizeCount, (*rule)->baseSize, (*rule)->sizeNames, count, base, names,
                    0, &reason))
    return 1;
  if (report)
    reportSizeMismatch(reason, (*rule)->sizeCount, (*rule)->baseSize, (*rule)->sizeNames,
                       kMsgRuleSizesDiffer, nullptr);
  return 0;
}
