/*
 * imageobj.cpp: image records, their list, geometry and anchors (see imageobj.h).
 */
#include "patmodel/imageobj.h"

#include <cmath>
#include <cstring>

#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/grainline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patlinks.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/imagelib/imagelib.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

// Creates, copies, orders, moves and anchors image records. Each record owns its three strings and
// its picture, and the document's singly linked list chains records through next, so unlinking and
// disposing are separate steps. Rotation and flipping both end in offsetImageObj, which measures
// the anchors of an attached image again through anchorImageToPat. Measuring starts from
// imageObjCorners, sends lines out in four directions and keeps the nearer hit of each opposite
// pair. Copies are completed before anything old is freed, so a shortage of memory leaves the
// target as it was.
uint8_t gImageAnchoringOff = 0;

namespace {

// In degrees. Below this the corners are taken straight from the rectangle, without rounding from
// a rotation.
constexpr double kTurnTol = 0.0001;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegPerRad = 57.29577951308232;

// A nil text gives an empty string in its own block, which keeps the record's strings from being
// nil.
char *copyText(const char *text) {
  size_t n = text ? std::strlen(text) : 0;
  char *p = (char *)NewPtr((Size)(n + 1));
  if (allocFailed(p)) return nullptr;
  if (n) std::memcpy(p, text, n);
  p[n] = 0;
  return p;
}

bool isTurned(const ImageObjRec *image) { return std::fabs(image->angle) >= kTurnTol; }

/* Unlinks image from the list at *head; false when it is not there. */
bool unlinkImage(ImageObjRec **head, ImageObjRec *image) {
  for (ImageObjRec **p = head; *p; p = &(*p)->next)
    if (*p == image) {
      *p = image->next;
      image->next = nullptr;
      return true;
    }
  return false;
}

// The library needs the kind along with the handle, so image->kind must still belong to this
// picture when this runs.
void disposePicture(ImageObjRec *image) {
  if (image->image) myImageLib::Functions::myimage_disposeImage(image->image, image->kind);
  image->image = nullptr;
}

}  // namespace

/* ---------------------------------------------------------------- records and the list */

int setImageObjName(char **name, const char *text) {
  // The copy comes before the old block is freed, so text may point into *name itself and a
  // failure loses nothing.
  char *p = copyText(text);
  if (!p) return 0;
  if (*name) DisposePtr(*name);
  *name = p;
  return 1;
}

ImageObjRec *newImageObj(void) {
  // Clearing matters: disposeImageObj tests each pointer, so a record whose strings were only
  // partly allocated can be handed to it.
  ImageObjRec *img = (ImageObjRec *)NewPtrClear((Size)sizeof(ImageObjRec));
  if (allocFailed(img)) return nullptr;
  img->fileName = copyText("");
  img->text1 = copyText("");
  img->text2 = copyText("");
  if (!img->fileName || !img->text1 || !img->text2) {
    disposeImageObj(img);
    return nullptr;
  }
  // The id is taken only once all three strings exist, so a failure here uses up no number.
  // Without a current document the id stays 0.
  if (gCurPatDoc) img->id = (*gCurPatDoc)->nextImageId++;
  return img;
}

ImageObjRec *newImageObjFromFile(void *image, const char *name, double x, double y,
                                 uint32_t height, uint32_t width, double dpi, int32_t kind) {
  // Written as a negation so that a NaN resolution is refused along with zero and negative ones.
  if (!(dpi > 0.0)) return nullptr;
  ImageObjRec *img = newImageObj();
  if (!img) return nullptr;
  if (!setImageObjName(&img->fileName, name)) {
    // The picture has not been stored in the record yet, so it is not disposed here and stays with
    // the caller.
    disposeImageObj(img);
    return nullptr;
  }
  img->image = image;
  img->kind = kind;
  img->angle = 0.0;
  img->bounds.x0 = x;
  img->bounds.y0 = y;
  // Multiplying by 5.0 first keeps the division in floating point although width is an integer.
  // 100 pixels at 254 dpi give 500 / 254 x 2.54 = 5 units, which is 10 mm.
  img->bounds.x1 = x + 5.0 * width / dpi * 2.54;
  img->bounds.y1 = y + 5.0 * height / dpi * 2.54;
  img->naturalWidth = img->bounds.x1 - img->bounds.x0;
  img->naturalHeight = img->bounds.y1 - img->bounds.y0;
  return img;
}

void addImageObjToDoc(PatDoc **doc, ImageObjRec *image) {
  if (!doc || !image) return;
  DocObjLists *lists = *(*doc)->objLists;
  // Overwrites next, so the image must not be in a list already.
  image->next = lists->images;
  lists->images = image;
  selectImage(image, 1);
}

void disposeImageObj(ImageObjRec *image) {
  if (!image) return;
  if (image->fileName) DisposePtr(image->fileName);
  if (image->text1) DisposePtr(image->text1);
  if (image->text2) DisposePtr(image->text2);
  disposePicture(image);
  DisposePtr((Ptr)image);
}

void disposeImageObjList(ImageObjRec *first) {
  while (first) {
    // Read before the record is freed, since next lies inside it.
    ImageObjRec *next = first->next;
    disposeImageObj(first);
    first = next;
  }
}

int copyImageObjFields(const ImageObjRec *src, ImageObjRec *dst) {
  if (!src || !dst) return 0;
  char *name = copyText(src->fileName), *t1 = copyText(src->text1), *t2 = copyText(src->text2);
  void *picture = nullptr;
  // Passed by address, so the library can report the kind of the copy. The copy is stored or
  // disposed with this value, not with src->kind.
  int32_t kind = src->kind;
  if (src->image) {
    picture = myImageLib::Functions::myimage_copyImage(src->image, &kind);
    if (!picture) gMemFailed = 1;
  }
  // A source without a picture is no failure: a placeholder copies to a placeholder.
  if (!name || !t1 || !t2 || (src->image && !picture)) {
    if (name) DisposePtr(name);
    if (t1) DisposePtr(t1);
    if (t2) DisposePtr(t2);
    if (picture) myImageLib::Functions::myimage_disposeImage(picture, kind);
    return 0;
  }
  if (dst->fileName) DisposePtr(dst->fileName);
  if (dst->text1) DisposePtr(dst->text1);
  if (dst->text2) DisposePtr(dst->text2);
  disposePicture(dst);
  // From here nothing can fail. id, owner and next keep dst's values, so a copied kImageAttached
  // flag relies on the owner dst already has or the caller sets.
  dst->flags = src->flags;
  dst->fileName = name;
  dst->text1 = t1;
  dst->text2 = t2;
  dst->bounds = src->bounds;
  dst->angle = src->angle;
  dst->naturalWidth = src->naturalWidth;
  dst->naturalHeight = src->naturalHeight;
  for (int k = 0; k < 2; k++) {
    ImageAnchorRec &a = dst->anchors[k];
    const ImageAnchorRec &s = src->anchors[k];
    a.set = s.set;
    a.imagePt = s.imagePt;
    a.kind = s.kind;
    a.outlinePt = s.outlinePt;
    // The source's edge and vertex belong to the outline it was measured against, so the copy
    // starts without them until anchorImageToPat fills them in.
    a.edge = nullptr;
    a.vertex = nullptr;
    a.side = 0;
  }
  dst->image = picture;
  dst->kind = kind;
  return 1;
}

void removeImageObj(ImageObjRec *image) {
  if (!image || !gCurPatDoc) return;
  // Disposes only what was found in the current document's list; an image of another document is
  // not freed.
  if (unlinkImage(&(*(*gCurPatDoc)->objLists)->images, image)) disposeImageObj(image);
}

int bringImageToFront(PatDoc **doc, ImageObjRec *image) {
  if (!doc || !image) return 0;
  ImageObjRec **head = &(*(*doc)->objLists)->images;
  if (!*head || !(*head)->next || *head == image) return 0;
  if (!unlinkImage(head, image)) return 0;
  image->next = *head;
  *head = image;
  return 1;
}

int sendImageToBack(PatDoc **doc, ImageObjRec *image) {
  if (!doc || !image) return 0;
  ImageObjRec **head = &(*(*doc)->objLists)->images;
  if (!*head || !(*head)->next || !image->next) return 0;
  if ((*head)->next->flags & kImageLocked) return 0;
  // Saved first because unlinkImage clears image->next. With the list A B C L, L being locked,
  // sending A back starts at B, skips to L and gives B C A L.
  ImageObjRec *after = image->next;
  if (!unlinkImage(head, image)) return 0;
  /* just before the first background image that follows the old place, else at the end */
  while (after && !(after->flags & kImageLocked)) after = after->next;
  // When no locked image follows, after is nil and the walk stops at the last next field, which
  // appends the image.
  ImageObjRec **p = head;
  while (*p && *p != after) p = &(*p)->next;
  image->next = *p;
  *p = image;
  return 1;
}

/* ---------------------------------------------------------------- geometry */

void imageObjCorners(const ImageObjRec *image, DPoint corners[4]) {
  const DRect &b = image->bounds;
  // Neighbouring entries share a side, going round the rectangle. anchorImageToPat takes side
  // midpoints from this order, and mirroredImageAngle takes its direction from corners 0 and 1.
  corners[0] = makeDPt(b.x0, b.y0);
  corners[1] = makeDPt(b.x1, b.y0);
  corners[2] = makeDPt(b.x1, b.y1);
  corners[3] = makeDPt(b.x0, b.y1);
  if (!isTurned(image)) return;
  const DPoint centre = makeDPt((b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0);
  for (int i = 0; i < 4; i++)
    rotateDPtByAngle(centre, corners[i], image->angle * kPi / 180.0, &corners[i].x, &corners[i].y);
}

void imageObjBounds(const ImageObjRec *image, DRect *out) {
  if (!isTurned(image)) {
    *out = image->bounds;
    return;
  }
  DPoint c[4];
  imageObjCorners(image, c);
  ptsExtent(c, 4, &out->x0, &out->y0, &out->x1, &out->y1);
}

void mirroredImageAngle(const ImageObjRec *image, DPoint dir, double *out) {
  DPoint c[4];
  imageObjCorners(image, c);
  double a = 0, b = 0, lc = 0;
  // Without a line through the first two corners there is no direction to mirror, so the angle is
  // kept.
  if (!normLineFromPts(c[0], c[1], &a, &b, &lc)) {
    *out = image->angle;
    return;
  }
  const double cosA = cosBetweenDirs(dir.x, dir.y, a, b);
  const double sinA = sinBetweenDirs(dir.x, dir.y, a, b);
  // Clamped because rounding can push the cosine just past 1, where acos returns NaN. acos covers
  // only 0 to 180 degrees, so the sign of the sine supplies the direction. A t of 90 degrees gives
  // 360, reduced to 0, and the angle stays; a t of 0 gives 180, and the angle drops by 180.
  double t = std::acos(std::fmax(-1.0, std::fmin(1.0, cosA)));
  if (sinA < 0) t = -t;
  /* Rounded, not cut: 2t is a whole number of degrees for a whole-degree image and mirror
     axis, but acos can land a hair below it, which cutting would turn into a degree off. */
  const double v = std::fmod(std::round(t * 180.0 / kPi * 2.0 + 180.0), 360.0);
  *out = image->angle - v;
}

void offsetImageObj(ImageObjRec *image, double dx, double dy) {
  if (!image) return;
  image->bounds.x0 += dx;
  image->bounds.x1 += dx;
  image->bounds.y0 += dy;
  image->bounds.y1 += dy;
  // Anchors store measured points, so they go stale as soon as the rectangle moves.
  if ((image->flags & kImageAttached) && image->owner) anchorImageToPat(image, image->owner);
}

void rotateImageObjAbout(ImageObjRec *image, DPoint centre, double c, double s) {
  const DRect &b = image->bounds;
  const DPoint mid = makeDPt((b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0);
  double x, y;
  rotateDPtAbout(centre, mid, c, s, &x, &y);
  // c and s are the cosine and sine of the turn: c = 0 with s = -1 gives -90 degrees.
  double turn = std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * kDegPerRad;
  if (s < 0) turn = -turn;
  // Set before the move, because offsetImageObj may measure the anchors from the turned corners.
  image->angle += turn;
  if (image->angle > 360.0) image->angle -= 360.0;
  offsetImageObj(image, x - mid.x, y - mid.y);
}

void flipImageObj(ImageObjRec *image, double axis, int mode) {
  double angle;
  mirroredImageAngle(image, mode == 1 ? makeDPt(1.0, 0.0) : makeDPt(0.0, 1.0), &angle);
  const DRect &b = image->bounds;
  // Reflects the centre while keeping the size: with axis 10 and x from 2 to 6 the shift is 20 - 8
  // = 12, giving 14 to 18, so the centre goes from 4 to 16.
  if (mode == 1)
    offsetImageObj(image, 2.0 * axis - b.x1 - b.x0, 0.0);
  else
    offsetImageObj(image, 0.0, 2.0 * axis - b.y1 - b.y0);
  image->angle = angle;
}

/* ---------------------------------------------------------------- anchors */

namespace {

// Result of one measuring line. edge, vertex, at and dist mean something only when hit is true.
struct AnchorHit {
  bool hit;
  DPoint from, at;
  EdgeRec *edge;
  VertexRec *vertex;
  double dist;
};

/* The measuring line from p (document coordinates) along dir; the outline's crossings come in
   document coordinates too. The hit's vertex is judged here in the pattern's own coordinates,
   where the ring's points are. */
AnchorHit measure(DPoint p, DPoint dir, PatRec **owner) {
  AnchorHit h = {};
  h.from = p;
  DPoint q = makeDPt(p.x + 5.0 * dir.x, p.y + 5.0 * dir.y);
  VertexRec *ignored = nullptr;
  if (lineBoundIntsct(p, q, (*owner)->outline, 0, 0.25, &h.at, &h.edge, &ignored)) {
    h.hit = true;
    // Taken while both points are still in document coordinates; after the subtraction below, the
    // pattern's translation would be counted in the distance.
    calcPtDistance(p, h.at, &h.dist);
    const DPoint off = (*owner)->pendingOffset;
    subDPt(h.at, off, &h.at);
    // Within 0.25 units (0.5 mm) of an end the hit counts as that vertex, the start being tried
    // first. Otherwise vertex stays nil and storeAnchor records kind 2.
    if (isNearDPt(h.at, h.edge->start->pos, 0.25)) h.vertex = h.edge->start;
    else if (isNearDPt(h.at, h.edge->end->pos, 0.25)) h.vertex = h.edge->end;
  }
  return h;
}

void storeAnchor(ImageAnchorRec *a, const AnchorHit &h, int side) {
  a->set = 1;
  a->imagePt = h.from;
  a->kind = h.vertex ? 1 : 2;
  a->outlinePt = h.at;
  a->edge = h.edge;
  a->vertex = h.vertex;
  a->side = side;
}

/* The nearer of two opposite measures; the second only when strictly nearer. */
void chooseAnchor(ImageAnchorRec *a, const AnchorHit &first, int firstSide,
                  const AnchorHit &second, int secondSide) {
  if (!first.hit && !second.hit) {
    // Clears an earlier anchor too, so set becomes 0 and getImageAnchor reports none.
    std::memset(a, 0, sizeof *a);
    return;
  }
  if (!second.hit || (first.hit && !(second.dist < first.dist)))
    storeAnchor(a, first, firstSide);
  else
    storeAnchor(a, second, secondSide);
}

}  // namespace

int anchorImageToPat(ImageObjRec *image, PatRec **owner) {
  // Tested before the arguments, so even a nil owner answers 1 while anchoring is off.
  if (gImageAnchoringOff) return 1;
  if (!image || !owner) return 0;
  /* Measured in document coordinates, where the outline's crossings are found: the image point
     is stored with the owner's translation in it, the outline point without. */
  DPoint c[4];
  imageObjCorners(image, c);
  DPoint cand[4];
  if (!isTurned(image)) {
    // Gives the middles of the top, right, bottom and left sides, in the order of dirs below.
    for (int i = 0; i < 4; i++) midDPt(c[i], c[(i + 1) % 4], &cand[i].x, &cand[i].y);
  } else {
    // A turned image has no level sides, so the corners with least y, greatest x, greatest y and
    // least x stand in for them. On a tie the earlier corner stays.
    for (DPoint &p : cand) p = c[0];
    for (int i = 1; i < 4; i++) {
      if (c[i].y < cand[0].y) cand[0] = c[i];
      if (c[i].x > cand[1].x) cand[1] = c[i];
      if (c[i].y > cand[2].y) cand[2] = c[i];
      if (c[i].x < cand[3].x) cand[3] = c[i];
    }
  }
  // The index is shared by cand, dirs and hits and equals the kAnchorSide value, so these orders
  // must change together. 0 and 2 compete for the vertical anchor, 1 and 3 for the horizontal one.
  const DPoint dirs[4] = {makeDPt(0, -1), makeDPt(1, 0), makeDPt(0, 1), makeDPt(-1, 0)};
  AnchorHit hits[4];
  for (int i = 0; i < 4; i++) hits[i] = measure(cand[i], dirs[i], owner);
  chooseAnchor(&image->anchors[0], hits[0], kAnchorSideTop, hits[2], kAnchorSideBottom);
  chooseAnchor(&image->anchors[1], hits[1], kAnchorSideRight, hits[3], kAnchorSideLeft);
  return 1;
}

void retransformPatImages(PatRec **pat) {
  if (!pat) return;
  // Measures against pat itself and does not consult each image's owner field.
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next)
    anchorImageToPat((ImageObjRec *)l->object, pat);
}

int getImageAnchor(const ImageObjRec *image, int k, DPoint *imagePt, DPoint *outlinePt) {
  if (!image || k < 0 || k > 1 || !image->anchors[k].set) return 0;
  const ImageAnchorRec &a = image->anchors[k];
  *imagePt = a.imagePt;
  // Only the outline point needs the translation, as measure took it off; imagePt was stored with
  // it. An image without owner uses a zero offset.
  DPoint off = image->owner ? (*image->owner)->pendingOffset : makeDPt(0, 0);
  *outlinePt = makeDPt(a.outlinePt.x + off.x, a.outlinePt.y + off.y);
  return 1;
}
