/*
 * controldraw.cpp: drawing of controls in their window's port, and the faces of buttons, boxes
 * and pop-ups that dialog items share with them.
 *
 * Looks: push buttons are rounded rectangles with a centred title, inverted while pressed;
 * check boxes a 12-pixel square crossed when on; radio buttons a 12-pixel circle with a dot;
 * pop-ups a framed box with a drop shadow, the chosen item's text and a small triangle; scroll
 * bars a frame with arrow boxes at the ends and a grey track with a white thumb, all white when
 * inactive or unable to move. Dimmed titles are grey.
 *
 * Values and geometry belong to controls.cpp.
 */
#include "platform/toolbox/controlsInt.h"

#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/menusInt.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/windowsInt.h"

using tbui::makeRect;
using tbui::rectEmpty;

namespace {

constexpr int kBoxSide = 12;   /* check box and radio button */

/* A triangle pointing up, down, left or right inside r, drawn as rows of lines. */
void drawArrow(const Rect &r, int dir /* 0 up, 1 down, 2 left, 3 right */) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; i++) {
    int along = dir == 0 || dir == 2 ? i : 3 - i;  /* row from the point outwards */
    if (dir <= 1) {
      MoveTo(static_cast<short>(cx - along), static_cast<short>(cy - 2 + i));
      LineTo(static_cast<short>(cx + along), static_cast<short>(cy - 2 + i));
    } else {
      MoveTo(static_cast<short>(cx - 2 + i), static_cast<short>(cy - along));
      LineTo(static_cast<short>(cx - 2 + i), static_cast<short>(cy + along));
    }
  }
}

void drawScrollBar(const ControlRecord *c) {
  tbui::ScrollLayout l = tbui::scrollLayout(c);
  bool bLive = c->max > c->min && c->hilite != kControlInactive;
  tbui::setInk(0xFFFFFF);
  PaintRect(&c->rBounds);
  tbui::setInk(0x000000);
  FrameRect(&c->rBounds);
  if (!bLive) return;
  Pattern grey;
  GetQDGlobalsGray(&grey);
  Rect track = tbui::insetRect(l.rTrack, 1, 1);
  if (l.bVertical) track = makeRect(l.rTrack.top, l.rTrack.left + 1, l.rTrack.bottom, l.rTrack.right - 1);
  else track = makeRect(l.rTrack.top + 1, l.rTrack.left, l.rTrack.bottom - 1, l.rTrack.right);
  tbui::setInk(0x000000);
  FillRect(&track, &grey);
  const Rect aArrow[2] = {l.rUp, l.rDown};
  const short aPart[2] = {inUpButton, inDownButton};
  for (int i = 0; i < 2; i++) {
    FrameRect(&aArrow[i]);
    drawArrow(aArrow[i], l.bVertical ? i : 2 + i);
    if (c->hilite == aPart[i]) {
      Rect inner = tbui::insetRect(aArrow[i], 1, 1);
      InvertRect(&inner);
    }
  }
  if (!rectEmpty(l.rThumb)) {
    tbui::setInk(0xFFFFFF);
    PaintRect(&l.rThumb);
    tbui::setInk(0x000000);
    FrameRect(&l.rThumb);
  }
}

} // namespace

namespace tbui {

void setInk(unsigned rgb) {
  RGBColor c{static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257),
             static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257),
             static_cast<unsigned short>((rgb & 0xFF) * 257)};
  RGBForeColor(&c);
}

NarrowedClip::NarrowedClip(const Rect &r) : saved_(NewRgn()) {
  GetClip(saved_);
  RgnHandle narrow = NewRgn();
  RectRgn(narrow, &r);
  SectRgn(narrow, saved_, narrow);
  SetClip(narrow);
  DisposeRgn(narrow);
}

NarrowedClip::~NarrowedClip() {
  SetClip(saved_);
  DisposeRgn(saved_);
}

void drawTextIn(const Rect &r, const std::string &text, bool bCentre, bool bDimmed, short font,
                short size) {
  TextFont(font);
  TextSize(size);
  TextMode(srcOr);
  FontInfo info;
  GetFontInfo(&info);
  std::string s = text;
  int room = r.right - r.left;
  while (!s.empty() && TextWidth(s.data(), 0, static_cast<short>(s.size())) > room) s.pop_back();
  int width = TextWidth(s.data(), 0, static_cast<short>(s.size()));
  int x = bCentre ? (r.left + r.right - width) / 2 : r.left;
  int baseline = (r.top + r.bottom + info.ascent - info.descent) / 2;
  setInk(bDimmed ? 0x808080 : 0x000000);
  MoveTo(static_cast<short>(x), static_cast<short>(baseline));
  DrawText(s.data(), 0, static_cast<short>(s.size()));
  setInk(0x000000);
}

void drawButtonFace(const Rect &r, const std::string &title, bool bPressed, bool bDimmed, short font,
                    short size) {
  setInk(0xFFFFFF);
  PaintRoundRect(&r, 10, 10);
  setInk(bDimmed ? 0x808080 : 0x000000);
  FrameRoundRect(&r, 10, 10);
  drawTextIn(insetRect(r, 4, 0), title, true, bDimmed, font, size);
  if (bPressed) {
    Rect inner = insetRect(r, 1, 1);
    InvertRoundRect(&inner, 8, 8);
  }
}

void drawBoxFace(const Rect &r, const std::string &title, bool bOn, bool bRadio, bool bPressed,
                 bool bDimmed, short font, short size) {
  int top = (r.top + r.bottom - kBoxSide) / 2;
  Rect box = makeRect(top, r.left + 2, top + kBoxSide, r.left + 2 + kBoxSide);
  setInk(0xFFFFFF);
  PaintRect(&r);
  setInk(bDimmed ? 0x808080 : 0x000000);
  if (bPressed) PenSize(2, 2);
  if (bRadio) FrameOval(&box);
  else FrameRect(&box);
  PenSize(1, 1);
  if (bOn && bRadio) {
    Rect dot = insetRect(box, 3, 3);
    PaintOval(&dot);
  } else if (bOn) {
    MoveTo(box.left, box.top);
    LineTo(static_cast<short>(box.right - 1), static_cast<short>(box.bottom - 1));
    MoveTo(static_cast<short>(box.right - 1), box.top);
    LineTo(box.left, static_cast<short>(box.bottom - 1));
  }
  drawTextIn(makeRect(r.top, box.right + 4, r.bottom, r.right), title, false, bDimmed, font, size);
}

void drawPopupFace(const Rect &r, const std::string &text, bool bDimmed, short font, short size) {
  Rect box = makeRect(r.top, r.left, r.bottom - 1, r.right - 1);
  setInk(0xFFFFFF);
  PaintRect(&box);
  setInk(bDimmed ? 0x808080 : 0x000000);
  FrameRect(&box);
  MoveTo(static_cast<short>(box.left + 2), static_cast<short>(r.bottom - 1));
  LineTo(static_cast<short>(r.right - 1), static_cast<short>(r.bottom - 1));
  LineTo(static_cast<short>(r.right - 1), static_cast<short>(box.top + 2));
  drawTextIn(makeRect(box.top, box.left + 6, box.bottom, box.right - 18), text, false, bDimmed, font, size);
  drawArrow(makeRect(box.top, box.right - 16, box.bottom, box.right - 4), 1);
}

} // namespace tbui

void tbDrawControl(ControlRecord *c) {
  WindowPtr w = c->pOwner;
  if (!c->bVisible || !tbui::windowIsListed(w) || !w->bVisible) return;
  GrafPtr pSaved = tbCurrentPort();
  SetPortWindowPort(w);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  bool bDimmed = c->hilite == kControlInactive;
  switch (c->eKind) {
    case ControlKind::button:
      tbui::drawButtonFace(c->rBounds, c->title, c->hilite == inButton, bDimmed, c->txFont, c->txSize);
      break;
    case ControlKind::checkBox:
    case ControlKind::radio:
      tbui::drawBoxFace(c->rBounds, c->title, c->value != 0, c->eKind == ControlKind::radio,
                        c->hilite == inCheckBox, bDimmed, c->txFont, c->txSize);
      break;
    case ControlKind::popup: {
      Str255 text;
      GetMenuItemText(c->hMenu, c->value, text);
      tbui::drawPopupFace(c->rBounds, tbui::fromPascal(text), bDimmed, c->txFont, c->txSize);
      break;
    }
    case ControlKind::scrollBar: drawScrollBar(c); break;
  }
  SetPenState(&pen);
  if (pSaved) SetPort(pSaved);
}
