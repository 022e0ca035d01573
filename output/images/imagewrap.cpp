/*
 * imagewrap.cpp: calls of the image library (see imagewrap.h).
 */
#include "output/images/imagewrap.h"

#include "patmodel/current.h"
#include "patmodel/imageobj.h"
#include "platform/imagelib/imagelib.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "storage/files/fileinfo.h"

using myImageLib::Functions;

void *imgReadAndLink(const char *imagePath, const char *docPath, char *storedName, size_t size,
                     uint32_t *height, uint32_t *width, double *dpi, int32_t *kind) {
  // The library writes to locals, so height, width and kind may each be null here; dpi is passed
  // straight on.
  unsigned h = 0, w = 0;
  int k = 0;
  void *image = Functions::myimage_readImageAndLink(imagePath, docPath, storedName, size, &h, &w,
                                                    dpi, &k);
  if (height) *height = h;
  if (width) *width = w;
  if (kind) *kind = k;
  return image;
}

void *imgReadInPatFolder(const char *docPath, const char *storedName, uint32_t *height,
                         uint32_t *width, double *dpi, int32_t *kind, int32_t *found) {
  // Cleared before the call, so a failed read cannot leave the caller's old value standing.
  if (found) *found = 0;
  unsigned h = 0, w = 0;
  int k = 0;
  void *image = Functions::myimage_readImageInPatFolder(docPath, storedName, &h, &w, dpi, &k);
  if (height) *height = h;
  if (width) *width = w;
  if (kind) *kind = k;
  if (image && found) *found = 1;
  return image;
}

void *imgCopy(void *image, int32_t *newKind) {
  // The copy reports its own kind, which must be kept with the new handle because imgDispose takes
  // both.
  int k = 0;
  void *copy = Functions::myimage_copyImage(image, &k);
  if (newKind) *newKind = k;
  return copy;
}

void imgDraw(void *image, int32_t left, int32_t top, int32_t width, int32_t height, double angle) {
  GrafPtr port = tbCurrentPort();
  if (!image || !port) return;
  Functions::myimage_drawImageInDC(image, port, (double)left, (double)top, width, height, angle);
}

void imgDispose(void *image, int32_t kind) { Functions::myimage_disposeImage(image, kind); }

int imgSetMessaging(int32_t on) { return Functions::myimage_SetMessaging(on); }

int loadDocImagePicture(ImageObjRec *image, PatDoc **doc) {
  if (!image || !doc) return 0;
  // curDocWinPath takes no argument and works on the current document, so doc is made current just
  // for that call. The former document is put back before the path is tested, which keeps the
  // early return from leaving the wrong one current.
  PatDoc **was = gCurPatDoc;
  gCurPatDoc = doc;
  char *path = curDocWinPath();
  gCurPatDoc = was;
  if (!path) return 0;
  uint32_t h = 0, w = 0;
  double dpi = 0;
  int32_t kind = 0, found = 0;
  void *picture = imgReadInPatFolder(path, image->fileName, &h, &w, &dpi, &kind, &found);
  // The path belongs to this function and is released before the result is tested, so both
  // outcomes free it.
  DisposePtr(path);
  if (!found) return 0;
  // The old picture goes only after the new one has been read, and with its own kind, before that
  // field is overwritten. A failed read leaves the image's handle and kind as they were.
  if (image->image) imgDispose(image->image, image->kind);
  image->image = picture;
  image->kind = kind;
  return 1;
}
