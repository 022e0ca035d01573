/*
 * drawtext.cpp: fonts through FreeType, text measuring and drawing, text boxes.
 *
 * Owns the FreeType library, the open font faces and a cache of rendered glyphs keyed by font
 * file, pixel size and character. Advances are whole pixels (FreeType's hinted advances), so
 * widths add up exactly. The coverage of each glyph is painted by the span painter; pictures
 * record text through picRecText.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/checks.h"
#include "platform/toolbox/codetables.h"
#include "platform/toolbox/drawingInt.h"
#include "platform/toolbox/drawtext.h"

namespace tb {
namespace {

const char *const kFontDir = "/usr/share/fonts/truetype/dejavu/";

enum class Family { sans, serif, mono };

/* Files by family and by face: plain, bold, italic, bold italic. */
const char *const kFontFile[3][4] = {
    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"},
    {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"},
    {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
     "DejaVuSansMono-BoldOblique.ttf"},
};

struct FontName {
  const char *zName;   /* as the programs and their settings files spell it */
  short num;           /* the font number */
};
const FontName kFontNames[] = {
    {"DejaVu Sans", helvetica}, {"DejaVu Serif", times}, {"DejaVu Sans Mono", courier},
    {"Chicago", systemFont},    {"System", systemFont},  {"New York", newYork},
    {"Geneva", geneva},         {"Monaco", monaco},      {"Times", times},
    {"Times New Roman", times}, {"Helvetica", helvetica}, {"Arial", helvetica},
    {"Sans", helvetica},        {"Serif", times},        {"Mono", courier},
    {"Courier", courier},       {"Courier New", courier},
};

Family familyOf(short num) {
  switch (num) {
    case newYork: case times: case 16: /* Palatino */ return Family::serif;
    case monaco: case courier: return Family::mono;
    default: return Family::sans;
  }
}

uint32_t unicodeOf(uint8_t ch) {
  if (ch == 0x12) return 0x2713;   /* check mark */
  if (ch == 0x11) return 0x2318;   /* command key */
  return tbMacCharToUnicode(ch);
}

/* Larger sizes would only make huge bitmaps; no label of the programs comes near. */
const int kMaxPixelSize = 1024;

struct Glyph {
  int left = 0, top = 0;        /* bitmap offset from the pen: right, and up from the baseline */
  int width = 0, height = 0;    /* bitmap size */
  int advance = 0;              /* whole pixels */
  std::vector<uint8_t> aCov;    /* coverage, width x height */
};

struct Size2 {
  int x, y;                     /* pixel sizes across and up */
};

class FontCache {
 public:
  ~FontCache() {
    for (auto &f : aFace)
      if (f) FT_Done_Face(f);
    if (lib) FT_Done_FreeType(lib);
  }
  /* The face for a font number and style, sized; nil when the font file cannot be opened. */
  FT_Face face(short num, Style style, Size2 size, int &iFace) {
    if (!lib && FT_Init_FreeType(&lib) != 0) return nullptr;
    int iStyle = ((style & bold) ? 1 : 0) + ((style & italic) ? 2 : 0);
    iFace = (int)familyOf(num) * 4 + iStyle;
    FT_Face &f = aFace[(size_t)iFace];
    if (!f) {
      std::string path = std::string(kFontDir) + kFontFile[(int)familyOf(num)][iStyle];
      if (FT_New_Face(lib, path.c_str(), 0, &f) != 0) {
        f = nullptr;
        return nullptr;
      }
    }
    if (aSized[(size_t)iFace].x != size.x || aSized[(size_t)iFace].y != size.y) {
      if (FT_Set_Pixel_Sizes(f, (FT_UInt)size.x, (FT_UInt)size.y) != 0) return nullptr;
      aSized[(size_t)iFace] = size;
    }
    return f;
  }
  const Glyph *glyph(short num, Style style, Size2 size, uint8_t ch) {
    int iFace = 0;
    FT_Face f = face(num, style, size, iFace);
    if (!f) return nullptr;
    /* Text is measured and drawn a character at a time, so the glyphs of one face and size
       are a row of 256, and the row of the last lookup is kept at hand. */
    const auto key = std::make_tuple(iFace, size.x, size.y);
    if (!pLastRow || key != lastKey) {
      pLastRow = &glyphs[key];
      lastKey = key;
    }
    std::unique_ptr<Glyph> &pSlot = (*pLastRow)[ch];
    if (pSlot) return pSlot.get();
    pSlot = std::make_unique<Glyph>();
    Glyph &g = *pSlot;
    FT_UInt idx = FT_Get_Char_Index(f, unicodeOf(ch));
    if (FT_Load_Glyph(f, idx, FT_LOAD_RENDER) == 0) {
      FT_GlyphSlot slot = f->glyph;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = (int)slot->bitmap.width;
      g.height = (int)slot->bitmap.rows;
      g.advance = (int)((slot->advance.x + 32) >> 6);
      if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && g.width > 0 && g.height > 0) {
        g.aCov.resize((size_t)g.width * (size_t)g.height);
        for (int y = 0; y < g.height; y++)
          std::memcpy(&g.aCov[(size_t)y * (size_t)g.width], slot->bitmap.buffer + (long)y * slot->bitmap.pitch,
                      (size_t)g.width);
      } else {
        g.width = g.height = 0;
      }
    }
    return &g;
  }
  FT_Face sizedFace(short num, Style style, Size2 size) {
    int iFace = 0;
    return face(num, style, size, iFace);
  }
 private:
  FT_Library lib = nullptr;
  FT_Face aFace[12] = {};                 /* by family x style */
  Size2 aSized[12] = {};                  /* the size each face is set to */
  using GlyphRow = std::array<std::unique_ptr<Glyph>, 256>;
  std::map<std::tuple<int, int, int>, GlyphRow> glyphs;   /* by face, pixel size across and up */
  GlyphRow *pLastRow = nullptr;
  std::tuple<int, int, int> lastKey;
};

FontCache &fonts() {
  static FontCache cache;
  return cache;
}

/* The pixel size of the port's text at numer/denom, across and up. */
Size2 scaledSize(GrafPtr port, Point numer, Point denom) {
  double base = port->txSize > 0 ? port->txSize : 12;
  double sx = (denom.h > 0 && numer.h > 0) ? (double)numer.h / denom.h : 1.0;
  double sy = (denom.v > 0 && numer.v > 0) ? (double)numer.v / denom.v : 1.0;
  return Size2{std::clamp((int)std::lround(base * sx), 1, kMaxPixelSize),
               std::clamp((int)std::lround(base * sy), 1, kMaxPixelSize)};
}

/* Extra advance per character of the condense and extend faces. */
int faceSpacing(Style face) { return ((face & extend) ? 1 : 0) - ((face & condense) ? 1 : 0); }

long measure(GrafPtr port, const uint8_t *p, int n, Size2 size) {
  long w = 0;
  for (int i = 0; i < n; i++) {
    const Glyph *g = fonts().glyph(port->txFont, port->txFace, size, p[i]);
    if (g) w += std::max(0, g->advance + faceSpacing(port->txFace));
  }
  return w;
}

void metrics(GrafPtr port, Size2 size, FontInfo &info) {
  info = FontInfo{0, 0, 0, 0};
  FT_Face f = fonts().sizedFace(port->txFont, port->txFace, size);
  if (!f) return;
  const FT_Size_Metrics &m = f->size->metrics;
  info.ascent = clamp16((m.ascender + 63) >> 6);
  info.descent = clamp16((-m.descender + 63) >> 6);
  info.widMax = clamp16((m.max_advance + 63) >> 6);
  info.leading = clamp16(std::max(0L, (long)((m.height + 63) >> 6) - info.ascent - info.descent));
}

short widthThroughHooks(const void *text, int n) {
  GrafPtr port = curPort();
  Point one = {1, 1};
  Point numer = one, denom = one;
  FontInfo info;
  if (port->grafProcs && port->grafProcs->txMeasProc)
    return port->grafProcs->txMeasProc((short)n, text, &numer, &denom, &info);
  return StdTxMeas((short)n, text, &numer, &denom, &info);
}

void drawThroughHooks(const void *text, int n) {
  GrafPtr port = curPort();
  Point one = {1, 1};
  if (port->grafProcs && port->grafProcs->textProc) port->grafProcs->textProc((short)n, text, one, one);
  else StdText((short)n, text, one, one);
}

}  // namespace
}  // namespace tb

using tb::curPort;

extern "C" void TextFont(short font) { curPort()->txFont = font; }
extern "C" void TextFace(Style face) { curPort()->txFace = face; }
extern "C" void TextMode(short mode) { curPort()->txMode = mode; }
extern "C" void TextSize(short size) { curPort()->txSize = size < 0 ? (short)0 : size; }

extern "C" void GetPortTextState(TextState *ts) {
  if (!ts) return;
  GrafPtr port = curPort();
  *ts = TextState{port->txFont, port->txFace, port->txMode, port->txSize};
}

extern "C" void SetPortTextState(const TextState *ts) {
  if (!ts) return;
  GrafPtr port = curPort();
  port->txFont = ts->txFont;
  port->txFace = ts->txFace;
  port->txMode = ts->txMode;
  port->txSize = ts->txSize;
}

extern "C" void GetFNum(ConstStringPtr name, short *familyID) {
  if (!familyID) return;
  *familyID = 0;
  if (!name) return;
  for (const tb::FontName &f : tb::kFontNames) {
    size_t n = std::strlen(f.zName);
    if (name[0] == n && strncasecmp(reinterpret_cast<const char *>(name + 1), f.zName, n) == 0) {
      *familyID = f.num;
      return;
    }
  }
}

extern "C" void GetFontName(short familyID, StringPtr name) {
  if (!name) return;
  const char *z = tb::familyOf(familyID) == tb::Family::serif  ? "DejaVu Serif"
                  : tb::familyOf(familyID) == tb::Family::mono ? "DejaVu Sans Mono"
                                                               : "DejaVu Sans";
  name[0] = (unsigned char)std::strlen(z);
  std::memcpy(name + 1, z, name[0]);
}

extern "C" void GetFontInfo(FontInfo *info) {
  if (!info) return;
  GrafPtr port = curPort();
  tb::metrics(port, tb::scaledSize(port, Point{1, 1}, Point{1, 1}), *info);
}

extern "C" short StdTxMeas(short byteCount, const void *textBuf, Point *numer, Point *denom,
                           FontInfo *info) {
  GrafPtr port = curPort();
  Point one = {1, 1};
  tb::Size2 size = tb::scaledSize(port, numer ? *numer : one, denom ? *denom : one);
  if (numer && denom) *numer = *denom;   /* nothing is left for the caller to scale */
  if (info) tb::metrics(port, size, *info);
  if (!textBuf || byteCount <= 0) return 0;
  return tb::clamp16(tb::measure(port, static_cast<const uint8_t *>(textBuf), byteCount, size));
}

extern "C" short CharWidth(short ch) {
  uint8_t c = (uint8_t)ch;
  return tb::widthThroughHooks(&c, 1);
}

extern "C" short StringWidth(ConstStringPtr s) { return s ? tb::widthThroughHooks(s + 1, s[0]) : 0; }

extern "C" short TextWidth(const void *textBuf, short firstByte, short byteCount) {
  if (!textBuf || firstByte < 0 || byteCount <= 0) return 0;
  return tb::widthThroughHooks(static_cast<const uint8_t *>(textBuf) + firstByte, byteCount);
}

extern "C" void StdText(short byteCount, const void *textBuf, Point numer, Point denom) {
  if (!textBuf || byteCount <= 0) return;
  GrafPtr port = curPort();
  auto *p = static_cast<const uint8_t *>(textBuf);
  tb::picRecText(port, reinterpret_cast<const char *>(p), byteCount, numer, denom);
  tb::Size2 size = tb::scaledSize(port, numer, denom);
  long x = port->pnLoc.h;
  int y = port->pnLoc.v;
  Pattern black;
  GetQDGlobalsBlack(&black);
  tb::Ink ink{port->txMode, black, port->rgbFgColor, port->rgbBkColor, port->rgbOpColor};
  bool bDraw = port->pnVis >= 0;
  tb::SpanPainter painter(port, ink);
  for (int i = 0; i < byteCount; i++) {
    const tb::Glyph *g = tb::fonts().glyph(port->txFont, port->txFace, size, p[i]);
    if (!g) continue;
    if (bDraw && painter.live())
      for (int row = 0; row < g->height; row++)
        painter.coverage(y - g->top + row, (int)(x + g->left), &g->aCov[(size_t)row * (size_t)g->width], g->width);
    x += std::max(0, g->advance + tb::faceSpacing(port->txFace));
  }
  if (bDraw && (port->txFace & underline) && x > port->pnLoc.h) {
    tb::SpanPainter line(port, ink);
    line.span(y + 1, port->pnLoc.h, (int)std::min<long>(x, 32767));
  }
  port->pnLoc.h = tb::clamp16(x);
}

extern "C" void DrawChar(short ch) {
  uint8_t c = (uint8_t)ch;
  tb::drawThroughHooks(&c, 1);
}

extern "C" void DrawString(ConstStringPtr s) {
  if (s) tb::drawThroughHooks(s + 1, s[0]);
}

extern "C" void DrawText(const void *textBuf, short firstByte, short byteCount) {
  if (!textBuf || firstByte < 0 || byteCount <= 0) return;
  tb::drawThroughHooks(static_cast<const uint8_t *>(textBuf) + firstByte, byteCount);
}

extern "C" void TextBox(const void *text, long length, const Rect *box, short just) {
  if (!text || length <= 0 || EmptyRect(box)) return;
  GrafPtr port = curPort();
  auto *p = static_cast<const uint8_t *>(text);
  FontInfo info;
  GetFontInfo(&info);
  int lineHeight = std::max(1, info.ascent + info.descent + info.leading);
  int room = box->right - box->left;
  RgnHandle saved = NewRgn(), boxRgn = NewRgn();
  if (!saved || !boxRgn) {
    DisposeRgn(saved);
    DisposeRgn(boxRgn);
    return;
  }
  GetClip(saved);
  RectRgn(boxRgn, box);
  SectRgn(boxRgn, saved, boxRgn);
  SetClip(boxRgn);
  Point pen = port->pnLoc;
  long i = 0, baseline = box->top + info.ascent;
  while (i < length && baseline - info.ascent < box->bottom) {
    /* the longest run from i that fits, ending at a space when there is one */
    long end = i, lastBreak = -1;
    while (end < length && p[end] != '\r') {
      if (TextWidth(p + i, 0, (short)std::min<long>(end - i + 1, 32767)) > room) break;
      if (p[end] == ' ') lastBreak = end;
      end++;
    }
    if (end < length && p[end] != '\r' && lastBreak >= i) end = lastBreak;
    if (end == i && end < length && p[end] != '\r') end = i + 1;   /* not even a character fits */
    short n = (short)std::min<long>(end - i, 32767);
    short w = TextWidth(p + i, 0, n);
    int left = just == teJustCenter ? box->left + (room - w) / 2
               : just == teJustRight ? box->right - w
                                     : box->left;
    MoveTo(tb::clamp16(left), tb::clamp16(baseline));
    DrawText(p + i, 0, n);
    i = end;
    if (i < length && (p[i] == ' ' || p[i] == '\r')) i++;
    baseline += lineHeight;
  }
  port->pnLoc = pen;
  SetClip(saved);
  DisposeRgn(saved);
  DisposeRgn(boxRgn);
}
