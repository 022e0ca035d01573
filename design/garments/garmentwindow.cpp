/*
 * garmentwindow.cpp: the provisional garment window (see garmentwindow.h).
 */
#include "design/garments/garmentwindow.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/cmdhooks.h"

long gSizeMismatchShown = 0;

namespace {

std::vector<std::string> gaRow;  /* the list's rows */
short gSelRow = -1;

void invalGarmentWindow(void) {
  if (!gGarmentWindow) return;
  Rect r;
  GetWindowPortBounds(gGarmentWindow, &r);
  InvalWindowRect(gGarmentWindow, &r);
}

std::string rowText(int32_t number, const char *name) {
  char text[300];
  garmentRowText(number, name, text, (int)sizeof text);
  return text;
}

void updateGarmentWindow(WindowPtr window) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  BeginUpdate(window);
  Rect r;
  GetWindowPortBounds(window, &r);
  EraseRect(&r);
  for (size_t i = 0; i < gaRow.size(); i++) {
    Str255 s;
    size_t n = gaRow[i].size() > 255 ? 255 : gaRow[i].size();
    s[0] = (unsigned char)n;
    memcpy(s + 1, gaRow[i].data(), n);
    MoveTo(4, (short)(14 + 16 * i));
    DrawString(s);
    if ((short)i == gSelRow) {
      Rect row = {(short)(2 + 16 * i), 0, (short)(18 + 16 * i), r.right};
      InvertRect(&row);
    }
  }
  EndUpdate(window);
  SetPort(saved);
}

void addMenuItem(WindowPtr window, ConstStringPtr) { addGarmentWindowMenuItem(window); }
void refreshList(void) { fillGarmentList(); }
void redrawList(void) { invalGarmentWindow(); }
void sizeMismatch(int, GarmentRec **, short) { gSizeMismatchShown++; }

} // namespace

int hasSelGarmentRow(void) { return gGarmentWindow && gSelRow >= 0; }

int newGarmentWindow(ConstStringPtr name) {
  GarmentRec **garment = newDefaultGarment();
  if (!garment) return 0;
  Rect area;
  GetDocumentArea(&area);
  Rect bounds = gGarmentPlace;
  if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) bounds = Rect{40, 0, 400, 180};
  OffsetRect(&bounds, 0, area.top);
  WindowPtr window = NewCWindow(nullptr, &bounds, name, 0, documentProc, kWindowInFront, 1, 0);
  WindowInfoRec **info = window ? (WindowInfoRec **)NewHandleClear(sizeof(WindowInfoRec)) : nullptr;
  if (!info) {
    if (window) DisposeWindow(window);
    disposeGarment(garment);
    return 0;
  }
  (*info)->winType = kWinGarment;
  setWindowInfo(window, info);
  if (gCurGarment) disposeGarment(gCurGarment);
  gCurGarment = garment;
  gGarmentWindow = window;
  gaRow.clear();
  gSelRow = -1;
  return 1;
}

void disposeGarmentWindow(void) {
  if (gGarmentWindow) {
    removeGarmentWindowMenuItem();
    WindowInfoRec **info = getWindowInfo(gGarmentWindow);
    setWindowInfo(gGarmentWindow, nullptr);
    if (info) DisposeHandle((Handle)info);
    DisposeWindow(gGarmentWindow);
    gGarmentWindow = nullptr;
  }
  disposeGarment(gCurGarment);
  gCurGarment = nullptr;
  gaRow.clear();
  gSelRow = -1;
}

void fillGarmentList(void) {
  gaRow.clear();
  int32_t n = 0;
  for (ArticleRec **a = gCurGarment ? (*gCurGarment)->articles : nullptr; a; a = (*a)->next)
    gaRow.push_back(rowText(++n, (*a)->name));
  if (gSelRow >= (short)gaRow.size()) gSelRow = -1;
  invalGarmentWindow();
}

short garmentRowCount(void) { return (short)gaRow.size(); }

void getGarmentListRowText(short row, char *text, int cap) {
  if (!text || cap <= 0) return;
  text[0] = 0;
  if (row >= 0 && row < (short)gaRow.size()) snprintf(text, (size_t)cap, "%s", gaRow[row].c_str());
}

void addGarmentListRow(int32_t number, const char *name) {
  gaRow.push_back(rowText(number, name));
  invalGarmentWindow();
}

short findGarmentListRow(const char *name) {
  for (size_t i = 0; i < gaRow.size(); i++)
    if (gaRow[i].size() >= 6 && gaRow[i].compare(6, std::string::npos, name) == 0) return (short)i;
  return -1;
}

void selectGarmentRow(short row) {
  gSelRow = row >= 0 && row < (short)gaRow.size() ? row : -1;
  invalGarmentWindow();
}

short getSelGarmentRow(void) { return gSelRow; }

void deleteGarmentListRow(short row) {
  if (row < 0 || row >= (short)gaRow.size()) return;
  gaRow.erase(gaRow.begin() + row);
  if (gSelRow >= (short)gaRow.size()) gSelRow = -1;
  invalGarmentWindow();
}

void clearGarmentListRow(short row) {
  if (row >= 0 && row < (short)gaRow.size()) gaRow[row].clear();
}

void insertGarmentListRow(short row, int32_t number, const char *name) {
  if (row < 0 || row > (short)gaRow.size()) return;
  if (row < (short)gaRow.size() && gaRow[row].empty()) gaRow[row] = rowText(number, name);
  else gaRow.insert(gaRow.begin() + row, rowText(number, name));
  invalGarmentWindow();
}

int removePatFromGarment(const char *name, short) {
  if (!gCurGarment || !name) return 0;
  ArticleRec ***link = &(*gCurGarment)->articles;
  while (*link && strcmp((**link)->name ? (**link)->name : "", name) != 0) link = &(**link)->next;
  if (!*link) return 0;
  *link = removeArticle(*link);
  return 1;
}

void installGarmentWindowHooks(void) {
  gWindowHooks.updateGarmentWindow = updateGarmentWindow;
  gDocCmdHooks.newGarmentWindow = newGarmentWindow;
  gDocCmdHooks.disposeGarmentWindow = disposeGarmentWindow;
  gDocCmdHooks.addGarmentWindowMenuItem = addMenuItem;
  gDocCmdHooks.fillGarmentList = fillGarmentList;
  gDocCmdHooks.refreshGarmentList = refreshList;
  gDocCmdHooks.redrawGarmentList = redrawList;
  gDocCmdHooks.findGarmentListRow = findGarmentListRow;
  gDocCmdHooks.addGarmentListRow = addGarmentListRow;
  gDocCmdHooks.getSelGarmentRow = getSelGarmentRow;
  gDocCmdHooks.getGarmentListRowText = getGarmentListRowText;
  gDocCmdHooks.clearGarmentListRow = clearGarmentListRow;
  gDocCmdHooks.insertGarmentListRow = insertGarmentListRow;
  gDocCmdHooks.deleteGarmentListRow = deleteGarmentListRow;
  gDocCmdHooks.selectGarmentRow = selectGarmentRow;
  gDocCmdHooks.removePatFromGarment = removePatFromGarment;
  gDocCmdHooks.showSizeMismatch = sizeMismatch;
}
