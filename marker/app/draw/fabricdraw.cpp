/*
 * fabricdraw.cpp: the fabric area and the guide lines of the marker pane. Leaves the pieces to
 * piecedraw.cpp and the order of the layers to mrkdraw.cpp.
 */
#include "marker/app/draw/fabricdraw.h"

#include <math.h>
#include <string.h>

#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/queries.h"
#include "output/draw/drawglobals.h"
#include "patmodel/textstate.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "services/util/numbertext.h"

namespace {

/* More lines than a pane of 32767 pixels can show: a repeat far below a pixel stops here. */
constexpr long kMaxRepeatLines = 40000;

constexpr double kSubTol = 0.0001;

double curScale(MrkDoc **doc) { return (*(*(*doc)->patDoc)->state)->scale; }

short clampShort(double v) {
  if (v > 32767) return 32767;
  if (v < -32767) return -32767;
  return (short)v;
}

short roundShort(double v) { return clampShort((double)nint(v)); }

void paintBand(short left, short top, short right, short bottom) {
  Rect r = {top, left, bottom, right};
  PaintRect(&r);
}

void fabricGuideRect(MrkDoc **doc, double *x0, double *y0, double *x1, double *y1) {
  const MrkDRect &f = (*(*doc)->options)->fabricRect;
  const double s = curScale(doc);
  *x0 = 0;
  *y0 = 0;
  *x1 = f.right * s;
  *y1 = f.bottom * s;
}

/* The sub-offsets that are drawn: not zero, not the repeat, not an earlier one. */
int usedSubOffsets(const double sub[4], double repeat, bool used[4]) {
  int n = 0;
  for (int j = 0; j < 4; j++) {
    used[j] = fabs(sub[j]) >= kSubTol && fabs(sub[j] - repeat) >= kSubTol;
    for (int i = 0; i < j && used[j]; i++) used[j] = fabs(sub[j] - sub[i]) >= kSubTol;
    n += used[j];
  }
  return n;
}

/* Lines across the fabric at every repeat from the offset up to the limit (pixels along the
   axis); along the length (alongX) or across the width. */
void drawRepeatLines(double repeat, double offset, const double sub[4], double divisor, double s,
                     double limit, bool alongX, const Rect &f) {
  static const int32_t kSubColors[4] = {kMrkDarkGreen, kMrkOrange, kMrkViolet, kMrkRose};
  const double step = repeat / divisor * s;
  const long off = nint(offset / divisor * s);
  bool used[4];
  usedSubOffsets(sub, repeat, used);
  auto line = [&](double at) {
    const short a = clampShort(at);
    if (alongX) {
      MoveTo(a, f.top);
      LineTo(a, (short)(f.bottom - 1));
    } else {
      MoveTo(f.left, a);
      LineTo((short)(f.right - 1), a);
    }
  };
  const long start = alongX ? f.left : f.top;
  for (long k = 0; k < kMaxRepeatLines; k++) {
    const double x = (double)(start + off + nint((double)k * step));
    if (!(x < limit)) break;
    line(x);
    for (int j = 0; j < 4; j++) {
      if (!used[j]) continue;
      const double at = x + sub[j] / divisor * s;
      if (!(at < limit)) continue;
      setColorIndex(kSubColors[j]);
      line(trunc(at));
      restoreForeColor();
    }
  }
}

}  // namespace

void (*gMrkGuideViewRect)(MrkDoc **, double *, double *, double *, double *) = fabricGuideRect;

void defaultFabricDivisions(MrkDoc **doc, MrkFabricDivisions *out) {
  memset(out, 0, sizeof *out);
  const MrkParamRec *p = *(*doc)->params;
  out->hRepeatOn = p->matchX;
  out->vRepeatOn = p->matchY;
  out->hRepeat = p->stripeRepeatX;
  out->vRepeat = p->stripeRepeatY;
  out->hOffset = p->stripeStartX;
  out->vOffset = p->stripeStartY;
  out->centreLine = p->halfWidth;
  /* The lanes and bands of the width dialogs: lane bounds and half gap, band centres and
     widths, all centimetres. */
  out->laneCount = p->layerCount;
  out->laneHalfGap = p->laneValue;
  out->bandCount = p->bandCount;
  for (int i = 0; i < 5; i++) {
    out->laneBounds[i] = p->lanePositions[i];
    out->bandCentres[i] = p->bandPositions[i];
    out->bandWidths[i] = p->bandValues[i];
  }
}

bool isGuideLineShown(GuideLineRec **line) {
  return ((*line)->flags & kGuideEnd) || !((*line)->flags & kGuideHidden);
}

void drawFabricArea(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return;
  const MrkOptionRec *o = *(*doc)->options;
  const MrkParamRec *p = *(*doc)->params;
  const uint32_t options = o->flags;
  const double s = curScale(doc);
  MrkFabricDivisions div;
  gMrkDrawHooks.fabricDivisions(doc, &div);

  /* 1. The fabric rectangle */
  Rect f = {0, 0, roundShort(o->fabricRect.bottom * s + 1), roundShort(o->fabricRect.right * s)};
  Rect inner = f;
  InsetRect(&inner, 1, 1);
  EraseRect(&inner);
  if (!(options & (kMrkShowFilled | kMrkShowPlain))) {
    /* In outline mode the fabric is a light colour, so white outlines of the selection show. */
    setColorIndex(kMrkPaleGrey1);
    PaintRect(&f);
    restoreForeColor();
  }
  /* 2. Lanes */
  if (div.laneCount > 1) {
    const short g = (short)(5 * div.laneHalfGap * s);
    double start = 0;
    for (int32_t i = 0; i < div.laneCount; i++) {
      const bool last = i == div.laneCount - 1;
      const double end = last ? o->fabricRect.bottom : 5 * div.laneBounds[i < 5 ? i : 4];
      short top = clampShort(start * s), bottom = clampShort(end * s);
      if (i) top = (short)(top + g);
      if (!last) bottom = (short)(bottom - g);
      applyColorIndex((i % 2) ? kMrkWhite : kMrkPaleGrey2);
      paintBand(f.left, top, f.right, bottom);
      if (!last) {
        applyColorIndex(kMrkPaleGrey1);
        paintBand(f.left, bottom, f.right, (short)(bottom + 2 * g));
      }
      start = end;
      applyColorIndex(kMrkBlack);
      PenNormal();
    }
  }
  /* 3. Centre band */
  if (p->fabricLayout == 0 && div.centreBandWidth > 0) {
    const double c = div.centreLine / 10 * 5, h = div.centreBandWidth / 10 * 5 / 2;
    applyColorIndex(kMrkLightGrey);
    paintBand(0, clampShort((c - h) * s), f.right, clampShort((c + h) * s));
    applyColorIndex(kMrkBlack);
  }
  /* 4. Bands */
  for (int32_t k = 0; k < div.bandCount && k < 5; k++) {
    const double c = 5 * div.bandCentres[k], h = 5 * div.bandWidths[k] / 2;
    applyColorIndex(kMrkLightGrey);
    paintBand(0, clampShort((c - h) * s), f.right, clampShort((c + h) * s));
    applyColorIndex(kMrkGreen);
    MoveTo(0, clampShort(c * s));
    LineTo(f.right, clampShort(c * s));
    applyColorIndex(kMrkBlack);
  }
  /* 5. Repeat lines */
  if (options & kMrkShowRepeats) {
    const double divisor = p->mmPerUnit ? (double)p->mmPerUnit : 1.0;
    if (div.hRepeatOn && div.hRepeat > 0) {
      int32_t oh = 0, ov = 0;
      gMarkerQueryHooks.getMarkerOrigin(nullptr, &oh, &ov);
      double limit = o->paneRect.right + oh;
      if (o->fabricRect.right * s < limit) limit = o->fabricRect.right * s;
      drawRepeatLines(div.hRepeat, div.hOffset, div.hSub, divisor, s, limit, true, f);
    }
    if (div.vRepeatOn && div.vRepeat > 0)
      drawRepeatLines(div.vRepeat, div.vOffset, div.vSub, divisor, s,
                      f.top + p->fabricWidth / divisor * s, false, f);
    PenNormal();
  }
  /* 6. Frame */
  if (options & (kMrkShowFilled | kMrkShowPlain)) FrameRect(&f);
  /* 7. Fold edges */
  if (p->fabricLayout != 0) {
    setColorIndex(kMrkBlue);
    PenSize(2, 2);
    Pattern dk;
    GetQDGlobalsDarkGray(&dk);
    PenPat(&dk);
    if (p->fabricLayout == 1 || p->fabricLayout == 3) {
      MoveTo(f.left, (short)(f.top - 2));
      LineTo((short)(f.right - 2), (short)(f.top - 2));
    }
    if (p->fabricLayout == 2 || p->fabricLayout == 3) {
      MoveTo(f.left, f.bottom);
      LineTo((short)(f.right - 2), f.bottom);
    }
    PenNormal();
    restoreForeColor();
  }
  /* 8. End line */
  if (!(options & kMrkEndByGuideLine)) {
    PenSize(2, 1);
    const short h = roundShort(o->markerLength * s);
    MoveTo(h, f.top);
    LineTo(h, (short)(f.bottom - 1));
    PenNormal();
  }
}

void drawGuideLine(GuideLineRec **line, MrkDoc **marker) {
  if (!isGuideLineShown(line)) return;
  const uint8_t flags = (*line)->flags;
  const double s = curScale(marker);
  const uint32_t options = (*(*marker)->options)->flags;
  if ((flags & kGuideEnd) || (flags & kGuideSplit)) PenSize(2, 1);
  if (flags & kGuideSelected) setColorIndex(kMrkYellow);
  else if (flags & kGuideEnd) setColorIndex(kMrkBlack);
  else if (flags & kGuideSplit) setColorIndex(kMrkRose);
  else setColorIndex(kMrkLightBlue);
  const short p = roundShort((*line)->position * s);
  double x0, y0, x1, y1;
  gMrkGuideViewRect(marker, &x0, &y0, &x1, &y1);
  const bool along = (flags & kGuideAlong) != 0;
  Point end;
  if (!along) {
    MoveTo(p, roundShort(y0 + 1));
    end = {roundShort(y1 - 1), p};
  } else {
    MoveTo(roundShort(x1 - 1), p);
    end = {p, roundShort(x0 + 1)};
  }
  LineTo(end.h, end.v);
  PenNormal();
  restoreForeColor();
  if (options & kMrkShowGuidePos) {
    TextStateRec saved;
    saveTextState(&saved);
    TextFont(gLabelFont);
    TextSize(gLabelSizeLarge);
    TextFace(bold);
    unsigned char text[256];
    inchesToText((*line)->position / 5, text, 52);
    MoveTo(end.h, end.v);
    if (along) Move(0, -3);
    Move(3, 0);
    DrawString(text);
    restoreTextState(&saved);
  }
  if ((flags & kGuideSplit) && !along) {
    double m = 0;
    if (gMrkDrawHooks.getLengthMarkerPos(line, marker, &m)) {
      const short h = roundShort(m * s);
      setColorIndex(kMrkBlue);
      PenSize(2, 1);
      MoveTo(h, roundShort(y0 + 1));
      LineTo(h, roundShort(y1 - 1));
      PenNormal();
      const short top = roundShort(y0 + 1 - 16), bottom = roundShort(y0 + 1 - 6);
      Rect box = {top, h < p ? h : p, bottom, h < p ? p : h};
      FrameRect(&box);
      MoveTo(box.left, box.top);
      LineTo(box.right, box.bottom);
      MoveTo(box.left, box.bottom);
      LineTo(box.right, box.top);
      restoreForeColor();
      const double side = gMrkDrawHooks.lengthMarkerSideWidth(marker);
      if (side > 0.0001) {
        const short w = roundShort(5 * side * s);
        setColorIndex(kMrkLightBlue);
        Rect l = {box.top, (short)(box.left - w), (short)(box.bottom + 1), box.left};
        Rect r = {box.top, box.right, (short)(box.bottom + 1), (short)(box.right + w)};
        FrameRect(&l);
        FrameRect(&r);
        restoreForeColor();
      }
    }
  }
}
