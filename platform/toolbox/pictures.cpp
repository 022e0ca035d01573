/*
 * pictures.cpp: recording drawing into pictures, the serialised picture format, and playback.
 *
 * Owns the recorder of a port (TbPortState::pPic) and the reader of picture bytes. Playback
 * calls the public drawing calls, so a picture drawn while another is recorded is recorded too.
 *
 * Format. All integers are big-endian; coordinates are int16 in the picture's own coordinates.
 *
 *   OFFSET SIZE DESCRIPTION
 *   0      2    picture size in bytes, low 16 bits (the handle's size is the true size)
 *   2      8    frame: top, left, bottom, right
 *   10     4    'VPIC'
 *   14     2    format version, 1
 *   16     ...  records, each one opcode byte and its operands, until the end record
 *
 *   OPCODE OPERANDS (SIZE)                             MEANING
 *   0x01   h, v (4)                                   pen size
 *   0x02   mode (2)                                   pen mode
 *   0x03   pattern (8)                                pen pattern
 *   0x04   red, green, blue (6)                       foreground colour
 *   0x05   red, green, blue (6)                       background colour
 *   0x06   red, green, blue (6)                       blend weight (op colour)
 *   0x07   font (2), face (1), mode (2), size (2)     text state
 *   0x08   pattern (8)                                background pattern
 *   0x09   dh, dv (4)                                 the port's origin moved by (dh, dv) from
 *                                                     where it was at OpenPicture: the records
 *                                                     after it are local to the moved origin
 *   0x10   from h, v, to h, v (8)                     line
 *   0x20   verb (1), kind (1), top, left, bottom,     rectangle 0, round rectangle 1 (a, b the
 *          right (8), a (2), b (2), pattern (8)       corner oval), oval 2, arc 3 (a start, b
 *                                                     extent); verb frame 0, paint 1, erase 2,
 *                                                     invert 3, fill 4 (with the pattern)
 *   0x30   verb (1), pattern (8), n (2), n x (v, h)   polygon
 *   0x31   verb (1), pattern (8), n (4), n x (left,   region as boxes
 *          top, right, bottom)
 *   0x40   pen h, v (4), numer v, h (4), denom v, h   text at the pen, scaled numer/denom
 *          (4), n (2), n bytes
 *   0x50   mode (2), src rect (8), dst rect (8),      pixels: width x height of the source
 *          depth (1), width (2), height (2),          rectangle, rows top down; depth 1: bits
 *          mask boxes n (4), n x box (8), pixels      MSB first, rows padded to bytes; depth 32:
 *                                                     red, green, blue bytes per pixel
 *   0xFF   none                                       end
 */
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/base/checks.h"
#include "platform/toolbox/drawingInt.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pictures.h"

namespace tb {
namespace {

enum : uint8_t {
  opPenSize = 0x01, opPenMode = 0x02, opPenPat = 0x03, opFgColor = 0x04, opBkColor = 0x05,
  opOpColor = 0x06, opTextState = 0x07, opBkPat = 0x08, opOrigin = 0x09, opLine = 0x10, opShape = 0x20,
  opPoly = 0x30, opRgn = 0x31, opText = 0x40, opBits = 0x50, opEnd = 0xFF
};

const size_t kHeadSize = 16;
const uint16_t kVersion = 1;
const long kMaxBitsPixels = 16L * 1024 * 1024;   /* no picture of the programs holds more */

}  // namespace

struct PicRecorder {
  PicHandle hPic = nullptr;      /* handed out by OpenPicture, filled by ClosePicture */
  std::vector<uint8_t> aByte;    /* the records so far */
  bool bStateKnown = false;      /* the state below has been written once */
  PenState pen{};                /* last pen written */
  RGBColor fg{}, bg{}, op{};     /* last colours written */
  TextState text{};              /* last text state written */
  Pattern bkPat{};               /* last background pattern written */
  Point origin{};                /* top-left of the port's rectangle at OpenPicture */
  int dh = 0, dv = 0;            /* the origin's move last written */

  void u8(uint8_t v) { aByte.push_back(v); }
  void s16(int v) {
    aByte.push_back((uint8_t)((unsigned)v >> 8));
    aByte.push_back((uint8_t)v);
  }
  void u32(uint32_t v) {
    s16((int)(v >> 16));
    s16((int)(v & 0xFFFF));
  }
  void pat(const Pattern &p) { aByte.insert(aByte.end(), p.pat, p.pat + 8); }
  void rgb(const RGBColor &c) { s16(c.red); s16(c.green); s16(c.blue); }
  void rect(const Rect &r) { s16(r.top); s16(r.left); s16(r.bottom); s16(r.right); }

  /* Writes whatever of the port's state changed since the last record. */
  void state(GrafPtr port) {
    bool all = !bStateKnown;
    const int moveH = port->portRect.left - origin.h, moveV = port->portRect.top - origin.v;
    if (moveH != dh || moveV != dv) {
      u8(opOrigin); s16(moveH); s16(moveV);
      dh = moveH;
      dv = moveV;
    }
    if (all || pen.pnSize.h != port->pnSize.h || pen.pnSize.v != port->pnSize.v) {
      u8(opPenSize); s16(port->pnSize.h); s16(port->pnSize.v);
    }
    if (all || pen.pnMode != port->pnMode) { u8(opPenMode); s16(port->pnMode); }
    if (all || std::memcmp(&pen.pnPat, &port->pnPat, 8) != 0) { u8(opPenPat); pat(port->pnPat); }
    if (all || std::memcmp(&fg, &port->rgbFgColor, sizeof fg) != 0) { u8(opFgColor); rgb(port->rgbFgColor); }
    if (all || std::memcmp(&bg, &port->rgbBkColor, sizeof bg) != 0) { u8(opBkColor); rgb(port->rgbBkColor); }
    if (all || std::memcmp(&op, &port->rgbOpColor, sizeof op) != 0) { u8(opOpColor); rgb(port->rgbOpColor); }
    if (all || std::memcmp(&bkPat, &port->bkPat, 8) != 0) { u8(opBkPat); pat(port->bkPat); }
    if (all || text.txFont != port->txFont || text.txFace != port->txFace || text.txMode != port->txMode ||
        text.txSize != port->txSize) {
      u8(opTextState); s16(port->txFont); u8(port->txFace); s16(port->txMode); s16(port->txSize);
    }
    pen.pnSize = port->pnSize;
    pen.pnMode = port->pnMode;
    pen.pnPat = port->pnPat;
    fg = port->rgbFgColor;
    bg = port->rgbBkColor;
    op = port->rgbOpColor;
    bkPat = port->bkPat;
    text = TextState{port->txFont, port->txFace, port->txMode, port->txSize};
    bStateKnown = true;
  }
  void boxes(RgnHandle rgn) {
    pixman_region32_t *px = rgnPix(rgn);
    int n = 0;
    const pixman_box32_t *aBox = px ? pixman_region32_rectangles(px, &n) : nullptr;
    u32((uint32_t)n);
    for (int i = 0; i < n; i++) { s16(aBox[i].x1); s16(aBox[i].y1); s16(aBox[i].x2); s16(aBox[i].y2); }
  }
};

namespace {

PicRecorder *recorder(GrafPtr port) { return port && port->state ? port->state->pPic : nullptr; }

void writeHead(uint8_t *p, size_t size, const Rect &frame) {
  const int a[5] = {(int)(size & 0xFFFF), frame.top, frame.left, frame.bottom, frame.right};
  for (int i = 0; i < 5; i++) {
    p[2 * i] = (uint8_t)((unsigned)a[i] >> 8);
    p[2 * i + 1] = (uint8_t)a[i];
  }
  std::memcpy(p + 10, "VPIC", 4);
  p[14] = 0;
  p[15] = kVersion;
}

/* Reads picture bytes; every read checks what is left, and a short read stops the picture. */
class Reader {
 public:
  Reader(const uint8_t *pIn, size_t nIn) : p(pIn), n(nIn) {}
  bool ok() const { return bOk; }
  size_t left() const { return bOk ? n - pos : 0; }
  uint8_t u8() { return need(1) ? p[pos++] : 0; }
  int s16() {
    if (!need(2)) return 0;
    int v = (int16_t)(uint16_t)((p[pos] << 8) | p[pos + 1]);
    pos += 2;
    return v;
  }
  int u16() { return (uint16_t)s16(); }
  uint32_t u32() {
    uint32_t hi = (uint32_t)u16();
    return (hi << 16) | (uint32_t)u16();
  }
  Rect rect() {
    Rect r;
    r.top = (short)s16(); r.left = (short)s16(); r.bottom = (short)s16(); r.right = (short)s16();
    return r;
  }
  RGBColor rgb() {
    RGBColor c;
    c.red = (uint16_t)u16(); c.green = (uint16_t)u16(); c.blue = (uint16_t)u16();
    return c;
  }
  Pattern pat() {
    Pattern q{};
    if (need(8)) { std::memcpy(q.pat, p + pos, 8); pos += 8; }
    return q;
  }
  const uint8_t *bytes(size_t k) {
    if (!need(k)) return nullptr;
    const uint8_t *b = p + pos;
    pos += k;
    return b;
  }
  void fail() { bOk = false; }
 private:
  bool need(size_t k) {
    if (!bOk || n - pos < k) bOk = false;
    return bOk;
  }
  const uint8_t *p;    /* the picture's bytes */
  size_t n;            /* how many */
  size_t pos = 0;      /* next byte to read */
  bool bOk = true;     /* nothing was short or wrong so far */
};

/* The picture's frame, or false when the head is not ours. */
bool readHead(PicHandle pic, Rect &frame) {
  if (!pic || !*pic) return false;
  Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
  if (size < (Size)kHeadSize) return false;
  Reader rd(reinterpret_cast<const uint8_t *>(*pic), (size_t)size);
  rd.u16();
  frame = rd.rect();
  const uint8_t *magic = rd.bytes(4);
  int version = rd.u16();
  return rd.ok() && std::memcmp(magic, "VPIC", 4) == 0 && version == kVersion && !EmptyRect(&frame);
}

/* Maps picture coordinates onto the destination rectangle. */
struct Mapping {
  Rect frame, dst;
  long fw, fh, dw, dh;
  long ox = 0, oy = 0;   /* the recording port's origin move (opOrigin) */
  short h(long x) const { return clamp16(dst.left + floorDiv((x - ox - frame.left) * dw, fw)); }
  short v(long y) const { return clamp16(dst.top + floorDiv((y - oy - frame.top) * dh, fh)); }
  Rect rect(const Rect &r) const { return Rect{v(r.top), h(r.left), v(r.bottom), h(r.right)}; }
  short sizeH(long s) const { return s <= 0 ? (short)0 : clamp16(std::max(1L, (s * dw + fw / 2) / fw)); }
  short sizeV(long s) const { return s <= 0 ? (short)0 : clamp16(std::max(1L, (s * dh + fh / 2) / fh)); }
  static long floorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
};

/* A scale pair small enough for 16-bit points. */
void reduce(long &a, long &b) {
  long g = std::gcd(a, b);
  if (g > 1) { a /= g; b /= g; }
  while (a > 32767 || b > 32767) { a = (a + 1) / 2; b = (b + 1) / 2; }
  if (a < 1) a = 1;
  if (b < 1) b = 1;
}

RgnHandle readBoxes(Reader &rd, const Mapping &m) {
  uint32_t n = rd.u32();
  if (!rd.ok() || n > rd.left() / 8) { rd.fail(); return nullptr; }
  BoxSink sink;
  for (uint32_t i = 0; i < n; i++) {
    Rect r;
    r.left = (short)rd.s16(); r.top = (short)rd.s16(); r.right = (short)rd.s16(); r.bottom = (short)rd.s16();
    Rect d = m.rect(r);
    if (d.left < d.right && d.top < d.bottom)
      sink.aBox.push_back(pixman_box32_t{d.left, d.top, d.right, d.bottom});
  }
  RgnHandle rgn = NewRgn();
  if (rgn) rgnFromSpans(rgn, sink.aBox);
  return rgn;
}

void drawShapeVerb(Verb eVerb, int kind, const Rect &r, int a, int b, const Pattern &pat) {
  switch (kind) {
    case shapeRect:
      switch (eVerb) {
        case Verb::frame: FrameRect(&r); break;
        case Verb::paint: PaintRect(&r); break;
        case Verb::erase: EraseRect(&r); break;
        case Verb::invert: InvertRect(&r); break;
        default: FillRect(&r, &pat); break;
      }
      break;
    case shapeRRect:
      switch (eVerb) {
        case Verb::frame: FrameRoundRect(&r, (short)a, (short)b); break;
        case Verb::paint: PaintRoundRect(&r, (short)a, (short)b); break;
        case Verb::erase: EraseRoundRect(&r, (short)a, (short)b); break;
        case Verb::invert: InvertRoundRect(&r, (short)a, (short)b); break;
        default: FillRoundRect(&r, (short)a, (short)b, &pat); break;
      }
      break;
    case shapeOval:
      switch (eVerb) {
        case Verb::frame: FrameOval(&r); break;
        case Verb::paint: PaintOval(&r); break;
        case Verb::erase: EraseOval(&r); break;
        case Verb::invert: InvertOval(&r); break;
        default: FillOval(&r, &pat); break;
      }
      break;
    default:
      switch (eVerb) {
        case Verb::frame: FrameArc(&r, (short)a, (short)b); break;
        case Verb::paint: PaintArc(&r, (short)a, (short)b); break;
        case Verb::erase: EraseArc(&r, (short)a, (short)b); break;
        case Verb::invert: InvertArc(&r, (short)a, (short)b); break;
        default: FillArc(&r, (short)a, (short)b, &pat); break;
      }
      break;
  }
}

bool readVerb(Reader &rd, Verb &eVerb) {
  uint8_t v = rd.u8();
  if (v > (uint8_t)Verb::fill) { rd.fail(); return false; }
  eVerb = (Verb)v;
  return rd.ok();
}

/* Plays one record; false at the end or at damage. */
bool playRecord(Reader &rd, GrafPtr port, Mapping &m) {
  uint8_t op = rd.u8();
  if (!rd.ok()) return false;
  switch (op) {
    case opEnd: return false;
    case opPenSize: {
      int h = rd.s16(), v = rd.s16();
      PenSize(m.sizeH(h), m.sizeV(v));
      break;
    }
    case opPenMode: PenMode((short)rd.s16()); break;
    case opPenPat: { Pattern p = rd.pat(); PenPat(&p); break; }
    case opFgColor: { RGBColor c = rd.rgb(); RGBForeColor(&c); break; }
    case opBkColor: { RGBColor c = rd.rgb(); RGBBackColor(&c); break; }
    case opOpColor: { RGBColor c = rd.rgb(); OpColor(&c); break; }
    case opBkPat: { Pattern p = rd.pat(); BackPat(&p); break; }
    case opOrigin: m.ox = rd.s16(); m.oy = rd.s16(); break;
    case opTextState: {
      port->txFont = (short)rd.s16();
      port->txFace = rd.u8();
      port->txMode = (short)rd.s16();
      port->txSize = (short)std::max(0, rd.s16());
      break;
    }
    case opLine: {
      int h0 = rd.s16(), v0 = rd.s16(), h1 = rd.s16(), v1 = rd.s16();
      if (!rd.ok()) return false;
      MoveTo(m.h(h0), m.v(v0));
      LineTo(m.h(h1), m.v(v1));
      break;
    }
    case opShape: {
      Verb eVerb;
      if (!readVerb(rd, eVerb)) return false;
      int kind = rd.u8();
      Rect r = rd.rect();
      int a = rd.s16(), b = rd.s16();
      Pattern pat = rd.pat();
      if (!rd.ok() || kind > shapeArc) return false;
      if (kind == shapeRRect) { a = m.sizeH(a); b = m.sizeV(b); }
      drawShapeVerb(eVerb, kind, m.rect(r), a, b, pat);
      break;
    }
    case opPoly: {
      Verb eVerb;
      if (!readVerb(rd, eVerb)) return false;
      Pattern pat = rd.pat();
      int n = rd.u16();
      if (!rd.ok() || (size_t)n * 4 > rd.left()) return false;
      PolyHandle poly = OpenPoly();
      if (!poly) return false;
      for (int i = 0; i < n; i++) {
        int v = rd.s16(), h = rd.s16();
        if (i == 0) MoveTo(m.h(h), m.v(v));
        else LineTo(m.h(h), m.v(v));
      }
      ClosePoly();
      switch (eVerb) {
        case Verb::frame: FramePoly(poly); break;
        case Verb::paint: PaintPoly(poly); break;
        case Verb::erase: ErasePoly(poly); break;
        case Verb::invert: InvertPoly(poly); break;
        default: FillPoly(poly, &pat); break;
      }
      KillPoly(poly);
      break;
    }
    case opRgn: {
      Verb eVerb;
      if (!readVerb(rd, eVerb)) return false;
      Pattern pat = rd.pat();
      RgnHandle rgn = readBoxes(rd, m);
      if (!rgn) return false;
      switch (eVerb) {
        case Verb::frame: FrameRgn(rgn); break;
        case Verb::paint: PaintRgn(rgn); break;
        case Verb::erase: EraseRgn(rgn); break;
        case Verb::invert: InvertRgn(rgn); break;
        default: FillRgn(rgn, &pat); break;
      }
      DisposeRgn(rgn);
      break;
    }
    case opText: {
      int h = rd.s16(), v = rd.s16();
      long nv = rd.s16(), nh = rd.s16(), dv = rd.s16(), dh = rd.s16();
      int n = rd.u16();
      const uint8_t *p = rd.bytes((size_t)n);
      if (!rd.ok()) return false;
      if (nv <= 0 || nh <= 0 || dv <= 0 || dh <= 0) nv = nh = dv = dh = 1;
      long sv = nv * m.dh, tv = dv * m.fh, sh = nh * m.dw, th = dh * m.fw;
      reduce(sv, tv);
      reduce(sh, th);
      MoveTo(m.h(h), m.v(v));
      StdText((short)std::min(n, 32767), p, Point{(short)sv, (short)sh}, Point{(short)tv, (short)th});
      break;
    }
    case opBits: {
      short mode = (short)rd.s16();
      Rect src = rd.rect(), dst = rd.rect();
      int depth = rd.u8(), w = rd.u16(), h = rd.u16();
      if (!rd.ok() || (depth != 1 && depth != 32) || w <= 0 || h <= 0 || (long)w * h > kMaxBitsPixels ||
          src.right - src.left != w || src.bottom - src.top != h)
        return false;
      RgnHandle mask = readBoxes(rd, m);
      if (!mask) return false;
      if (EmptyRgn(mask)) {   /* no boxes: the copy had no mask */
        DisposeRgn(mask);
        mask = nullptr;
      }
      long rowBytes = depth == 1 ? (w + 7) / 8 : 3L * w;
      const uint8_t *pix = rd.bytes((size_t)(rowBytes * h));
      if (!pix || (depth == 32 && 4L * w > rowBytesMask)) {
        DisposeRgn(mask);
        return false;
      }
      /* a 32-bit copy of the stored pixels that copy-bits can read */
      std::vector<uint8_t> aPix;
      PixMap pm{};
      if (depth == 1) {
        aPix.assign(pix, pix + rowBytes * h);
        pm.rowBytes = (short)rowBytes;
      } else {
        aPix.resize((size_t)w * (size_t)h * 4);
        for (long i = 0; i < (long)w * h; i++) {
          uint32_t v = ((uint32_t)pix[3 * i] << 16) | ((uint32_t)pix[3 * i + 1] << 8) | pix[3 * i + 2];
          std::memcpy(&aPix[(size_t)i * 4], &v, 4);
        }
        pm.rowBytes = (short)((4 * w) | pixMapFlag);
      }
      pm.baseAddr = reinterpret_cast<Ptr>(aPix.data());
      pm.bounds = src;
      pm.pixelSize = (short)depth;
      Rect to = m.rect(dst);
      CopyBits(reinterpret_cast<const BitMap *>(&pm), GetPortBitMapForCopyBits(port), &src, &to, mode, mask);
      DisposeRgn(mask);
      break;
    }
    default: return false;   /* an opcode we do not know: the rest cannot be parsed */
  }
  return rd.ok();
}

}  // namespace

bool picRecording(GrafPtr port) { return recorder(port) != nullptr; }

void picDiscard(GrafPtr port) {
  if (PicRecorder *r = recorder(port)) {
    delete r;
    port->state->pPic = nullptr;
  }
}

void picRecLine(GrafPtr port, Point from, Point to) {
  PicRecorder *r = recorder(port);
  if (!r) return;
  r->state(port);
  r->u8(opLine);
  r->s16(from.h); r->s16(from.v); r->s16(to.h); r->s16(to.v);
}

void picRecShape(GrafPtr port, Verb eVerb, int kind, const Rect &rc, int a, int b, const Pattern *pat) {
  PicRecorder *r = recorder(port);
  if (!r) return;
  r->state(port);
  r->u8(opShape);
  r->u8((uint8_t)eVerb);
  r->u8((uint8_t)kind);
  r->rect(rc);
  r->s16(a);
  r->s16(b);
  r->pat(pat ? *pat : port->fillPat);
}

void picRecPoly(GrafPtr port, Verb eVerb, PolyHandle poly, const Pattern *pat) {
  PicRecorder *r = recorder(port);
  if (!r) return;
  long n = std::min(tbPolyPointCount(poly), 65535L);
  r->state(port);
  r->u8(opPoly);
  r->u8((uint8_t)eVerb);
  r->pat(pat ? *pat : port->fillPat);
  r->s16((int)n);
  for (long i = 0; i < n; i++) { r->s16((*poly)->polyPoints[i].v); r->s16((*poly)->polyPoints[i].h); }
}

void picRecRgn(GrafPtr port, Verb eVerb, RgnHandle rgn, const Pattern *pat) {
  PicRecorder *r = recorder(port);
  if (!r) return;
  r->state(port);
  r->u8(opRgn);
  r->u8((uint8_t)eVerb);
  r->pat(pat ? *pat : port->fillPat);
  r->boxes(rgn);
}

void picRecText(GrafPtr port, const char *pText, int n, Point numer, Point denom) {
  PicRecorder *r = recorder(port);
  if (!r || n <= 0) return;
  n = std::min(n, 65535);
  r->state(port);
  r->u8(opText);
  r->s16(port->pnLoc.h); r->s16(port->pnLoc.v);
  r->s16(numer.v); r->s16(numer.h); r->s16(denom.v); r->s16(denom.h);
  r->s16(n);
  r->aByte.insert(r->aByte.end(), pText, pText + n);
}

void picRecBits(GrafPtr port, const Raster &src, const Rect &srcRect, const Rect &dstRect, short mode,
                RgnHandle mask) {
  PicRecorder *r = recorder(port);
  if (!r) return;
  long w = srcRect.right - srcRect.left, h = srcRect.bottom - srcRect.top;
  if (w <= 0 || h <= 0 || w * h > kMaxBitsPixels || w > 65535 || h > 65535) return;
  int depth = src.depth == 1 ? 1 : 32;
  r->state(port);
  r->u8(opBits);
  r->s16(mode);
  r->rect(srcRect);
  r->rect(dstRect);
  r->u8((uint8_t)depth);
  r->s16((int)w);
  r->s16((int)h);
  if (mask) r->boxes(mask);
  else r->u32(0);
  for (long y = 0; y < h; y++) {
    uint8_t acc = 0;
    for (long x = 0; x < w; x++) {
      long mx = srcRect.left + x - src.left, my = srcRect.top + y - src.top;
      bool inside = mx >= 0 && my >= 0 && mx < src.width && my < src.height;
      uint32_t px = inside ? readPixel(src, (int)mx, (int)my) : (src.depth == 32 ? 0x00FFFFFFu : 0u);
      if (depth == 1) {
        acc = (uint8_t)(acc | (px ? 0x80 >> (x & 7) : 0));
        if ((x & 7) == 7 || x == w - 1) { r->u8(acc); acc = 0; }
      } else {
        RGBColor c = inside ? pixelToRGB(src.depth, px) : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        r->u8((uint8_t)(c.red >> 8)); r->u8((uint8_t)(c.green >> 8)); r->u8((uint8_t)(c.blue >> 8));
      }
    }
  }
}

}  // namespace tb

extern "C" PicHandle OpenPicture(const Rect *picFrame) {
  GrafPtr port = tb::curPort();
  if (EmptyRect(picFrame) || tb::picRecording(port)) return nullptr;
  Handle h = NewHandleClear((Size)tb::kHeadSize + 1);
  if (!h) {
    tb::setQDError(memFullErr);
    return nullptr;
  }
  tb::writeHead(reinterpret_cast<uint8_t *>(*h), tb::kHeadSize + 1, *picFrame);
  (*h)[tb::kHeadSize] = (char)tb::opEnd;
  auto *rec = new tb::PicRecorder;
  rec->hPic = reinterpret_cast<PicHandle>(h);
  rec->origin = Point{port->portRect.top, port->portRect.left};
  rec->aByte.assign(reinterpret_cast<uint8_t *>(*h), reinterpret_cast<uint8_t *>(*h) + tb::kHeadSize);
  tb::portState(port).pPic = rec;
  HidePen();
  return rec->hPic;
}

extern "C" void ClosePicture(void) {
  GrafPtr port = tb::curPort();
  tb::PicRecorder *rec = tb::recorder(port);
  if (!rec) return;
  port->state->pPic = nullptr;
  ShowPen();
  rec->aByte.push_back(tb::opEnd);
  Handle h = reinterpret_cast<Handle>(rec->hPic);
  Rect frame;
  tb::readHead(rec->hPic, frame);
  SetHandleSize(h, (Size)rec->aByte.size());
  if (MemError() == noErr) {
    tb::writeHead(rec->aByte.data(), rec->aByte.size(), frame);
    std::memcpy(*h, rec->aByte.data(), rec->aByte.size());
  } else {
    tb::setQDError(memFullErr);   /* the picture stays empty */
  }
  delete rec;
}

extern "C" void KillPicture(PicHandle pic) {
  if (!pic) return;
  GrafPtr port = tb::curPort();
  if (tb::PicRecorder *rec = tb::recorder(port); rec && rec->hPic == pic) {
    tb::picDiscard(port);
    ShowPen();   /* the recording hid it */
  }
  DisposeHandle(reinterpret_cast<Handle>(pic));
}

extern "C" Rect *QDGetPictureBounds(PicHandle pic, Rect *outRect) {
  if (!outRect) return nullptr;
  if (!tb::readHead(pic, *outRect)) *outRect = Rect{0, 0, 0, 0};
  return outRect;
}

extern "C" void DrawPicture(PicHandle pic, const Rect *dstRect) {
  Rect frame;
  if (EmptyRect(dstRect) || !tb::readHead(pic, frame)) return;
  GrafPtr port = tb::curPort();
  PenState pen;
  GetPenState(&pen);
  TextState text;
  GetPortTextState(&text);
  RGBColor fg = port->rgbFgColor, bg = port->rgbBkColor, op = port->rgbOpColor;
  Pattern bkPat = port->bkPat;
  tb::Mapping m{frame, *dstRect, frame.right - frame.left, frame.bottom - frame.top,
                dstRect->right - dstRect->left, dstRect->bottom - dstRect->top};
  /* the bytes are copied: a record might draw into memory that moves the handle */
  Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
  std::vector<uint8_t> aByte(reinterpret_cast<const uint8_t *>(*pic),
                             reinterpret_cast<const uint8_t *>(*pic) + size);
  tb::Reader rd(aByte.data(), aByte.size());
  rd.bytes(tb::kHeadSize);
  while (tb::playRecord(rd, port, m)) {}
  SetPenState(&pen);
  SetPortTextState(&text);
  port->rgbFgColor = fg;
  port->rgbBkColor = bg;
  port->rgbOpColor = op;
  port->bkPat = bkPat;
}
