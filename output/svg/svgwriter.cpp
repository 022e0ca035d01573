/*
 * svgwriter.cpp: the SVG element writers and their texts (see svgwriter.h).
 *
 * Every fixed piece of text below is written exactly as it stands; the export's golden test
 * compares whole files byte for byte.
 */
#include "output/svg/svgwriter.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/plot/outtext.h"
#include "output/plot/plotpiece.h"
#include "output/svg/outfiles.h"
#include "output/svg/svgexport.h"
#include "patmodel/annot.h"
#include "patmodel/imageobj.h"
#include "platform/imagelib/imagelib.h"
#include "platform/toolbox/types.h"
#include "services/util/chartables.h"
#include "services/util/numbertext.h"
#include "services/util/versioninfo.h"

namespace {

// These four openings stop just inside the quote of stroke-width, so a number and then
// kAfterLineWidth must follow before any further attribute; polyHead keeps that order.
const char *const kOpenDashed =
    "<polyline fill=\"none\" stroke=\"black\" stroke-dasharray=\"3mm,1mm\" stroke-width=\"";
const char *const kOpenSolid = "<polyline fill=\"none\" stroke=\"black\" stroke-width=\"";
const char *const kClosedDashed =
    "<polygon fill=\"none\" stroke=\"black\" stroke-dasharray=\"3mm,1mm\" stroke-width=\"";
const char *const kClosedSolid = "<polygon fill=\"none\" stroke=\"black\" stroke-width=\"";
const char *const kAfterLineWidth = "\" ";
const char *const kPointsStart = " points=\"";
// Closes the quote of the attribute written last as well as the element: the points of a polyline
// or polygon, the r of a circle.
const char *const kElementEnd = "\" />";

constexpr double kLineWidth = 0.5;
constexpr double kThinLineWidth = 0.25;
// In degrees: svgText leaves out the rotate attribute when the turn is smaller than this in either
// direction.
constexpr double kNoAngle = 0.0001;

// Leaves the tag open after the stroke width, so that svgPoly can put extra attributes in before
// the points.
void polyHead(int open, int dashed, double width, std::string &out) {
  out += open ? (dashed ? kOpenDashed : kOpenSolid) : (dashed ? kClosedDashed : kClosedSolid);
  svgNum1(width, out);
  out += kAfterLineWidth;
}

// Writes the point as given; callers map it through svgPoint first when it is a model point. The
// closing blank separates the pairs: (5, 12.5) gives "    5.00,   12.50 ".
void pointPair(DPoint p, std::string &out) {
  svgNum8(p.x, out);
  out += ",";
  svgNum8(p.y, out);
  out += " ";
}

void svgInt(long v, std::string &out) { out += std::to_string(v); }

}  // namespace

/* ---------------------------------------------------------------- texts */

std::string markupEscape(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the & of an entity just written is never escaped again: a<b&c
  // becomes a&lt;b&amp;c.
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // The cast matters where char is signed: without it the bytes of a UTF-8 sequence, 0x80 and
      // up, would compare as negative and turn into blanks.
      default:
        /* Control characters are not allowed in XML 1.0 text at all. */
        if ((unsigned char)ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') out += ' ';
        else out += ch;
    }
  }
  return out;
}

void writeUtf8Text(const char *text, long n, int translate, std::string &out) {
  // Conversion comes before escaping. In UTF-8 the bytes of a multi-byte character are all 0x80 or
  // more, so the byte-wise escaping cannot split one.
  out += markupEscape(translate ? programTextToUtf8(text, n) : fileNameToUtf8(text, n));
}

std::string imageLinkText(const char *fileName) {
  if (!myImageLib::isPlainImageName(fileName)) return std::string();
  const std::string utf8 = fileNameToUtf8(fileName, (long)strlen(fileName));
  std::string out;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char ch : utf8) {
    // What passes unchanged here, together with % and hex digits, contains no markup character, so
    // svgImage can put the result between quotes without markupEscape.
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
        ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out += (char)ch;
    } else {
      // One escape for each byte, not for each character: a blank becomes %20 and a two-byte
      // letter such as C3 BC becomes %C3%BC. The unsigned loop variable keeps both table indexes
      // within 0 to 15.
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    }
  }
  return out;
}

/* ---------------------------------------------------------------- numbers */

void svgNum1(double v, std::string &out) {
  // snprintf cuts the text to the buffer rather than running past it. It takes the decimal sign
  // from the C locale, and SVG needs a point there.
  char b[64];
  snprintf(b, sizeof b, "%2.1f", v);
  out += b;
}

void svgNum8(double v, std::string &out) {
  char b[64];
  snprintf(b, sizeof b, "%8.2f", v);
  out += b;
}

/* ---------------------------------------------------------------- elements */

void svgHeader(double widthMm, double heightMm, std::string &out) {
  svgHeaderBox(0, 0, widthMm, heightMm, out);
}

// The width and height in mm equal those of the view box, which is what makes one user unit one
// millimetre. The svg element stays open until svgFooter.
void svgHeaderBox(double x0Mm, double y0Mm, double widthMm, double heightMm, std::string &out) {
  out += "<?xml version=\"1.0\" encoding=\"";
  out += kOutputCharset;
  out += "\"?>";
  out += "<svg xmlns=\"";
  out += "http://www.w3.org/2000/svg";
  out += "\" xmlns:xlink=\"";
  out += "http://www.w3.org/1999/xlink";
  out += "\" width=\"";
  svgNum1(widthMm, out);
  out += "mm\" height=\"";
  svgNum1(heightMm, out);
  out += "mm\"";
  out += " viewBox = \"";
  svgNum1(x0Mm, out);
  out += " ";
  svgNum1(y0Mm, out);
  out += " ";
  svgNum1(widthMm, out);
  out += " ";
  svgNum1(heightMm, out);
  out += "\">";
}

void svgFooter(std::string &out) { out += "</svg>"; }

void svgRingPoint(VertexRec *v, std::string &out) { pointPair(svgPoint(v->pos), out); }

void svgOutline(VertexRec *ring, int open, double width, int notches, int32_t notchStyle,
                int dashed, std::string &out) {
  if (!ring) return;
  polyHead(open, dashed, width, out);
  out += kPointsStart;
  VertexRec *v = ring;
  // The test comes after the step, so a ring of one vertex is written once; a chain that ends in
  // null stops as well as one that returns to its start.
  do {
    svgRingPoint(v, out);
    /* A curved edge is written through its evaluated points, so that the drawing keeps the
       curve rather than its chord. */
    const EdgeRec *e = v->outEdge;
    if (e && !(e->edgeFlags & kEdgeGap) && e->curveType == kCurveSpline && e->spline &&
        e->spline->pts) {
      const long n = splinePtCount(e->spline);
      const DPoint *pts = (const DPoint *)*e->spline->pts;
      // The first and last evaluated points are left out because the vertices at the edge's ends
      // are written by svgRingPoint: of five points, 1, 2 and 3 are written, and of two, none.
      for (long k = 1; k + 1 < n; k++) pointPair(svgPoint(pts[k]), out);
    }
    v = v->next;
  } while (v && v != ring);
  if (!open) svgRingPoint(ring, out);
  out += kElementEnd;
  // The slits are elements of their own, so they need a second walk after the outline's element is
  // closed.
  if (!notches) return;
  v = ring;
  do {
    /* A slit notch is a line from the outline to its depth point; the other styles are cut
       into the outline itself. */
    if (v->kind == kVertexCurve && v->dirPoint &&
        (v->curveKind == 1 || (v->curveKind == 0 && notchStyle == 1))) {
      // Curve kind 1 is a slit whatever the style; kind 0 is one only when notchStyle is 1. Both
      // ends are model points and go through svgPoint.
      const DPoint pts[2] = {v->pos, *v->dirPoint};
      svgPoly(pts, 1, 2, kLineWidth, 0, std::string(), 1, out);
    }
    v = v->next;
  } while (v && v != ring);
}

void svgPoly(const DPoint *points, int open, long count, double width, int dashed,
             const std::string &extra, int transform, std::string &out) {
  polyHead(open, dashed, width, out);
  out += extra;
  out += kPointsStart;
  for (long i = 0; i < count; i++) pointPair(transform ? svgPoint(points[i]) : points[i], out);
  out += kElementEnd;
}

// Turns a w by h box drawn at (0, 0) about its own centre and moves its unturned corner to p,
// which is already in millimetres. For w 20, h 10, p (0, 0) and a quarter turn (c 0, s 1) the last
// two values are 15 and -5, and the centre (10, 5) maps to itself.
void svgMatrixAttr(double c, double s, double w, double h, DPoint p, std::string &out) {
  const double a = w / 2, b = h / 2;
  out += " transform = \"matrix( ";
  const double values[6] = {c, s, -s, c, -a * c + b * s + a + p.x, -a * s - b * c + b + p.y};
  for (int i = 0; i < 6; i++) {
    if (i) out += " ";
    svgNum8(values[i], out);
  }
  out += ")\"";
}

void svgImage(const ImageObjRec *image, int withFrame, std::string &out) {
  double angle = (double)nint(image->angle);
  DPoint corner = {image->bounds.x0, image->bounds.y0};
  const DPoint p = svgPoint(corner);
  const double wScaled = (image->bounds.x1 - image->bounds.x0) * gSvgScale;
  const double hScaled = (image->bounds.y1 - image->bounds.y0) * gSvgScale;
  // The image element takes whole millimetres, and the matrix is built on them; the frame keeps
  // the unrounded size. At scale 2 a width of 20.3 units gives an image 41 wide and a frame 40.6
  // wide.
  const int32_t w = nint(wScaled), h = nint(hScaled);
  const double rad = angle * M_PI / 180;
  const double c = cos(rad), s = sin(rad);
  std::string matrix;
  svgMatrixAttr(c, s, w, h, p, matrix);
  const std::string link = imageLinkText(image->fileName);
  /* A stored name that is not a plain file name is linked to nothing: the frame still shows
     where the image lies. */
  if (!link.empty()) {
    out += "<image preserveAspectRatio = \"xMinYMin\"";
    out += " width =\"";
    svgInt(w, out);
    out += "\" height =\"";
    svgInt(h, out);
    out += "\" xlink:href=\"";
    out += link;
    out += "\"";
    out += matrix;
    out += " />";
  }
  if (withFrame) {
    // The frame is in the box's own coordinates, since the shared matrix places it. Sending it
    // through svgPoint as well would scale and shift it twice.
    const DPoint frame[5] = {{0, 0}, {wScaled, 0}, {wScaled, hScaled}, {0, hScaled}, {0, 0}};
    svgPoly(frame, 0, 5, kThinLineWidth, 0, matrix, 0, out);
  }
}

void svgAnchorDimension(const ImageObjRec *image, int k, std::string &out) {
  DPoint from, to;
  if (!getImageAnchor(image, k, &from, &to)) return;
  DPoint mid;
  midDPt(from, to, &mid.x, &mid.y);
  const double dist = sqrt((from.x - to.x) * (from.x - to.x) + (from.y - to.y) * (from.y - to.y));
  Str255 text;
  // The value passed is in centimetres: at 5 model units to the centimetre, a distance of 20 units
  // goes in as 4.
  inchesToText(dist / kModelUnitsPerCm, text, 52);
  const DPoint pts[2] = {from, to};
  svgPoly(pts, 1, 2, kThinLineWidth, 0, std::string(), 1, out);
  int32_t x, y;
  svgIntPoint(mid, &x, &y);
  out += "<text font-family = \"Arial\" font-size = \"7.5\" x=\"";
  svgInt(x, out);
  out += "\" y=\"";
  svgInt(y, out);
  out += "\">";
  // A Str255 holds its length in the first byte and its characters after it.
  out += markupEscape(std::string((const char *)text + 1, text[0]));
  out += "</text>";
}

void svgRotateAttr(double angle, DPoint centre, std::string &out) {
  const DPoint c = svgPoint(centre);
  out += " transform = \"rotate( ";
  svgNum8(angle, out);
  out += " ";
  svgNum8(c.x, out);
  out += " ";
  svgNum8(c.y, out);
  out += ")\"";
}

// The rotation acts on the mapped position, so pos is where the text would start if it were not
// turned. Centimetres times 10 give the font size in user units.
void svgText(const char *text, long n, double size, DPoint pos, DPoint centre, double angle,
             std::string &out) {
  const DPoint p = svgPoint(pos);
  out += "<text font-family = \"Arial\"  stroke=\"none\" fill=\"black\" font-size =\"";
  svgNum1(size * 10, out);
  out += "\" x=\"";
  svgNum1(p.x, out);
  out += "\" y=\"";
  svgNum1(p.y, out);
  out += "\"";
  if (fabs(angle) >= kNoAngle) svgRotateAttr(angle, centre, out);
  out += " >";
  writeUtf8Text(text, n, 1, out);
  out += "</text>";
}

/* Two strokes of a mark, each a two-point line. */
static void svgStrokePair(DPoint a0, DPoint a1, DPoint b0, DPoint b1, std::string &out) {
  const DPoint a[2] = {a0, a1}, b[2] = {b0, b1};
  svgPoly(a, 1, 2, kLineWidth, 0, std::string(), 1, out);
  svgPoly(b, 1, 2, kLineWidth, 0, std::string(), 1, out);
}

// r is in model units and is half the side of the square the strokes span: r 1 gives a mark 4 mm
// wide and high.
void svgCross(DPoint p, double r, std::string &out) {
  svgStrokePair({p.x - r, p.y - r}, {p.x + r, p.y + r}, {p.x - r, p.y + r}, {p.x + r, p.y - r}, out);
}

void svgPlus(DPoint p, double r, std::string &out) {
  svgStrokePair({p.x, p.y - r}, {p.x, p.y + r}, {p.x - r, p.y}, {p.x + r, p.y}, out);
}

void svgSquare(DPoint p, double r, std::string &out) {
  const DPoint sq[5] = {
      {p.x - r, p.y - r}, {p.x + r, p.y - r}, {p.x + r, p.y + r}, {p.x - r, p.y + r},
      {p.x - r, p.y - r}};
  svgPoly(sq, 0, 5, kLineWidth, 0, std::string(), 1, out);
}

void svgCircle(DPoint p, double r, std::string &out) {
  int32_t x, y;
  svgIntPoint(p, &x, &y);
  out += "<circle stroke=\"black\" stroke-width=\"1mm\" fill=\"none\" cx=\"";
  svgNum1(x, out);
  out += "\" cy=\"";
  svgNum1(y, out);
  out += "\" r=\"";
  svgNum1(nint(r * gSvgScale), out);
  out += kElementEnd;
}

void svgPointMark(const VertexRec *v, int32_t shape, double r, std::string &out) {
  // Tested before the shape, so the flag suppresses the square of a boxed point too.
  if (v->flags & kPointNoMark) return;
  if (shape == 2) svgCross(v->pos, r, out);
  else if (shape == 3) svgPlus(v->pos, r, out);
  else svgCircle(v->pos, r, out);
  if (v->flags & kPointBoxed) svgSquare(v->pos, r, out);
}

void svgAnnot(const AnnotRec *annot, std::string &out) {
  if (!annot->text || annot->textLen <= 0) return;
  /* The font size in centimetres: points at 80 to the inch, as the annotation is drawn; size 0
     is the drawing's default of 12 points. */
  const double points = annot->style.size > 0 ? annot->style.size : 12;
  // With hScale 1 the default 12 points give 12 / 80 * 2.54 = 0.381 cm, which svgText writes as
  // 3.8.
  const double size = points * annot->hScale / 80 * 2.54;
  // acos gives only 0 to 180 degrees, so the sign comes from the sine: cosine 0 with sine 1 is 90,
  // with sine -1 it is -90. The clamping keeps a value rounded slightly past 1 from yielding NaN.
  double angle = acos(fmax(-1.0, fmin(1.0, annot->rotCos))) * 180 / M_PI;
  if (asin(fmax(-1.0, fmin(1.0, annot->rotSin))) <= 0) angle = -angle;
  const Rect &r = annot->textRect;
  // SVG places text by the start of its baseline, hence the left and bottom of the rectangle.
  DPoint pos = {(double)r.left, (double)r.bottom};
  svgText(annot->text, annot->textLen, size, pos, annot->rotCentre, angle, out);
}
