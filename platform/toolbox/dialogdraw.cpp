/*
 * dialogdraw.cpp: drawing of dialog items and alert icons in the dialog's port.
 *
 * Buttons, check boxes, radio buttons and pop-ups take the faces of the control manager, so an
 * item looks like the control it stands for. Static text is wrapped in its box; edit text is a
 * framed field with its text, the selection inverted while the field has the focus (a caret line
 * when the selection is empty); pictures come from 'PICT' resources; a list item is framed (its
 * rows belong to the list manager). Dimmed items (highlight 255) are grey.
 *
 * Alert icons are drawn 32 pixels square at (10, 20): stop a red octagon with a white bar, note a
 * blue circle with an "i", caution a yellow triangle with a "!".
 *
 * Items, texts and the modal loop belong to dialogs.cpp.
 */
#include <vector>

#include "platform/toolbox/controlsInt.h"
#include "platform/toolbox/dialogsInt.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windowsInt.h"

using tbui::makeRect;

namespace {

/* Draws with the dialog's port current, the caller's port and pen given back afterwards. */
template <typename F>
void inDialogPort(DialogPtr d, F &&xDraw) {
  if (!tbui::windowIsListed(d) || !d->bVisible) return;
  GrafPtr pSaved = tbCurrentPort();
  SetPortWindowPort(d);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  xDraw();
  tbui::setInk(0x000000);
  SetPenState(&pen);
  if (pSaved) SetPort(pSaved);
}

void drawEditText(const DialogItem &item, const std::string &text, bool bFocus) {
  const int kFrame = kEditBorderWidth + kEditEdgeWidth;
  Rect frame = tbui::insetRect(item.rBox, -kFrame, -kFrame);
  Rect area = tbEditTextArea(item);
  tbui::setInk(0xFFFFFF);
  PaintRect(&frame);
  tbui::setInk(item.hilite == 255 ? 0x808080 : 0x000000);
  if (!item.bReadOnly) FrameRect(&frame);
  TextFont(systemFont);
  TextSize(12);
  TextBox(text.data(), static_cast<long>(text.size()), &area, teJustLeft);
  if (!bFocus) return;
  /* The selection of a one-line field: inverted text, or a caret where it is empty. */
  FontInfo info;
  GetFontInfo(&info);
  int n = static_cast<int>(text.size());
  int a = tbui::clampInt(item.selStart, 0, n), b = tbui::clampInt(item.selEnd, 0, n);
  if (a > b) std::swap(a, b);
  if (item.bReadOnly && a == b) return;  /* no caret in a read-only field */
  int xa = area.left + TextWidth(text.data(), 0, static_cast<short>(a));
  int xb = area.left + TextWidth(text.data(), 0, static_cast<short>(b));
  int bottom = area.top + info.ascent + info.descent + info.leading;
  Rect sel = makeRect(area.top, xa, std::min<int>(bottom, area.bottom),
                      std::min<int>(std::max(xb, xa + 1), area.right));
  InvertRect(&sel);
}

void drawIconPolygon(const std::vector<Point> &aPt, unsigned fill) {
  PolyHandle poly = OpenPoly();
  MoveTo(aPt[0].h, aPt[0].v);
  for (size_t i = 1; i < aPt.size(); i++) LineTo(aPt[i].h, aPt[i].v);
  LineTo(aPt[0].h, aPt[0].v);
  ClosePoly();
  tbui::setInk(fill);
  PaintPoly(poly);
  tbui::setInk(0x000000);
  FramePoly(poly);
  KillPoly(poly);
}

} // namespace

void tbDrawDialogItem(DialogPtr theDialog, const DialogItem &item, const std::string &text,
                      bool bFocus) {
  inDialogPort(theDialog, [&] {
    bool bDimmed = item.hilite == 255;
    switch (item.kind & 0x7F) {
      case btnCtrl: tbui::drawButtonFace(item.rBox, text, false, bDimmed); break;
      case chkCtrl:
      case radCtrl:
        tbui::drawBoxFace(item.rBox, text, item.value != 0, (item.kind & 0x7F) == radCtrl, false,
                          bDimmed);
        break;
      case popUpItem: {
        Str255 itemText;
        GetMenuItemText(GetMenuHandle(item.resID), item.value, itemText);
        tbui::drawPopupFace(item.rBox, tbui::fromPascal(itemText), bDimmed);
        break;
      }
      case statText:
        tbui::setInk(bDimmed ? 0x808080 : 0x000000);
        TextFont(systemFont);
        TextSize(12);
        TextBox(text.data(), static_cast<long>(text.size()), &item.rBox, teJustLeft);
        break;
      case editText: drawEditText(item, text, bFocus); break;
      case picItem: {
        auto pic = reinterpret_cast<PicHandle>(GetResource(FOUR_CC('P', 'I', 'C', 'T'), item.resID));
        if (pic) DrawPicture(pic, &item.rBox);
        break;
      }
      case listItem: {
        Rect frame = tbui::insetRect(item.rBox, -1, -1);
        FrameRect(&frame);
        break;
      }
      default: break;
    }
  });
}

void tbDrawEditFrame(DialogPtr theDialog, const DialogItem &item) {
  if ((item.kind & 0x7F) != editText || item.bReadOnly) return;
  inDialogPort(theDialog, [&] {
    const int kFrame = kEditBorderWidth + kEditEdgeWidth;
    Rect frame = tbui::insetRect(item.rBox, -kFrame, -kFrame);
    tbui::setInk(item.hilite == 255 ? 0x808080 : 0x000000);
    FrameRect(&frame);
  });
}

void tbDrawAlertIcon(DialogPtr theDialog, short alertKind) {
  if (alertKind != kAlertStop && alertKind != kAlertNote && alertKind != kAlertCaution) return;
  inDialogPort(theDialog, [&] {
    const int left = 20, top = 10;
    auto at = [&](int h, int v) { return Point{static_cast<short>(top + v), static_cast<short>(left + h)}; };
    Rect box = makeRect(top, left, top + 32, left + 32);
    Rect mark = makeRect(top, left, top + 32, left + 32);
    switch (alertKind) {
      case kAlertStop:
        drawIconPolygon({at(10, 0), at(22, 0), at(32, 10), at(32, 22), at(22, 32), at(10, 32),
                         at(0, 22), at(0, 10)}, 0xD02020);
        tbui::setInk(0xFFFFFF);
        mark = makeRect(top + 13, left + 6, top + 19, left + 26);
        PaintRect(&mark);
        break;
      case kAlertNote:
        tbui::setInk(0x2060C0);
        PaintOval(&box);
        tbui::setInk(0x000000);
        FrameOval(&box);
        tbui::setInk(0xFFFFFF);
        mark = makeRect(top + 6, left + 14, top + 10, left + 18);
        PaintRect(&mark);
        mark = makeRect(top + 13, left + 14, top + 26, left + 18);
        PaintRect(&mark);
        break;
      default:
        drawIconPolygon({at(16, 0), at(32, 31), at(0, 31)}, 0xF0C020);
        tbui::setInk(0x000000);
        mark = makeRect(top + 9, left + 15, top + 21, left + 18);
        PaintRect(&mark);
        mark = makeRect(top + 24, left + 15, top + 27, left + 18);
        PaintRect(&mark);
        break;
    }
  });
}
