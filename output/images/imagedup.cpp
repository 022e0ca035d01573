/*
 * imagedup.cpp: duplicating a placed image (see imagedup.h).
 */
#include "output/images/imagedup.h"

#include "patmodel/current.h"
#include "patmodel/imageobj.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"

int duplicateImageObj(ImageObjRec *image) {
  if (!image || !gCurPatDoc) return 0;
  if (image->picData) {
    internalMessageC("duplicateImageObj: pictures cannot be copied yet");
    return 0;
  }
  ImageObjRec *copy = (ImageObjRec *)NewPtrClear((Size)sizeof(ImageObjRec));
  if (allocFailed(copy)) return 0;
  *copy = *image;
  copy->fileName = newCStrCopy(image->fileName);
  copy->folder = newCStrCopy(image->folder);
  copy->sourceName = newCStrCopy(image->sourceName);
  if (!copy->fileName || !copy->folder || !copy->sourceName) {
    gMemFailed = 1;
    disposeImageObj(copy);
    return 0;
  }
  copy->flags &= (uint16_t)~kImageAttached;
  copy->owner = nullptr;
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  copy->next = lists->images;
  lists->images = copy;
  return 1;
}
