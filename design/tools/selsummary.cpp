/*
 * selsummary.cpp: the menus' shorthands of the selection and the tool state (see selsummary.h).
 */
#include "design/tools/selsummary.h"

#include "storage/commands/autosave.h"

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "shell/windows/docwindows.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/windowinfo.h"
#include "design/tools/scrap.h"

unsigned char gSplineToggleState = 0;

int innerPointSelected(void) { return isKindSelected(3); }
int isAnyPatSelected(void) { return isKindSelected(11); }

int hasSelEdge(PatRec **pat, int32_t) {
  if (!pat || !(*pat)->outline) return 0;
  for (EdgeRec *e = (*pat)->outline->outEdge; e; e = nextEdge(e, pat))
    if (isEdgeVisible(e) && isEdgeSelected(e, 1)) return 1;
  return 0;
}

int scrapHasData(void) { return canPaste(); }

namespace {
PatDoc **docOfWindow(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  return info ? (*info)->doc : nullptr;
}
} // namespace

/* The read-out bar shows the changed mark: it is drawn again at the next update. */
static void invalEntryStrip(WindowPtr window) {
  InvalWindowRect(window, &gPWinRects[9]);
}

void setDocModified(WindowPtr window) {
  PatDoc **doc = docOfWindow(window);
  if (!doc || !(*doc)->state) return;
  (*(*doc)->state)->dispA |= kDispAModified;
  setNeedsAutosave(doc, 1);
  invalEntryStrip(window);
}


int isDocModified(WindowPtr window) {
  PatDoc **doc = docOfWindow(window);
  return doc && (*doc)->state && ((*(*doc)->state)->dispA & kDispAModified) != 0;
}

