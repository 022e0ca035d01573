/*
 * dbexporthooks.h: the services of the layers above storage that the database exports of
 * design call: an article's pattern (the garment window's), the picture of one pattern (the
 * drawing), and copying the garment's patterns to the private scrap (the tools).
 *
 * Those layers sit above the database client, so the exports reach them through this table,
 * which the program fills at start-up. Every entry starts with a safe default:
 *   - findArticlePat: nil (no pattern can be reached), so the article is stored without area
 *     and picture after the message that its pattern was not found;
 *   - capturePatternPicture: nil, and gDbPicturesUnavailable set, so that the export goes on
 *     without pictures and says once that it left them out;
 *   - copyGarmentPatsToScrap: copies nothing and says so, 0.
 *
 * Owns gDbExportHooks and gDbPicturesUnavailable.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBEXPORTHOOKS_H
#define VESTAMO_STORAGE_DATABASE_DBEXPORTHOOKS_H

#include <stdint.h>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/types.h"

struct ArticleRec;
struct GarmentRec;
struct PatDoc;
struct PatRec;

enum {
  kErrPicturesLeftOut = 2553,    /* error list entry: the pictures were left out */
  kErrScrapNotCopied = 2554      /* the patterns were not copied to the private scrap */
};

struct DbExportHooks {
  /* The article's pattern (opening its file when needed) and the document holding it; nil
     when it cannot be reached (a reason may have been shown). */
  PatRec **(*findArticlePat)(ArticleRec **article, PatDoc ***doc);
  /* The pattern of the current document drawn at zoom 1.25 into an 8-bit offscreen world, as
     a recorded picture; nil when it could not be made. */
  PicHandle (*capturePatternPicture)(PatRec **pat);
  /* The patterns of the garment's articles onto the private scrap; 1 or 0. */
  int (*copyGarmentPatsToScrap)(GarmentRec **garment);
};

extern DbExportHooks gDbExportHooks;

/* Set by the default picture capture: no pictures can be made in this program. */
extern uint8_t gDbPicturesUnavailable;

/* Lets the windows with a pending update (those that reaching the articles' patterns opened,
   those behind an alert just closed) take it (gUpdateOwnWindow) before the export shows its
   message: the message dialog has no filter that takes them, and a pending update ahead of the
   user's input would keep it up for ever. */
void dbUpdateOpenedWindows(void);

#endif
