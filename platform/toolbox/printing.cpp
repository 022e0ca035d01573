/*
 * printing.cpp: the printing manager over cairo (see printing.h).
 *
 * A page is a picture recorded on the printing port, a small offscreen world that keeps the
 * drawing calls from touching any screen; the pages are played into a cairo PDF or PostScript
 * surface when the document closes (or when the spool file is printed). The player reads the
 * picture records the printer driver can make: pen, colours, text state, lines, shapes,
 * polygons, region boxes and text; copied pixels are left out. A damaged picture plays up to
 * the damage.
 */
#include "platform/toolbox/printing.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolbox/codetables.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"

namespace {

/* ---- The printing system ---- */

short gPrErr = 0;
int gPrOpenCount = 0;

/* The printer's resolutions: continuous up to the maxima, and a discrete list. */
struct Resolutions {
  short maxX = kPrMaxResolution, maxY = kPrMaxResolution;
  short count = 0;
  TRslRec list[kPrMaxRslEntries] = {};
};
Resolutions gRsl;

long gPagesWritten = 0;

/* Paper in points (1/72 inch), portrait, and the unprintable margin of every side. */
struct Paper {
  double w, h;
};
const Paper kPapers[] = {{595.276, 841.89}, {612, 792}, {841.89, 1190.55}};
constexpr double kMarginPt = 18;  /* a quarter inch */

Paper paperOf(const TPrint *p) {
  int k = p->paperKind >= 0 && p->paperKind <= 2 ? p->paperKind : 0;
  Paper paper = kPapers[k];
  if (p->landscape) std::swap(paper.w, paper.h);
  return paper;
}

short toDots(double pt, short res) { return (short)(pt * res / 72.0); }

/* The page rectangles at the record's resolution. */
void layoutPage(TPrint *p) {
  if (p->hRes <= 0) p->hRes = 72;
  if (p->vRes <= 0) p->vRes = 72;
  Paper paper = paperOf(p);
  p->rPage = Rect{0, 0, toDots(paper.h - 2 * kMarginPt, p->vRes), toDots(paper.w - 2 * kMarginPt, p->hRes)};
  short mh = toDots(kMarginPt, p->hRes), mv = toDots(kMarginPt, p->vRes);
  p->rPaper = Rect{(short)-mv, (short)-mh, (short)(p->rPage.bottom + mv), (short)(p->rPage.right + mh)};
}

/* ---- The printing document ---- */

struct PrDoc {
  THPrint hPrint = nullptr;
  GWorldPtr world = nullptr;   /* the printing port's world */
  TPrPort prPort{};
  PicHandle open = nullptr;    /* the page being drawn */
  std::vector<PicHandle> pages;
  short hRes = 72, vRes = 72;
  Paper paper{};
  std::string path;
  GrafPtr savedPort = nullptr; /* current when the document opened */
};
PrDoc *gDoc = nullptr;
/* The pages of a deferred job, kept for PrPicFile. */
PrDoc *gSpool = nullptr;

void disposeDoc(PrDoc *d) {
  if (!d) return;
  for (PicHandle p : d->pages) KillPicture(p);
  if (d->world) DisposeGWorld(d->world);
  delete d;
}

/* ---- Playing a picture into cairo ---- */

struct Reader {
  const uint8_t *p;
  size_t n, pos = 0;
  bool ok = true;
  bool need(size_t k) {
    if (!ok || n - pos < k) ok = false;
    return ok;
  }
  int u8() { return need(1) ? p[pos++] : 0; }
  int u16() {
    if (!need(2)) return 0;
    int v = (p[pos] << 8) | p[pos + 1];
    pos += 2;
    return v;
  }
  int s16() { return (int16_t)u16(); }
  uint32_t u32() {
    uint32_t hi = (uint32_t)u16();
    return (hi << 16) | (uint32_t)u16();
  }
  const uint8_t *bytes(size_t k) {
    if (!need(k)) return nullptr;
    const uint8_t *b = p + pos;
    pos += k;
    return b;
  }
};

struct PlayState {
  double penW = 1, penH = 1;
  double fg[3] = {0, 0, 0}, bg[3] = {1, 1, 1};
  double shade = 1;          /* share of foreground in the pen pattern */
  double textSize = 12;
  int textFace = 0;
};

double patternShade(const uint8_t pat[8]) {
  int bits = 0;
  for (int i = 0; i < 8; i++) bits += __builtin_popcount(pat[i]);
  return bits / 64.0;
}

void setInk(cairo_t *cr, const PlayState &s, double shade) {
  double r = s.fg[0] * shade + (1 - shade), g = s.fg[1] * shade + (1 - shade),
         b = s.fg[2] * shade + (1 - shade);
  cairo_set_source_rgb(cr, r, g, b);
}

void shapePath(cairo_t *cr, int kind, double t, double l, double b, double r) {
  if (kind == 2 || kind == 3) {  /* oval (an arc is drawn as its oval) */
    double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
    cairo_restore(cr);
  } else {
    cairo_rectangle(cr, l, t, r - l, b - t);
  }
}

/* Strokes or fills the current path for a verb: 0 frame, 1 paint, 2 erase, 3 invert, 4 fill. */
void applyVerb(cairo_t *cr, const PlayState &s, int verb, double fillShade) {
  if (verb == 0) {
    setInk(cr, s, s.shade);
    cairo_set_line_width(cr, std::max(s.penW, s.penH));
    cairo_stroke(cr);
  } else if (verb == 1) {
    setInk(cr, s, s.shade);
    cairo_fill(cr);
  } else if (verb == 2) {
    cairo_set_source_rgb(cr, s.bg[0], s.bg[1], s.bg[2]);
    cairo_fill(cr);
  } else if (verb == 4) {
    setInk(cr, s, fillShade);
    cairo_fill(cr);
  } else {
    cairo_new_path(cr);
  }
}

/* Plays the picture's records, in dots of the page. */
void playPicture(cairo_t *cr, PicHandle pic) {
  Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
  if (size < 17) return;
  std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t *>(*pic),
                             reinterpret_cast<const uint8_t *>(*pic) + size);
  if (std::memcmp(bytes.data() + 10, "VPIC", 4) != 0) return;
  Reader rd{bytes.data(), bytes.size(), 16};
  PlayState s;
  int originH = 0, originV = 0;  /* the origin move last played */
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  for (;;) {
    int op = rd.u8();
    if (!rd.ok || op == 0xFF) return;
    switch (op) {
      case 0x01: s.penW = rd.s16(); s.penH = rd.s16(); break;
      case 0x02: rd.s16(); break;
      case 0x03: {
        const uint8_t *pat = rd.bytes(8);
        if (pat) s.shade = patternShade(pat);
        break;
      }
      case 0x04:
      case 0x05: {
        double *c = op == 0x04 ? s.fg : s.bg;
        for (int i = 0; i < 3; i++) c[i] = rd.u16() / 65535.0;
        break;
      }
      case 0x06: rd.bytes(6); break;
      case 0x07:
        rd.s16();
        s.textFace = rd.u8();
        rd.s16();
        s.textSize = std::max(0, rd.s16());
        break;
      case 0x08: rd.bytes(8); break;
      case 0x09: {
        /* The recording port's origin moved: the records after it are local to the new
           origin, so the page's coordinates shift by the change of the move. */
        const int dh = rd.s16(), dv = rd.s16();
        if (!rd.ok) return;
        cairo_translate(cr, -(dh - originH), -(dv - originV));
        originH = dh;
        originV = dv;
        break;
      }
      case 0x10: {
        double h0 = rd.s16(), v0 = rd.s16(), h1 = rd.s16(), v1 = rd.s16();
        if (!rd.ok) return;
        /* The pen hangs below and right of its point: the stroke runs through its middle. */
        double dx = s.penW / 2, dy = s.penH / 2;
        cairo_move_to(cr, h0 + dx, v0 + dy);
        cairo_line_to(cr, h1 + dx, v1 + dy);
        setInk(cr, s, s.shade);
        cairo_set_line_width(cr, std::max(s.penW, s.penH));
        cairo_stroke(cr);
        break;
      }
      case 0x20: {
        int verb = rd.u8(), kind = rd.u8();
        double t = rd.s16(), l = rd.s16(), b = rd.s16(), r = rd.s16();
        rd.s16();
        rd.s16();
        const uint8_t *pat = rd.bytes(8);
        if (!rd.ok) return;
        if (verb == 0) {  /* a frame lies inside the rectangle */
          double dx = s.penW / 2, dy = s.penH / 2;
          shapePath(cr, kind, t + dy, l + dx, b - dy, r - dx);
        } else {
          shapePath(cr, kind, t, l, b, r);
        }
        applyVerb(cr, s, verb, pat ? patternShade(pat) : 1);
        break;
      }
      case 0x30: {
        int verb = rd.u8();
        const uint8_t *pat = rd.bytes(8);
        int n = rd.u16();
        if (!rd.ok || (size_t)n * 4 > rd.n - rd.pos) return;
        double dx = verb == 0 ? s.penW / 2 : 0, dy = verb == 0 ? s.penH / 2 : 0;
        for (int i = 0; i < n; i++) {
          double v = rd.s16(), h = rd.s16();
          if (i == 0) cairo_move_to(cr, h + dx, v + dy);
          else cairo_line_to(cr, h + dx, v + dy);
        }
        applyVerb(cr, s, verb, pat ? patternShade(pat) : 1);
        break;
      }
      case 0x31: {
        int verb = rd.u8();
        const uint8_t *pat = rd.bytes(8);
        uint32_t n = rd.u32();
        if (!rd.ok || n > (rd.n - rd.pos) / 8) return;
        for (uint32_t i = 0; i < n; i++) {
          double l = rd.s16(), t = rd.s16(), r = rd.s16(), b = rd.s16();
          cairo_rectangle(cr, l, t, r - l, b - t);
        }
        applyVerb(cr, s, verb == 0 ? 1 : verb, pat ? patternShade(pat) : 1);
        break;
      }
      case 0x40: {
        double h = rd.s16(), v = rd.s16();
        double nv = rd.s16(), nh = rd.s16(), dv = rd.s16(), dh = rd.s16();
        int n = rd.u16();
        const uint8_t *text = rd.bytes((size_t)n);
        if (!rd.ok) return;
        double scaleV = nv > 0 && dv > 0 ? nv / dv : 1, scaleH = nh > 0 && dh > 0 ? nh / dh : 1;
        std::vector<char> utf8((size_t)n * 4 + 1);
        long len = tbMacToUtf8(text, n, utf8.data(), (long)utf8.size() - 1);
        utf8[(size_t)std::max(0L, len)] = 0;
        cairo_save(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               (s.textFace & 1) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_move_to(cr, h, v);
        cairo_scale(cr, scaleH, scaleV);
        cairo_set_font_size(cr, s.textSize > 0 ? s.textSize : 12);
        setInk(cr, s, 1);
        cairo_show_text(cr, utf8.data());
        cairo_restore(cr);
        break;
      }
      case 0x50: {
        /* Copied pixels: skipped, as their size says. */
        rd.bytes(2 + 8 + 8);  /* mode, source and destination rectangles */
        int depth = rd.u8(), w = rd.u16(), hgt = rd.u16();
        uint32_t boxes = rd.u32();
        if (!rd.ok || boxes > (rd.n - rd.pos) / 8) return;
        rd.bytes((size_t)boxes * 8);
        long rowBytes = depth == 1 ? (w + 7) / 8 : 3L * w;
        if (!rd.bytes((size_t)(rowBytes * hgt))) return;
        break;
      }
      default: return;
    }
  }
}

bool endsWith(const std::string &s, const char *tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

/* Writes the pages of d to its file; 0 or iPrIOErr. */
short writePages(PrDoc *d) {
  if (d->pages.empty()) {
    gPagesWritten = 0;
    return 0;
  }
  cairo_surface_t *surface = endsWith(d->path, ".ps")
                                 ? cairo_ps_surface_create(d->path.c_str(), d->paper.w, d->paper.h)
                                 : cairo_pdf_surface_create(d->path.c_str(), d->paper.w, d->paper.h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return iPrIOErr;
  }
  cairo_t *cr = cairo_create(surface);
  long written = 0;
  for (PicHandle page : d->pages) {
    cairo_save(cr);
    cairo_translate(cr, kMarginPt, kMarginPt);
    cairo_scale(cr, 72.0 / d->hRes, 72.0 / d->vRes);
    playPicture(cr, page);
    cairo_restore(cr);
    cairo_show_page(cr);
    written++;
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  /* cairo finds DejaVu through fontconfig, whose caches would otherwise live until the program
     ends; the next job builds them again. */
  cairo_debug_reset_static_data();
  FcFini();
  gPagesWritten = written;
  return status == CAIRO_STATUS_SUCCESS ? 0 : iPrIOErr;
}

/* ---- Dialogs ---- */

enum { kStlDialogId = 7110, kJobDialogId = 7111 };

void validateWindow(WindowPtr window) {
  BeginUpdate(window);
  EndUpdate(window);
}

/* The dialogs' filter: windows behind are redrawn on their updates; the rest is standard. */
Boolean prDialogFilter(DialogPtr d, EventRecord *e, short *itemHit) {
  if (e->what == updateEvt && GetEventWindow(e) != d) {
    gPrDialogBackUpdate(GetEventWindow(e));
    return 0;
  }
  return StdFilterProc(d, e, itemHit);
}

void itemText(DialogPtr d, short item, std::string *out) {
  Str255 t;
  GetDialogItemText(d, item, t);
  out->assign((const char *)t + 1, t[0]);
}
void setText(DialogPtr d, short item, const std::string &s) {
  Str255 t;
  size_t n = std::min<size_t>(s.size(), 255);
  t[0] = (unsigned char)n;
  std::memcpy(t + 1, s.data(), n);
  SetDialogItemText(d, item, t);
}
/* The alert that asks whether a file is replaced, shared with the file dialog: 1 Replace,
   2 Cancel, ^0 the file's name. */
constexpr short kReplaceAlertId = 7101;

/* A file of the path is there: the user is asked whether it is replaced; true to write. */
bool mayWrite(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return true;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  Str255 p;
  tbShownFileName(name.data(), (long)name.size(), p);
  ParamText(p, nullptr, nullptr, nullptr);
  const short answer = CautionAlert(kReplaceAlertId, nullptr);
  return answer == 1 || answer < 0;  /* no such alert in the program: nothing to ask with */
}

bool wholeNumber(const std::string &s, long *v) {
  if (s.empty() || s.size() > 5) return false;
  long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *v = n;
  return true;
}

}  // namespace

void (*gPrDialogBackUpdate)(WindowPtr window) = validateWindow;

/* ---------------------------------------------------------------- the system */

extern "C" void PrOpen(void) {
  gPrOpenCount++;
  gPrErr = 0;
}

extern "C" void PrClose(void) {
  if (gPrOpenCount > 0) gPrOpenCount--;
}

extern "C" short PrError(void) { return gPrErr; }
extern "C" void PrSetError(short code) { gPrErr = code; }

/* ---------------------------------------------------------------- the record */

extern "C" void PrintDefault(THPrint hPrint) {
  if (!hPrint || !*hPrint) {
    gPrErr = memFullErr;
    return;
  }
  TPrint *p = *hPrint;
  std::memset(p, 0, sizeof *p);
  p->iPrVersion = 1;
  p->hRes = p->vRes = 72;
  p->iFstPage = 1;
  p->iLstPage = 9999;
  p->iCopies = 1;
  p->paperKind = kPrPaperA4;
  std::strcpy(p->outputPath, "print.pdf");
  layoutPage(p);
  gPrErr = 0;
}

extern "C" Boolean PrValidate(THPrint hPrint) {
  if (!hPrint || !*hPrint) {
    gPrErr = memFullErr;
    return 0;
  }
  TPrint *p = *hPrint;
  Rect before = p->rPage;
  if (p->iPrVersion != 1) PrintDefault(hPrint);
  layoutPage(p);
  gPrErr = 0;
  return std::memcmp(&before, &p->rPage, sizeof before) != 0;
}

extern "C" Boolean PrStlDialog(THPrint hPrint) {
  gPrErr = 0;
  if (!hPrint || !*hPrint) return 0;
  DialogPtr d = GetNewDialog(kStlDialogId, nullptr, (WindowPtr)-1);
  if (!d) {
    gPrErr = iPrIOErr;
    return 0;
  }
  TPrint *p = *hPrint;
  SetDialogItemValue(d, (short)(3 + (p->paperKind >= 0 && p->paperKind <= 2 ? p->paperKind : 0)), 1);
  SetDialogItemValue(d, p->landscape ? 7 : 6, 1);
  ShowWindow(d);
  /* The orientation is a pair of check boxes kept as a group here, so that it does not join
     the paper's run of radio buttons. */
  short item = 0;
  while (item != 1 && item != 2) {
    ModalDialog(prDialogFilter, &item);
    if (item == 6 || item == 7) {
      SetDialogItemValue(d, item, 1);
      SetDialogItemValue(d, item == 6 ? 7 : 6, 0);
    }
  }
  if (item == 1) {
    p = *hPrint;
    for (short k = 0; k < 3; k++)
      if (GetDialogItemValue(d, (short)(3 + k)) == 1) p->paperKind = k;
    p->landscape = GetDialogItemValue(d, 7) == 1 ? 1 : 0;
    layoutPage(p);
  }
  DisposeDialog(d);
  if (item != 1) gPrErr = 0;
  return item == 1;
}

extern "C" Boolean PrJobDialog(THPrint hPrint) {
  gPrErr = 0;
  if (!hPrint || !*hPrint) return 0;
  DialogPtr d = GetNewDialog(kJobDialogId, nullptr, (WindowPtr)-1);
  if (!d) {
    gPrErr = iPrIOErr;
    return 0;
  }
  TPrint *p = *hPrint;
  SetDialogItemValue(d, 3, 1);
  setText(d, 7, p->outputPath);
  ShowWindow(d);
  bool done = false, ok = false;
  while (!done) {
    short item = 0;
    ModalDialog(prDialogFilter, &item);
    if (item == 5 || item == 6) {
      SetDialogItemValue(d, 4, 1);
      SetDialogItemValue(d, 3, 0);
    } else if (item == 2) {
      done = true;
    } else if (item == 1) {
      std::string first, last, path;
      itemText(d, 5, &first);
      itemText(d, 6, &last);
      itemText(d, 7, &path);
      long a = 0, b = 0;
      bool range = GetDialogItemValue(d, 4) == 1;
      bool good = (endsWith(path, ".pdf") || endsWith(path, ".ps")) && path.size() < kPrPathMax;
      if (good && range) good = wholeNumber(first, &a) && wholeNumber(last, &b) && a >= 1 && a <= b;
      if (!good) {
        SysBeep(10);
        continue;
      }
      /* Kept back, the dialog stays with its fields as they were for another name. */
      if (!mayWrite(path)) {
        if (tbNoMoreEvents()) break;  /* no input left to give another name */
        SelectDialogItemText(d, 7, 0, 32767);
        continue;
      }
      p = *hPrint;
      if (range) {
        p->iFstPage = (short)a;
        p->iLstPage = (short)std::min(b, 32767L);
      }
      std::strcpy(p->outputPath, path.c_str());
      done = ok = true;
    }
  }
  DisposeDialog(d);
  return ok;
}

extern "C" void PrGeneral(void *pData) {
  if (!pData) return;
  short op = *(short *)pData;
  if (op == kGetRslDataOp) {
    TGetRslBlk *b = (TGetRslBlk *)pData;
    if (gRsl.count < 0) {
      b->iError = iPrIOErr;
      gPrErr = iPrIOErr;
      return;
    }
    b->iError = 0;
    b->xRslRg = TRslRg{0, gRsl.maxX};
    b->yRslRg = TRslRg{0, gRsl.maxY};
    b->iRslRecCnt = gRsl.count;
    for (short i = 0; i < gRsl.count; i++) b->rgRslRec[i] = gRsl.list[i];
    gPrErr = 0;
  } else if (op == kSetRslOp) {
    TSetRslBlk *b = (TSetRslBlk *)pData;
    if (!b->hPrint || !*b->hPrint || b->iXRsl <= 0 || b->iYRsl <= 0) {
      b->iError = iPrIOErr;
      gPrErr = iPrIOErr;
      return;
    }
    (*b->hPrint)->hRes = b->iXRsl;
    (*b->hPrint)->vRes = b->iYRsl;
    layoutPage(*b->hPrint);
    b->iError = 0;
    gPrErr = 0;
  }
}

/* ---------------------------------------------------------------- the document */

extern "C" TPPrPort PrOpenDoc(THPrint hPrint, TPPrPort, void *) {
  gPrErr = 0;
  if (!hPrint || !*hPrint || gDoc) {
    gPrErr = iPrIOErr;
    return nullptr;
  }
  auto *d = new PrDoc;
  Rect bounds = {0, 0, 8, 8};
  if (NewGWorld(&d->world, 32, &bounds, nullptr, nullptr, 0) != noErr || !d->world) {
    delete d;
    gPrErr = memFullErr;
    return nullptr;
  }
  d->hPrint = hPrint;
  d->hRes = (*hPrint)->hRes;
  d->vRes = (*hPrint)->vRes;
  d->paper = paperOf(*hPrint);
  d->path = (*hPrint)->outputPath;
  d->prPort.port = tbWorldPort(d->world);
  GetPort(&d->savedPort);
  gDoc = d;
  SetPort(d->prPort.port);
  return &d->prPort;
}

extern "C" void PrOpenPage(TPPrPort pPrPort, const Rect *) {
  if (!gDoc || pPrPort != &gDoc->prPort || gDoc->open) {
    gPrErr = iPrIOErr;
    return;
  }
  SetPort(gDoc->prPort.port);
  Rect frame = (*gDoc->hPrint)->rPage;
  gDoc->open = OpenPicture(&frame);
  gPrErr = gDoc->open ? 0 : memFullErr;
}

extern "C" void PrClosePage(TPPrPort pPrPort) {
  if (!gDoc || pPrPort != &gDoc->prPort || !gDoc->open) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPort(gDoc->prPort.port);
  ClosePicture();
  SetPort(saved);
  gDoc->pages.push_back(gDoc->open);
  gDoc->open = nullptr;
}

extern "C" void PrCloseDoc(TPPrPort pPrPort) {
  if (!gDoc || pPrPort != &gDoc->prPort) return;
  PrDoc *d = gDoc;
  gDoc = nullptr;
  if (d->open) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(d->prPort.port);
    ClosePicture();
    SetPort(saved);
    d->pages.push_back(d->open);
    d->open = nullptr;
  }
  if (d->world) {
    GrafPtr cur;
    GetPort(&cur);
    if (cur == d->prPort.port) SetPort(d->savedPort);
    DisposeGWorld(d->world);
    d->world = nullptr;
  }
  if ((*d->hPrint)->bJDocLoop) {
    disposeDoc(gSpool);
    gSpool = d;
    gPrErr = 0;
    return;
  }
  gPrErr = writePages(d);
  disposeDoc(d);
}

extern "C" void PrPicFile(THPrint, TPPrPort, void *, void *, void *) {
  if (!gSpool) return;
  gPrErr = writePages(gSpool);
  disposeDoc(gSpool);
  gSpool = nullptr;
}

/* ---------------------------------------------------------------- tests */

extern "C" void tbPrSetResolutions(short maxX, short maxY, short count, const TRslRec *list) {
  gRsl.maxX = maxX;
  gRsl.maxY = maxY;
  gRsl.count = count > kPrMaxRslEntries ? (short)kPrMaxRslEntries : count;
  for (short i = 0; i < gRsl.count; i++) gRsl.list[i] = list[i];
}

extern "C" void tbPrResetResolutions(void) { gRsl = Resolutions{}; }

extern "C" long tbPrPagesWritten(void) { return gPagesWritten; }
