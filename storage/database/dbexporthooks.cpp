/*
 * dbexporthooks.cpp: the defaults of the exports' services (see dbexporthooks.h).
 */
#include "storage/database/dbexporthooks.h"

#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"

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

void dbUpdateOpenedWindows(void) {
  /* Bounded: a window whose update the hook leaves pending must not hold the export. */
  EventRecord event;
  for (int i = 0; i < 64 && EventAvail(updateMask, &event); i++) {
    WindowPtr window = GetEventWindow(&event);
    if (!window) break;
    gUpdateOwnWindow(window);
  }
}
