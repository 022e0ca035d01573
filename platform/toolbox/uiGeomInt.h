/*
 * uiGeomInt.h: rectangle arithmetic and rectangle-list areas for the user-interface managers
 * (windows, menus, dialogs, controls, lists, text-edit), and string conversions they share.
 *
 * These are private helpers in C++; the public rectangle calls belong to the drawing manager.
 * An Area is a set of disjoint rectangles: enough for update areas, which are unions of
 * invalidated rectangles minus validated ones.
 */
#ifndef VESTAMO_TOOLBOX_UI_GEOM_INT_H
#define VESTAMO_TOOLBOX_UI_GEOM_INT_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolbox/types.h"

namespace tbui {

inline bool rectEmpty(const Rect &r) { return r.bottom <= r.top || r.right <= r.left; }
inline bool pointIn(Point p, const Rect &r) {
  return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}
inline Rect makeRect(int top, int left, int bottom, int right) {
  return Rect{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
              static_cast<short>(right)};
}
inline Rect offsetRect(Rect r, int dh, int dv) {
  return makeRect(r.top + dv, r.left + dh, r.bottom + dv, r.right + dh);
}
inline Rect insetRect(Rect r, int dh, int dv) {
  return makeRect(r.top + dv, r.left + dh, r.bottom - dv, r.right - dh);
}
inline Rect sectRect(const Rect &a, const Rect &b) {
  Rect r = makeRect(a.top > b.top ? a.top : b.top, a.left > b.left ? a.left : b.left,
                    a.bottom < b.bottom ? a.bottom : b.bottom, a.right < b.right ? a.right : b.right);
  return rectEmpty(r) ? Rect{0, 0, 0, 0} : r;
}
inline Rect unionRect(const Rect &a, const Rect &b) {
  if (rectEmpty(a)) return b;
  if (rectEmpty(b)) return a;
  return makeRect(a.top < b.top ? a.top : b.top, a.left < b.left ? a.left : b.left,
                  a.bottom > b.bottom ? a.bottom : b.bottom, a.right > b.right ? a.right : b.right);
}
inline bool sameRect(const Rect &a, const Rect &b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
/* Length-prefixed strings to and from std::string; nil reads as empty, longer than 255 is cut. */
inline std::string fromPascal(const unsigned char *p) {
  return p ? std::string(reinterpret_cast<const char *>(p + 1), p[0]) : std::string();
}
inline void toPascal(const std::string &s, unsigned char *p) {
  size_t n = std::min<size_t>(s.size(), 255);
  p[0] = static_cast<unsigned char>(n);
  std::memcpy(p + 1, s.data(), n);
}

inline int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

/* A union of disjoint rectangles. */
class Area {
 public:
  void add(const Rect &r) {   /* keeps the pieces disjoint: adds only what is not there yet */
    if (rectEmpty(r)) return;
    std::vector<Rect> aNew{r};
    for (const Rect &have : aRect_) aNew = subtractAll(aNew, have);
    aRect_.insert(aRect_.end(), aNew.begin(), aNew.end());
  }
  void subtract(const Rect &r) { aRect_ = subtractAll(aRect_, r); }
  void clipTo(const Rect &r) {
    std::vector<Rect> aKeep;
    for (const Rect &have : aRect_) {
      Rect s = sectRect(have, r);
      if (!rectEmpty(s)) aKeep.push_back(s);
    }
    aRect_ = aKeep;
  }
  void offset(int dh, int dv) {
    for (Rect &r : aRect_) r = offsetRect(r, dh, dv);
  }
  bool empty() const { return aRect_.empty(); }
  void clear() { aRect_.clear(); }
  Rect bounds() const {
    Rect b{0, 0, 0, 0};
    for (const Rect &r : aRect_) b = unionRect(b, r);
    return b;
  }
  const std::vector<Rect> &rects() const { return aRect_; }

 private:
  /* Each rectangle of a minus r, as up to four pieces: above, below, left and right of r. */
  static std::vector<Rect> subtractAll(const std::vector<Rect> &a, const Rect &r) {
    std::vector<Rect> aOut;
    for (const Rect &p : a) {
      Rect s = sectRect(p, r);
      if (rectEmpty(s)) {
        aOut.push_back(p);
        continue;
      }
      if (p.top < s.top) aOut.push_back(makeRect(p.top, p.left, s.top, p.right));
      if (s.bottom < p.bottom) aOut.push_back(makeRect(s.bottom, p.left, p.bottom, p.right));
      if (p.left < s.left) aOut.push_back(makeRect(s.top, p.left, s.bottom, s.left));
      if (s.right < p.right) aOut.push_back(makeRect(s.top, s.right, s.bottom, p.right));
    }
    return aOut;
  }
  std::vector<Rect> aRect_;  /* disjoint, none empty */
};

/* Mouse tracking shared by every tracker (drag, grow, boxes, menus, controls, lists): takes the
 * next mouse-moved or mouse-up event in queue order and gives its point, so that scripted input
 * is replayed step by step. True while the button is still down. With nothing queued it asks
 * the backend; when no more input can come (headless), the press counts as released. */
bool trackMouse(Point *pGlobal);

} // namespace tbui

#endif
