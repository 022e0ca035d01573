/*
 * rottext.cpp: provisional rotated-text picture (see rottext.h).
 */
#include "patmodel/rottext.h"

#include "shell/ui/alerts.h"

GWorldPtr buildRotatedText(const AnnotRec *) {
  internalMessageC("buildRotatedText: rotated text not supported yet");
  return nullptr;
}

void drawAnnotPicture(const AnnotRec *, const Rect *, double, double) {
  internalMessageC("drawAnnotPicture: rotated text not supported yet");
}
