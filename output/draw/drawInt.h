/*
 * drawInt.h: small helpers shared by the drawing files of this folder only: the current
 * document's display state and a pattern's position in window pixels.
 */
#ifndef VESTAMO_OUTPUT_DRAW_DRAWINT_H
#define VESTAMO_OUTPUT_DRAW_DRAWINT_H

#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"

/* The current document's view state, nil without a current document. */
inline DocStateRec *drawDocState(void) { return gCurPatDoc ? *(*gCurPatDoc)->state : nullptr; }
inline uint8_t drawDispA(void) { DocStateRec *s = drawDocState(); return s ? s->dispA : 0; }
inline uint8_t drawDispB(void) { DocStateRec *s = drawDocState(); return s ? s->dispB : 0; }
inline uint8_t drawDispC(void) { DocStateRec *s = drawDocState(); return s ? s->dispC : 0; }

inline short drawClampShort(int32_t v) {
  return (short)(v > 32767 ? 32767 : v < -32767 ? -32767 : v);
}

/* The pattern's position (its pending translation) in window pixels: what the origin moves by
   so that the pattern's rings draw in their own coordinates. */
inline void patViewPos(PatRec **pat, short *h, short *v) {
  int32_t x, y;
  modelToViewInts((*pat)->pendingOffset.x, (*pat)->pendingOffset.y, &x, &y);
  *h = drawClampShort(x);
  *v = drawClampShort(y);
}

/* The bounding box of port's clip region within the port (overlays.cpp); 0 when there is no
   port or nothing of it is clipped in. */
int drawClipBox(GrafPtr port, Rect *out);
/* Does r meet the visible region of the current port? (overlays.cpp) */
int rectMeetsVisible(const Rect *r);

#endif
