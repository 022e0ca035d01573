/*
 * articlepat.h: reaching an article's pattern: the pattern window that shows its file (opened
 * when needed), the pattern in it, and the garment window's double click and Return.
 *
 * An article's file is looked for first in the garment's own folder, then in the folder it
 * records; a file found elsewhere updates the record. A file that lies outside the garment's
 * folder tree (after following links and "..") opens only when the user agrees to a question
 * that shows its full path, asked once per file in a session; a refusal opens nothing. Windows
 * opened here stay open like any pattern window.
 *
 * Owns the paths the user agreed to open.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_ARTICLEPAT_H
#define VESTAMO_DESIGN_GARMENTS_ARTICLEPAT_H

#include <stdint.h>

#include "patmodel/garment.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct ArticleRec;
struct PatDoc;
struct PatRec;

enum {
  kMsgOutsideGarment = 180,    /* string list 1001: open a file outside the garment's folder? */
  kMsgSaveOutsideGarment = 181 /* save the changes to a file outside it? */
};

/* The pattern window that shows the article's file, opening it hidden when none does; nil when
   it cannot be reached (the reason shown). *wasOpen (cleared by the caller) is set to 1 when the
   window existed already. */
WindowPtr getArticleWindow(ArticleRec **article, int *wasOpen);
/* The article's pattern (by its id, else by its name, when its id is then kept and the garment
   saved), or nil; *window the window or nil. A window opened here is shown in front. */
PatRec **getArticlePat(ArticleRec **article, WindowPtr *window, int *wasOpen);
/* The pattern of the article at row, selected and scrolled into view in its window in front:
   1 when shown. */
int openArticleFile(short row);
/* Every article's pattern window, shown and brought to the front in turn. */
void showAllArticlePats(void);
/* Calls visit(window, pat) for every article of the garment whose pattern and window can be
   reached, in chain order (articles that cannot be reached are skipped; their reason was
   shown). */
template <typename Visit>
void forEachArticlePat(GarmentRec **garment, Visit visit) {
  if (!garment) return;
  for (ArticleRec **a = (*garment)->articles; a; a = (*a)->next) {
    WindowPtr window = nullptr;
    int wasOpen = 0;
    PatRec **pat = getArticlePat(a, &window, &wasOpen);
    if (pat && window) visit(window, pat);
  }
}

/* Entry 6 of string list 1004, then " 'path'". */
void makeQuotedPathMsg(ConstStringPtr path, StringPtr out);
/* Forgets which outside files the user agreed to open (a new session). */
void forgetConfirmedArticlePaths(void);
/* Whether the host path (canonical) lies in the current garment's folder tree or was agreed to;
   asks otherwise. */
int articlePathAllowed(const char *path);
/* Whether the document's file may be written by a garment-wide change: inside the garment's
   folder tree, or agreed to by the user, for opening or for saving (asked once per file). */
int articleDocSaveAllowed(PatDoc **doc);

#endif
