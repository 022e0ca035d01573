/*
 * imagecmds.cpp: placing images, dialog 455, the typed anchor distance and the image report
 * (see imagecmds.h).
 */
#include "design/commands/imagecmds.h"

#include "design/commands/cmdregister.h"
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "design/commands/undocmd.h"
#include "design/garments/articlepat.h"
#include "design/garments/articletable.h"
#include "design/tools/entryfields.h"
#include "design/tools/selection.h"
#include "design/tools/toolentries.h"
#include "design/tools/toolpalette.h"
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/intersect.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/draw/drawmarks.h"
#include "output/draw/hilite.h"
#include "output/images/imagegeom.h"
#include "output/images/imagewrap.h"
#include "output/svg/imagereport.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/geommove.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/ringcopy.h"
#include "patmodel/ringutil.h"
#include "patmodel/tracking.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/osdialogs.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/help/help.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "shell/windows/scrollbars.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

// Places image files in the document, edits an image's size, angle and texts in a modal dialog,
// moves an attached image to a typed distance from its pattern's outline, and reports the images
// of a garment's articles. Placing, the dialog and the distance go through registered commands.
// The dialog routines share the gInfo variables, which imageInfoDialog sets before the dialog
// runs. The distance entry keeps the image id and anchor in the document state from
// startAnchorEntry until applyAnchorDistance has read them and ended the mode. The tool dispatcher
// reaches the entry routines through the table that installImageToolEntries fills.
ImageObjRec *gInfoImage = nullptr;
uint8_t gInfoAttached = 0;
uint8_t gInfoChanged = 0;
double gInfoWidth = 0;
double gInfoHeight = 0;

namespace {

constexpr DPoint kPlacePoint = {50, 50};   /* model units: 10 cm from the origin both ways */
// Tolerance for "unchanged" and "coincident". It is compared with model units for sizes and
// crossing offsets, and with the angle's own unit in imageInfoApply.
constexpr double kSame = 0.0001;
constexpr short kBeepTicks = 1;
constexpr short kUnitsList = 1005;
enum { kUnitCm = 2, kUnitInch = 4 };

// The plain pointer behind the document and state handles, nil without a document or without a
// state. The callers below test it before use.
DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

// With 5 model units to the centimetre, bounds from x 40 to x 90 give (90 - 40) / 5 = 10 cm.
double imageWidthCm(const ImageObjRec *image) {
  return (image->bounds.x1 - image->bounds.x0) / kModelUnitsPerCm;
}
double imageHeightCm(const ImageObjRec *image) {
  return (image->bounds.y1 - image->bounds.y0) / kModelUnitsPerCm;
}

// The callers pass centimetres, although the formatter's name speaks of inches.
void showLength(DialogPtr dialog, short item, double cm) {
  Str255 t;
  inchesToText(cm, t, 52);
  setItemText(dialog, item, t);
}

void showNumber(DialogPtr dialog, short item, double v) {
  Str255 t;
  realToFormatText(v, t, 52);
  setItemText(dialog, item, t);
}

/* A typed length in centimetres; 0 when it cannot be read. */
int readLength(DialogPtr dialog, short item, double *cm) {
  Str255 t;
  getItemText(dialog, item, t);
  // An empty field counts as unreadable and leaves *cm as the caller set it.
  if (t[0] == 0) return 0;
  return parseLengthText(t, cm);
}

// A Str255 keeps its length in byte 0 and its text from byte 1, so the string is built from the
// length and not from a terminating zero.
std::string itemString(DialogPtr dialog, short item) {
  Str255 t;
  getItemText(dialog, item, t);
  return std::string((const char *)t + 1, t[0]);
}

const short kFrameItems[] = {kInfoFrame1, kInfoFrame2};

/* The image the distance entry works on: the document's image of the recorded id. */
ImageObjRec *entryImage(void) {
  DocStateRec *st = curState();
  if (!st || !gCurPatDoc) return nullptr;
  for (ImageObjRec *i = (*(*gCurPatDoc)->objLists)->images; i; i = i->next)
    if (i->id == st->imgPlaceA) return i;
  return nullptr;
}

/* The first selected image when it is attached. */
ImageObjRec *selectedAttachedImage(void) {
  // Only the first selected image is considered: when it is not attached the answer is nil, even
  // if a later one in the selection is.
  ImageObjRec *image = (ImageObjRec *)getFirstSelObj(kKindImage);
  if (!image || !(image->flags & kImageAttached) || !image->owner) return nullptr;
  return image;
}

/* ---- The edge geometry of the typed distance ---- */

/* The place of an anchor's edge in its ring: the index of the edge's start vertex. */
long anchorEdgePlace(const ImageAnchorRec &a, PatRec **pat) {
  // The place is an index because it still means the same edge in a copy of the ring, where the
  // anchor's edge pointer would lead back to the original. It is -1 for an anchor without an edge.
  if (!a.edge || !a.edge->start) return -1;
  return getVertexIndex(a.edge->start, pat);
}

EdgeRec *edgeAtPlace(VertexRec *ring, long place) {
  VertexRec *v = getNthNode(ring, place);
  return v ? v->outEdge : nullptr;
}

// An edge typed as a curve but without a spline record is treated as straight by all the geometry
// below.
bool isSpline(const EdgeRec *e) { return e->curveType == kCurveSpline && e->spline; }

// The end vertices belong to the neighbouring edges too, so moving one edge bends the ring around
// it. Use it on throwaway copies only, as anchorTargetPoint does.
void moveEdge(EdgeRec *e, double dx, double dy) {
  if (isSpline(e)) moveSplineEdge(e, dx, dy);
  moveVertex(e->start, dx, dy);
  moveVertex(e->end, dx, dy);
}

/* The points of an edge: its ends, or the evaluated points of a spline. */
std::vector<DPoint> edgePoints(const EdgeRec *e) {
  std::vector<DPoint> pts;
  if (isSpline(e) && e->spline->pts) {
    const long n = splinePtCount(e->spline);
    const DPoint *p = (const DPoint *)*e->spline->pts;
    pts.assign(p, p + n);
  }
  // Fewer than two evaluated points fall back to the edge's ends, so callers can count on at least
  // one segment.
  if (pts.size() < 2) pts = {e->start->pos, e->end->pos};
  return pts;
}

/* The first crossing of two point lists. */
bool firstCrossing(const std::vector<DPoint> &a, const std::vector<DPoint> &b, DPoint *q) {
  // The first hit in the order of a's segments, then b's, is returned; it is not necessarily the
  // nearest. Writing the limit as i + 1 < size keeps an empty list from wrapping the unsigned
  // count.
  for (size_t i = 0; i + 1 < a.size(); i++)
    for (size_t j = 0; j + 1 < b.size(); j++)
      if (intsctSegSeg(a[i], a[i + 1], b[j], b[j + 1], &q->x, &q->y)) return true;
  return false;
}

/* Where the two moved edges meet, the new crossing of the two measuring lines (owner frame). */
bool movedEdgesCrossing(EdgeRec *e0, EdgeRec *e1, PatRec **dup, DPoint *q) {
  const bool s0 = isSpline(e0), s1 = isSpline(e1);
  if (!s0 && !s1) {
    double a0, b0, c0, a1, b1, c1;
    if (!normLineFromPts(e0->start->pos, e0->end->pos, &a0, &b0, &c0) ||
        !normLineFromPts(e1->start->pos, e1->end->pos, &a1, &b1, &c1))
      return false;
    // Two straight edges are extended to full lines, so their crossing may lie beyond the ends of
    // both. Parallel edges have none.
    return intsctLineEqs(a0, b0, c0, a1, b1, c1, &q->x, &q->y) != 0;
  }
  // Curves are not extended: two splines must really meet within their evaluated points, otherwise
  // there is no target.
  if (s0 && s1) return firstCrossing(edgePoints(e0), edgePoints(e1), q);
  /* One straight and one curved edge: the straight edge's line, at the pattern's pending
     translation as the edge test reads edges, against the curve's segments. */
  EdgeRec *line = s0 ? e1 : e0, *curve = s0 ? e0 : e1;
  // The offset is added to the straight edge for the test and taken off the hit again. With an
  // offset of (10, 0), an end at (3, 4) is tested at (13, 4), and a hit at x 15 is returned as x
  // 5.
  const DPoint off = (*dup)->pendingOffset;
  const DPoint p0 = {line->start->pos.x + off.x, line->start->pos.y + off.y};
  const DPoint p1 = {line->end->pos.x + off.x, line->end->pos.y + off.y};
  double a, b, c;
  if (!normLineFromPts(p0, p1, &a, &b, &c)) return false;
  const long segs = (long)edgePoints(curve).size() - 1;
  for (long seg = 0; seg < segs; seg++) {
    double x, y;
    // Only the answer 1 counts as a hit; after any other the next segment of the curve is tried.
    if (intsctLineWithEdge(curve, seg, a, b, c, &x, &y) == 1) {
      *q = DPoint{x - off.x, y - off.y};
      return true;
    }
  }
  return false;
}

/* anchorTargetPoint: the crossing Q' of the two anchors' edges after edge 0 moved by (0, l0)
   and edge 1 by (l1, 0), on copies of a temporary duplicate of the owner. */
bool anchorTargetPoint(const ImageObjRec *image, double l0, double l1, DPoint *q) {
  PatRec **owner = image->owner;
  PatDoc *d = *gCurPatDoc;
  // The id counters are put back at the end, so that measuring on a temporary duplicate uses up no
  // pattern, annotation or image ids.
  const int32_t ids[3] = {d->nextPatId, d->nextAnnotId, d->nextImageId};
  const long place0 = anchorEdgePlace(image->anchors[0], owner);
  const long place1 = anchorEdgePlace(image->anchors[1], owner);
  // Both places must exist and differ: two anchors on the same edge give no pair of edges whose
  // crossing could be the target.
  if (place0 < 0 || place1 < 0 || place0 == place1) return false;
  if (!dupPat(owner)) return false;
  // Relies on dupPat putting the duplicate at the head of the document's list.
  PatRec **dup = (*gCurPatDoc)->firstPat;
  bool ok = false;
  // Each edge is moved in a ring copy of its own. In a shared ring, neighbouring edges would both
  // shift their common corner and the second move would spoil the first.
  VertexRec *ring0 = copyBoundToPat((*dup)->outline, dup);
  VertexRec *ring1 = ring0 ? copyBoundToPat((*dup)->outline, dup) : nullptr;
  if (ring0 && ring1) {
    EdgeRec *e0 = edgeAtPlace(ring0, place0), *e1 = edgeAtPlace(ring1, place1);
    if (e0 && e1) {
      moveEdge(e0, 0, l0);
      moveEdge(e1, l1, 0);
      ok = movedEdgesCrossing(e0, e1, dup, q);
    }
  }
  disposeBound(ring0);
  disposeBound(ring1);
  deletePat(dup, 0);
  // The document handle is dereferenced again, because the calls since the first time allocate and
  // dispose memory and the block may have moved.
  d = *gCurPatDoc;
  d->nextPatId = ids[0];
  d->nextAnnotId = ids[1];
  d->nextImageId = ids[2];
  return ok;
}

double distance(DPoint a, DPoint b) { return sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

}  // namespace

/* ---------------------------------------------------------------- placing */

void *askAndReadImage(char *storedName, size_t size, uint32_t *height, uint32_t *width,
                      double *dpi, int32_t *kind) {
  Str255 name;
  short vol = 0;
  long dirID = 0;
  name[0] = 0;
  if (!askOpenFileName(kFileKindImage, name, &vol, &dirID)) return nullptr;
  FSSpec spec;
  char path[4096];
  if (FSMakeFSSpec(vol, (int32_t)dirID, name, &spec) != noErr ||
      FSpGetPath(&spec, path, sizeof path) != noErr)
    return nullptr;
  // The path may be nil; when there is one it belongs to this routine, which disposes of it once
  // the image has been read.
  char *docPath = curDocWinPath();
  void *image = imgReadAndLink(path, docPath, storedName, size, height, width, dpi, kind);
  if (docPath) DisposePtr(docPath);
  return image;
}

int32_t placeImageFromFile(void) {
  char stored[1024] = {0};
  uint32_t h = 0, w = 0;
  double dpi = 0;
  int32_t kind = 0;
  void *picture = askAndReadImage(stored, sizeof stored, &h, &w, &dpi, &kind);
  if (!picture) return 0;
  ImageObjRec *image =
      newImageObjFromFile(picture, stored, kPlacePoint.x, kPlacePoint.y, h, w, dpi, kind);
  // The picture belongs to this routine until an image record has taken it over. When no record
  // can be made it has to be disposed of here, with the kind it was read as.
  if (!image) {
    imgDispose(picture, kind);
    return 0;
  }
  addImageObjToDoc(gCurPatDoc, image);
  invalImageObj(image);
  return 1;
}

long placeImageCommand(void) {
  if (!gCurPatDoc) return 0;
  if (gCurPatWindow) {
    SetPortWindowPort(gCurPatWindow);
    setOriginFromScroll(gCurPatWindow);
    // The highlight is drawn from the selection, so this has to come before deselectAll empties
    // it.
    hiliteSelection(gCurPatDoc);
  }
  deselectAll(gCurPatDoc, 1);
  if (gCurPatWindow) resetOriginAndClip(gCurPatWindow);
  imgSetMessaging(0);
  return doRegisteredCmdMode(kCmdPlaceImage, kFormPicture, 0);
}

/* ---------------------------------------------------------------- dialog 455 */

void imageInfoInit(DialogPtr dialog) {
  const bool imperial = gCurPatDoc && (*gCurPatDoc)->units == kUnitsImperial;
  setItemIndString(dialog, kInfoUnitW, kUnitsList, imperial ? kUnitInch : kUnitCm);
  setItemIndString(dialog, kInfoUnitH, kUnitsList, imperial ? kUnitInch : kUnitCm);
  // The present size becomes the reference of the proportional update. imageInfoKeepAspect does
  // nothing while either reference is below the minimum.
  gInfoWidth = imageWidthCm(gInfoImage);
  gInfoHeight = imageHeightCm(gInfoImage);
  showLength(dialog, kInfoWidth, gInfoWidth);
  showLength(dialog, kInfoHeight, gInfoHeight);
  showNumber(dialog, kInfoAngle, gInfoImage->angle);
  Str255 t;
  // A missing text is shown as an empty one. imageInfoApply compares the same way, so an untouched
  // empty field does not count as a change.
  CopyCStringToPascal(gInfoImage->text1 ? gInfoImage->text1 : "", t);
  setItemText(dialog, kInfoText1, t);
  CopyCStringToPascal(gInfoImage->text2 ? gInfoImage->text2 : "", t);
  setItemText(dialog, kInfoText2, t);
  CopyCStringToPascal(gInfoImage->fileName ? gInfoImage->fileName : "", t);
  setItemText(dialog, kInfoFileName, t);
  frameUserItems(dialog, kFrameItems, (short)(sizeof kFrameItems / sizeof kFrameItems[0]));
  // The whole width is selected, so that the first key typed replaces it.
  SelectDialogItemText(dialog, kInfoWidth, 0, 32767);
}

void imageInfoKeepAspect(DialogPtr dialog, short item) {
  double v = 0;
  if (!readLength(dialog, item, &v) || v < kInfoMinSize) return;
  /* The reference sizes are never below the minimum, so this never divides by 0. */
  if (gInfoWidth < kInfoMinSize || gInfoHeight < kInfoMinSize) return;
  // With a reference of 10 x 5 cm, typing a width of 20 gives a height of 20 / 10 * 5 = 10.
  if (item == kInfoWidth) showLength(dialog, kInfoHeight, v / gInfoWidth * gInfoHeight);
  else showLength(dialog, kInfoWidth, v / gInfoHeight * gInfoWidth);
  // The reference is read back from the fields, so it matches the rounded values on show. It moves
  // only when both sides are valid: from 10 x 5, a width of 0.1 gives a height of 0.05, below the
  // minimum, and the reference stays 10 x 5 for the next key.
  double w = 0, h = 0;
  if (readLength(dialog, kInfoWidth, &w) && readLength(dialog, kInfoHeight, &h) &&
      w >= kInfoMinSize && h >= kInfoMinSize) {
    gInfoWidth = w;
    gInfoHeight = h;
  }
}

// Only the fields change here. The image keeps its size and angle until OK runs imageInfoApply,
// and the two texts stay as typed.
void imageInfoReset(DialogPtr dialog) {
  showLength(dialog, kInfoWidth, gInfoImage->naturalWidth / kModelUnitsPerCm);
  showLength(dialog, kInfoHeight, gInfoImage->naturalHeight / kModelUnitsPerCm);
  showNumber(dialog, kInfoAngle, 0);
}

int imageInfoApply(DialogPtr dialog) {
  double w = 0, h = 0, angle = 0;
  Str255 t;
  getItemText(dialog, kInfoAngle, t);
  // The text is tested before it is converted, so an unreadable angle is refused instead of being
  // stored as 0.
  const bool angleRead = t[0] > 0 && isRealText(t);
  if (angleRead) textToReal(t, &angle);
  if (!readLength(dialog, kInfoWidth, &w) || !readLength(dialog, kInfoHeight, &h) || !angleRead ||
      w < kInfoMinSize || h < kInfoMinSize || w > kInfoMaxSize || h > kInfoMaxSize ||
      angle > kInfoMaxAngle) {
    SysBeep(kBeepTicks);
    return 0;
  }
  ImageObjRec *image = gInfoImage;
  const double mw = w * kModelUnitsPerCm, mh = h * kModelUnitsPerCm;
  const std::string text1 = itemString(dialog, kInfoText1), text2 = itemString(dialog, kInfoText2);
  // Sizes are compared in model units, after conversion. A field that was shown and read back
  // unchanged should differ by less than the tolerance and leave the bounds alone.
  const bool sizeSame = fabs(mw - (image->bounds.x1 - image->bounds.x0)) < kSame &&
                        fabs(mh - (image->bounds.y1 - image->bounds.y0)) < kSame;
  const bool angleSame = fabs(angle - image->angle) < kSame;
  const bool textsSame = text1 == (image->text1 ? image->text1 : "") &&
                         text2 == (image->text2 ? image->text2 : "");
  // Nothing to store: the dialog may close, and gInfoChanged stays 0, so imageInfoDialog reports
  // no change.
  if (sizeSame && angleSame && textsSame) return 1;
  if (!setImageObjName(&image->text1, text1.c_str()) ||
      !setImageObjName(&image->text2, text2.c_str()))
    return 1;  /* memory ran short: the dialog closes with what was stored */
  // Invalidated here with the old bounds and angle and again after the change, so that both the
  // area left and the area newly covered are redrawn.
  invalImageObj(image);
  if (!angleSame) image->angle = angle;
  if (!sizeSame) {
    /* The centre stays where it was. */
    const double cx = (image->bounds.x0 + image->bounds.x1) / 2;
    // For bounds from x 40 to x 60 the centre is 50; a new width of 10 cm is 50 units and gives x
    // 25 to x 75.
    const double cy = (image->bounds.y0 + image->bounds.y1) / 2;
    image->bounds = DRect{cx - mw / 2, cy - mh / 2, cx + mw / 2, cy + mh / 2};
  }
  if ((!angleSame || !sizeSame) && (image->flags & kImageAttached) && image->owner)
    anchorImageToPat(image, image->owner);
  invalImageObj(image);
  gInfoChanged = 1;
  return 1;
}

namespace {

Boolean imageInfoFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  return dialogFilter(dialog, event, itemHit);
}

}  // namespace

// Runs inside runModalDialog and needs gInfoImage set. OK leaves the loop only when imageInfoApply
// accepts the values; after its beep the dialog stays open with what was typed.
void imageInfoItemProc(DialogPtr dialog) {
  imageInfoInit(dialog);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(imageInfoFilter, &item);
    if (item == kInfoOK) {
      if (imageInfoApply(dialog)) break;
    } else if (item == kInfoCancel) {
      break;
    } else if (item == kInfoReset) {
      imageInfoReset(dialog);
    } else if (item == kInfoWidth || item == kInfoHeight) {
      /* Each key typed into the width or the height keeps the aspect. */
      imageInfoKeepAspect(dialog, item);
    }
  }
}

int imageInfoDialog(ImageObjRec *image) {
  if (!image) return 0;
  // The dialog's routines read gInfoImage without testing it, so it must be set before the dialog
  // runs. It is cleared afterwards so that no pointer to the image is kept.
  gInfoImage = image;
  gInfoAttached = (image->flags & kImageAttached) ? 1 : 0;
  gInfoChanged = 0;
  runModalDialog(kImageInfoDialogId, imageInfoItemProc);
  gInfoImage = nullptr;
  return gInfoChanged;
}

long imageInfoCommand(void) {
  ImageObjRec *image = gCurPatDoc ? (ImageObjRec *)getFirstSelObj(kKindImage) : nullptr;
  if (!image) return 0;
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)image;
  return doRegisteredCmd(kCmdImageInfo, kFormUsual, args);
}

/* ---------------------------------------------------------------- typed anchor distance */

int getAnchorPair(const ImageObjRec *image, int k, DPoint *imagePt, DPoint *outlinePt) {
  if (!image || k < 0 || k > 1 || !image->anchors[k].set) return 0;
  // The image point is stored with the owner's pending offset included and the outline point
  // without it. With an offset of (10, 5), an image point (60, 45) becomes (50, 40), in the same
  // frame as the outline point.
  const DPoint off = image->owner ? (*image->owner)->pendingOffset : DPoint{0, 0};
  *imagePt = DPoint{image->anchors[k].imagePt.x - off.x, image->anchors[k].imagePt.y - off.y};
  *outlinePt = image->anchors[k].outlinePt;
  return 1;
}

// Anchor 0 is measured along y and anchor 1 along x. Example: image points (50, 40) and (40, 50),
// outline points (50, 10) and (10, 50), so Q is (50, 50). Typing 4 cm (20 units) for anchor 0
// gives l0 = 10 + 20 = 30 and l1 = 10 + 30 = 40. The edges at y 10 and x 10 then cross at (50,
// 40), and the offset is (0, -10): anchor 0 now measures 20, anchor 1 still 30.
int anchorDistanceOffset(const ImageObjRec *image, int k, double t, DPoint *offset) {
  if (!image || !image->owner || k < 0 || k > 1) return 0;
  const double target = kModelUnitsPerCm * t;
  DPoint a0, o0, a1, o1;
  if (!getAnchorPair(image, 0, &a0, &o0) || !getAnchorPair(image, 1, &a1, &o1)) return 0;
  double la, lb, lc, ma, mb, mc;
  DPoint q;
  if (!normLineFromPts(a0, o0, &la, &lb, &lc) || !normLineFromPts(a1, o1, &ma, &mb, &mc) ||
      !intsctLineEqs(la, lb, lc, ma, mb, mc, &q.x, &q.y))
    return 0;
  /* How far the crossing must lie from each anchor's edge: its distance from the image point
     plus the typed distance (the edited anchor) or the present one (the other). */
  const double dy = q.y - a0.y, dx = q.x - a1.x;
  double l0 = fabs(dy) + (k == 0 ? target : distance(a0, o0));
  double l1 = fabs(dx) + (k == 1 ? target : distance(a1, o1));
  // The edge moves towards the crossing, hence the sign of dy. When the crossing coincides with
  // the image point, the side of the outline decides: an outline at y 80 for a point at y 50 must
  // move up, so l0 is negative.
  if (fabs(dy) < kSame ? o0.y > a0.y : dy < 0) l0 = -l0;
  if (fabs(dx) < kSame ? o1.x > a1.x : dx < 0) l1 = -l1;
  DPoint target2;
  if (!anchorTargetPoint(image, l0, l1, &target2)) return 0;
  *offset = DPoint{target2.x - q.x, target2.y - q.y};
  return 1;
}

int findAnchorLabelAt(Point where) {
  ImageObjRec *image = selectedAttachedImage();
  if (!image) return -1;
  // An anchor without a label is skipped, and anchor 0 wins where the two label boxes overlap.
  for (int k = 0; k < 2; k++) {
    DPoint from, to;
    Point label;
    Str255 text;
    if (!imageAnchorLabel(image, k, nullptr, &from, &to, &label, text)) continue;
    Rect box;
    labelBoxRect(text, label, 0, &box, 1);
    if (PtInRect(where, &box)) return k;
  }
  return -1;
}

int startAnchorEntry(int anchor) {
  ImageObjRec *image = selectedAttachedImage();
  DocStateRec *st = curState();
  // Everything is tested before the state is written, so a refused start leaves the current edit
  // mode as it was.
  if (!image || !st || anchor < 0 || anchor > 1 || !image->anchors[anchor].set) return 0;
  st->imgPlaceA = image->id;
  st->imgPlaceB = anchor;
  st->editMode = kEditModeImageDistance;
  DPoint from, to;
  // The entry opens with the present distance, converted from model units to centimetres.
  getImageAnchor(image, anchor, &from, &to);
  showEntryValue(distance(from, to) / kModelUnitsPerCm, 1);
  drawToolPalette();
  return 1;
}

// Ends the entry without applying anything, so it serves both as cancel and as the first part of
// applyAnchorDistance. Whoever needs the recorded image, anchor or typed value must read them
// before the call.
void endImagePlacement(void) {
  traceCmd("endImagePlacement", 0, 0, 0, 0);
  DocStateRec *st = curState();
  if (!st) return;
  st->imgPlaceA = 0;
  st->imgPlaceB = 0;
  st->editMode = 0;
  showEntryValue(0, 0);
  if (gCurPatDoc) hiliteSelection(gCurPatDoc);
  clearEntryField();
  toggleSnapMode(64);
}

long endImagePlacementClick(Point, DPoint, int16_t) {
  endImagePlacement();
  return 0;
}

void applyAnchorDistance(void) {
  DocStateRec *st = curState();
  ImageObjRec *image = entryImage();
  const int k = st ? st->imgPlaceB : 0;
  const double t = gEntryValues[kAnchorEntryField];
  DPoint offset = {0, 0};
  const int ok = image && anchorDistanceOffset(image, k, t, &offset);
  // The image, anchor and value have been used by now, which matters because this call clears
  // them. The mode ends even when the distance cannot be set, and the beep follows.
  endImagePlacement();
  if (!ok) {
    beepWithMessage(kBeepAnchorDistance);
    return;
  }
  CmdArgsRec args = cmdArgs(0);
  args.pt1 = offset;
  args.ref1 = (intptr_t)image;
  doRegisteredCmd(kCmdAnchorDistance, kFormUsual, args);
}

/* ---------------------------------------------------------------- the report */

long imageReportCommand(void) {
  GarmentRec **g = gCurGarment;
  if (!g || !*g || !(*g)->articles) return 0;
  /* Building the tables reports every article whose pattern cannot be found; the report
     itself reads nothing from them. */
  uint8_t all = 0, shrink = 0;
  Str255 *shrinkTexts = nullptr;
  // Both text arrays belong to this routine from here on and are disposed of after the loop.
  Str255 *sizeTexts = makeArticleSizeTexts(&all, &shrink, &shrinkTexts);
  for (ArticleRec **a = (*g)->articles; a; a = (*a)->next) {
    WindowPtr window = nullptr;
    int wasOpen = 0;
    PatRec **pat = getArticlePat(a, &window, &wasOpen);
    if (!pat) continue;
    WindowInfoRec **wi = window ? getWindowInfo(window) : nullptr;
    // An article whose pattern, window or document cannot be reached is passed over, and the
    // report goes on with the next one.
    PatDoc **doc = wi ? (*wi)->doc : nullptr;
    if (!doc) continue;
    Str255 fileName;
    copyPStr((*doc)->fileInfo.name, fileName);
    /* Numbered from 1 in the order of the pattern's list of attached images (collected first:
       the pages' figures add and remove temporary patterns). */
    std::vector<ImageObjRec *> images;
    for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next)
      if (l->object) images.push_back((ImageObjRec *)l->object);
    // The count runs over the collected images only, so links without an object leave no gap in
    // the numbers.
    int32_t n = 0;
    for (ImageObjRec *image : images) reportImageSizes(doc, image, pat, fileName, ++n);
    // A window that was not open before the lookup is shown and brought forward; one that was
    // already open keeps its place.
    if (!wasOpen && window) {
      ShowWindow(window);
      SelectWindow(window);
    }
  }
  if (sizeTexts) DisposePtr((Ptr)sizeTexts);
  if (shrinkTexts) DisposePtr((Ptr)shrinkTexts);
  return 1;
}

/* ---------------------------------------------------------------- the menus' names */

long insertImageCmd(void) {
  traceCmd("insertImageCmd", 0, 0, 0, 0);
  return placeImageCommand();
}
long imageDialogCmd(void) {
  traceCmd("imageDialogCmd", 0, 0, 0, 0);
  return imageInfoCommand();
}
long imageSpecReportCmd(int32_t flag) {
  traceCmd("imageSpecReportCmd", flag, 0, 0, 0);
  return imageReportCommand();
}

/* ---------------------------------------------------------------- the tool entries */

namespace {

/* The click dispatcher's forms: a model point, and anchors numbered 1 and 2 (0 none). */
int anchorLabelEntry(ImageObjRec *, DPoint p) {
  Point where;
  modelToViewPt(p, &where);
  // Adding 1 turns the answers -1, 0 and 1 into the dispatcher's 0 (none), 1 and 2.
  return findAnchorLabelAt(where) + 1;
}
// The dispatcher's 0 becomes -1 here, which startAnchorEntry refuses.
void anchorEntryEntry(ImageObjRec *, int anchor) { startAnchorEntry(anchor - 1); }

}  // namespace

void installImageToolEntries(void) {
  gToolEntries.findAnchorLabelAt = anchorLabelEntry;
  gToolEntries.startAnchorEntry = anchorEntryEntry;
  gToolEntries.endImagePlacement = endImagePlacement;
  gToolEntries.applyAnchorDistance = applyAnchorDistance;
}
