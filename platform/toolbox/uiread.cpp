/*
 * uiread.cpp: readers of the window, dialog, alert and item-list templates.
 *
 * All layouts are big-endian and written by tools/rescomp. Every reader checks the whole
 * template before anything is built from it: lengths against the block, counts against their
 * limits, rectangles for bottom >= top and right >= left. A template that fails names its type,
 * number and fault in tbTemplateError() and sets ResError() to mapReadErr.
 *
 *   'WIND'  OFFSET SIZE DESCRIPTION
 *           0      8    content rectangle (global): top, left, bottom, right
 *           8      2    procID
 *           10     1    visible
 *           11     1    has a close box
 *           12     4    reference constant
 *           16     1+n  title, length-prefixed
 *   'DLOG'  as 'WIND', with the item list's number (2 bytes) at 16 and the title at 18.
 *   'ALRT'  0 8 bounds; 8 2 item list's number, which must hold at least one button.
 *   'DITL'  0 2 item count (1..255); then per item:
 *           8 box (local), 1 kind (0x80 = disabled), 1 data length n, n data:
 *           the text for kinds 4 (button), 5 (check box), 6 (radio button), 8 (static text),
 *           16 (edit text); a 16-bit menu number for 7 (pop-up), picture number for 64,
 *           row height for 9 (list); nothing for 0 (user item).
 *   'CNTL'  0 8 bounds (local to the window); 8 2 value; 10 2 visible (non-zero: shown);
 *           12 2 maximum; 14 2 minimum; 16 2 procID; 18 4 reference constant;
 *           22 1+n title, length-prefixed.
 *   'CURS'  0 32 image, 16 rows of 16 bits; 32 32 mask; 64 2 hot spot v; 66 2 hot spot h
 *           (both 0..15); exactly 68 bytes.
 *
 * Building the records belongs to windows.cpp, dialogs.cpp, controls.cpp and cursors.cpp.
 */
#include "platform/toolbox/uiReadInt.h"

#include <cstring>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"

namespace {

std::string gTemplateError;  /* the last refusal, for messages and tests */

std::string typeName(uint32_t type) {
  std::string s = "'";
  for (int i = 24; i >= 0; i -= 8) s += static_cast<char>((type >> i) & 0xFF);
  return s + "'";
}

bool rectValid(const Rect &r) { return r.bottom >= r.top && r.right >= r.left; }

/* The bytes of a resource, or false (ResError already set) when it is missing. */
bool loadBytes(uint32_t type, short id, std::vector<uint8_t> *pOut) {
  Handle h = GetResource(type, id);
  if (!h) {
    tbui::templateFail(typeName(type) + " " + std::to_string(id) + " is missing");
    tbSetResError(resNotFound);
    return false;
  }
  Size n = GetHandleSize(h);
  pOut->assign(reinterpret_cast<uint8_t *>(*h), reinterpret_cast<uint8_t *>(*h) + n);
  return true;
}

bool damaged(uint32_t type, short id, const char *zWhy) {
  tbui::templateFail(typeName(type) + " " + std::to_string(id) + " is damaged: " + zWhy);
  return false;
}

} // namespace

namespace tbui {

void templateFail(const std::string &message) {
  gTemplateError = message;
  tbSetResError(mapReadErr);
}

bool readWindowTemplate(uint32_t type, short id, bool bDialog, WindowTemplate *pOut) {
  std::vector<uint8_t> a;
  if (!loadBytes(type, id, &a)) return false;
  ByteReader r(a.data(), a.size());
  uint8_t visible, goAway;
  std::string title;
  if (!r.rect(&pOut->rBounds) || !r.s16(&pOut->procID) || !r.u8(&visible) || !r.u8(&goAway) ||
      !r.s32(&pOut->refCon) || (bDialog && !r.s16(&pOut->itemsID)) || !r.pstring(&title))
    return damaged(type, id, "too short");
  if (!rectValid(pOut->rBounds)) return damaged(type, id, "inverted bounds");
  pOut->bVisible = visible != 0;
  pOut->bGoAway = goAway != 0;
  pOut->title[0] = static_cast<unsigned char>(title.size());
  std::memcpy(pOut->title + 1, title.data(), title.size());
  return true;
}

bool readAlertTemplate(short id, AlertTemplate *pOut) {
  constexpr uint32_t kType = FOUR_CC('A', 'L', 'R', 'T');
  std::vector<uint8_t> a;
  if (!loadBytes(kType, id, &a)) return false;
  ByteReader r(a.data(), a.size());
  if (!r.rect(&pOut->rBounds) || !r.s16(&pOut->itemsID)) return damaged(kType, id, "too short");
  if (!rectValid(pOut->rBounds)) return damaged(kType, id, "inverted bounds");
  /* An alert ends on a button; one without any could never be answered. */
  std::vector<ItemTemplate> aItem;
  if (!readItemList(pOut->itemsID, &aItem)) return false;
  for (const ItemTemplate &item : aItem)
    if ((item.kind & 0x7F) == btnCtrl) return true;
  return damaged(kType, id, ("its item list " + std::to_string(pOut->itemsID) + " has no button").c_str());
}

bool readItemList(short id, std::vector<ItemTemplate> *pOut) {
  constexpr uint32_t kType = FOUR_CC('D', 'I', 'T', 'L');
  std::vector<uint8_t> a;
  if (!loadBytes(kType, id, &a)) return false;
  ByteReader r(a.data(), a.size());
  short nItem;
  if (!r.s16(&nItem)) return damaged(kType, id, "no item count");
  if (nItem < 1 || nItem > 255) return damaged(kType, id, "item count outside 1..255");
  pOut->clear();
  for (short i = 0; i < nItem; i++) {
    ItemTemplate item;
    uint8_t nData;
    std::string data;
    if (!r.rect(&item.rBox) || !r.u8(&item.kind) || !r.u8(&nData) || !r.bytes(nData, &data))
      return damaged(kType, id, ("item " + std::to_string(i + 1) + " missing or cut short").c_str());
    if (!rectValid(item.rBox))
      return damaged(kType, id, ("item " + std::to_string(i + 1) + " has an inverted box").c_str());
    uint8_t base = item.kind & 0x7F;
    switch (base) {
      case 4: case 5: case 6: case 8: case 16: item.text = data; break;
      case 7: case 9: case 64:
        if (data.size() != 2) return damaged(kType, id, "item number data is not 2 bytes");
        item.resID = static_cast<short>((uint8_t(data[0]) << 8) | uint8_t(data[1]));
        break;
      case 0: break;
      default: return damaged(kType, id, ("item " + std::to_string(i + 1) + " has an unknown kind").c_str());
    }
    pOut->push_back(item);
  }
  if (!r.atEnd()) return damaged(kType, id, "bytes after the last item");
  return true;
}

bool readControlTemplate(short id, ControlTemplate *pOut) {
  constexpr uint32_t kType = FOUR_CC('C', 'N', 'T', 'L');
  std::vector<uint8_t> a;
  if (!loadBytes(kType, id, &a)) return false;
  ByteReader r(a.data(), a.size());
  short visible;
  if (!r.rect(&pOut->rBounds) || !r.s16(&pOut->value) || !r.s16(&visible) || !r.s16(&pOut->max) ||
      !r.s16(&pOut->min) || !r.s16(&pOut->procID) || !r.s32(&pOut->refCon) ||
      !r.pstring(&pOut->title))
    return damaged(kType, id, "too short");
  if (!rectValid(pOut->rBounds)) return damaged(kType, id, "inverted bounds");
  pOut->bVisible = visible != 0;
  return true;
}

bool readCursor(short id, uint16_t aData[16], uint16_t aMask[16], Point *pHot) {
  constexpr uint32_t kType = FOUR_CC('C', 'U', 'R', 'S');
  std::vector<uint8_t> a;
  if (!loadBytes(kType, id, &a)) return false;
  if (a.size() != 68) return damaged(kType, id, "not 68 bytes");
  ByteReader r(a.data(), a.size());
  short v;
  for (int i = 0; i < 16; i++) {
    r.s16(&v);
    aData[i] = static_cast<uint16_t>(v);
  }
  for (int i = 0; i < 16; i++) {
    r.s16(&v);
    aMask[i] = static_cast<uint16_t>(v);
  }
  r.s16(&pHot->v);
  r.s16(&pHot->h);
  if (pHot->v < 0 || pHot->v > 15 || pHot->h < 0 || pHot->h > 15)
    return damaged(kType, id, "hot spot outside the 16 x 16 image");
  return true;
}

} // namespace tbui

const char *tbTemplateError(void) { return gTemplateError.c_str(); }
