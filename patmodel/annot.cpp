/*
 * annot.cpp: text annotations: records, lists, copies, geometry, measuring and drawing (see
 * annot.h).
 */
#include "patmodel/annot.h"

#include <string.h>

#include "patmodel/current.h"
#include "patmodel/grainline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/rottext.h"
#include "patmodel/textstate.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawtext.h"
#include "services/ui/memfail.h"

AnnotTextStyle gCurTextStyle;
AnnotTextStyle gDefTextStyle;

static long roundAway(double x) { return x > 0 ? (long)(x + 0.5) : (long)(x - 0.5); }

static AnnotRec **docAnnotHead(PatDoc **doc) {
  if (doc == nullptr || (*doc)->objLists == nullptr) return nullptr;
  return &(*(*doc)->objLists)->annots;
}

/* ---------------------------------------------------------------- creation and disposal */

AnnotRec *newAnnot(void) {
  AnnotRec *a = (AnnotRec *)NewPtrClear((Size)sizeof(AnnotRec));
  if (allocFailed(a)) return nullptr;
  if (gCurPatDoc) a->id = (*gCurPatDoc)->nextAnnotId++;
  a->hScale = a->vScale = a->rotCos = 1.0;
  return a;
}

void addAnnotToDoc(PatDoc **doc, AnnotRec *annot) {
  AnnotRec **head = docAnnotHead(doc);
  if (head == nullptr || annot == nullptr) return;
  annot->next = *head;
  *head = annot;
  selectAnnot(annot, 1);
}

static void releasePicture(GWorldPtr pic) {
  if (pic == nullptr) return;
  UnlockPixels(GetGWorldPixMap(pic));
  DisposeGWorld(pic);
}

/* The text block and the picture go whenever they exist, so that a one-byte block of an empty
   text or a picture left without its bit cannot leak. */
void disposeAnnot(AnnotRec *annot) {
  if (annot == nullptr) return;
  DisposePtr(annot->text);
  releasePicture(annot->rotPicture);
  DisposePtr((Ptr)annot);
}

/* Iteratively, so that a long list cannot exhaust the stack. */
void disposeAnnotList(AnnotRec *first) {
  while (first) {
    AnnotRec *next = first->next;
    disposeAnnot(first);
    first = next;
  }
}

AnnotRec *disposeNextAnnot(AnnotRec *annot) {
  if (annot == nullptr) return nullptr;
  AnnotRec *victim = annot->next;
  if (victim) {
    annot->next = victim->next;
    disposeAnnot(victim);
  }
  return annot;
}

AnnotRec *disposeHeadAnnot(AnnotRec *annot) {
  if (annot == nullptr) return nullptr;
  AnnotRec *next = annot->next;
  disposeAnnot(annot);
  return next;
}

void deleteAnnot(AnnotRec *annot) {
  AnnotRec **link = docAnnotHead(gCurPatDoc);
  if (link == nullptr || annot == nullptr) return;
  for (; *link; link = &(*link)->next) {
    if (*link == annot) {
      *link = annot->next;
      disposeAnnot(annot);
      return;
    }
  }
}

/* ---------------------------------------------------------------- copies */

int copyAnnotData(const AnnotRec *src, AnnotRec *dst) {
  DisposePtr(dst->text);
  dst->text = nullptr;
  dst->textLen = 0;
  if (src->textLen + 1 >= 1) {
    char *t = (char *)NewPtr((Size)src->textLen + 1);
    if (allocFailed(t)) return 0;
    if (src->text)
      strncpy(t, src->text, (size_t)src->textLen);
    else
      memset(t, 0, (size_t)src->textLen);
    t[src->textLen] = 0;
    dst->text = t;
    dst->textLen = src->textLen;
  }
  dst->style = src->style;
  dst->textRect = src->textRect;
  dst->hScale = src->hScale;
  dst->vScale = src->vScale;
  dst->moveRest = src->moveRest;
  /* A copy whose rotated picture cannot be made is no copy: it would show unrotated. */
  return rotateAnnot(dst, src->rotCos, src->rotSin, 0);
}

int cloneAnnot(const AnnotRec *src) {
  AnnotRec **head = docAnnotHead(gCurPatDoc);
  if (head == nullptr || src == nullptr) return 0;
  AnnotRec *clone = newAnnot();
  if (clone == nullptr) return 0;
  (*gCurPatDoc)->nextAnnotId--;  /* the clone keeps the id of src */
  if (!copyAnnotData(src, clone)) {
    disposeAnnot(clone);
    return 0;
  }
  clone->next = *head;
  *head = clone;
  clone->id = src->id;
  if (isAnnotSelected(src, 1)) selectAnnot(clone, 1);
  if (isAnnotSelected(src, 2)) selectAnnot(clone, 2);
  return 1;
}

void renumberAnnots(PatDoc **doc) {
  AnnotRec **head = docAnnotHead(doc);
  if (head == nullptr) return;
  (*doc)->nextAnnotId = 0;
  for (AnnotRec *a = *head; a; a = a->next) a->id = (*doc)->nextAnnotId++;
}

/* ---------------------------------------------------------------- geometry */

void offsetAnnot(AnnotRec *annot, DPoint delta) {
  Point d;
  dPtToPt(delta, &d);
  OffsetRect(&annot->textRect, d.h, d.v);
  OffsetRect(&annot->rotRect, d.h, d.v);
  if (annot->flags & kAnnotRotated) {
    Point c;
    dPtToPt(annot->rotCentre, &c);
    annot->rotCentre.x = (double)(c.h + d.h);
    annot->rotCentre.y = (double)(c.v + d.v);
    if (annot->rotPicture) {
      PixMapHandle pm = GetGWorldPixMap(annot->rotPicture);
      if (pm) OffsetRect(&(*pm)->bounds, d.h, d.v);
    }
  }
}

void moveAttachedAnnot(AnnotRec *annot, DPoint delta) {
  /* From where the earlier moves put it: rounding each move anew would let a text drift from
     its pattern by a unit over moves that bring the pattern back. */
  const DPoint rest = annot->moveRest;
  DPoint d = makeDPt(delta.x != 0.0 ? delta.x + rest.x : 0.0, delta.y != 0.0 ? delta.y + rest.y : 0.0);
  Point whole;
  dPtToPt(d, &whole);
  offsetAnnot(annot, d);
  if (delta.x != 0.0) annot->moveRest.x = d.x - whole.h;
  if (delta.y != 0.0) annot->moveRest.y = d.y - whole.v;
}

void releaseAnnotPicture(AnnotRec *annot) {
  releasePicture(annot->rotPicture);
  annot->rotPicture = nullptr;
  annot->flags &= (uint16_t)~kAnnotRotated;
}

int rotateAnnot(AnnotRec *annot, double cosA, double sinA, int32_t force) {
  const double oldCos = annot->rotCos, oldSin = annot->rotSin;
  const DPoint oldCentre = annot->rotCentre;
  const Rect oldRect = annot->rotRect;
  const Rect &t = annot->textRect;
  DPoint c;
  c.x = (double)roundAway(((double)t.left + (double)t.right) / 2.0);
  c.y = (double)roundAway(((double)t.top + (double)t.bottom) / 2.0);
  Rect r = t;
  rotateRectBounds(&r, c, cosA, sinA);
  annot->rotSin = sinA;
  annot->rotCos = cosA;
  annot->rotCentre = c;
  annot->rotRect = r;

  const bool identity = (sinA < 0 ? -sinA : sinA) < 0.000001 &&
                        (cosA - 1.0 < 0 ? 1.0 - cosA : cosA - 1.0) < 0.000001;
  /* An empty text rectangle holds no text to turn: the turn is kept without a picture, and
     drawing the unturned empty rectangle shows the same nothing. */
  const bool blank = t.right <= t.left || t.bottom <= t.top;
  GWorldPtr pic = nullptr;
  if ((force != 0 || !identity) && !blank) {
    pic = buildRotatedText(annot);
    if (pic == nullptr) {
      annot->rotCos = oldCos;
      annot->rotSin = oldSin;
      annot->rotCentre = oldCentre;
      annot->rotRect = oldRect;
      return 0;
    }
  }
  releasePicture(annot->rotPicture);
  annot->rotPicture = pic;
  if (pic)
    annot->flags |= kAnnotRotated;
  else
    annot->flags &= (uint16_t)~kAnnotRotated;
  return 1;
}

/* ---------------------------------------------------------------- text */

void annotScaleAxis(double factor, short *numer, short *denom) {
  double n = factor * 1000.0, d = 1000.0;
  while ((d > 32767.0 || n > 32767.0) && d >= 10.0) {
    n /= 10.0;
    d /= 10.0;
  }
  /* A factor too large for a whole denominator is held at the largest numerator, so that no
     measurement divides by a zero denominator. */
  if (n > 32767.0) n = 32767.0;
  *numer = (short)roundAway(n);
  *denom = (short)roundAway(d);
}

void annotScalePair(double fh, double fv, Point *numer, Point *denom) {
  annotScaleAxis(fh, &numer->h, &denom->h);
  annotScaleAxis(fv, &numer->v, &denom->v);
}

/* Saves the port's text state and sets the annotation's face, size and font, in that order. */
static void enterAnnotText(const AnnotRec *annot, TextStateRec *saved) {
  saveTextState(saved);
  TextFace((Style)annot->style.face);
  TextSize(annot->style.size);
  TextFont(annot->style.font);
}

/* Characters from offset up to the next carriage return or end. */
static int32_t lineSpan(const char *text, int32_t offset, int32_t end) {
  int32_t n = 0;
  while (offset + n < end && text[offset + n] != '\r') n++;
  return n;
}

/* The same, as many as one measuring call takes. */
static short lineCount(const char *text, int32_t offset, int32_t end) {
  int32_t n = lineSpan(text, offset, end);
  return (short)(n > 32767 ? 32767 : n);
}

/* Measures count characters at the scale pair; the pair and info come back as the
   measurement left them. */
static short measureRun(const char *run, short count, Point *numer, Point *denom,
                        FontInfo *info) {
  GetFontInfo(info);
  return StdTxMeas(count, run, numer, denom, info);
}

void measureAnnotLine(const char *text, int32_t *offset, int32_t end, Point scaleNum,
                      Point scaleDen, double *width, double *height) {
  const int32_t span = lineSpan(text, *offset, end);
  FontInfo info;
  short w = measureRun(text + *offset, lineCount(text, *offset, end), &scaleNum, &scaleDen,
                       &info);
  *width = (double)w * ((double)scaleNum.h / (double)scaleDen.h);
  *height = (double)(info.ascent + info.descent + info.leading) *
            ((double)scaleNum.v / (double)scaleDen.v);
  *offset += span + 1;
}

int32_t annotLineHeight(const AnnotRec *annot) {
  TextStateRec saved;
  enterAnnotText(annot, &saved);
  Point numer, denom;
  annotScalePair(annot->hScale, annot->vScale, &numer, &denom);
  FontInfo info;
  const char *text = annot->text ? annot->text : "";
  measureRun(text, lineCount(text, 0, annot->text ? annot->textLen : 0), &numer, &denom, &info);
  int32_t h = (int32_t)roundAway((double)(info.ascent + info.descent + info.leading) *
                                 (double)numer.v / (double)denom.v);
  restoreTextState(&saved);
  return h;
}

void setAnnotBounds(AnnotRec *annot, uint8_t rebuild) {
  TextStateRec saved;
  enterAnnotText(annot, &saved);
  Point numer, denom;
  annotScalePair(annot->hScale, annot->vScale, &numer, &denom);
  double width = 0.0, lineH = 0.0;
  int32_t lines = 0;
  if (annot->text) {
    for (int32_t offset = 0; offset < annot->textLen; lines++) {
      double w;
      measureAnnotLine(annot->text, &offset, annot->textLen, numer, denom, &w, &lineH);
      if (w > width) width = w;
    }
  }
  restoreTextState(&saved);
  double height = (double)lines * lineH;
  if (width < kAnnotMinFrame) width = kAnnotMinFrame;
  if (height < kAnnotMinFrame) height = kAnnotMinFrame;
  annot->textRect.bottom = (short)(annot->textRect.top + roundAway(height));
  annot->textRect.right = (short)(annot->textRect.left + roundAway(width) + 5);
  if (rebuild && (annot->flags & kAnnotRotated))
    rotateAnnot(annot, annot->rotCos, annot->rotSin, 0);
}

void drawAnnotLine(const char *text, int32_t *offset, int32_t end, Point scaleNum,
                   Point scaleDen, int32_t lineNo) {
  const int32_t span = lineSpan(text, *offset, end);
  const short count = lineCount(text, *offset, end);
  Point n = scaleNum, d = scaleDen;
  FontInfo info;
  measureRun(text + *offset, count, &n, &d, &info);
  const double ratio = (double)n.v / (double)d.v;
  const long lineH = (long)((double)(info.ascent + info.descent + info.leading) * ratio);
  const long ascent = roundAway((double)info.ascent * ratio);
  Move(0, (short)((lineNo - 1) * lineH + ascent));
  /* The measurement gave the metrics of the scaled font; the text is drawn at the scale the
     caller asked for, which chooses the same font. */
  GrafPtr port;
  GetPort(&port);
  if (port && port->grafProcs && port->grafProcs->textProc)
    port->grafProcs->textProc(count, text + *offset, scaleNum, scaleDen);
  else
    StdText(count, text + *offset, scaleNum, scaleDen);
  *offset += span + 1;
}

static void drawAnnotLines(const AnnotRec *annot, const Rect *rect, Point numer, Point denom) {
  if (annot->text == nullptr) return;
  for (int32_t offset = 0, line = 1; offset < annot->textLen; line++) {
    MoveTo(rect->left, rect->top);
    drawAnnotLine(annot->text, &offset, annot->textLen, numer, denom, line);
  }
}

void renderAnnot(const AnnotRec *annot, const Rect *rect, double sx, double sy, int32_t flat) {
  if ((annot->flags & kAnnotRotated) && flat == 0) {
    drawAnnotPicture(annot, rect, sx, sy);
    return;
  }
  const double zoom =
      gCurPatDoc && (*gCurPatDoc)->state ? (*(*gCurPatDoc)->state)->zoom : 1.0;
  TextStateRec saved;
  enterAnnotText(annot, &saved);
  Point numer, denom;
  annotScalePair(zoom * sx * annot->hScale, zoom * sy * annot->vScale, &numer, &denom);
  drawAnnotLines(annot, rect, numer, denom);
  restoreTextState(&saved);
}

void renderAnnotText(const AnnotRec *annot, const Rect *rect) {
  TextStateRec saved;
  enterAnnotText(annot, &saved);
  Point numer, denom;
  annotScalePair(annot->hScale, annot->vScale, &numer, &denom);
  drawAnnotLines(annot, rect, numer, denom);
  restoreTextState(&saved);
}

/* ---------------------------------------------------------------- making from text */

void makeAnnot(PatDoc **doc, int32_t length, Handle text, double size) {
  AnnotRec *a = newAnnot();
  if (a == nullptr) return;
  if (length < 0) length = 0;
  char *t = (char *)NewPtr((Size)length + 1);
  if (allocFailed(t)) {  /* no half-made annotation with a missing text */
    disposeAnnot(a);
    return;
  }
  if (length > 0 && text && *text) memcpy(t, *text, (size_t)length);
  t[length] = 0;
  a->text = t;
  a->textLen = length;
  a->style = gCurTextStyle;
  if (size > 0) {
    long s = roundAway(size * 0.7);
    a->style.size = (int16_t)(s <= 6 ? 6 : s);
  }
  Rect r0 = {0, 0, 32767, 32767};
  viewRectToModel(&r0);
  a->textRect = r0;
  setAnnotBounds(a, 1);
  a->rotRect = a->textRect;
  Rect r = a->textRect;
  modelRectToView(&r);
  GrafPtr port;
  GetPort(&port);
  Rect p = {0, 0, 0, 0};
  if (port) GetPortBounds(port, &p);
  DPoint delta;
  delta.x = (((double)p.left + p.right) - ((double)r.left + r.right)) / 2.0;
  delta.y = (((double)p.top + p.bottom) - ((double)r.top + r.bottom)) / 2.0;
  offsetAnnot(a, delta);
  addAnnotToDoc(doc, a);
}
