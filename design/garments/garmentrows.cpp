/*
 * garmentrows.cpp: the garment window's rows and its duplicate-name question (see
 * garmentrows.h).
 */
#include "design/garments/garmentrows.h"

#include <stdio.h>
#include <string.h>

#include "patmodel/garment.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "shell/ui/alerts.h"
#include "shell/util/pstrconcat.h"

int gDuplicateArticleAnswer = 1;
long gGarmentRowsAdded = 0;
char gLastGarmentRowName[256] = "";
int32_t gLastGarmentRowNumber = 0;

int findGarmentListRow(const char *name, short *row) {
  *row = 0;
  if (gCurGarment == nullptr || name == nullptr) return 0;
  short n = 0;
  for (ArticleRec **a = (*gCurGarment)->articles; a != nullptr; a = (*a)->next) {
    n++;
    if ((*a)->name != nullptr && strcmp((*a)->name, name) == 0) {
      *row = n;
      return 1;
    }
  }
  return 0;
}

int askDuplicateArticle(const char *name, short *row) {
  if (!findGarmentListRow(name, row)) return 0;
  if (!alertsCanShow()) return gDuplicateArticleAnswer;
  /* With nothing left to read the alert would end on its own choice of button. */
  bool unattended = tbNoMoreEvents();
  Str255 quoted;
  const unsigned char aEmpty[] = {0};
  makeQuotedNameMsg(name, quoted);
  ParamText(quoted, aEmpty, aEmpty, aEmpty);
  short item = showAlertKind(kDuplicateArticleAlertId, 4);
  if (unattended) return gDuplicateArticleAnswer;
  return item == 1 ? 1 : item == 2 ? 2 : 3;
}

void addGarmentListRow(short position, const char *name, int32_t number) {
  (void)position;
  gGarmentRowsAdded++;
  snprintf(gLastGarmentRowName, sizeof gLastGarmentRowName, "%s", name ? name : "");
  gLastGarmentRowNumber = number;
}

int checkPatSizesForGarment(PatRec **pat) {
  int32_t count, base, reason;
  char **names;
  getPatSizes(pat, &count, &base, &names);
  if (sameSizeLists(count, base, names, gSizeCount, gBaseSize, gSizeNames, 1, &reason)) return 1;
  Str255 quoted;
  makeQuotedNameMsg((*pat)->name ? (*pat)->name : "", quoted);
  errorMessage(kErrPatSizesNotGarments, quoted);
  return 0;
}
