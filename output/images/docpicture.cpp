/*
 * docpicture.cpp: the document picture and the picture block (see docpicture.h).
 */
#include "output/images/docpicture.h"

#include <algorithm>
#include <cmath>

#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "output/draw/patdraw.h"
#include "output/draw/pattexts.h"
#include "output/draw/picoutline.h"
#include "output/images/capture.h"
#include "output/images/imagedraw.h"
#include "patmodel/imageobj.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/mirrorline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/textstate.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/regions.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"
#include "storage/files/primitives.h"
#include "storage/garfile/garfile.h"

// Records the current document as one picture and writes it to a file as a JPEG preceded by its
// length. The bounds of the visible objects are measured first, then an offscreen recording takes
// the patterns, the images, the free annotations and a frame, in that order. The writer passes the
// picture through the capture routines to a DIB and a JPEG. Everything works through gCurPatDoc
// and its document's zoom, so both are switched for the work and put back afterwards.
uint8_t gPatPictureChanged = 0;
uint8_t gPatPictureTracked = 1;

namespace {

// The limits are -32767 and 32767, not -32768, so that the callers can negate the result and still
// fit a short.
void patViewOffset(PatRec **pat, short *h, short *v) {
  int32_t x, y;
  modelToViewInts((*pat)->pendingOffset.x, (*pat)->pendingOffset.y, &x, &y);
  *h = (short)(x > 32767 ? 32767 : x < -32767 ? -32767 : x);
  *v = (short)(y > 32767 ? 32767 : y < -32767 ? -32767 : y);
}

constexpr int kMaxPictureSide = 4000;

// Measuring and drawing both use this test, so an attached annotation neither widens the picture
// nor is drawn by the annotation loop.
bool isFreeAnnot(const AnnotRec *a) { return !(a->flags & kAnnotAttached); }

/* The document's id counters, put back after the temporary mirrored copy. */
struct Counters {
  int32_t pats, annots, images;
};

// Draws the other half of a folded pattern by duplicating it, mirroring the duplicate, drawing its
// outline and deleting it. A pattern without a mirror line is left alone. Meanwhile the duplicate
// is the head of the document's pattern list, so a caller walking that list must allow for it.
void drawMirroredHalf(PatRec **pat, int style) {
  double a, b, c;
  if (!getPatMirrorLineEq(pat, &a, &b, &c, 0)) return;
  PatDoc *d = *gCurPatDoc;
  const Counters saved = {d->nextPatId, d->nextAnnotId, d->nextImageId};
  if (!dupPatFamily(pat)) return;   /* the mirrored half is left out */
  PatRec **copy = (*gCurPatDoc)->firstPat;
  deselectPat(copy, 1);
  deleteOwnedAttachments(copy);
  mirrorPatAbout(copy, a, b, 0.0);
  movePatToMirrorLine(copy, a, b, c);
  // The offset is read from the copy, since the mirroring and the move were applied to the copy
  // and not to pat.
  short h, v;
  patViewOffset(copy, &h, &v);
  shiftOrigin((short)-h, (short)-v);
  gDrawingMirroredHalf = 1;
  drawPicOutline((*copy)->outline, 0, style);
  gDrawingMirroredHalf = 0;
  shiftOrigin(h, v);
  (*gCurPatDoc)->firstPat = deleteFirstPat(copy, 1);
  // The document is fetched again because duplicating and deleting may have moved its block.
  // Without the counters put back, each picture would use up ids.
  d = *gCurPatDoc;
  d->nextPatId = saved.pats;
  d->nextAnnotId = saved.annots;
  d->nextImageId = saved.images;
}

/* The region's bounds of a folded pattern grown by their mirror image about its mirror line,
   so that the picture holds the other half too (both in untranslated pattern coordinates at
   zoom 1). */
void addMirroredBounds(PatRec **pat, Rect *r) {
  double a, b, c;
  if (!getPatMirrorLineEq(pat, &a, &b, &c, 0)) return;
  // All four corners are reflected, since a slanting line turns the rectangle and any corner may
  // become the outermost.
  const double xs[2] = {(double)r->left, (double)r->right}, ys[2] = {(double)r->top, (double)r->bottom};
  double minX = r->left, minY = r->top, maxX = r->right, maxY = r->bottom;
  for (double x : xs)
    for (double y : ys) {
      // d is the signed distance from the line, given a normal (a, b) of length 1. For the line x
      // = 100 (a = 1, b = 0, c = -100), x = 20 gives d = -80 and mx = 180, so bounds from 20 to
      // 100 grow to 180.
      const double d = a * x + b * y + c;
      const double mx = x - 2.0 * d * a, my = y - 2.0 * d * b;
      minX = std::fmin(minX, mx);
      maxX = std::fmax(maxX, mx);
      minY = std::fmin(minY, my);
      maxY = std::fmax(maxY, my);
    }
  // Limits the value before the cast, as converting a double beyond the range of short is
  // undefined.
  auto clamp = [](double v) { return (short)(v > 32000 ? 32000 : v < -32000 ? -32000 : v); };
  SetRect(r, clamp(std::floor(minX)), clamp(std::floor(minY)), clamp(std::ceil(maxX)),
          clamp(std::ceil(maxY)));
}

Rect annotViewRect(const AnnotRec *a) {
  Rect r = (a->flags & kAnnotRotated) ? a->rotRect : a->textRect;
  modelRectToView(&r);
  return r;
}

}  // namespace

// The outline, split line and inner points are drawn with the origin moved by the pending offset.
// The origin must be back before the grain line and the mirrored half, which take the pattern
// itself; the mirrored half makes its own shift.
void drawPatPicture(PatRec **pat, int withGrain, int style) {
  if (!pat || !gCurPatDoc) return;
  short h, v;
  patViewOffset(pat, &h, &v);
  shiftOrigin((short)-h, (short)-v);
  drawPicOutline((*pat)->outline, 0, style);
  drawSplitLine((*pat)->split);
  drawInnerPoints((*pat)->innerPoints);
  shiftOrigin(h, v);
  if (withGrain) drawGrainLineAtPos(pat);
  drawMirroredHalf(pat, style);
}

void drawAnnotInPicture(AnnotRec *annot) {
  if (!annot || !annot->text || annot->textLen <= 0) return;
  TextStateRec ts;
  saveTextState(&ts);
  Rect r = annot->textRect;
  modelRectToView(&r);
  // TextBox wraps and clips at its rectangle, so the 20 extra pixels let text that runs a little
  // wide stay whole.
  r.bottom = (short)(r.bottom + 20);
  r.right = (short)(r.right + 20);
  const double zoom = (*(*gCurPatDoc)->state)->zoom;
  TextFont(annot->style.font);
  // Rounded to the nearest whole size: 9 at zoom 0.5 is 4.5 and becomes 5.
  TextSize((short)std::round(annot->style.size * zoom));
  TextFace(annot->style.face);
  TextBox(annot->text, annot->textLen, &r, 0);
  restoreTextState(&ts);
}

// Returns 0, with out untouched, only when both counts are below 1. If nothing is visible it
// returns 1 with an empty rectangle, so callers must test for that too.
int calcPictureBounds(PatDoc **doc, long patCount, long annotCount, Rect *out) {
  if (patCount < 1 && annotCount < 1) return 0;
  bool any = false;
  Rect all = {0, 0, 0, 0};
  auto add = [&](const Rect &r) {
    // The first rectangle is taken as it is, so that the zero starting value has no part in the
    // union.
    if (!any) all = r;
    else UnionRect(&all, &r, &all);
    any = true;
  };
  long i = 0;
  for (PatRec **p = (*doc)->firstPat; p && i < patCount; p = (*p)->next, i++) {
    if (!isPatVisible(p) || !(*p)->region) continue;
    Rect r;
    GetRegionBounds((*p)->region, &r);
    addMirroredBounds(p, &r);
    short h, v;
    patViewOffset(p, &h, &v);
    OffsetRect(&r, h, v);
    add(r);
  }
  i = 0;
  for (AnnotRec *a = (*(*doc)->objLists)->annots; a && i < annotCount; a = a->next, i++) {
    if (!isAnnotVisible(a) || !isFreeAnnot(a)) continue;
    add(annotViewRect(a));
  }
  *out = all;
  return 1;
}

PicHandle makePatDocPicture(void) {
  if (!gCurPatDoc) return nullptr;
  PatDoc **doc = gCurPatDoc;
  DocStateRec *st = *(*doc)->state;
  const double zoom = st->zoom;
  st->zoom = 1.0;
  long pats = 0, annots = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) pats++;
  for (AnnotRec *a = (*(*doc)->objLists)->annots; a; a = a->next) annots++;
  Rect r;
  if (!calcPictureBounds(doc, pats, annots, &r) || EmptyRect(&r)) {
    (*(*doc)->state)->zoom = zoom;
    return nullptr;
  }
  /* The picture ends fitted into 550 pixels; a drawing too large for an offscreen world at
     zoom 1 is recorded smaller rather than not at all. */
  const int side = std::max(r.right - r.left, r.bottom - r.top);
  if (side > kMaxPictureSide) {
    (*(*doc)->state)->zoom = (double)kMaxPictureSide / side;
    calcPictureBounds(doc, pats, annots, &r);
  }
  InsetRect(&r, -20, -20);
  PicHandle pic = openOffscreen(&r, 8);
  if (!pic) {
    closeOffscreen();
    (*(*doc)->state)->zoom = zoom;
    return nullptr;
  }
  PenSize(1, 1);
  // Set only once the world is open, so the early returns above leave it as it was.
  gDrawingPicture = 1;
  /* the list may get a temporary head while a folded pattern draws: walk a fixed count */
  for (int copies = 0; copies < 2; copies++) {
    long i = 0;
    // Hidden patterns and those of the other pass count in i too, which keeps it in step with
    // pats.
    for (PatRec **p = (*doc)->firstPat; p && i < pats; p = (*p)->next, i++) {
      if (!isPatVisible(p)) continue;
      // The first pass draws the patterns that are not linked copies and the second the copies,
      // which therefore lie on top.
      if ((((*p)->attrs & kAttrLinkedCopy) != 0) != (copies != 0)) continue;
      drawPatPicture(p, 0, 0);
    }
  }
  /* The placed images (a logo on a piece) as the window shows them. */
  for (ImageObjRec *img = (*(*doc)->objLists)->images; img; img = img->next)
    if (!(img->flags & kImageHidden)) drawImageObj(img);
  for (AnnotRec *a = (*(*doc)->objLists)->annots; a; a = a->next)
    if (isAnnotVisible(a) && isFreeAnnot(a)) drawAnnotInPicture(a);
  // Of the 20 pixels of margin 10 are taken back, so the frame runs midway between content and
  // picture edge: content from 0 to 100 is recorded from -20 to 120 and framed from -10 to 110,
  // before the extra pixel at right and bottom.
  InsetRect(&r, 10, 10);
  r.right++;
  r.bottom++;
  setPenRGB(gPenColors[kPenBlack]);
  FrameRect(&r);
  restorePenColor();
  closeOffscreen();
  gDrawingPicture = 0;
  (*(*doc)->state)->zoom = zoom;
  return pic;
}

// A null doc means the current document. The result is 0 only when writing to the file fails.
int writeDocPicture(PatDoc **doc, short ref) {
  PatDoc **was = gCurPatDoc;
  if (doc) gCurPatDoc = doc;
  Ptr jpeg = nullptr;
  int32_t length = 0;
  /* A picture that cannot be made leaves a block of length 0; it does not fail the save. */
  const int32_t memFailed = gMemFailed;
  if (PicHandle pic = makePatDocPicture()) {
    PicHandle meta = pictToEnhMetafile(pic, 0);
    KillPicture(pic);
    Ptr dib = meta ? renderMetafileToDIB(meta, 1, 0, 1.0, 1.0) : nullptr;
    KillPicture(meta);
    if (dib) jpeg = dibToJPEGMem(dib, 80, &length, 1, 1);
    if (dib) DisposePtr(dib);
  }
  gCurPatDoc = was;
  // Puts back the memory failure mark, so that a shortage while making the picture does not count
  // against the save.
  gMemFailed = memFailed;
  int result = 1;
  if (jpeg && length > 0) {
    // The length goes before the data; if the data then fails, the length is already in the file
    // and the result is 0.
    if (!writeBELong(length, ref)) {
      result = 0;
    } else {
      long count = length;
      if (!writeDocFile(ref, &count, jpeg)) result = 0;
    }
    DisposePtr(jpeg);
  } else {
    if (jpeg) DisposePtr(jpeg);
    if (!writeBELong(0, ref)) return 0;
  }
  // An empty block counts as written too, so the mark is also set when no picture could be made.
  if (result && gAutosaving == 0 && gPatPictureTracked) gPatPictureChanged = 1;
  return result;
}
