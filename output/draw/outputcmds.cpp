/*
 * outputcmds.cpp: the document drawing calls of the menus (see outputcmds.h).
 */
#include "output/draw/outputcmds.h"

#include "geometry/constrline.h"
#include "output/draw/hilite.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/imageobj.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "services/menubar/cmdtrace.h"

void drawPatDoc(void) {
  traceCmd("drawPatDoc", 0, 0, 0, 0);
  if (gCurPatDoc) hiliteSelection(gCurPatDoc);
}
void redrawSelectedObjects(void) {
  traceCmd("redrawSelectedObjects", 0, 0, 0, 0);
  if (!gCurPatDoc || !(*gCurPatDoc)->objLists) return;
  const DocObjLists *l = *(*gCurPatDoc)->objLists;
  bool any = false;
  for (const ConstrLineRec *c = l->constrLines; c && !any; c = c->next) any = c->flags & kObjSel1;
  for (const AnnotRec *a = l->annots; a && !any; a = a->next) any = a->flags & kObjSel1;
  for (const ImageObjRec *i = l->images; i && !any; i = i->next) any = i->flags & kObjSel1;
  /* The window is drawn anew at its next update: the objects without their old marks. */
  if (any) gDocRedrawHook();
}
