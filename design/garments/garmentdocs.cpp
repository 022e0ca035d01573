/*
 * garmentdocs.cpp: the garment's own pattern documents' patterns as its articles (see
 * garmentdocs.h).
 */
#include "design/garments/garmentdocs.h"

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/garmentadd.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "storage/commands/cmdhooks.h"
#include "storage/commands/garmentcmds.h"
#include "storage/files/fileinfo.h"

namespace {

/* The first pattern document and the garment it was made with. */
GarmentRec **gFirstDocGarment = nullptr;
PatDoc **gFirstDoc = nullptr;

void (*gDisposePWindow)(WindowPtr window) = nullptr;

bool namesDocFile(GarmentRec **garment, PatDoc **doc) {
  for (ArticleRec **a = (*garment)->articles; a; a = (*a)->next)
    if (equalFileInfo((*a)->fileInfo, (*doc)->fileInfo)) return true;
  return false;
}

bool isGarmentsOwnDoc(PatDoc **doc) {
  if (!gCurGarment) return false;
  if (doc == gFirstDoc && gFirstDocGarment == gCurGarment) return true;
  return namesDocFile(gCurGarment, doc);
}

void disposePWindowForgettingFirstDoc(WindowPtr window) {
  if (gFirstDoc && docOfPWindow(window) == gFirstDoc) {
    gFirstDoc = nullptr;
    gFirstDocGarment = nullptr;
  }
  gDisposePWindow(window);
}

}  // namespace

void noteGarmentFirstDoc(void) {
  gFirstDoc = gCurPatDoc;
  gFirstDocGarment = gFirstDoc ? gCurGarment : nullptr;
}

void addSavedDocPatsToGarment(PatDoc **doc) {
  if (!doc || !isGarmentsOwnDoc(doc)) return;
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = doc;
  gStopAddingPats = 0;
  int added = 0;
  for (PatRec **p = (*doc)->firstPat; p && !gStopAddingPats; p = (*p)->next) {
    if ((*p)->attrs & (kAttrLinkedCopy | kAttrOpen)) continue;
    if (!(*p)->name || !(*p)->name[0]) continue;
    if (findArticleByName((*p)->name, (*gCurGarment)->articles)) continue;
    if (addPatAsArticle(p, 1, 1)) added = 1;
  }
  gCurPatDoc = saved;
  if (added) saveGarmentFile();
}

void installGarmentDocHooks(void) {
  gDocCmdHooks.patDocSaved = addSavedDocPatsToGarment;
  gDisposePWindow = gDocCmdHooks.disposePWindow;
  gDocCmdHooks.disposePWindow = disposePWindowForgettingFirstDoc;
}
