/*
 * unhilite.cpp: taking highlights off together with the selection (see selection.h).
 */
#include "design/tools/selection.h"

#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "services/ui/strutils.h"
#include "shell/windows/scrollbars.h"

// Takes highlights off and deselects what carried them. Each mark is drawn a second time while its
// object is still selected, and only then is the object deselected. The second routine runs the
// first for annotations, images and construction lines, then handles the vertices and inner points
// of patterns that are not selected as a whole.
void unhiliteObjects(PatDoc **doc) {
  if (doc == nullptr) return;
  const bool annots = isKindSelected(kKindAnnot), images = isKindSelected(kKindImage),
             lines = isKindSelected(kKindConstrLine);
  if (!annots && !images && !lines) return;
  GrafPtr port = tbCurrentPort();
  Rect bounds = {0, 0, 0, 0};
  if (port != nullptr) GetPortBounds(port, &bounds);
  const bool atZero = port != nullptr && bounds.left == 0 && bounds.top == 0;
  // A port at origin (0, 0) is scrolled for the drawing and put back at the end; any other origin
  // is kept as the caller set it.
  if (atZero && gCurPatWindow != nullptr) setOriginFromScroll(gCurPatWindow);
  DocObjLists *l = *(*doc)->objLists;
  if (annots) {
    hiliteSelAnnots(l->annots);
    deselectAllAnnots(doc, 1);
  }
  if (images) {
    hiliteSelImages(l->images);
    deselectAllImages(doc, 1);
  }
  if (lines) {
    hiliteSelConstrLines(l->constrLines);
    deselectAllConstrLines(doc, 1);
  }
  if (atZero && port != nullptr) {
    SetOrigin(0, 0);
    // Read again because SetOrigin changes the coordinates of the port's bounds.
    GetPortBounds(port, &bounds);
    ClipRect(&bounds);
  }
}

void unhilitePartSelection(PatDoc **doc) {
  unhiliteObjects(doc);
  if (doc == nullptr || (!isKindSelected(kKindVertex) && !isKindSelected(kKindInnerPoint))) return;
  for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) {
    if (isPatSelected(p, 1)) continue;
    int32_t x, y;
    modelToViewInts((*p)->pendingOffset.x, (*p)->pendingOffset.y, &x, &y);
    /* Beyond the 16-bit range no handle can be on screen: only the deselection. */
    const bool reach = x >= -32767 && x <= 32767 && y >= -32767 && y <= 32767;
    // Vertex positions lack the pattern's pending offset, so the origin moves the opposite way:
    // with x = 40 it shifts by -40 and the handles land 40 pixels further right.
    if (reach) shiftOrigin((short)-x, (short)-y);
    auto drop = [&](VertexRec *n) {
      if (!isVertexSelected(n, 1)) return;
      if (reach) drawVertexHandle(n);
      deselectVertex(n, 1);
    };
    for (VertexRec *n = (*p)->outline; n != nullptr; n = nextVertex(n, p)) drop(n);
    for (VertexRec *n = (*p)->innerPoints; n != nullptr; n = nextPatPoint(n, p)) drop(n);
    if (reach) shiftOrigin((short)x, (short)y);
  }
  invalSelSummary();
}
