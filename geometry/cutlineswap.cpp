/*
 * cutlineswap.cpp: the sew-line and cut-line exchange (see cutlineswap.h).
 */
#include "geometry/cutlineswap.h"

#include "geometry/vertex.h"
#include "patmodel/imageobj.h"
#include "patmodel/pattern.h"

int swapSewCutLines(PatRec **pat) {
  noteNodeOwnerSelected(pat);  /* the cut line's nodes may be selected */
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
