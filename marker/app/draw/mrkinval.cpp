/*
 * mrkinval.cpp: redraw requests and the exclusive-or figures of marker editing (see
 * mrkinval.h).
 */
#include "marker/app/draw/mrkinval.h"

#include <stdlib.h>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/model/guidelines.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/queries.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/hooktrace.h"
#include "shell/windows/winbuffers.h"

namespace {

void traceEndLine(WindowPtr) {
  traceHookDefault("gMrkRedrawHooks.traceEndLine");
  traceCmd("invalEndLine", 0, 0, 0, 0);
}
void traceStatusStrip(void) {
  traceHookDefault("gMrkRedrawHooks.traceStatusStrip");
  traceCmd("invalStatusStrip", 0, 0, 0, 0);
}
void tracePaletteCounts(void) {
  traceHookDefault("gMrkRedrawHooks.tracePaletteCounts");
  traceCmd("invalPaletteCounts", 0, 0, 0, 0);
}
void traceMarkerPane(void) {
  traceHookDefault("gMrkRedrawHooks.traceMarkerPane");
  traceCmd("invalMarkerPane", 0, 0, 0, 0);
}
/* The guide lines' strips are the model's (guidelines.h): it knows how wide a line, its label
   and its selection mark are. */
void invalLineRect(GuideLineRec **line, MrkDoc **doc) { invalGuideLine(line, doc); }

/* The origin of the marker pane, set on the current port. */
void setMarkerOrigin(void) {
  // The zeros stand as the origin when the hook writes nothing back.
  int32_t h = 0, v = 0;
  gMarkerQueryHooks.getMarkerOrigin(gMarkerWindow, &h, &v);
  SetOrigin((short)h, (short)v);
}

// The origin returns to (0, 0) first, because ClipRect takes the bounds in the port's current
// coordinates and SetOrigin does not shift the clip region. The origin and clip that were set
// before setMarkerOrigin are not brought back.
void resetOrigin(void) {
  SetOrigin(0, 0);
  GrafPtr port;
  GetPort(&port);
  Rect r;
  GetPortBounds(port, &r);
  ClipRect(&r);
}

// PaintRect uses the pen's mode and pattern, so the caller sets both first. Right and bottom are
// exclusive: a point at h 100 covers columns 96 to 103.
void paintSquare(Point p) {
  Rect r;
  SetRect(&r, (short)(p.h - 4), (short)(p.v - 4), (short)(p.h + 4), (short)(p.v + 4));
  PaintRect(&r);
}

}  // namespace

// Entries match the struct by position, so a member added to MrkRedrawHooks needs its default at
// the same place here.
MrkRedrawHooks gMrkRedrawHooks = {traceEndLine,    traceStatusStrip,        tracePaletteCounts,
                                  traceMarkerPane, invalSelectedGuideLines, invalLineRect};

void invalPatInstance(PatInstance **piece) {
  if (!piece) return;
  invalWindowBuffers(gMarkerWindow, getPatInstanceRect(piece), 3);
}

// The counts are requested before the empty test, so a selection that has just been cleared still
// refreshes them.
void invalSelection(void) {
  gMrkRedrawHooks.invalPaletteCounts();
  if (isMrkSelEmpty()) return;
  int32_t h = 0, v = 0;
  gMarkerQueryHooks.getMarkerOrigin(gMarkerWindow, &h, &v);
  if (isMrkKindSelected(kMrkKindPiece))
    invalWindowBuffers(gMarkerWindow, getSelectionRect(h, v, 0), 3);
  if (isMrkKindSelected(kMrkKindGuide)) gMrkRedrawHooks.invalSelectedGuideLines(h, v, 3);
}

void invalDocSelection(MrkDoc **) { invalSelection(); }

void invalGuideLine(GuideLineRec **line) {
  if (line) gMrkRedrawHooks.invalGuideLineRect(line, gCurMarker);
}

void drawMeasureLine(MrkDoc **doc) {
  if (!doc || !(*doc)->options || !(*(*doc)->options)->showMatch) return;
  const DPoint from = (*(*doc)->options)->matchPoint, to = (*(*doc)->options)->matchTarget;
  PenState saved;
  // Saved before the first pen change, since mode, pattern and size are all altered below and go
  // back together at the end.
  GetPenState(&saved);
  PenMode(patXor);
  setMarkerOrigin();
  Point a, b;
  modelToViewPt(from, &a);
  modelToViewPt(to, &b);
  Pattern pat;
  GetQDGlobalsBlack(&pat);
  PenPat(&pat);
  // Ends at h 100 and 103 on one row share a square. At 100 and 104 both are painted, and columns
  // 100 to 103, covered twice, return to what they were.
  paintSquare(a);
  /* Ends closer than 4 pixels both ways share one square: a second would cancel the first. */
  if (!(abs(a.h - b.h) < 4 && abs(a.v - b.v) < 4)) paintSquare(b);
  PenSize(2, 2);
  GetQDGlobalsDarkGray(&pat);
  PenPat(&pat);
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);
  resetOrigin();
  SetPenState(&saved);
}

// Unlike drawMeasureLine this leaves the port's origin alone, so the caller sets it first. To
// erase the figure, draw it again before the points, scale or origin change; a single point only
// moves the pen.
void drawWorkingPolyline(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->patDoc || !(*(*doc)->patDoc)->state) return;
  MrkStateRec **st = (*(*doc)->patDoc)->state;
  const int32_t count = (*st)->workPointCount;
  if (count <= 0 || !(*st)->workPoints) return;
  PenState saved;
  GetPenState(&saved);
  PenMode(patXor);
  const DPoint *pts = (const DPoint *)*(*st)->workPoints;
  Point p;
  modelToViewPt(pts[0], &p);
  MoveTo(p.h, p.v);
  for (int32_t i = 1; i < count; i++) {
    modelToViewPt(pts[i], &p);
    LineTo(p.h, p.v);
  }
  SetPenState(&saved);
}
