/*
 * cutlinedraw.cpp: the cut line of a pattern (see cutlinedraw.h).
 */
#include "output/draw/cutlinedraw.h"

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "output/draw/drawInt.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "output/draw/edgedraw.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/strutils.h"

namespace {

/* Every edge of the cut line from the first vertex's outgoing one round, each notch marked
   before its edge. */
void walkCutLine(VertexRec *first) {
  // Walking with this flag set gives marks their cut-line variants. The earlier value is put back,
  // not a plain 0, so a caller that had set the flag keeps it.
  uint8_t was = gDrawingCutLine;
  gDrawingCutLine = 1;
  drawRingEdges(first, kRingCurveMarks);
  gDrawingCutLine = was;
}

}  // namespace

void drawCutLine(PatRec **pat) {
  if (!pat) return;
  PatRec *p = *pat;
  // All early returns come before the origin moves, so each shiftOrigin below meets its opposite
  // at the end.
  if (!(p->status & kStatusSeamShown) || !p->cutLine || !p->outline ||
      (p->outline->flags & kVFlagHidden))
    return;
  short h, v;
  patViewPos(pat, &h, &v);
  shiftOrigin((short)-h, (short)-v);
  PenState ps;
  GetPenState(&ps);
  if (!((*pat)->seamMode & kSeamExchanged)) PenPat(&gPatDkGray);
  // The later PenPat wins: a locked pattern ends up grey even when dark grey was set just above.
  setPenColor(((*pat)->seamMode & kSeamFollows) ? kPenSeamCutLine : kPenOtherCutLine);
  if ((*pat)->attrs & kAttrLocked) PenPat(&gPatGray);
  walkCutLine((*pat)->cutLine);
  SetPenState(&ps);
  restorePenColor();
  shiftOrigin(h, v);
}

void eraseCutLine(PatRec **pat) {
  // The same walk as in drawCutLine retraces the same edges. The erase style is started with its
  // text part, so text drawn on the way clears its pixels too.
  if (!pat || gBufferedDrawing) return;
  PatRec *p = *pat;
  if (!(p->status & kStatusSeamShown) || !p->cutLine) return;
  short h, v;
  patViewPos(pat, &h, &v);
  shiftOrigin((short)-h, (short)-v);
  EraseStyleRec es;
  beginEraseStyle(&es, 1);
  walkCutLine((*pat)->cutLine);
  endEraseStyle(&es);
  shiftOrigin(h, v);
}

void installCutLineEraser(void) { gEraseCutLineHook = eraseCutLine; }
