/*
 * dbexporthooks.cpp: the defaults of the exports' services (see dbexporthooks.h).
 */
#include "storage/database/dbexporthooks.h"

#include "services/ui/alerts.h"

uint8_t gDbPicturesUnavailable = 0;

static PatRec **dbNoArticlePat(ArticleRec **, PatDoc ***doc) {
  if (doc) *doc = nullptr;
  return nullptr;
}

static PicHandle dbNoPatternPicture(PatRec **) {
  gDbPicturesUnavailable = 1;
  return nullptr;
}

static int dbNoScrapCopy(GarmentRec **) {
  const unsigned char aEmpty[] = {0};
  errorMessage(kErrScrapNotCopied, aEmpty);
  return 0;
}

DbExportHooks gDbExportHooks = {dbNoArticlePat, dbNoPatternPicture, dbNoScrapCopy};
