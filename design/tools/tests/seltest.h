// Fixture of the selection tests: the drawing fixture's current document and offscreen port
// (highlights are toggled into it), the headless display for the keyboard and button state,
// and helpers that build patterns with regions, annotations and construction lines.
#ifndef VESTAMO_DESIGN_TOOLS_TESTS_SELTEST_H
#define VESTAMO_DESIGN_TOOLS_TESTS_SELTEST_H

#include "output/draw/tests/drawtest.h"

#include "design/tools/selection.h"
#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "patmodel/annot.h"
#include "patmodel/objkinds.h"
#include "patmodel/patwalk.h"
#include "patmodel/split.h"
#include "platform/display/display.h"
#include "platform/display/headless.h"

class SelTest : public DrawTest {
 protected:
  static void SetUpTestSuite() {
    DrawTest::SetUpTestSuite();
    displayStart();
  }
  void SetUp() override {
    DrawTest::SetUp();
    headlessReset();
    FlushEvents(everyEvent, 0);
    invalSelSummary();
  }
  /* A square with its region built (so that it can be hit), nothing selected. */
  PatRec **box(double x, double y, double s) {
    PatRec **p = squareAt(x, y, s);
    makePatRgn(p);
    return p;
  }
  VertexRec *vtx(PatRec **p, long i) { return getNthNode((*p)->outline, i); }
  EdgeRec *edge(PatRec **p, long i) { return vtx(p, i)->outEdge; }
  AnnotRec *annotAt(short left, short top, short right, short bottom) {
    AnnotRec *a = newAnnot();
    SetRect(&a->textRect, left, top, right, bottom);
    addAnnotToDoc(gCurPatDoc, a);
    deselectAnnot(a, 1);
    return a;
  }
  ConstrLineRec *lineAdd(double a, double b, double c) {
    ConstrLineRec *l = newConstrLine(a, b, c);
    DocObjLists *lists = *(*gCurPatDoc)->objLists;
    l->next = lists->constrLines;
    lists->constrLines = l;
    l->flags &= (uint16_t)~kObjSel1;
    state()->dispA |= kDispAConstrLines;
    return l;
  }
  /* A straight split line from the middle of edge i to the middle of edge j. */
  void splitOf(PatRec **p, long i, long j, DPoint a, DPoint b) {
    Handle h = NewHandle(2 * sizeof(DPoint));
    ((DPoint *)*h)[0] = a;
    ((DPoint *)*h)[1] = b;
    newPatSplit(2, h, edge(p, i), edge(p, j), 0.5, 0.5);
    DisposeHandle(h);
    VertexRec *r = patSplitRing(p);
    r->flags &= (uint16_t)~kObjSel1;
    r->next->flags &= (uint16_t)~kObjSel1;
  }
  uint32_t summary() {
    computeSelSummary();
    return (uint32_t)state()->selSummary;
  }
  bool bit(int k) { return (summary() >> k) & 1u; }
};

#endif
