/*
 * cutlineswap.cpp: the sew-line and cut-line exchange (see cutlineswap.h).
 */
#include "geometry/cutlineswap.h"

#include "patmodel/imageobj.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"

int swapSewCutLines(PatRec **pat) {
  PatRec *p = *pat;
  VertexRec *ring = p->outline;
  p->outline = p->cutLine;
  p->cutLine = ring;
  DartRec *darts = p->darts;
  p->darts = p->cutDarts;
  p->cutDarts = darts;
  retransformPatImages(pat);
  return 1;
}

VertexRec *computeCutLineFor(PatRec **, VertexRec *, VertexRec *, DartRec **darts) {
  if (darts) *darts = nullptr;
  internalMessageC("computeCutLineFor: cut lines cannot be built yet");
  return nullptr;
}
