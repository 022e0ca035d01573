// The import runs' way into File > Import: the menu presses of an event script.
#ifndef VESTAMO_DESIGN_TESTS_IMPORTMENU_H
#define VESTAMO_DESIGN_TESTS_IMPORTMENU_H

#include <string>

#include "design/tests/programrun.h"

/* File > Import (item 18) > item n: the submenu opens at the Import item's top, right of the
   File menu. */
inline std::string importItem(int n) {
  const int top = fileItemTop(18), v = top + kItemHeight * (n - 1) + kItemHeight / 2;
  return "press " + std::to_string(kFileLeft + 10) + " 10\nmove " + std::to_string(kFileLeft + 30) + " " +
         std::to_string(top + kItemHeight / 2) + "\nmove 420 " + std::to_string(v) + "\nrelease 420 " +
         std::to_string(v) + "\n";
}

#endif
