/*
 * imageobj.cpp: image records and their lists (see imageobj.h).
 */
#include "patmodel/imageobj.h"

#include <cstring>

#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "shell/ui/memfail.h"

static char *copyText(const char *text) {
  size_t n = text ? std::strlen(text) : 0;
  char *p = (char *)NewPtr((Size)(n + 1));
  if (allocFailed(p)) return nullptr;
  if (n) std::memcpy(p, text, n);
  p[n] = 0;
  return p;
}

int setImageObjName(char **name, const char *text) {
  char *p = copyText(text);
  if (!p) return 0;
  if (*name) DisposePtr(*name);
  *name = p;
  return 1;
}

ImageObjRec *newImageObj(void) {
  ImageObjRec *img = (ImageObjRec *)NewPtrClear((Size)sizeof(ImageObjRec));
  if (allocFailed(img)) return nullptr;
  img->fileName = copyText("");
  img->folder = copyText("");
  img->sourceName = copyText("");
  if (!img->fileName || !img->folder || !img->sourceName) {
    disposeImageObj(img);
    return nullptr;
  }
  if (gCurPatDoc) img->id = (*gCurPatDoc)->nextImageId++;
  return img;
}

void addImageObjToDoc(PatDoc **doc, ImageObjRec *image) {
  if (!doc || !image) return;
  DocObjLists *lists = *(*doc)->objLists;
  image->next = lists->images;
  lists->images = image;
  selectImage(image, 1);
}

void disposeImageObj(ImageObjRec *image) {
  if (!image) return;
  if (image->fileName) DisposePtr(image->fileName);
  if (image->folder) DisposePtr(image->folder);
  if (image->sourceName) DisposePtr(image->sourceName);
  DisposePtr((Ptr)image);
}

void disposeImageObjList(ImageObjRec *first) {
  while (first) {
    ImageObjRec *next = first->next;
    disposeImageObj(first);
    first = next;
  }
}

void retransformPatImages(PatRec **) {}

void offsetImageObj(ImageObjRec *image, double dx, double dy) {
  if (!image) return;
  image->bounds.x0 += dx;
  image->bounds.x1 += dx;
  image->bounds.y0 += dy;
  image->bounds.y1 += dy;
}
