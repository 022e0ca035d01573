/*
 * garmentadd.cpp: adding a document's patterns to the current garment (see garmentadd.h).
 */
#include "patmodel/garmentadd.h"

#include "patmodel/garment.h"
#include "patmodel/modelhooks.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "services/ui/questions.h"
#include "services/util/program.h"

uint8_t gStopAddingPats = 0;

/* Position of addGarmentListRow that appends the row. */
static const short kRowAtEnd = 32767;

int addPatAsArticle(PatRec **pat, uint8_t ask, uint8_t adoptSizes) {
  if (gCurGarment == nullptr || gCurPatDoc == nullptr) return 0;
  if ((*pat)->attrs & kAttrOpen) return 0;
  GarmentRec **garment = gCurGarment;
  if ((*garment)->articleCount == 0 && adoptSizes && patNodesHaveGRules(pat)) {
    int32_t count, base, reason;
    char **names;
    getPatSizes(pat, &count, &base, &names);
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
  if (!addArticle(garment, gCurPatDoc, pat)) return 0;
  (*garment)->articleCount++;
  gAddGarmentListRowHook(kRowAtEnd, (*pat)->name, (*garment)->articleCount);
  return 1;
}

/* Points every article named like pat at the current document and pat's id. */
static void updateArticlesOfPat(PatRec **pat) {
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
  if ((*pat)->name != nullptr) {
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
    updateArticlesOfPat(pat);
    if (answer == kDupUpdate) return 1;
  }
  return addPatAsArticle(pat, 1, 1);
}

int addDocPatsToGarment(void) {
  gStopAddingPats = 0;
  if (gCurPatDoc == nullptr) return 0;
  int any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if ((*p)->attrs & (kAttrLinkedCopy | kAttrOpen)) continue;
    if (!addPatToGarment(p)) continue;
    any = 1;
    if (gProgram == kProgramMarker) gMarkerPatAddedHook(p);
  }
  return any;
}
