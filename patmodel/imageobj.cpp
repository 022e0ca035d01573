/*
 * imageobj.cpp: provisional image-list disposal (see imageobj.h).
 */
#include "patmodel/imageobj.h"

#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"

void disposeImageObjList(ImageObjRec *first) {
  if (!first) return;
  internalMessageC("disposeImageObjList: image objects not supported yet");
}

void retransformPatImages(PatRec **) {}
