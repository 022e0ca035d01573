/*
 * dialogclicks.h: input for the tests of dialogs and alerts: clicks and keys posted at an item
 * of a dialog or alert template where the template is placed.
 */
#ifndef VESTAMO_SERVICES_UI_TESTS_DIALOGCLICKS_H
#define VESTAMO_SERVICES_UI_TESTS_DIALOGCLICKS_H

#include <string>

#include "platform/toolbox/events.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/dialogrunner.h"

/* Where a template's dialog or alert stands: placed by the rule (no test moves one). */
inline Point templateOrigin(ResType type, short id) {
  positionDialogRes(type, id);
  Handle h = GetResource(type, id);
  const unsigned char *p = reinterpret_cast<const unsigned char *>(*h);
  return Point{(short)((p[0] << 8) | p[1]), (short)((p[2] << 8) | p[3])};
}
inline Rect itemBox(short ditlId, short item) {
  Handle h = GetResource(FOUR_CC('D', 'I', 'T', 'L'), ditlId);
  const unsigned char *p = reinterpret_cast<const unsigned char *>(*h);
  int n = (p[0] << 8) | p[1];
  size_t at = 2;
  for (int i = 1; i <= n; i++) {
    auto be = [&](size_t k) { return (short)((p[at + k] << 8) | p[at + k + 1]); };
    Rect r = {be(0), be(2), be(4), be(6)};
    unsigned len = p[at + 9];
    if (i == item) return r;
    at += 10 + len;
  }
  return Rect{0, 0, 0, 0};
}
inline void click(ResType type, short id, short item, EventModifiers mods = 0) {
  Point o = templateOrigin(type, id);
  Rect b = itemBox(id, item);
  Point g = {(short)(o.v + (b.top + b.bottom) / 2), (short)(o.h + (b.left + b.right) / 2)};
  uitest::postDown(g, mods);
  uitest::postUp(g, mods);
}
inline const ResType kDlog = FOUR_CC('D', 'L', 'O', 'G');
inline const ResType kAlrt = FOUR_CC('A', 'L', 'R', 'T');
inline void clickItem(short dialogId, short item) { click(kDlog, dialogId, item); }
inline void type(const std::string &s) {
  for (char c : s) uitest::postKey((unsigned char)c, 0x7F);
}
inline void escape() { uitest::postKey(27, 0x35); }
/* Replaces the text of a dialog's edit item: the caret at its end, up to 40 characters deleted,
   s typed. */
inline void retype(short dialogId, short item, const std::string &s) {
  Point o = templateOrigin(kDlog, dialogId);
  Rect b = itemBox(dialogId, item);
  Point g = {(short)(o.v + (b.top + b.bottom) / 2), (short)(o.h + b.right - 3)};
  uitest::postDown(g);
  uitest::postUp(g);
  for (int i = 0; i < 40; i++) uitest::postKey(8, 0x33);
  type(s);
}

#endif
