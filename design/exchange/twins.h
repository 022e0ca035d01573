/*
 * twins.h: the hidden twin pieces of an import, kept beside the piece the user sees.
 *
 * The DXF nest inference leaves every size of a piece but the base as a hidden pattern (a
 * size twin) that keeps the piece name of its import information; the piece name ties it to
 * the visible pattern of the same name. When the layout commands move a pattern, its twins
 * follow it, so that the sizes stay where the grading took them from.
 *
 * Owns moveHiddenTwinPats (installed as gMoveHiddenTwinPatsHook, patmodel/modelhooks.h); the
 * twins themselves are made by the import (dxftranslate.h, dxfimport.h).
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_TWINS_H
#define VESTAMO_DESIGN_EXCHANGE_TWINS_H

struct PatRec;

/* Every other hidden pattern (the hide command's mark) of the current document whose import piece name equals pat's
   (both present) gets (dx, dy) added to its pending translation and moves its linked copies,
   annotations and images with it. A pattern without a piece name moves nothing. */
void moveHiddenTwinPats(PatRec **pat, double dx, double dy);

/* Between these two, moveHiddenTwinPats finds the twins in an index of the current
   document's hidden patterns made at the start, instead of walking the whole list for every
   pattern moved: for a layout of the whole document, during which no pattern is added,
   removed, hidden, shown or renamed. endTwinMoves without a begin does nothing. */
void beginTwinMoves(void);
void endTwinMoves(void);

#endif
