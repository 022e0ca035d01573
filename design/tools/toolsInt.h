/*
 * toolsInt.h: small helpers shared by the selection files of this folder only.
 */
#ifndef VESTAMO_DESIGN_TOOLS_TOOLSINT_H
#define VESTAMO_DESIGN_TOOLS_TOOLSINT_H

#include "geometry/dpoint.h"
#include "design/commands/undocmd.h"
#include "design/tools/toolentries.h"
#include "output/draw/hilite.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

/* The window's port current, its origin (0, 0) and the whole port as clip: how the tools leave
   a window after working in its scrolled view. */
inline void toolResetWindowPort(WindowPtr window) {
  SetPortWindowPort(window);
  SetOrigin(0, 0);
  Rect r;
  GetWindowPortBounds(window, &r);
  ClipRect(&r);
}

/* A model point in window pixels of the scrolled view. */
inline Point toolWindowPt(DPoint model) {
  Point p;
  modelToViewPt(model, &p);
  return p;
}

/* p inside r, the right and bottom edges excluded. */
inline bool toolPtIn(Point p, const Rect *r) {
  return p.h >= r->left && p.h < r->right && p.v >= r->top && p.v < r->bottom;
}

/* Do the segments a-b and c-d meet (touching counts)? */
inline bool toolSegmentsMeet(Point a, Point b, Point c, Point d) {
  auto cross = [](Point o, Point p, Point q) {
    return (long)(p.h - o.h) * (q.v - o.v) - (long)(p.v - o.v) * (q.h - o.h);
  };
  auto on = [](Point o, Point p, Point q) { /* q, collinear with o-p, lies on it */
    return q.h >= (o.h < p.h ? o.h : p.h) && q.h <= (o.h < p.h ? p.h : o.h) &&
           q.v >= (o.v < p.v ? o.v : p.v) && q.v <= (o.v < p.v ? p.v : o.v);
  };
  long d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return true;
  return (d1 == 0 && on(c, d, a)) || (d2 == 0 && on(c, d, b)) || (d3 == 0 && on(a, b, c)) ||
         (d4 == 0 && on(a, b, d));
}

/* Does the closed outline through the n points cross a side of r? */
inline bool toolOutlineCrossesRect(const Point *pts, int n, const Rect *r) {
  const Point tl = {r->top, r->left}, tr = {r->top, r->right}, br = {r->bottom, r->right},
              bl = {r->bottom, r->left};
  const Point sides[4][2] = {{tl, tr}, {tr, br}, {br, bl}, {bl, tl}};
  for (int i = 0; i < n; i++)
    for (const auto &s : sides)
      if (toolSegmentsMeet(pts[i], pts[(i + 1) % n], s[0], s[1])) return true;
  return false;
}

/* The vertices picked so far by a tool that collects clicks, each shown by an exclusive-or
   highlight (output/draw/hilite.h) until clear takes the highlights away again. */
struct DartPicks {
  VertexRec *v[4] = {};
  int n = 0;
  void add(VertexRec *x) {
    if (n >= 4) return;
    hiliteVertex(x);
    v[n++] = x;
  }
  void clear() {
    for (int i = 0; i < n; i++) hiliteVertex(v[i]);
    n = 0;
  }
};

/* The click of an edit mode that is one registered command: the click's model point, window
   point and modifiers go to the register as pt1, scrPt1 and param. */
inline long runModeClickCmd(int32_t code, Point where, DPoint p, int16_t modifiers) {
  CmdArgsRec args = cmdArgs(0);
  args.pt1 = p;
  args.scrPt1 = where;
  args.param = modifiers;
  return gToolEntries.doRegisteredCmd(code, 0, args);
}

#endif
