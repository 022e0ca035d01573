/*
 * tabletest.h: tables for the table editor's tests: r x c cells "r,c", rows "Row r" with the
 * mark "+", columns "Col c", every column 80 pixels and read only; and the posted clicks and
 * keys of a user at window coordinates of the editor opened at its remembered place.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_TESTS_TABLETEST_H
#define VESTAMO_DESIGN_GARMENTS_TESTS_TABLETEST_H

#include <string.h>

#include <string>

#include "design/garments/measuretables.h"
#include "design/garments/tableeditor.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tests/uiTestSupport.h"

inline void setCell(Handle h, int32_t i, const std::string &s) {
  unsigned char *p = (unsigned char *)*h + (size_t)i * sizeof(Str255);
  p[0] = (unsigned char)s.size();
  memcpy(p + 1, s.data(), s.size());
}
inline std::string cellText(Handle h, int32_t i) {
  const unsigned char *p = (const unsigned char *)*h + (size_t)i * sizeof(Str255);
  return std::string((const char *)p + 1, p[0]);
}

/* Fills t (made by newTableBlocks) with r x c cells. */
inline void fillTable(TableBlocks *t, int32_t r, int32_t c) {
  SetHandleSize(t->colWidths, (Size)(c ? c : 1) * (Size)sizeof(int32_t));
  SetHandleSize(t->colFlags, c ? c : 1);
  SetHandleSize(t->colTitles, (Size)(c ? c : 1) * (Size)sizeof(Str255));
  SetHandleSize(t->rowTitles, (Size)(r ? r : 1) * (Size)sizeof(Str255));
  SetHandleSize(t->rowMarks, (Size)(r ? r : 1) * (Size)sizeof(Str255));
  SetHandleSize(t->cells, (Size)(r * c > 0 ? r * c : 1) * (Size)sizeof(Str255));
  for (int32_t j = 0; j < c; j++) {
    ((int32_t *)*t->colWidths)[j] = 80;
    ((uint8_t *)*t->colFlags)[j] = kTableColReadOnly;
    setCell(t->colTitles, j, "Col " + std::to_string(j));
  }
  for (int32_t i = 0; i < r; i++) {
    setCell(t->rowTitles, i, "Row " + std::to_string(i));
    setCell(t->rowMarks, i, "+");
    for (int32_t j = 0; j < c; j++)
      setCell(t->cells, i * c + j, std::to_string(i) + "," + std::to_string(j));
  }
  t->rows = r;
  t->cols = c;
}

/* A window point of the editor as a screen point. */
inline Point onTable(int v, int h) {
  return uitest::pt(gTableWindowPlace.v + v, gTableWindowPlace.h + h);
}
inline void clickTable(int v, int h) {
  uitest::postDown(onTable(v, h));
  uitest::postUp(onTable(v, h));
}
inline void typeKey(unsigned char c, unsigned code = 0) { uitest::postKey(c, code); }

#endif
