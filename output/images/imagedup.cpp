/*
 * imagedup.cpp: duplicating a placed image (see imagedup.h).
 */
#include "output/images/imagedup.h"

#include "patmodel/current.h"
#include "patmodel/imageobj.h"
#include "patmodel/patdoc.h"

int duplicateImageObj(ImageObjRec *image) {
  if (!image || !gCurPatDoc) return 0;
  // The counter is put back straight after the allocation, before its result is tested, so a
  // failed duplicate does not use up an id either.
  const int32_t counter = (*gCurPatDoc)->nextImageId;
  ImageObjRec *copy = newImageObj();
  (*gCurPatDoc)->nextImageId = counter;
  if (!copy) return 0;
  if (!copyImageObjFields(image, copy)) {
    disposeImageObj(copy);
    return 0;
  }
  copy->id = image->id;
  copy->flags &= (uint16_t)~kImageAttached;
  copy->owner = nullptr;
  // Linking waits until the fields are copied; a failure above therefore leaves the list
  // untouched.
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  copy->next = lists->images;
  lists->images = copy;
  return 1;
}
