/*
 * imageobj.cpp: image records and their lists (see imageobj.h).
 */
#include "patmodel/imageobj.h"

#include <cstring>

#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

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

namespace {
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
}  // namespace

int bringImageToFront(PatDoc **doc, ImageObjRec *image) {
  if (!doc || !image || !image->next) return 0;
  ImageObjRec **head = &(*(*doc)->objLists)->images;
  if (!unlinkImage(head, image)) return 0;
  ImageObjRec **p = head;
  while (*p) p = &(*p)->next;
  *p = image;
  return 1;
}

void removeImageObj(ImageObjRec *image) {
  if (!image || !gCurPatDoc) return;
  if (unlinkImage(&(*(*gCurPatDoc)->objLists)->images, image)) disposeImageObj(image);
}

int sendImageToBack(PatDoc **doc, ImageObjRec *image) {
  if (!doc || !image) return 0;
  ImageObjRec **head = &(*(*doc)->objLists)->images;
  if (*head == image || !unlinkImage(head, image)) return 0;
  image->next = *head;
  *head = image;
  return 1;
}
