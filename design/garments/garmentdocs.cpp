/*
 * garmentdocs.cpp: the garment's own pattern documents' patterns as its articles (see
 * garmentdocs.h).
 */
#include "design/garments/garmentdocs.h"

#include <string>
#include <unordered_set>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/garmentadd.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "storage/commands/cmdhooks.h"
#include "storage/commands/garmentcmds.h"

namespace {

/* The first pattern document and the garment it was made with. */
GarmentRec **gFirstDocGarment = nullptr;
PatDoc **gFirstDoc = nullptr;

void (*gDisposePWindow)(WindowPtr window) = nullptr;

bool isGarmentsOwnDoc(PatDoc **doc) {
  return gCurGarment && doc == gFirstDoc && gFirstDocGarment == gCurGarment;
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
  /* The articles' names in a set, and the additions as one run: a document of thousands of
     patterns is not compared with every article for each of them. */
  std::unordered_set<std::string> names;
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next)
    if ((*a)->name) names.insert((*a)->name);
  beginGarmentAddRun();
  for (PatRec **p = (*doc)->firstPat; p && !gStopAddingPats; p = (*p)->next) {
    if ((*p)->attrs & (kAttrLinkedCopy | kAttrOpen | kAttrLocked)) continue;
    /* Deleted and hidden patterns (the size twins an import hides behind each piece) are no
       articles, as the import's own garment leaves them out. */
    if (!isPatVisible(p)) continue;
    if (!(*p)->name || !(*p)->name[0]) continue;
    if (names.count((*p)->name)) continue;
    if (addPatAsArticle(p, 1, 1)) {
      added = 1;
      names.insert((*p)->name);
    }
  }
  endGarmentAddRun();
  gCurPatDoc = saved;
  if (added) saveGarmentFile();
}

void installGarmentDocHooks(void) {
  gDocCmdHooks.patDocSaved = addSavedDocPatsToGarment;
  gDisposePWindow = gDocCmdHooks.disposePWindow;
  gDocCmdHooks.disposePWindow = disposePWindowForgettingFirstDoc;
}
