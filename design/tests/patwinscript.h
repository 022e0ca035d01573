// Event-script steps in the pattern window of a whole-program run on the headless screen:
// where a model point and a palette button lie at place 0, clicks on them, and opening a
// pattern document into a fresh garment.
#ifndef VESTAMO_DESIGN_TESTS_PATWINSCRIPT_H
#define VESTAMO_DESIGN_TESTS_PATWINSCRIPT_H

#include <math.h>

#include <string>

namespace patwin {

/* Place 0 of the headless screen: the window's content corner and its view's. */
constexpr int kWinLeft = 30, kWinTop = 50, kViewLeft = kWinLeft + 81, kViewTop = kWinTop + 52;
/* The menu bar's titles: 7 pixels a character plus 16 from 10 pixels in. */
constexpr int kEditTitle = 119, kPatternTitle = 163, kToolsTitle = 402;

struct Pix {
  int x, y;
};
inline Pix screenOf(double mx, double my) {
  return Pix{kViewLeft + (int)lround(mx), kViewTop + (int)lround(my)};
}
inline std::string at(Pix p, const char *zMods = "") {
  return std::to_string(p.x) + " " + std::to_string(p.y) + (*zMods ? " " : "") + zMods;
}
inline std::string click(double mx, double my, const char *zMods = "") {
  return "click " + at(screenOf(mx, my), zMods) + "\n";
}
/* The palette button of a tool group. */
inline Pix toolButton(int group) { return Pix{kWinLeft + 3 + 12, kWinTop + 3 + group * 27 + 12}; }

/* A new garment (its first pattern's Save As cancelled, the window closed), then the document
   name opened. */
inline std::string openDocument(const std::string &name) {
  return "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
         "key w cmd\nkey o cmd\ntext \"" + name + "\"\nkey return\n";
}

}  // namespace patwin

#endif
