/*
 * drawingInt.h: records and helpers that only the drawing files of the toolbox layer see.
 *
 * Every drawing call ends as a list of horizontal spans (row, first column, column past the last)
 * in the port's local coordinates. A SpanSink receives them: the SpanPainter clips them to the
 * port's effective clip (visRgn, clipRgn and the pixel map) and applies the transfer mode, the
 * pattern and the colours; other sinks build regions. Shape rasterisers emit each pixel of one
 * call at most once, so xor drawing of any shape is undone by drawing it again.
 *
 * This header also carries the per-port state (clip cache, recordings) and the pixel formats.
 * What each manager does with them lives in its own file.
 */
#ifndef VESTAMO_TOOLBOX_DRAWINGINT_H
#define VESTAMO_TOOLBOX_DRAWINGINT_H

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/regions.h"

namespace tb {

/* ---- Regions ---- */

/* The block behind a RgnHandle: the classic head, then pixman's region. */
struct RegionBlock {
  MacRegion head;           /* rgnSize and rgnBBox, read by the programs */
  pixman_region32_t px;     /* the pixel set; its storage belongs to pixman */
};

pixman_region32_t *rgnPix(RgnHandle rgn);  /* nil for a nil or foreign handle */
void rgnChanged(RgnHandle rgn);            /* refresh rgnBBox and the clip caches after a change */
uint64_t regionEpoch();                    /* counts region changes; clip caches compare it */
void rgnFromSpans(RgnHandle rgn, const std::vector<pixman_box32_t> &aBox); /* rows of spans */
void rgnFromBands(RgnHandle rgn, const std::vector<pixman_box32_t> &aBox); /* bandsOfPaths' */

/* ---- Spans ---- */

/* The part of the plane whose spans a sink keeps: rows [top, bottom), columns [left, right). */
struct SpanWindow {
  int top, left, bottom, right;
};
constexpr SpanWindow kWholePlane = {-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

class SpanSink {
 public:
  virtual ~SpanSink() = default;
  virtual void span(int y, int x0, int x1) = 0;   /* pixels x0 .. x1-1 of row y */
  /* Where spans can have an effect. Rasterisers compute nothing outside it, so that the cost
     of a shape follows what is visible, not the shape's size. */
  virtual SpanWindow window() const { return kWholePlane; }
};

/* Collects spans as boxes (for building regions); neighbouring rows stay separate boxes and
   pixman coalesces them. */
class BoxSink : public SpanSink {
 public:
  void span(int y, int x0, int x1) override {
    if (x1 > x0) aBox.push_back(pixman_box32_t{x0, y, x1, y + 1});
  }
  std::vector<pixman_box32_t> aBox;
};

/* A path: a list of integer vertices, closed implicitly when filled. */
using Path = std::vector<Point>;

/* Shape rasterisers. Rectangles are taken as given; empty or inverted ones give nothing. */
void spansRect(const Rect &r, SpanSink &sink);
void spansRRect(const Rect &r, int ovalW, int ovalH, SpanSink &sink);  /* oval: ovalW = width */
void spansFrameRRect(const Rect &r, int ovalW, int ovalH, int penW, int penH, SpanSink &sink);
void spansArc(const Rect &r, int startAngle, int arcAngle, bool frame, int penW, int penH,
              SpanSink &sink);
void spansPaths(const std::vector<Path> &aPath, SpanSink &sink);     /* even-odd fill */
/* The same fill as aBox, in pixman's banded form: bands of rows top to bottom, each band's
   boxes left to right and apart, neighbouring bands with the same columns joined. */
void bandsOfPaths(const std::vector<Path> &aPath, std::vector<pixman_box32_t> &aBox);
/* The pixels a penW x penH pen covers moving from (x0, y0) to (x1, y1), both ends included. */
void spansLine(int x0, int y0, int x1, int y1, int penW, int penH, SpanSink &sink);
/* The same pixels for a pen one row high, without set-up: each row of the path is emitted once
   as it is left, in path order rather than top to bottom. For sinks that do not depend on the
   order of rows (painters). */
void spansThinLine(int x0, int y0, int x1, int y1, int penW, SpanSink &sink);
void spansRegion(RgnHandle rgn, SpanSink &sink);
void spansFrameRegion(RgnHandle rgn, int penW, int penH, SpanSink &sink);

/* ---- Ink and painting ---- */

struct Ink {
  short mode;               /* transfer mode; source modes are taken as the pattern modes */
  Pattern pat;              /* pattern, aligned to local coordinates */
  RGBColor fg, bg, op;      /* foreground, background, blend weight */
};

Ink penInk(GrafPtr port);                       /* pen pattern and mode */
Ink fillInk(GrafPtr port, const Pattern &pat);  /* pattern in patCopy */
Ink eraseInk(GrafPtr port);                     /* background pattern in background colour */
Ink invertInk(GrafPtr port);                    /* solid patXor */

/* The clipped rows of a region, by band, for fast span clipping. */
class ClipBands {
 public:
  explicit ClipBands(const pixman_region32_t *clip);
  bool empty() const { return nBox == 0; }
  bool rect() const { return nBox == 1; }      /* one rectangle: extent() is the whole clip */
  SpanWindow extent() const { return ext; }   /* the bounding box of the clip */
  template <typename F>
  void each(int y, int x0, int x1, F &&f) const {
    if (x1 <= x0 || nBox == 0 || y < aBox[0].y1 || y >= aBox[nBox - 1].y2) return;
    if (nBox == 1) {                 /* a rectangular clip, the usual case */
      int a = x0 > aBox[0].x1 ? x0 : aBox[0].x1;
      int b = x1 < aBox[0].x2 ? x1 : aBox[0].x2;
      if (a < b) f(a, b);
      return;
    }
    int lo = 0, hi = nBox;           /* first box whose bottom is below y */
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (aBox[mid].y2 <= y) lo = mid + 1; else hi = mid;
    }
    for (int i = lo; i < nBox && aBox[i].y1 <= y; i++) {
      int a = x0 > aBox[i].x1 ? x0 : aBox[i].x1;
      int b = x1 < aBox[i].x2 ? x1 : aBox[i].x2;
      if (a < b) f(a, b);
    }
  }
 private:
  const pixman_box32_t *aBox;   /* pixman's boxes, y-x banded */
  int nBox;                     /* number of boxes */
  SpanWindow ext{0, 0, 0, 0};   /* their bounding box; empty when there are none */
};

/* Where a pixel map's pixels are, in a form the painters use. */
struct Raster {
  uint8_t *pBase = nullptr;     /* top row */
  long nRowBytes = 0;           /* bytes per row */
  int depth = 0;                /* 1, 8 or 32 */
  int left = 0, top = 0;        /* local coordinates of pixel (0, 0) */
  int width = 0, height = 0;    /* size in pixels */
};
bool rasterOf(const BitMap *bits, Raster &out);  /* false for a map without pixels */

uint32_t rgbToPixel(int depth, const RGBColor &c);
RGBColor pixelToRGB(int depth, uint32_t px);
uint32_t readPixel(const Raster &r, int x, int y);        /* map coordinates, inside */
void writePixel(const Raster &r, int x, int y, uint32_t px);

/* The effective clip of a port (visRgn, clipRgn and its pixel map), cached per port. */
const pixman_region32_t *portClip(GrafPtr port);

class SpanPainter;
/* The painter for the port's pen ink (penInk). Lines are drawn by the ten thousand in one
   redraw and each used to set up its own painter (clip boxes, raster, pixel values): the port
   keeps the last one while its clip, pixel map and pen ink are unchanged. Valid until the next
   drawing call. */
SpanPainter &penPainter(GrafPtr port);

/* One line with the port's pen, as LineTo paints it, through a pen painter of the port. */
void paintPenLine(GrafPtr port, SpanPainter &painter, Point from, Point to);
/* The lines aPt[0]-aPt[1], aPt[1]-aPt[2], ... with the port's pen, pixel for pixel as one
   LineTo each, through one painter. Records nothing. */
void paintPenPolyline(GrafPtr port, const Point *aPt, long nPt);

class SpanPainter final : public SpanSink {
 public:
  SpanPainter(GrafPtr port, const Ink &ink);
  void span(int y, int x0, int x1) override;
  SpanWindow window() const override { return bLive ? clip.extent() : SpanWindow{0, 0, 0, 0}; }
  /* A row of coverage values 0..255 starting at x (text): blends by coverage in copy and or
     modes, inverts where coverage is at least half in xor modes, clears towards the background
     in bic modes. */
  void coverage(int y, int x, const uint8_t *aCov, int n);
  bool live() const { return bLive; }
  /* Painting a pixel a second time leaves it as painting it once did: no pattern bit inverts
     or blends. Repeated points of a polyline can then be left out. */
  bool repaintHarmless() const;
  /* Where the fast thin-line paths write pixels directly: a solid ink of one plain colour, or
     inverting, into 32-bit pixels under a clip of one rectangle. */
  struct Direct32 {
    uint8_t *pBase;            /* pixel (left, top) */
    long nRowBytes;            /* bytes per row */
    int left, top;             /* local coordinates of pBase */
    SpanWindow box;            /* the clip rectangle, inside the map */
    uint32_t px;               /* the colour (plain) */
    bool bInvert;              /* pixels are inverted instead */
  };
  bool direct32(Direct32 &out) const;   /* false when the ink or clip allows no such path */
 private:
  [[gnu::noinline]] void paintSpan(int y, int x0, int x1);
  void fillRow(int y, int x0, int x1);
  Raster ras;                  /* destination */
  ClipBands clip;              /* effective clip */
  Ink ink;                     /* what to paint */
  uint32_t fgPx = 0, bgPx = 0; /* colours as destination pixels */
  int action1 = 0, action0 = 0;/* what pattern bits 1 and 0 do (Action in raster.cpp) */
  bool bLive = false;          /* something can be drawn */
  bool bSolid32 = false;       /* every pixel becomes solidPx (32-bit map, plain colour) */
  bool bSolidRect32 = false;   /*   and the clip is the one rectangle rectBox */
  SpanWindow rectBox{0, 0, 0, 0};
  uint32_t solidPx = 0;
};

/* A rectangle (no corner ovals), round rectangle or oval (corner ovals as wide and high as r)
   framed with a penW x penH pen, or filled when penW is 0, through the painter: the spans of
   spansFrameRRect and spansRRect, pixel for pixel. Small shapes are replayed from spans kept
   per size. */
void paintShape(const Rect &r, int ovalW, int ovalH, int penW, int penH, SpanPainter &painter);
/* Whether the spans of small shapes are kept and replayed (on); off, every shape is worked out
   from its geometry, which the tests compare against. */
void setShapeSpanCache(bool bOn);

/* ---- Port state and recordings ---- */

struct PicRecorder;           /* pictures.cpp */

}  // namespace tb

/* Declared in drawing.h outside the namespace, so that the C header can point at it. */
struct TbPortState {
  pixman_region32_t clip;     /* cached effective clip in local coordinates */
  bool bClipValid = false;    /* clip was computed for the key below */
  uint64_t clipEpoch = 0;     /* region epoch it was computed at */
  Rect clipBounds{};          /* pixel-map bounds it was computed for */
  Ptr clipBase = nullptr;     /* pixel-map base it was computed for */
  bool bRgnOpen = false;      /* OpenRgn is recording */
  std::vector<tb::Path> aRgnPath; /* outlines traced since OpenRgn */
  PolyHandle hPolyOpen = nullptr;      /* OpenPoly is recording into it */
  tb::PicRecorder *pPic = nullptr;  /* OpenPicture is recording (pictures.cpp owns it) */
  uint64_t clipBuild = 0;     /* counts the rebuilds of clip (a painter's boxes point into it) */
  /* The pen painter of the last line drawn, with what it was made from (penPainter). */
  std::optional<tb::SpanPainter> penPainter;
  tb::Ink penPainterInk{};
  uint64_t penPainterClipBuild = 0;
  short penPainterRowBytes = 0, penPainterDepth = 0;
  GDHandle hWorldDevice = nullptr;     /* set when the port is an offscreen world's */
  void *pOwnedMap = nullptr;  /* the port's own pixel-map record (OpenPort), freed with it */
  TbPortState();
  ~TbPortState();
};

namespace tb {

using ::TbPortState;

TbPortState &portState(GrafPtr port);  /* made on first use */
GrafPtr curPort();                     /* the current port; a private fallback port when none */
PixMap *portMap(GrafPtr port);         /* nil when the port has no pixels */
void setQDError(OSErr err);

/* Recording hooks called by the drawing calls. */
void traceLine(GrafPtr port, Point from, Point to); /* region and polygon recording */
bool penDraws(GrafPtr port);                        /* visible pen and non-empty size */

enum class Verb : uint8_t { frame = 0, paint = 1, erase = 2, invert = 3, fill = 4 };

/* Runs one shape call: picks the ink for the verb and hands a painter to xSpans(sink, frame,
   penW, penH). A hidden pen draws nothing; a frame with an empty pen neither. Frames and
   paints use the pen's ink, and share the port's pen painter with the lines (the rings round
   an outline's corners are drawn by the ten thousand too). */
Ink verbInk(GrafPtr port, Verb eVerb, const Pattern *pat);
template <typename F>
void drawVerb(GrafPtr port, Verb eVerb, const Pattern *pat, F &&xSpans) {
  if (port->pnVis < 0) return;
  bool bFrame = eVerb == Verb::frame;
  if (bFrame && (port->pnSize.h <= 0 || port->pnSize.v <= 0)) return;
  if (bFrame || eVerb == Verb::paint) {
    SpanPainter &painter = penPainter(port);
    if (painter.live()) xSpans(painter, bFrame, (int)port->pnSize.h, (int)port->pnSize.v);
    return;
  }
  SpanPainter painter(port, verbInk(port, eVerb, pat));
  if (!painter.live()) return;
  xSpans(painter, bFrame, (int)port->pnSize.h, (int)port->pnSize.v);
}

/* Picture recording (pictures.cpp); each does nothing when the port records no picture. */
bool picRecording(GrafPtr port);
void picDiscard(GrafPtr port);   /* drops an unfinished recording (ClosePort) */
void picRecLine(GrafPtr port, Point from, Point to);
void picRecShape(GrafPtr port, Verb eVerb, int kind, const Rect &r, int a, int b,
                 const Pattern *pat);
void picRecPoly(GrafPtr port, Verb eVerb, PolyHandle poly, const Pattern *pat);
void picRecRgn(GrafPtr port, Verb eVerb, RgnHandle rgn, const Pattern *pat);
void picRecText(GrafPtr port, const char *pText, int n, Point numer, Point denom);
void picRecBits(GrafPtr port, const Raster &src, const Rect &srcRect, const Rect &dstRect,
                short mode, RgnHandle mask);

/* Shape kinds in pictures */
enum { shapeRect = 0, shapeRRect = 1, shapeOval = 2, shapeArc = 3 };

inline short clamp16(long v) { return (short)(v < -32767 ? -32767 : v > 32767 ? 32767 : v); }

}  // namespace tb

#endif
