/*
 * cicons.cpp: colour icons (see cicons.h).
 */
#include "platform/toolbox/cicons.h"

#include <cstring>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"

namespace {

// The cast to short keeps the sign, so bytes FF FF read as -1 and layoutOf can refuse negative
// sizes.
int be16(const unsigned char *p) { return static_cast<short>((p[0] << 8) | p[1]); }
void put16(unsigned char *p, int v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

// Row sizes are in bytes; table, image and end are byte offsets from the start of the icon's
// block, end being one past the last pixel row.
struct Layout {
  int width, height, imageRowBytes, maskRowBytes, bitRowBytes, bitHeight;
  long table, entries, image, end;
};

/* The parts of the icon, or false when its sizes do not fit its bytes. */
bool layoutOf(CIconHandle icon, Layout *l) {
  if (!icon || !*icon) return false;
  long size = GetHandleSize(icon);
  if (size < kCIconFixedSize) return false;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(*icon);
  // The top two bits are not part of the row size: 0x8020 gives 32.
  l->imageRowBytes = be16(p + 4) & 0x3FFF;
  l->height = be16(p + 10) - be16(p + 6);
  l->width = be16(p + 12) - be16(p + 8);
  l->maskRowBytes = be16(p + kCIconMaskRowBytes);
  int maskHeight = be16(p + kCIconMaskBounds + 4) - be16(p + kCIconMaskBounds);
  l->bitRowBytes = be16(p + 68);
  l->bitHeight = be16(p + 74) - be16(p + 70);
  // Pixels take one byte each and mask pixels one bit, so these minimums keep PlotCIcon's reads
  // inside each row.
  if (l->width <= 0 || l->height <= 0 || l->imageRowBytes < l->width || maskHeight != l->height ||
      l->maskRowBytes < (l->width + 7) / 8 || l->bitRowBytes < 0 || l->bitHeight < 0)
    return false;
  // The mask rows and then the 1-bit image rows lie between the fixed part and the colour table.
  l->table = kCIconFixedSize + static_cast<long>(l->maskRowBytes) * maskHeight +
             static_cast<long>(l->bitRowBytes) * l->bitHeight;
  // The table's 8-byte header must fit before its count is read.
  if (l->table + 8 > size) return false;
  // The table stores the last index, not the count: 255 means 256 entries, and -1 gives 0, which
  // is refused.
  l->entries = be16(p + l->table + 6) + 1L;
  if (l->entries < 1 || l->entries > 256) return false;
  l->image = l->table + 8 + 8 * l->entries;
  l->end = l->image + static_cast<long>(l->imageRowBytes) * l->height;
  return l->end <= size;
}

long gSeed = 1000;

}  // namespace

CIconHandle GetCIcon(short iconID) {
  Handle res = GetResource(FOUR_CC('c', 'i', 'c', 'n'), iconID);
  if (!res) return nullptr;
  Handle copy = NewHandle(GetHandleSize(res));
  if (!copy) return nullptr;
  // The caller gets a block of its own, so changing or disposing of the icon leaves the resource
  // alone.
  memcpy(*copy, *res, static_cast<size_t>(GetHandleSize(res)));
  Layout l;
  if (!layoutOf(copy, &l)) {
    DisposeHandle(copy);
    return nullptr;
  }
  return copy;
}

void DisposeCIcon(CIconHandle icon) {
  if (icon) DisposeHandle(icon);
}

CIconHandle tbNewCIcon(short width, short height, short count) {
  if (width < 1 || width > 64 || height < 1 || height > 64 || count < 1 || count > 256)
    return nullptr;
  // Rounds the mask row up to an even number of bytes: width 17 needs 3 and gets 4.
  int maskRow = (width + 7) / 8 + ((width + 7) / 8) % 2;
  // The cleared block leaves the 1-bit image's row size and height at 0, so the table directly
  // follows the mask, as layoutOf computes.
  long table = kCIconFixedSize + static_cast<long>(maskRow) * height;
  long image = table + 8 + 8L * count;
  Handle h = NewHandleClear(image + static_cast<long>(width) * height);
  if (!h) return nullptr;
  unsigned char *p = reinterpret_cast<unsigned char *>(*h);
  put16(p + 4, 0x8000 | width);
  put16(p + 10, height);
  put16(p + 12, width);
  put16(p + 32, 8);  /* pixel size */
  put16(p + kCIconMaskRowBytes, maskRow);
  put16(p + kCIconMaskBounds + 4, height);
  put16(p + kCIconMaskBounds + 6, width);
  // Sets every mask bit, so the whole icon is drawn.
  memset(p + kCIconFixedSize, 0xFF, static_cast<size_t>(maskRow) * height);
  put16(p + table + 6, count - 1);
  // Numbers the entries; their colours stay zero, black, until filled in.
  for (int i = 0; i < count; i++) put16(p + table + 8 + 8 * i, i);
  return h;
}

long tbCIconColorTableOffset(CIconHandle icon) {
  Layout l;
  return layoutOf(icon, &l) ? l.table : -1;
}

// Draws unscaled from the rectangle's top left corner, cutting off what passes its right or bottom
// edge.
void PlotCIcon(const Rect *r, CIconHandle icon) {
  Layout l;
  if (!r || !layoutOf(icon, &l)) return;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(*icon);
  RGBColor saved;
  GetForeColor(&saved);
  for (int v = 0; v < l.height && r->top + v < r->bottom; v++)
    for (int h = 0; h < l.width && r->left + h < r->right; h++) {
      const unsigned char *mask = p + kCIconFixedSize + v * l.maskRowBytes;
      // The leftmost pixel is the high bit: h = 10 tests 0x20 in byte 1.
      if (!(mask[h / 8] & (0x80 >> (h % 8)))) continue;
      int index = p[l.image + v * l.imageRowBytes + h];
      if (index >= l.entries) continue;
      // Entries are found by position; the number stored in their first two bytes is not
      // consulted.
      const unsigned char *e = p + l.table + 8 + 8 * index;
      RGBColor c{static_cast<unsigned short>((e[2] << 8) | e[3]),
                 static_cast<unsigned short>((e[4] << 8) | e[5]),
                 static_cast<unsigned short>((e[6] << 8) | e[7])};
      RGBForeColor(&c);
      Rect px{static_cast<short>(r->top + v), static_cast<short>(r->left + h),
              static_cast<short>(r->top + v + 1), static_cast<short>(r->left + h + 1)};
      PaintRect(&px);
    }
  RGBForeColor(&saved);
}

// Increments before returning, so the first call gives 1001.
long GetCTSeed(void) { return ++gSeed; }
