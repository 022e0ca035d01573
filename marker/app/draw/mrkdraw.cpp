/*
 * mrkdraw.cpp: the two layers of the marker pane, the direction pass and the visibility test,
 * with the default bodies of the shell services the drawing calls. Leaves one piece to
 * piecedraw.cpp, the fabric and guide lines to fabricdraw.cpp, direction marks and the cut
 * order to dirmarks.cpp.
 */
#include "marker/app/draw/mrkdraw.h"
#include "marker/app/shell/mrktools.h"

#include <stdio.h>

#include "marker/app/draw/dirmarks.h"
#include "marker/app/draw/fabricdraw.h"
#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/piecedraw.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/regions.h"
#include "services/util/hooktrace.h"

namespace {

int32_t noTool(void) {
  traceHookDefault("gMrkDrawHooks.currentTool");
  return 0;
}

short scrollValue(ControlHandle c) { return c ? GetControlValue(c) : 0; }

void originFromScrollBars(void) {
  traceHookDefault("gMrkDrawHooks.originFromScrollBars");
  if (!gCurMarker) return;
  const MrkStateRec *st = *(*(*gCurMarker)->patDoc)->state;
  const MrkDRect &pane = (*(*gCurMarker)->options)->paneRect;
  SetOrigin((short)(scrollValue(st->hScroll) - (short)pane.left),
            (short)(scrollValue(st->vScroll) - ((short)pane.top + 25)));
  Rect port;
  GetPortBounds(tbCurrentPort(), &port);
  ClipRect(&port);
}

int noLengthMarker(GuideLineRec **, MrkDoc **, double *pos) {
  *pos = 0;
  return 0;
}

double noSideWidth(MrkDoc **) { return 0; }

void decimalNumber(int32_t n, char *out, int outSize) {
  traceHookDefault("gMrkDrawHooks.decimalNumber");
  snprintf(out, (size_t)outSize, "%d", n);
}

void resetOriginAndClip(void) {
  SetOrigin(0, 0);
  Rect port;
  GetPortBounds(tbCurrentPort(), &port);
  ClipRect(&port);
}

bool setAsideGarment(PatInstance **piece) {
  MPieceRec **e = (*piece)->entry;
  MGarmentRec **g = e ? (*e)->garment : nullptr;
  return g && ((*g)->flags & kGarmentSetAside);
}

bool hasInnerOutline(PatInstance **piece) {
  PieceOutlineRec **o = (*piece)->outline;
  return o && outlineHoldsData(o) && (*o)->sew;
}

/* Every piece in list order 1 that passes the filter, drawn with the label font. */
template <typename Keep>
void drawPieces(MrkDoc **doc, Keep keep) {
  MrkCursor cursor = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &cursor); p;
       p = getNextPatInstance(&cursor)) {
    if (((*p)->flags & kInstHidden) || !keep(p) || !isPatInstanceVisible(p)) continue;
    drawPatInstance(p, doc, 1);
  }
}

void drawGuideLines(MrkDoc **doc, bool selected) {
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next)
    if ((((*g)->flags & kGuideSelected) != 0) == selected) drawGuideLine(g, doc);
}

bool guidesShown(MrkDoc **doc) {
  return ((*(*(*doc)->patDoc)->state)->flags & kMrkStateGuidesShown) != 0;
}

bool selectionEmpty(MrkDoc **doc) {
  MrkCursor cursor = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &cursor); p;
       p = getNextPatInstance(&cursor))
    if ((*p)->flags & kInstSelected) return false;
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next)
    if ((*g)->flags & kGuideSelected) return false;
  return true;
}

}  // namespace

MrkDrawHooks gMrkDrawHooks = {noTool,      originFromScrollBars, noLengthMarker, noSideWidth,
                              decimalNumber, defaultFabricDivisions};

long gMrkPiecesDrawn = 0;

uint32_t mrkOptionFlags(void) { return gCurMarker ? (*(*gCurMarker)->options)->flags : 0; }

int32_t mrkCurrentTool(void) { return gMrkDrawHooks.currentTool(); }

bool mrkHasNoVisiblePieces(MrkDoc **doc) {
  MrkCursor cursor = nullptr;
  return getFirstVisPatInstance(kOrderLeft, doc, &cursor) == nullptr;
}

bool isPatInstanceVisible(PatInstance **piece) {
  Point tl, br;
  modelToViewPt({(double)(*piece)->left, (double)(*piece)->top}, &tl);
  modelToViewPt({(double)(*piece)->right, (double)(*piece)->bottom}, &br);
  Rect r = {tl.v, tl.h, (short)(br.v < 32767 ? br.v + 1 : br.v),
            (short)(br.h < 32767 ? br.h + 1 : br.h)};
  RgnHandle vis = NewRgn();
  GetPortVisibleRegion(tbCurrentPort(), vis);
  const bool meets = RectInRgn(&r, vis);
  DisposeRgn(vis);
  return meets;
}

void drawMarkerBase(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return;
  Rect port;
  GetPortBounds(tbCurrentPort(), &port);
  const MrkDRect &pane = (*(*doc)->options)->paneRect;
  Rect r = {(short)pane.top, port.left, port.bottom, (short)pane.right};
  RGBColor back;
  GetBackColor(&back);
  RGBBackColor(&gPaneBackColor);
  EraseRect(&r);
  RGBBackColor(&back);

  gMrkDrawHooks.setOriginFromScroll();
  drawFabricArea();
  if (mrkHasNoVisiblePieces(doc) && !(*doc)->guides) {
    resetOriginAndClip();
    return;
  }
  auto unselected = [](PatInstance **p) { return !((*p)->flags & kInstSelected); };
  drawPieces(doc, [&](PatInstance **p) { return unselected(p) && setAsideGarment(p); });
  drawPieces(doc, [&](PatInstance **p) { return unselected(p) && hasInnerOutline(p); });
  drawPieces(doc, [&](PatInstance **p) {
    return unselected(p) && !hasInnerOutline(p) && !setAsideGarment(p);
  });
  if ((*doc)->guides && guidesShown(doc)) drawGuideLines(doc, false);
  if (mrkCurrentTool() == kToolCutOrder) drawCutOrder();
  drawDirectionPass(doc, 0);
  resetOriginAndClip();
}

void drawMarkerOverlay(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return;
  if ((mrkHasNoVisiblePieces(doc) || selectionEmpty(doc)) && !(*doc)->guides) return;
  gMrkDrawHooks.setOriginFromScroll();
  drawPieces(doc, [](PatInstance **p) { return ((*p)->flags & kInstSelected) != 0; });
  drawDirectionPass(doc, 1);
  if ((*doc)->guides && guidesShown(doc)) drawGuideLines(doc, true);
  resetOriginAndClip();
}

void drawDirectionPass(MrkDoc **marker, int selectedOnly) {
  if (!((*(*marker)->options)->flags & kMrkShowDirections)) return;
  MrkCursor cursor = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, marker, &cursor); p;
       p = getNextPatInstance(&cursor)) {
    if (((*p)->flags & kInstHidden) || !isPatInstanceVisible(p)) continue;
    if (selectedOnly && !((*p)->flags & kInstSelected)) continue;
    drawOutlineDirection(p);
  }
}
