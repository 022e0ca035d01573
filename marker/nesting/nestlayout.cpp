/*
 * nestlayout.cpp: the layout check of a marker's placed pieces (nestcommand.h) and the outline
 * points it and the request take (nestpolygons.h), apart from the command and the request so
 * that whatever reads a marker can check it without the nesting run.
 */
#include <vector>

#include "marker/model/mrkdoc.h"
#include "marker/model/piecepoly.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/nesting/nestcommand.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestpolygons.h"

const DPoint *nestOutlinePoints(PatInstance **piece, int32_t *count) {
  *count = 0;
  PieceOutlineRec **o = piece ? (*piece)->outline : nullptr;
  if (!o || !outlineHoldsData(o) || !(*o)->main) return nullptr;
  const PiecePolyRec *poly = (*o)->main;
  const DPoint *pts = polyPoints(poly);
  if (!pts || poly->count < 1) return nullptr;
  int32_t n = poly->count;
  /* Point n repeats point 0 on a closed polygon; the engine closes it itself. */
  if (pts[n].x != pts[0].x || pts[n].y != pts[0].y) n++;
  *count = n;
  return pts;
}

int32_t nestVertexCount(PatInstance **piece) {
  int32_t n = 0;
  nestOutlinePoints(piece, &n);
  return n;
}

double nestFabricWidth(MrkDoc **doc) {
  return doc && (*doc)->params ? (*(*doc)->params)->fabricWidth / 10.0 : 0.0;
}

LayoutReport checkMarkerLayout(MrkDoc **doc) {
  std::vector<std::vector<double>> points;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextVisPatInstance(&cur)) {
    int32_t n = 0;
    const DPoint *pts = nestOutlinePoints(p, &n);
    std::vector<double> poly;
    for (int32_t k = 0; pts && k < n; k++) {
      poly.push_back(((*p)->position.x + pts[k].x) / kNestCoordFactor);
      poly.push_back(((*p)->position.y + pts[k].y) / kNestCoordFactor);
    }
    points.push_back(std::move(poly));
  }
  const size_t n = points.size();
  std::vector<const double *> polys(n);
  std::vector<int32_t> counts(n), placed(n, 1);
  std::vector<double> zero(n, 0.0);
  for (size_t i = 0; i < n; i++) {
    polys[i] = points[i].data();
    counts[i] = (int32_t)(points[i].size() / 2);
  }
  const LayoutInput in{polys.data(), counts.data(), (int32_t)n, placed.data(), zero.data(),
                       zero.data(), zero.data(), nullptr, nestFabricWidth(doc)};
  return checkLayout(in);
}

int markerLayoutLegal(MrkDoc **doc) { return checkMarkerLayout(doc).legal() ? 1 : 0; }
