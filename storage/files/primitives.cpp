/*
 * primitives.cpp: the big-endian field primitives (layout in primitives.h).
 *
 * Single values are encoded into a small byte array and written with one writeDocFile call, so
 * the many small fields of a document go through the write buffer. Arrays are byte-swapped in
 * the caller's memory and moved as one block: documents hold long point arrays, and a copy
 * per array would double the memory of the largest ones. The swap is undone before returning.
 *
 * The byte swaps are written for any host order (they do nothing on a big-endian host).
 */
#include "storage/files/primitives.h"

#include <bit>
#include <string.h>

#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileheader.h"

namespace {

/* Reverses the n bytes at p when the host is little-endian: host order <-> file order. */
void swapOrder(void *p, int n) {
  if constexpr (std::endian::native == std::endian::big) return;
  unsigned char *a = static_cast<unsigned char *>(p);
  for (int i = 0, j = n - 1; i < j; i++, j--) {
    unsigned char t = a[i];
    a[i] = a[j];
    a[j] = t;
  }
}

/* The same for one field of a fixed width, as one byte-swap instruction. */
template <int W>
void swapField(unsigned char *a) {
  if constexpr (std::endian::native == std::endian::big) return;
  if constexpr (W == 2) {
    uint16_t v;
    memcpy(&v, a, 2);
    v = __builtin_bswap16(v);
    memcpy(a, &v, 2);
  } else if constexpr (W == 4) {
    uint32_t v;
    memcpy(&v, a, 4);
    v = __builtin_bswap32(v);
    memcpy(a, &v, 4);
  } else {
    static_assert(W == 8);
    uint64_t v;
    memcpy(&v, a, 8);
    v = __builtin_bswap64(v);
    memcpy(a, &v, 8);
  }
}

template <int W>
void swapEachOf(unsigned char *a, long count) {
  for (long i = 0; i < count; i++) swapField<W>(a + i * W);
}

void swapEach(void *p, long count, int width) {
  unsigned char *a = static_cast<unsigned char *>(p);
  switch (width) {  /* a fixed width lets each swap compile to a byte-swap instruction */
    case 2: swapEachOf<2>(a, count); break;
    case 4: swapEachOf<4>(a, count); break;
    case 8: swapEachOf<8>(a, count); break;
    default:
      for (long i = 0; i < count; i++) swapOrder(a + i * width, width);
  }
}

/* One field of W bytes: from a memory stream straight out of its buffer, else through
   readDocFile. */
template <int W>
int readSwapped(void *p, short ref) {
  if (const unsigned char *a = takeDocFileBytes(ref, W)) {
    memcpy(p, a, W);
  } else {
    long n = W;
    if (!readDocFile(ref, &n, p)) return 0;
  }
  swapField<W>(static_cast<unsigned char *>(p));
  return 1;
}

int writeSwapped(const void *p, int width, short ref) {
  unsigned char a[8];
  memcpy(a, p, static_cast<size_t>(width));
  swapOrder(a, width);
  long n = width;
  return writeDocFile(ref, &n, a);
}

/* count fields of width bytes, taken as readSwapped takes one. */
int readArray(void *a, long count, int width, short ref) {
  long n = count * width;
  if (n == 0) return 1;
  if (const unsigned char *p = takeDocFileBytes(ref, n)) {
    memcpy(a, p, static_cast<size_t>(n));
  } else if (!readDocFile(ref, &n, a)) {
    return 0;
  }
  swapEach(a, count, width);
  return 1;
}

int writeArray(void *a, long count, int width, short ref) {
  long n = count * width;
  if (n == 0) return 1;
  swapEach(a, count, width);
  int ok = writeDocFile(ref, &n, a);
  swapEach(a, count, width);
  return ok;
}

/* A 16-bit field stored as a 32-bit integer; readers keep the low 16 bits. */
int readLow16(uint16_t *v, short ref) {
  int32_t x = 0;
  if (!readBELong(&x, ref)) return 0;
  *v = static_cast<uint16_t>(static_cast<uint32_t>(x) & 0xFFFFu);
  return 1;
}

}  // namespace

/* ---- Single values ---- */

int readFileByte(uint8_t *b, short ref) {
  if (const unsigned char *a = takeDocFileBytes(ref, 1)) {
    *b = *a;
    return 1;
  }
  long n = 1;
  return readDocFile(ref, &n, b);
}

int writeFileByte(uint8_t b, short ref) {
  long n = 1;
  return writeDocFile(ref, &n, &b);
}

int readBEShort(int16_t *v, short ref) { return readSwapped<2>(v, ref); }
int writeBEShort(int16_t v, short ref) { return writeSwapped(&v, 2, ref); }
int readBELong(int32_t *v, short ref) { return readSwapped<4>(v, ref); }
int writeBELong(int32_t v, short ref) { return writeSwapped(&v, 4, ref); }
int readBEInt32(int32_t *v, short ref) { return readBELong(v, ref); }
int writeBEInt32(int32_t v, short ref) { return writeBELong(v, ref); }
int readBEDouble(double *v, short ref) { return readSwapped<8>(v, ref); }
int writeBEDouble(double v, short ref) { return writeSwapped(&v, 8, ref); }

int readBEDoublePair(DPoint *p, short ref) {
  return readBEDouble(&p->x, ref) && readBEDouble(&p->y, ref);
}

int writeBEDoublePair(DPoint p, short ref) {
  int okX = writeBEDouble(p.x, ref);
  int okY = writeBEDouble(p.y, ref);
  return okX && okY;
}

/* ---- Arrays ---- */

int readBELongArray(int32_t *a, long count, short ref) { return readArray(a, count, 4, ref); }
int writeBELongArray(int32_t *a, long count, short ref) { return writeArray(a, count, 4, ref); }
int readBEDoubleArray(double *a, long count, short ref) { return readArray(a, count, 8, ref); }
int writeBEDoubleArray(double *a, long count, short ref) { return writeArray(a, count, 8, ref); }

/* A DPoint is two doubles with nothing between them, so a point array is 2 x count doubles. */
static_assert(sizeof(DPoint) == 2 * sizeof(double));
int readBEDPointArray(DPoint *a, long count, short ref) { return readArray(a, 2 * count, 8, ref); }
int writeBEDPointArray(DPoint *a, long count, short ref) {
  return writeArray(a, 2 * count, 8, ref);
}

/* The field of n bytes lies in the file (when its end can be told); else it is reported as the
   short read it would be. */
static int fieldFits(long n, short ref) {
  long left = docFileBytesLeft(ref);
  if (n >= 0 && (left < 0 || n <= left)) return 1;
  reportFileError(eofErr, kFileOpRead, nullptr, 0, 0);
  return 0;
}

int readBEShortArray(int16_t *a, long count, short ref) {
  if (!fieldFits(count < 0 ? -1 : count * 2, ref)) return 0;
  return readArray(a, count, 2, ref);
}
int writeBEShortArray(int16_t *a, long count, short ref) {
  if (count < 0) return 0;
  return writeArray(a, count, 2, ref);
}

/* ---- Small records ---- */

int readBELongQuad(Rect *r, short ref) {
  if (!fieldFits(16, ref)) return 0;
  return readBERect(r, ref);
}

int readBEQuadDouble(double v[4], short ref) {
  if (!fieldFits(32, ref)) return 0;
  return readBEDoubleArray(v, 4, ref);
}

int writeBEQuadDouble(const double v[4], short ref) {
  for (int i = 0; i < 4; i++)
    if (!writeBEDouble(v[i], ref)) return 0;
  return 1;
}

int readFlagBox(uint8_t *flag, int32_t box[4], short ref) {
  if (!fieldFits(17, ref)) return 0;
  return readFileByte(flag, ref) && readBELongArray(box, 4, ref);
}

int readBEDRect(DRect *r, short ref) {
  return readBEDouble(&r->y0, ref) && readBEDouble(&r->x0, ref) && readBEDouble(&r->y1, ref) &&
         readBEDouble(&r->x1, ref);
}

int writeBEDRect(DRect r, short ref) {
  return writeBEDouble(r.y0, ref) && writeBEDouble(r.x0, ref) && writeBEDouble(r.y1, ref) &&
         writeBEDouble(r.x1, ref);
}

int readBERect(Rect *r, short ref) {
  uint16_t a[4];
  for (uint16_t &v : a) {
    if (!readLow16(&v, ref)) return 0;
  }
  r->top = static_cast<short>(a[0]);
  r->left = static_cast<short>(a[1]);
  r->bottom = static_cast<short>(a[2]);
  r->right = static_cast<short>(a[3]);
  return 1;
}

int writeBERect(Rect r, short ref) {
  return writeBELong(r.top, ref) && writeBELong(r.left, ref) && writeBELong(r.bottom, ref) &&
         writeBELong(r.right, ref);
}

int readBERGBColor(RGBColor *c, short ref) {
  return readLow16(&c->red, ref) && readLow16(&c->green, ref) && readLow16(&c->blue, ref);
}

int writeBERGBColor(RGBColor c, short ref) {
  return writeBELong(c.red, ref) && writeBELong(c.green, ref) && writeBELong(c.blue, ref);
}

int readTextStyle(TextStyle *s, short ref) {
  int16_t font = 0, size = 0;
  if (!readBEShort(&font, ref) || !readFileByte(&s->tsFace, ref) || !readBEShort(&size, ref))
    return 0;
  s->tsFont = font;
  s->tsSize = size;
  return readBERGBColor(&s->tsColor, ref);
}

int writeTextStyle(TextStyle s, short ref) {
  return writeBEShort(s.tsFont, ref) && writeFileByte(s.tsFace, ref) &&
         writeBEShort(s.tsSize, ref) && writeBERGBColor(s.tsColor, ref);
}

/* ---- Bytes, strings and tags ---- */

int readFileBlock(void *buf, long count, short ref) {
  if (const unsigned char *a = takeDocFileBytes(ref, count)) {
    if (count > 0) memcpy(buf, a, static_cast<size_t>(count));
    return 1;
  }
  long n = count;
  return n == 0 || readDocFile(ref, &n, buf);
}

int writeFileBlock(const void *buf, long count, short ref) {
  long n = count;
  return n == 0 || writeDocFile(ref, &n, buf);
}

int readPString(StringPtr buf, short ref) {
  if (!readFileByte(&buf[0], ref)) return 0;
  return readFileBlock(buf + 1, buf[0], ref);
}

int writePString(ConstStringPtr s, short ref) { return writeFileBlock(s, s[0] + 1L, ref); }

int writePStringChars(ConstStringPtr s, short ref) { return writeFileBlock(s + 1, s[0], ref); }

/* The longest name a length byte holds: every reader of the format takes it as signed. */
static const long kMaxStoredName = 127;
/* The last version whose names have no length byte. */
static const long kLastUnprefixedNameVersion = 2000;

int saveName(const char *name, short ref) {
  if (name == nullptr) {
    internalMessageC("saveName: name is NIL");
    const unsigned char aEmpty[2] = {0, 0};
    return writeFileBlock(aEmpty, 2, ref);
  }
  long n = static_cast<long>(strlen(name));
  if (n > kMaxStoredName) n = kMaxStoredName;
  const unsigned char aZero[1] = {0};
  return writeFileByte(static_cast<uint8_t>(n), ref) && writeFileBlock(name, n, ref) &&
         writeFileBlock(aZero, 1, ref);
}

long docFileBytesLeft(short ref) {
  /* A memory stream that is not being written through the buffer: its end less its mark. */
  if (MemStreamRec *pMem = memStreamOfRef(ref); pMem != nullptr && !(gWriteBuf && ref == gWriteBufRef))
    return pMem->nLen - pMem->iPos;
  if (long left = docReadBufferBytesLeft(ref); left >= 0) return left;
  const DocStreamRec *pStream = docStreamOf(ref);
  long pos = 0, eof = 0;
  if (pStream == nullptr || getDocFilePos(ref, &pos) != noErr ||
      pStream->xGetEOF(pStream->pCtx, &eof) != noErr)
    return -1;
  return eof - pos;
}

/* A new pointer block for a name of n characters and its terminator, of at least minBytes. */
static Ptr newNameBlock(long n, long minBytes) {
  return NewPtr(n + 1L > minBytes ? n + 1L : minBytes);
}

char *readNameBlock(short ref, long minBytes) {
  if (gReadFileVersion <= kLastUnprefixedNameVersion) {
    char aName[256];
    long n = 0;
    for (;;) {
      uint8_t c;
      if (!readFileByte(&c, ref)) return kReadNameFailed;
      if (c == 0) break;
      if (n < 255) aName[n++] = static_cast<char>(c);
    }
    aName[n] = 0;
    Ptr p = newNameBlock(n, minBytes);
    if (allocFailed(p)) return nullptr;
    memcpy(p, aName, (size_t)n + 1);
    return p;
  }
  /* A memory stream holding the whole name, length byte to terminator: one step, no separate
     reads of the length and the bytes left. A grade rule holds a name per size, and reading
     them was a seventh of reading a graded document. Anything else takes the general path,
     which also refuses a name that runs past the end. */
  if (MemStreamRec *pMem = memStreamOfRef(ref); pMem != nullptr && pMem->aData != nullptr &&
                                                 pMem->iPos < pMem->nLen &&
                                                 !(gWriteBuf && ref == gWriteBufRef)) {
    long length = pMem->aData[pMem->iPos];
    if (length + 2L <= pMem->nLen - pMem->iPos) {
      Ptr p = newNameBlock(length, minBytes);
      if (allocFailed(p)) {
        takeDocFileBytes(ref, 1);  /* the length byte is read, as on the general path */
        return nullptr;
      }
      const unsigned char *a = takeDocFileBytes(ref, length + 2L);
      memcpy(p, a + 1, (size_t)length);
      p[length] = 0;  /* a damaged file may not hold the terminator */
      return p;
    }
  }
  uint8_t length;
  if (!readFileByte(&length, ref)) return kReadNameFailed;
  long left = docFileBytesLeft(ref);
  if (left >= 0 && length + 1L > left) return kReadNameFailed;
  Ptr p = newNameBlock(length, minBytes);
  if (allocFailed(p)) return nullptr;
  if (const unsigned char *a = takeDocFileBytes(ref, length + 1L)) {
    memcpy(p, a, length + 1UL);  /* a grade rule holds a name per size: the common case */
  } else if (!readFileBlock(p, length + 1L, ref)) {
    DisposePtr(p);
    return kReadNameFailed;
  }
  p[length] = 0;  /* a damaged file may not hold the terminator */
  return p;
}

char *readName(short ref) { return readNameBlock(ref, 0); }

Handle readNewHandle(long size, short ref) {
  Handle h = NewHandle(size);
  if (allocFailed(h)) return nullptr;
  if (!readFileBlock(*h, size, ref)) {
    DisposeHandle(h);
    return nullptr;
  }
  return h;
}

int readFileTag(unsigned char *c1, unsigned char *c2, unsigned char *c3, unsigned char *c4,
                short ref) {
  return readFileByte(c1, ref) && readFileByte(c2, ref) && readFileByte(c3, ref) &&
         readFileByte(c4, ref);
}

int writeFileTag(unsigned char c1, unsigned char c2, unsigned char c3, short ref) {
  const unsigned char aTag[4] = {c1, c2, c3, 'W'};
  return writeFileBlock(aTag, 4, ref);
}
