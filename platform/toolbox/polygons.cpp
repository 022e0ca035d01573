/*
 * polygons.cpp: polygon records, their recording from line drawing, and drawing them.
 *
 * Owns the polygon handle's layout (polygons.h). The points are added by traceLine
 * (regions.cpp), which serves both recordings; the spans come from shapes.cpp.
 */
#include <algorithm>
#include <cstddef>

#include "platform/base/checks.h"
#include "platform/toolbox/drawingInt.h"
#include "platform/toolbox/memory.h"

namespace {

// Keeps polygon records consistent while they are recorded, moved and drawn. OpenPoly hangs an
// empty record on the current port and hides the pen; lines drawn meanwhile add vertices, and
// ClosePoly recomputes the head and shows the pen again. The vertex count comes from the handle's
// size, not from a stored field, so the head must be refreshed whenever points change. The five
// drawing calls share one routine that treats framing as pen lines and the other verbs as filled
// spans.
const Size kPolyHead = (Size)offsetof(MacPolygon, polyPoints);

void refreshPolyHead(PolyHandle poly) {
  long n = tbPolyPointCount(poly);
  MacPolygon &p = **poly;
  // Three points give 10 + 12 = 22. The field wraps at 65536, so 16384 points store 10 again;
  // counting by handle size is unaffected.
  p.polySize = (unsigned short)(kPolyHead + 4 * n);
  if (n == 0) {
    p.polyBBox = Rect{0, 0, 0, 0};
    return;
  }
  Rect b = {p.polyPoints[0].v, p.polyPoints[0].h, p.polyPoints[0].v, p.polyPoints[0].h};
  for (long i = 1; i < n; i++) {
    b.top = std::min(b.top, p.polyPoints[i].v);
    b.bottom = std::max(b.bottom, p.polyPoints[i].v);
    b.left = std::min(b.left, p.polyPoints[i].h);
    b.right = std::max(b.right, p.polyPoints[i].h);
  }
  p.polyBBox = b;
}

void drawPoly(PolyHandle poly, tb::Verb eVerb, const Pattern *pat) {
  long n = tbPolyPointCount(poly);
  if (n == 0) return;
  GrafPtr port = tb::curPort();
  // The picture gets the polygon as a whole, before any of its lines are drawn.
  tb::picRecPoly(port, eVerb, poly, pat);
  if (eVerb == tb::Verb::frame) {
    /* the pen's lines, without moving the pen; region and polygon recordings see them */
    Point saved = port->pnLoc;
    MoveTo((*poly)->polyPoints[0].h, (*poly)->polyPoints[0].v);
    // The recorder is taken off the port while the lines run and put back afterwards; otherwise
    // each LineTo could add a line to the picture as well.
    tb::PicRecorder *pPic = port->state ? port->state->pPic : nullptr;
    if (port->state) port->state->pPic = nullptr;   /* recorded once, as a polygon */
    for (long i = 1; i < n; i++) LineTo((*poly)->polyPoints[i].h, (*poly)->polyPoints[i].v);
    if (port->state) port->state->pPic = pPic;
    port->pnLoc = saved;
    return;
  }
  std::vector<tb::Path> aPath(1, tb::Path((*poly)->polyPoints, (*poly)->polyPoints + n));
  tb::drawVerb(port, eVerb, pat,
               [&](tb::SpanSink &sink, bool, int, int) { tb::spansPaths(aPath, sink); });
}

}  // namespace

extern "C" PolyHandle OpenPoly(void) {
  GrafPtr port = tb::curPort();
  tb::TbPortState &st = tb::portState(port);
  Handle h = NewHandleClear(kPolyHead);
  if (!h) {
    tb::setQDError(memFullErr);
    return nullptr;
  }
  auto poly = reinterpret_cast<PolyHandle>(h);
  refreshPolyHead(poly);
  // The new record is allocated before the old recording is closed, so running out of memory
  // leaves that recording going. ClosePoly's ShowPen also balances the earlier HidePen before the
  // next one.
  if (st.hPolyOpen) ClosePoly();
  st.hPolyOpen = poly;
  HidePen();
  return poly;
}

extern "C" void ClosePoly(void) {
  GrafPtr port = tb::curPort();
  tb::TbPortState &st = tb::portState(port);
  if (!st.hPolyOpen) return;
  refreshPolyHead(st.hPolyOpen);
  st.hPolyOpen = nullptr;
  ShowPen();
}

extern "C" void KillPoly(PolyHandle poly) {
  if (!poly) return;
  GrafPtr port = tb::curPort();
  // Disposing of the polygon being recorded ends the recording first, so the port keeps no
  // dangling handle and the pen is shown again.
  if (port->state && port->state->hPolyOpen == poly) ClosePoly();
  DisposeHandle(reinterpret_cast<Handle>(poly));
}

extern "C" long tbPolyPointCount(PolyHandle poly) {
  if (!poly || !*poly) return 0;
  Size sz = GetHandleSize(reinterpret_cast<Handle>(poly));
  return sz < kPolyHead ? 0 : (long)((sz - kPolyHead) / (Size)sizeof(Point));
}

extern "C" void OffsetPoly(PolyHandle poly, short dh, short dv) {
  long n = tbPolyPointCount(poly);
  if (n == 0) return;
  for (long i = 0; i < n; i++) {
    Point &p = (*poly)->polyPoints[i];
    p.h = tb::clamp16((long)p.h + dh);
    p.v = tb::clamp16((long)p.v + dv);
  }
  // Points are clamped one by one, so the shape can flatten at the limit; the box is recomputed
  // from them rather than shifted.
  refreshPolyHead(poly);
}

extern "C" void GetPolyBounds(PolyHandle poly, Rect *bounds) {
  if (!bounds) return;
  *bounds = (poly && *poly) ? (*poly)->polyBBox : Rect{0, 0, 0, 0};
}

extern "C" void FramePoly(PolyHandle poly) { drawPoly(poly, tb::Verb::frame, nullptr); }
extern "C" void PaintPoly(PolyHandle poly) { drawPoly(poly, tb::Verb::paint, nullptr); }
extern "C" void ErasePoly(PolyHandle poly) { drawPoly(poly, tb::Verb::erase, nullptr); }
extern "C" void InvertPoly(PolyHandle poly) { drawPoly(poly, tb::Verb::invert, nullptr); }
extern "C" void FillPoly(PolyHandle poly, const Pattern *pat) { drawPoly(poly, tb::Verb::fill, pat); }
