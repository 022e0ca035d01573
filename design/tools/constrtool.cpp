/*
 * constrtool.cpp: the construction-line tool (see constrtool.h).
 */
#include "design/tools/constrtool.h"

#include "design/tools/rubberband.h"
#include "design/tools/constraints.h"
#include "design/tools/entryfields.h"
#include "design/tools/snapping.h"
#include "design/tools/patclick.h"
#include "design/tools/toolcursor.h"
#include "patmodel/constrbuild.h"
#include "geometry/hittest.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/patview.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/windows.h"

namespace {

// In these modes one click determines the line, so no second point is tracked.
bool isLineSnapMode(int32_t mode) { return mode >= 0 && mode <= 3; }

void invalWholeWindow(void) {
  if (gCurPatWindow == nullptr) return;
  Rect r;
  GetWindowPortBounds(gCurPatWindow, &r);
  InvalWindowRect(gCurPatWindow, &r);
}

} // namespace

// Works in stages that each refine cp and out: the band's constraint, then the snap, then a vertex
// under the point.
int acceptConstrLineEnd(RubberBandRec *band, Point p, DPoint *out) {
  Point cp;
  double x, y;
  constrainFromAnchor(band, p, &cp, &x, &y, out);
  const int32_t mode = curSnapMode();
  // A refused snap leaves the band unfinished, and the caller's loop goes on tracking.
  if (!snapPointToPattern(mode, &cp, out)) return 0;
  if (mode == kSnapOff) {
    if (VertexRec *v = findAnyVertexAtPt(*out)) {
      DPoint off = {0.0, 0.0};
      // Preset to zero, so the addition below is harmless if no offset is written.
      getPatPendingOffset(v->owner, &off);
      *out = makeDPt(v->pos.x + off.x, v->pos.y + off.y);
      modelToViewPt(*out, &cp);
    }
  }
  // The snap or the vertex may have moved out since x and y were set, so they are derived again
  // before the band is finished.
  modelToViewXY(out->x, out->y, &x, &y);
  band->draw(band, cp, x, y, kBandFinish);
  return 1;
}

int trackConstrLineTool(DPoint start) {
  PatDoc **doc = gCurPatDoc;
  if (doc == nullptr) return 0;
  const int32_t mode = curSnapMode();
  // The single-click case returns before a band or track loop exists, so nothing needs cleaning
  // up.
  if (isLineSnapMode(mode)) return addConstrLineBySnap(start, mode);
  TrackLoop loop;
  beginTrackLoop(&loop);
  Point anchor;
  double x, y;
  modelToViewPt(start, &anchor);
  modelToViewXY(start.x, start.y, &x, &y);
  RubberBandRec *band = initRubberBand(kBandLine1, anchor, x, y);
  band->draw(band, anchor, x, y, kBandStart);
  band->draw(band, anchor, x, y, kBandMove);
  loop.lastMoved = trackMousePt(&loop);
  DPoint end = start;
  for (bool accepted = false; !accepted;) {
    Point where;
    switch (nextTrackEvent(&loop, &where)) {
      case kTrackClick:
        if (!trackClaims(&loop)) {
          // A refused point keeps the loop running with the same start and band.
          accepted = acceptConstrLineEnd(band, where, &end) != 0;
        } else if (isLineSnapMode(curSnapMode())) {
          // The claimed click may have switched to a line snap mode. The band is finished where it
          // stands and erased before the line is added through start.
          Point cp = band->current;
          band->draw(band, cp, cp.h, cp.v, kBandFinish);
          eraseRubberBand(band);
          // The mode is read again, because the local mode still holds the value from before the
          // loop.
          return addConstrLineBySnap(start, curSnapMode());
        } else {
          trackSnapModeCheck(&loop, band, 0);
        }
        break;
      case kTrackKey:
        // A positive toolKey result accepts the current mouse position as if it had been clicked.
        if (toolKey(&loop) > 0)
          accepted = acceptConstrLineEnd(band, trackMousePt(&loop), &end) != 0;
        break;
      case kTrackEnd:
        /* No more input: no second point, no line. */
        eraseRubberBand(band);
        return 0;
      case kTrackIdle:
        trackIdleStep(&loop, band, where);
        break;
      default:
        break;
    }
  }
  // end is written by the accepting call; both points are in model coordinates.
  const int made = addConstrLineThroughPts(doc, start, end);
  eraseRubberBand(band);
  invalWholeWindow();
  return made;
}
