/*
 * articlerename.cpp: article renaming after Undo (see articlerename.h).
 */
#include "design/garments/articlerename.h"

#include "design/garments/articles.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"

// Walks the current document's patterns to the first selected one and hands its id, file and name
// to renameArticleById, stopping there even when that pattern has no name.
void renameArticlesAfterUndo(void) {
  if (!gCurPatDoc || !gCurGarment) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatSelected(p, 1)) continue;
    if ((*p)->name) renameArticleById((*p)->id, &(*gCurPatDoc)->fileInfo, (*p)->name);
    return;
  }
}
