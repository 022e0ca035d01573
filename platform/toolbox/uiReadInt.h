/*
 * uiReadInt.h: reading the user-interface templates of the resource file ('WIND', 'DLOG',
 * 'ALRT', 'DITL', 'CNTL', 'CURS'), whose byte layouts are documented beside their readers in uiread.cpp.
 *
 * Templates are hostile input: every count, length and rectangle is checked, and a damaged
 * template gives false with ResError() = mapReadErr and a message in tbTemplateError(), never a
 * crash.
 */
#ifndef VESTAMO_TOOLBOX_UI_READ_INT_H
#define VESTAMO_TOOLBOX_UI_READ_INT_H

#include <string>
#include <vector>

#include "platform/toolbox/types.h"

namespace tbui {

struct WindowTemplate {
  Rect rBounds{};        /* content, global */
  short procID = 0;
  bool bVisible = false;
  bool bGoAway = false;
  long refCon = 0;
  short itemsID = 0;     /* 'DLOG' only */
  Str255 title = {0};
};

struct AlertTemplate {
  Rect rBounds{};
  short itemsID = 0;
};

struct ItemTemplate {
  Rect rBox{};            /* local to the dialog */
  uint8_t kind = 0;       /* item kind, the disabled flag (0x80) included */
  std::string text;       /* text of buttons, boxes, static and edit text */
  short resID = 0;        /* pop-up menu, picture, or list row height */
};

struct ControlTemplate {
  Rect rBounds{};         /* local to the window */
  short value = 0, min = 0, max = 0;
  bool bVisible = false;
  short procID = 0;
  long refCon = 0;
  std::string title;
};

bool readWindowTemplate(uint32_t type, short id, bool bDialog, WindowTemplate *pOut);
bool readAlertTemplate(short id, AlertTemplate *pOut);
bool readItemList(short id, std::vector<ItemTemplate> *pOut);
bool readControlTemplate(short id, ControlTemplate *pOut);
bool readCursor(short id, uint16_t aData[16], uint16_t aMask[16], Point *pHot); /* 'CURS' */

/* Records why the last template was refused and sets the resource error to mapReadErr. */
void templateFail(const std::string &message);

/* A bounds-checked big-endian reader over a block of bytes. */
class ByteReader {
 public:
  ByteReader(const uint8_t *p, size_t n) : p_(p), n_(n) {}
  bool u8(uint8_t *pv) {
    if (i_ + 1 > n_) return false;
    *pv = p_[i_++];
    return true;
  }
  bool s16(short *pv) {
    if (i_ + 2 > n_) return false;
    *pv = static_cast<short>((p_[i_] << 8) | p_[i_ + 1]);
    i_ += 2;
    return true;
  }
  bool s32(long *pv) {
    if (i_ + 4 > n_) return false;
    uint32_t v = (uint32_t(p_[i_]) << 24) | (uint32_t(p_[i_ + 1]) << 16) |
                 (uint32_t(p_[i_ + 2]) << 8) | p_[i_ + 3];
    *pv = static_cast<int32_t>(v);
    i_ += 4;
    return true;
  }
  bool bytes(size_t n, std::string *pOut) {
    if (n > n_ - i_) return false;
    pOut->assign(reinterpret_cast<const char *>(p_ + i_), n);
    i_ += n;
    return true;
  }
  bool pstring(std::string *pOut) {
    uint8_t n;
    return u8(&n) && bytes(n, pOut);
  }
  bool rect(Rect *pr) { return s16(&pr->top) && s16(&pr->left) && s16(&pr->bottom) && s16(&pr->right); }
  bool atEnd() const { return i_ == n_; }

 private:
  const uint8_t *p_;
  size_t n_;
  size_t i_ = 0;
};

} // namespace tbui

extern "C" const char *tbTemplateError(void); /* why the last template was refused */
void tbSetResError(OSErr err);                /* resources.cpp */

#endif
