/*
 * clipexchange.cpp: scrap items to and from the system clipboard (see clipexchange.h).
 */
#include "shell/app/clipexchange.h"

#include <cstring>

#include "platform/toolbox/codetables.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/sysclip.h"
#include "shell/app/eventloop.h"

// Converts scrap items as they cross between the toolbox scrap and the clipboard, with
// layerCallback choosing import, export or size by its code. An import given no destination handle
// only reports a size, otherwise it also resizes and fills the handle; the size variable then
// holds a byte count, or an error code on failure. Exports go by scrap type and imports by
// clipboard format. The two format variables are 0 until a format exists, and a 0 is never
// matched.
uint32_t gPrivateClipFormat = 0;
uint32_t gLayerPictFormat = 0;

namespace {

constexpr ResType kText = FOUR_CC('T', 'E', 'X', 'T');
constexpr ResType kPict = FOUR_CC('P', 'I', 'C', 'T');
constexpr ResType kPrivate = FOUR_CC('D', 'A', 'V', 'U');
constexpr long kHeaderSize = 40;
constexpr long kPictHead = 10;      /* size word and frame in front of the header */
// About 71 pixels per inch (2800 x 0.0254).
constexpr long kPixelsPerMetre = 2800;

bool isTextFormat(uint32_t format) {
  return format == kClipText || format == kClipOemText || format == kClipDspText;
}

void put16(uint8_t *p, long v) {
  // Keeps the low 16 bits, so the size word of a 70000-byte picture reads 4464. The copy by memcpy
  // allows odd positions: the header starts at byte 10, where its 32-bit fields are not aligned.
  uint16_t u = static_cast<uint16_t>(v);
  std::memcpy(p, &u, 2);
}
void put32(uint8_t *p, long v) {
  int32_t u = static_cast<int32_t>(v);
  std::memcpy(p, &u, 4);
}
long get32(const uint8_t *p) {
  int32_t u;
  std::memcpy(&u, p, 4);
  return u;
}

/* The information header of a 24-bit bitmap without compression. */
void fillInfoHeader(uint8_t *p, short width, short height) {
  std::memset(p, 0, kHeaderSize);
  put32(p, kHeaderSize);
  put32(p + 4, width);
  put32(p + 8, height);
  put16(p + 12, 1);
  put16(p + 14, 24);
  put32(p + 20, bitmapRowSize(width) * height);
  put32(p + 24, kPixelsPerMetre);
  put32(p + 28, kPixelsPerMetre);
}

/* Bytes of UTF-8 text that end a run of at most kClipRun bytes on a character boundary. */
long runEnd(const char *p, long i, long n) {
  // A run stopped by its length may have cut a character, so the end steps back over continuation
  // bytes. If a 3-byte character starts at offset 16383 of the run, the end moves from 16384 to
  // 16383. At least one byte stays in the run, which keeps the caller's loop moving.
  long end = i;
  while (end < n && end - i < kClipRun && p[end] != '\r' && p[end] != '\n') end++;
  if (end < n && end - i == kClipRun)
    while (end > i + 1 && (static_cast<uint8_t>(p[end]) & 0xC0) == 0x80) end--;
  return end;
}

long exportText(long size, const uint8_t *pText) {
  // Each return needs one byte as a line feed, and one more byte is for the closing zero: the 3
  // bytes "A", return, "B" reserve 9 + 1 + 1 = 11.
  long nReturns = countReturns(pText, size);
  /* A character of the program's set takes at most 3 bytes of UTF-8. */
  Handle h = NewHandle(size * 3 + nReturns + 1);
  if (!h) return 0;
  char *pOut = *h;
  long w = 0, i = 0;
  while (i < size) {
    long end = i;
    while (end < size && end - i < kClipRun && pText[end] != '\r') end++;
    // The room passed leaves out the last byte, which is kept for the closing zero.
    w += tbMacToUtf8(pText + i, end - i, pOut + w, size * 3 + nReturns - w);
    i = end;
    if (i < size && pText[i] == '\r') {
      pOut[w++] = '\n';
      i++;
    }
  }
  pOut[w] = 0;
  tbPutClipData(kClipText, pOut, w);
  DisposeHandle(h);
  return 1;
}

Boolean importText(uint32_t format, Handle hDest, ResType wanted, long *pSize) {
  long nBlock = tbGetClipData(format, nullptr, 0);
  if (nBlock < 0) {
    *pSize = noTypeErr;
    return false;
  }
  Handle hBlock = NewHandle(nBlock);
  if (!hBlock) {
    *pSize = noTypeErr;
    return false;
  }
  tbGetClipData(format, *hBlock, nBlock);
  const char *p = *hBlock;
  /* The text ends at its zero byte or at the end of the block, whichever comes first. */
  long n = static_cast<long>(strnlen(p, static_cast<size_t>(nBlock)));
  // A size query answers the unconverted length, an upper figure where line ends shrink: "A",
  // return, line feed, "B" reports 4 but converts to 3 bytes.
  if (!hDest) {
    *pSize = n;
    DisposeHandle(hBlock);
    return wanted == kText;
  }
  SetHandleSize(hDest, nBlock);
  if (MemError() != noErr) {
    *pSize = MemError();
    DisposeHandle(hBlock);
    return false;
  }
  // Taken only after the resize, since resizing can move the block.
  auto *pOut = reinterpret_cast<uint8_t *>(*hDest);
  long w = 0, i = 0;
  while (i < n) {
    long end = runEnd(p, i, n);
    w += tbUtf8ToMac(p + i, end - i, pOut + w, nBlock - w);
    i = end;
    if (i < n && (p[i] == '\r' || p[i] == '\n')) {
      pOut[w++] = '\r';
      // A return with a line feed behind it counts as one line end. The pair cannot be split
      // between runs, because runEnd stops in front of the return.
      if (p[i++] == '\r' && i < n && p[i] == '\n') i++;
    }
  }
  SetHandleSize(hDest, w);
  *pSize = w;
  DisposeHandle(hBlock);
  // The handle is filled whatever type was wanted; the answer tells whether the data is of that
  // type.
  return wanted == kText;
}

/* A device-independent bitmap (information header and rows) becomes a picture by the size word
   and frame in front of it. */
Boolean importDib(Handle hDest, ResType wanted, long *pSize) {
  long nBlock = tbGetClipData(kClipDib, nullptr, 0);
  // Also catches a negative answer, when the clipboard has no such item.
  if (nBlock < kHeaderSize) {
    *pSize = noTypeErr;
    return false;
  }
  *pSize = nBlock + kPictHead;
  if (hDest) {
    SetHandleSize(hDest, nBlock + kPictHead);
    if (MemError() != noErr) {
      *pSize = MemError();
      return false;
    }
    auto *p = reinterpret_cast<uint8_t *>(*hDest);
    tbGetClipData(kClipDib, p + kPictHead, nBlock);
    long width = get32(p + kPictHead + 4), height = get32(p + kPictHead + 8);
    // The frame follows the size word as top, left, bottom, right, so height comes before width.
    put16(p, nBlock + kPictHead);
    put16(p + 2, 0);
    put16(p + 4, 0);
    put16(p + 6, height);
    put16(p + 8, width);
  }
  return wanted == kPict;
}

/* A bitmap of this process is kept as its 16-bit width and height and its rows top-down,
   3 bytes per pixel. */
Boolean importBitmap(Handle hDest, ResType wanted, long *pSize) {
  long nBlock = tbGetClipData(kClipBitmap, nullptr, 0);
  if (nBlock < 4) {
    *pSize = noTypeErr;
    return false;
  }
  Handle hBlock = NewHandle(nBlock);
  if (!hBlock) {
    *pSize = memFullErr;
    return false;
  }
  tbGetClipData(kClipBitmap, *hBlock, nBlock);
  short aDim[2];
  std::memcpy(aDim, *hBlock, 4);
  // The rows carry no padding here: 5 by 2 pixels need 4 + 30 = 34 bytes. Both sides must be
  // positive before the product means anything, and 3L makes it a long.
  Boolean bOk = aDim[0] > 0 && aDim[1] > 0 && 4 + 3L * aDim[0] * aDim[1] <= nBlock;
  if (!bOk) *pSize = noTypeErr;
  else {
    *pSize = bitmapPictureSize(aDim[0], aDim[1]);
    if (hDest) {
      OSErr err = makeBitmapPicture(aDim[0], aDim[1], reinterpret_cast<uint8_t *>(*hBlock) + 4,
                                    hDest);
      if (err != noErr) {
        *pSize = err;
        bOk = false;
      }
    }
  }
  DisposeHandle(hBlock);
  return bOk && wanted == kPict;
}

// Copies the bytes unchanged; answer is the scrap type that the format stands for. An empty item
// is accepted, since only a negative size means there is none.
Boolean importRaw(uint32_t format, Handle hDest, ResType answer, ResType wanted, long *pSize) {
  long n = tbGetClipData(format, nullptr, 0);
  if (n < 0) {
    *pSize = noTypeErr;
    return false;
  }
  *pSize = n;
  if (hDest) {
    SetHandleSize(hDest, n);
    if (MemError() != noErr) {
      *pSize = MemError();
      return false;
    }
    tbGetClipData(format, *hDest, n);
  }
  return wanted == answer;
}

} // namespace

long countReturns(const void *pData, long count) {
  const auto *p = static_cast<const uint8_t *>(pData);
  long n = 0;
  for (long i = 0; i < count; i++)
    if (p[i] == '\r') n++;
  return n;
}

// Rounds up to a multiple of 4: 5 pixels are 15 bytes and take 16.
long bitmapRowSize(short width) { return (width * 3L + 3) & ~3L; }

long bitmapPictureSize(short width, short height) {
  return bitmapRowSize(width) * height + kPictHead + kHeaderSize;
}

// The source must not lie inside hDest, which is resized and cleared before the first row is read.
// For 5 by 2 pixels the total is 2 x 16 + 50 = 82 bytes.
OSErr makeBitmapPicture(short width, short height, const uint8_t *aRgb, Handle hDest) {
  if (width <= 0 || height <= 0 || !aRgb || !hDest) return paramErr;
  long total = bitmapPictureSize(width, height), row = bitmapRowSize(width);
  SetHandleSize(hDest, total);
  if (MemError() != noErr) return memFullErr;
  auto *p = reinterpret_cast<uint8_t *>(*hDest);
  // Clearing also sets the frame's top and left and the padding at the row ends to 0.
  std::memset(p, 0, static_cast<size_t>(total));
  put16(p, total);
  put16(p + 6, height);
  put16(p + 8, width);
  fillInfoHeader(p + kPictHead, width, height);
  uint8_t *pRows = p + kPictHead + kHeaderSize;
  for (long y = 0; y < height; y++) {
    /* Bottom-up rows of blue, green, red, as a device-independent bitmap keeps them. */
    const uint8_t *pSrc = aRgb + (height - 1 - y) * 3L * width;
    uint8_t *pDst = pRows + y * row;
    for (long x = 0; x < width; x++) {
      pDst[3 * x] = pSrc[3 * x + 2];
      pDst[3 * x + 1] = pSrc[3 * x + 1];
      pDst[3 * x + 2] = pSrc[3 * x];
    }
  }
  return noErr;
}

long putPictureAsMetafile(long size, const void *pPicture) {
  /* The host has no metafiles: the picture's bytes stay in the process clipboard. */
  return tbPutClipData(kClipEnhMetafile, pPicture, size) ? 1 : 0;
}

long putPrivateClipData(long size, const void *pData) {
  // Registered on first use; until then importClipboardData cannot recognise a private item.
  if (gPrivateClipFormat == 0) gPrivateClipFormat = tbRegisterClipFormat("DAVU");
  return tbPutClipData(gPrivateClipFormat, pData, size) ? 1 : 0;
}

long exportScrapData(long size, ResType scrapType, const void *pData) {
  // A null pointer is accepted only with size 0.
  if (size < 0 || (size > 0 && !pData)) return 0;
  switch (scrapType) {
    case kPict: return putPictureAsMetafile(size, pData);
    case kText: return exportText(size, static_cast<const uint8_t *>(pData));
    case kPrivate: return putPrivateClipData(size, pData);
    default: return 0;
  }
}

Boolean importClipboardData(uint32_t format, void *, Handle hDest, ResType wanted, long *pSize) {
  long dummy;
  // Lets the import routines store a size or error without testing for null.
  if (!pSize) pSize = &dummy;
  if (isTextFormat(format)) return importText(format, hDest, wanted, pSize);
  if (format == kClipDib) return importDib(hDest, wanted, pSize);
  if (format == kClipBitmap) return importBitmap(hDest, wanted, pSize);
  if (gPrivateClipFormat && format == gPrivateClipFormat)
    return importRaw(format, hDest, kPrivate, wanted, pSize);
  if (gLayerPictFormat && format == gLayerPictFormat)
    return importRaw(format, hDest, kPict, wanted, pSize);
  *pSize = noTypeErr;
  return false;
}

// Enters the size the item will have as scrap into the scrap's information record. The answer 1
// means the format is known, even when no size was found and the record stayed as it was.
long clipDataSize(uint32_t format) {
  long size = -1;
  if (isTextFormat(format) || format == kClipMetafilePict) {
    size = tbGetClipData(format, nullptr, 0);
  } else if (format == kClipDib) {
    uint8_t aHead[kHeaderSize];
    if (tbGetClipData(kClipDib, aHead, kHeaderSize) >= kHeaderSize)
      size = get32(aHead) + get32(aHead + 20) + kPictHead;
  } else if (format == kClipBitmap) {
    short aDim[2];
    if (tbGetClipData(kClipBitmap, aDim, 4) >= 4) size = bitmapPictureSize(aDim[0], aDim[1]);
  } else {
    return 0;
  }
  if (size >= 0) {
    PScrapStuff pInfo = InfoScrap();
    pInfo->scrapSize = size;
    pInfo->scrapCount++;
    pInfo->scrapState = 1;
  }
  return 1;
}

// pSize carries the item's length in for an export, where null counts as 0, and the result out for
// an import.
long layerCallback(short code, uint32_t format, void *pDC, Handle hDest, ResType scrapType,
                   const void *pData, long *pSize) {
  switch (code) {
    case kScrapImport: return importClipboardData(format, pDC, hDest, scrapType, pSize);
    case kScrapExport: return exportScrapData(pSize ? *pSize : 0, scrapType, pData);
    case kScrapSize: return clipDataSize(format);
    // eventLoop takes gSleepTicks as its wait, so in the background it waits up to two seconds
    // even after a turn that had work; the foreground code sets it back to 0.
    case kScrapBackground: gSleepTicks = 120; return 0;
    case kScrapForeground: gSleepTicks = 0; return 0;
    default: return 0;
  }
}

void installClipExchange(void) { tbSetScrapExchange(layerCallback); }
