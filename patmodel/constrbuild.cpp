/*
 * constrbuild.cpp: adding construction lines to a pattern document (see constrbuild.h).
 */
#include "patmodel/constrbuild.h"

#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/lines.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patview.h"

// Every builder below ends here. The coefficients mean a*x + b*y + c = 0 and are passed on as
// given, so a caller with unnormalised ones must normalise them first. Linking comes last, so a
// failed allocation leaves the list as it was.
int addConstrLine(PatDoc **doc, double a, double b, double c) {
  if (doc == nullptr || (*doc)->objLists == nullptr) return 0;
  ConstrLineRec *line = newConstrLine(a, b, c);  /* a failure sets the out-of-memory flag */
  if (line == nullptr) return 0;
  line->flags &= (uint16_t)~(kObjSel1 | kObjSel2);
  DocObjLists *lists = *(*doc)->objLists;
  line->next = lists->constrLines;
  lists->constrLines = line;
  return 1;
}

int addConstrLineThroughPts(PatDoc **doc, DPoint p0, DPoint p1) {
  if (isNearDPt(p0, p1, 0.0001)) return 0;
  double a, b, c;
  if (!normLineFromPts(p0, p1, &a, &b, &c)) return 0;
  return addConstrLine(doc, a, b, c);
}

// For p.y = 40 the line is (0, 1, -40), that is y - 40 = 0.
int addHorizConstrLine(PatDoc **doc, DPoint p) { return addConstrLine(doc, 0.0, 1.0, -p.y); }

int addVertConstrLine(PatDoc **doc, DPoint p) { return addConstrLine(doc, 1.0, 0.0, -p.x); }

int addPerpToConstrLine(PatDoc **doc, DPoint p, const ConstrLineRec *line) {
  if (line == nullptr) return 0;
  double a, b, c;
  // The normal (a, b) of the given line serves as the new line's direction: for (0, 1, -40) that
  // is (0, 1), a vertical through p.
  if (!lineEqFromPtDir(p, line->a, line->b, &a, &b, &c)) return 0;
  return addConstrLine(doc, a, b, c);
}

int addPerpToEdgeLine(PatDoc **doc, DPoint p, const EdgeRec *edge) {
  if (edge == nullptr) return 0;
  double a, b, c;
  if (!edgePerpLineAt(p, edge, &a, &b, &c, 1)) return 0;
  return addConstrLine(doc, a, b, c);
}

int addEdgeTangentLine(PatDoc **doc, DPoint p, const EdgeRec *edge) {
  if (edge == nullptr) return 0;
  DPoint off = {0.0, 0.0};
  getPatPendingOffset(edge->owner, &off);
  // The projection works without the pending translation, so p is shifted back for it and the foot
  // shifted forward again: with an offset of (10, 0), p = (110, 50) is projected as (100, 50).
  DPoint local = makeDPt(p.x - off.x, p.y - off.y);
  double fx, fy, param;
  if (!projectPtOnEdge(local, edge, &fx, &fy, &param)) return 0;
  DPoint foot = makeDPt(fx + off.x, fy + off.y);
  double a, b, c;
  if (!edgePerpLineAt(foot, edge, &a, &b, &c, 0)) return 0;
  return addConstrLine(doc, a, b, c);
}
