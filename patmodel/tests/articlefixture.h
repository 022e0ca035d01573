/*
 * articlefixture.h: articles of the current garment for the tests of the garment services.
 */
#ifndef VESTAMO_PATMODEL_TESTS_ARTICLEFIXTURE_H
#define VESTAMO_PATMODEL_TESTS_ARTICLEFIXTURE_H

#include <string.h>

#include "patmodel/garment.h"
#include "platform/toolbox/memory.h"

/* A new article named name appended to the current garment and counted. */
inline ArticleRec **addTestArticle(const char *name) {
  ArticleRec **a = newArticle();
  DisposePtr((*a)->name);
  (*a)->name = NewPtr((Size)strlen(name) + 1);
  strcpy((*a)->name, name);
  GarmentRec *g = *gCurGarment;
  if (g->articleCount == 0) g->articles = a;
  else (*getArticleFromIndex(g->articleCount - 1, gCurGarment))->next = a;
  g->articleCount++;
  return a;
}

#endif
