/*
 * cursors.cpp: the current cursor, cursors from 'CURS' resources (layout in uiread.cpp) and the
 * built-in arrow, I-beam, cross, plus and watch, the mouse position and the key map.
 *
 * A cursor handle stays valid for the run: GetCursor keeps each cursor it read, by number, as
 * the resource manager kept its resources, so programs may hold the handles they got.
 */
#include "platform/toolbox/cursors.h"

#include <map>
#include <memory>

#include "platform/toolbox/backend.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/uiReadInt.h"

namespace {

const Cursor kArrow = {
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00,
     0x4600, 0x0600, 0x0300, 0x0300, 0x0000},
    {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0, 0xFFE0, 0xFE00,
     0xEF00, 0xCF00, 0x0780, 0x0780, 0x0380},
    {1, 1}};

/* Built-in shapes for the numbers programs ask for without a resource of their own. */
const Cursor kaBuiltIn[4] = {
    {{0x0C60, 0x0280, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100,
      0x0100, 0x0100, 0x0100, 0x0280, 0x0C60},
     {0x0C60, 0x0280, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100,
      0x0100, 0x0100, 0x0100, 0x0280, 0x0C60},
     {8, 7}},                                                         /* I-beam */
    {{0x0400, 0x0400, 0x0400, 0x0400, 0x0400, 0xFFE0, 0x0400, 0x0400, 0x0400, 0x0400, 0x0400, 0, 0,
      0, 0, 0},
     {0x0400, 0x0400, 0x0400, 0x0400, 0x0400, 0xFFE0, 0x0400, 0x0400, 0x0400, 0x0400, 0x0400, 0, 0,
      0, 0, 0},
     {5, 5}},                                                         /* cross */
    {{0, 0x0E00, 0x0A00, 0x0A00, 0x0A00, 0xFBE0, 0x8020, 0xFBE0, 0x0A00, 0x0A00, 0x0A00, 0x0E00, 0,
      0, 0, 0},
     {0, 0x0E00, 0x0E00, 0x0E00, 0x0E00, 0xFFE0, 0xFFE0, 0xFFE0, 0x0E00, 0x0E00, 0x0E00, 0x0E00, 0,
      0, 0, 0},
     {6, 6}},                                                         /* plus */
    {{0x3F00, 0x3F00, 0x3F00, 0x3F00, 0x4080, 0x8440, 0x8440, 0x8460, 0x9C60, 0x8040, 0x8040,
      0x4080, 0x3F00, 0x3F00, 0x3F00, 0x3F00},
     {0x3F00, 0x3F00, 0x3F00, 0x3F00, 0x7F80, 0xFFC0, 0xFFC0, 0xFFC0, 0xFFC0, 0xFFC0, 0xFFC0,
      0x7F80, 0x3F00, 0x3F00, 0x3F00, 0x3F00},
     {8, 8}},                                                         /* watch */
};

struct KeptCursor {
  Cursor cursor;
  CursPtr pMaster = &cursor;  /* so &pMaster is a CursHandle */
};
std::map<short, std::unique_ptr<KeptCursor>> gaKept;

Cursor gCurrent = kArrow;
int gnHidden = 0;             /* HideCursor minus ShowCursor; shown at 0 */

void show() {
  displayBackend()->xSetCursor(gCurrent.data, gCurrent.mask, gCurrent.hotSpot, gnHidden <= 0);
}

} // namespace

void InitCursor(void) {
  gCurrent = kArrow;
  gnHidden = 0;
  show();
}

void SetCursor(const Cursor *crsr) {
  if (!crsr) return;
  gCurrent = *crsr;
  show();
}

CursHandle GetCursor(short cursorID) {
  auto it = gaKept.find(cursorID);
  if (it != gaKept.end()) return &it->second->pMaster;
  auto pKept = std::make_unique<KeptCursor>();
  if (!tbui::readCursor(cursorID, pKept->cursor.data, pKept->cursor.mask, &pKept->cursor.hotSpot)) {
    bool bMissing = ResError() == resNotFound;
    if (!bMissing || cursorID < iBeamCursor || cursorID > watchCursor) return nullptr;
    pKept->cursor = kaBuiltIn[cursorID - 1];
    tbSetResError(noErr);
  }
  pKept->pMaster = &pKept->cursor;
  CursHandle h = &pKept->pMaster;
  gaKept[cursorID] = std::move(pKept);
  return h;
}

void GetQDGlobalsArrow(Cursor *arrow) { *arrow = kArrow; }

void HideCursor(void) {
  gnHidden++;
  show();
}

void ShowCursor(void) {
  if (gnHidden > 0) gnHidden--;
  show();
}

void ObscureCursor(void) {}  /* the system hides the pointer while typing by itself */

const Cursor *tbCurrentCursor(void) { return &gCurrent; }

void GetMouse(Point *mouseLoc) {
  *mouseLoc = displayBackend()->xMouseLocation();
  GlobalToLocal(mouseLoc);
}

void GetKeys(KeyMap theKeys) { displayBackend()->xKeyMap(theKeys); }
