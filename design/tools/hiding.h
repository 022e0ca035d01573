/*
 * hiding.h: hiding the selection and showing hidden objects again.
 *
 * A hidden pattern carries the locked flag: it is drawn grey, skipped by picking and refuses
 * selection. Hidden construction lines, annotations and images carry their hide-command flag
 * (0x10). The document's display bit 0x40 says that something is hidden.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_TOOLS_HIDING_H
#define VESTAMO_DESIGN_TOOLS_HIDING_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatRec;

long hideSelection(void);          /* 1, or 0 when nothing could be hidden (no memory) */
long showAllHidden(void);          /* 1 */
/* A click at the document point where: the user drags a rectangle and the hidden objects in
   it are shown again and selected, as undoable command 27. The command's result. */
long doShowHiddenInRect(DPoint where);
/* Marks the hidden patterns with a node inside r (window coordinates) and selects the hidden
   lines, images and annotations it meets; 1 when anything was marked or selected. */
int markHiddenInRect(const Rect *r);
long unhideMarked(void);           /* the undoable part of doShowHiddenInRect */
void reselectHiddenObjs(void);     /* before Show All: the menu's selectHiddenObjects */
int sendSelPatsToBack(void);       /* 0 when its table cannot be allocated */
void hidePat(PatRec **pat);
void hidePatWithAttachments(PatRec **pat);

#endif
