/*
 * annot.cpp: the current text style and provisional annotation list disposal (see annot.h).
 */
#include "patmodel/annot.h"

#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"

AnnotTextStyle gCurTextStyle;
AnnotTextStyle gDefTextStyle;

void disposeAnnotList(AnnotRec *first) {
  if (!first) return;
  internalMessageC("disposeAnnotList: annotations not supported yet");
}
