/*
 * garmentrows.cpp: the garment window's rows and its duplicate-name question (see
 * garmentrows.h).
 */
#include "design/garments/garmentrows.h"

#include "design/garments/garmentwindow.h"

#include "patmodel/garment.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "services/ui/alerts.h"
#include "services/util/pstrconcat.h"

int gDuplicateArticleAnswer = 1;
int askDuplicateArticle(const char *name, short *row) {
  *row = name != nullptr ? findGarmentListRow(name) : -1;
  if (*row < 0) return 0;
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

void addGarmentListRowAt(short position, const char *name, int32_t number) {
  if (position < 0 || position >= garmentRowCount()) addGarmentListRow(number, name ? name : "");
  else insertGarmentListRow(position, number, name ? name : "");
}

