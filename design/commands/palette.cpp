/*
 * palette.cpp: tool palette buttons and tool variants (see palette.h).
 */
#include "design/commands/palette.h"

#include "design/commands/editmodes.h"
#include "design/tools/modetools.h"
#include "design/tools/toolpalette.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "shell/views/zoom.h"
#include "shell/windows/furniture.h"
#include "shell/windows/pwintips.h"
#include "shell/windows/wincmds.h"

namespace {

// Draws the tool palette's buttons and lets a group's button change between the tools of that
// group. The state these routines share is the current document's groupTool array: rememberedTool
// reads it, setGroupTool writes it and marks the button for redrawing, and both cycling and the
// pop-out strip store their choice through setGroupTool. toolPicture turns a tool number into a
// picture, and gButtonRects gives its place. The tooltip is refreshed after the store, because its
// text is chosen from the remembered tool.
const RGBColor kStripFrame = {0x4000, 0x4000, 0x4000};

// Null without a current document and also for a document that has no state record, so callers
// must test the result.
DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}


// Indexes the count table unchecked; callers test the range of group first, in the same condition.
bool isFixed(int32_t group) { return gGroupToolCount[group] <= 1; }

/* The button index of a tool: itself below 17, 0 for 51 and 52, tool / 100 for variants. */
int32_t buttonOf(int32_t tool) {
  if (tool == 51 || tool == 52) return 0;
  if (tool >= 100) return tool / 100;
  return tool;
}

void drawPortEdges(void) {
  GrafPtr port = nullptr;
  GetPort(&port);
  if (!port) return;
  Rect r;
  GetPortBounds(port, &r);
  // The far edges are one less than the bounds because the pen draws below and to the right of its
  // position.
  MoveTo(r.left, (short)(r.bottom - 1));
  LineTo(r.left, r.top);
  LineTo((short)(r.right - 1), r.top);
}

/* The entries of a pop-out strip: the current variant first, the others after it in the
   group's order, wrapping to the base tool. */
int stripTools(int32_t group, int32_t *tools) {
  const int n = gGroupToolCount[group];
  int32_t cur = rememberedTool(group);
  // Stays 0 when the remembered tool is not in the group, so the strip then starts at the base
  // tool. With tools 3, 301 and 302 and 302 remembered, first is 2 and the strip reads 302, 3,
  // 301.
  int first = 0;
  for (int k = 0; k < n; k++)
    if (toolVariantAt(group, k) == cur) first = k;
  for (int i = 0; i < n; i++) tools[i] = toolVariantAt(group, (first + i) % n);
  return n;
}

void drawStripEntries(const Rect *rects, const int32_t *tools, int n, int hot) {
  for (int i = 0; i < n; i++) drawPictureScaled(toolPicture(tools[i], i == hot), &rects[i]);
}

}  // namespace

int32_t rememberedTool(int32_t group) {
  DocStateRec *st = curState();
  return st ? st->groupTool[group] : (group == 0 ? 0 : group);
}

int32_t toolVariantAt(int32_t group, int32_t k) {
  if (group < 0 || group >= kToolGroupCount || k < 0 || k >= gGroupToolCount[group]) return -1;
  if (k == 0) return group;
  // Group 0 with k = 2 gives 52; group 3 with k = 2 gives 302.
  return group == 0 ? 50 + k : group * 100 + k;
}

int32_t toolPicture(int32_t tool, int highlight) {
  const int32_t alt = gAltToolPictures ? kToolPicAltOffset : 0;
  if (tool == kSpecialButton) return kSpecialPic + (highlight ? 1 : 0) + (gAltToolPictures ? 2 : 0);
  if (toolGroupOf(tool) < 0) return 0;
  // From the normal base of 20600, tool 3 gives 20900, its variant 302 gives 20902 and tool 51
  // gives 20601.
  const int32_t base = (highlight ? kToolPicHiBase : kToolPicBase) + alt;
  if (tool == 51) return base + 1;
  if (tool == 52) return base + 2;
  if (tool < kToolGroupCount) return base + 100 * tool;
  return base + tool;
}

void drawToolButton(int32_t tool, uint8_t highlight) {
  if (tool == kSpecialButton) {
    drawPictureScaled(toolPicture(kSpecialButton, highlight), &gPWinRects[2]);
    drawPortEdges();
    return;
  }
  const int32_t button = buttonOf(tool);
  if (button < 0 || button >= kToolGroupCount || toolPicture(tool, 0) == 0) return;
  RgnHandle clip = NewRgn();
  if (clip) GetClip(clip);
  // Limits drawing to the palette's width, at any height, so that a button picture cannot spill
  // over beside the strip. The saved clip is put back afterwards.
  Rect strip = {0, 0, 32767, gPaletteWidth};
  ClipRect(&strip);
  drawButtonPicture(toolPicture(tool, highlight), &gButtonRects[button]);
  if (clip) {
    SetClip(clip);
    DisposeRgn(clip);
  }
  drawPortEdges();
}

int32_t toolButtonAt(Point where) {
  for (int32_t g = 0; g < kToolGroupCount; g++)
    if (PtInRect(where, &gButtonRects[g])) return g;
  return -1;
}

void setGroupTool(int32_t group, int32_t tool) {
  if (group < 0 || group >= kToolGroupCount || isFixed(group)) return;
  DocStateRec *st = curState();
  if (!st) return;
  // The tool is stored as given, so the caller must pass one that belongs to the group.
  st->groupTool[group] = tool;
  if (gCurPatWindow) InvalWindowRect(gCurPatWindow, &gButtonRects[group]);
}

void cycleGroupTool(int32_t group) {
  if (group < 0 || group >= kToolGroupCount || isFixed(group)) return;
  setGroupTool(group, nextGroupVariant(rememberedTool(group)));
  updateToolButtonTip(group);
}

void updateToolButtonTip(int32_t group) {
  if (group >= 0 && group < kToolGroupCount && gCurPatWindow)
    updateToolTooltip(rememberedTool(group), gCurPatWindow);
}

void popOutToolVariants(Point where) {
  const int32_t group = toolButtonAt(where);
  if (group < 0 || group >= kToolGroupCount || isFixed(group)) return;
  int32_t tools[4];
  const int n = stripTools(group, tools);
  const Rect button = gButtonRects[group];
  const short w = (short)(button.right - button.left);
  // Starts at the button's right edge, so erasing it leaves the button alone. For a button from 0
  // to 20 and three tools the area ends at 69, while the entries start at 0, 23 and 46 and the
  // last ends at 66.
  Rect area = {button.top, button.right, button.bottom, (short)(button.left + (w + 3) * n)};
  RGBColor back, fore;
  GetBackColor(&back);
  GetForeColor(&fore);
  RGBBackColor(&gPaletteBackColor);
  EraseRect(&area);
  RGBForeColor(&kStripFrame);
  MoveTo(area.left, (short)(area.bottom - 1));
  LineTo((short)(area.right - 1), (short)(area.bottom - 1));
  LineTo((short)(area.right - 1), area.top);
  LineTo(area.left, area.top);
  RGBForeColor(&fore);
  Rect rects[4];
  rects[0] = button;
  for (int i = 1; i < n; i++) {
    rects[i] = rects[i - 1];
    OffsetRect(&rects[i], (short)(w + 3), 0);
  }
  Rect strip = {button.top, button.left, button.bottom, area.right};
  drawStripEntries(rects, tools, n, -1);
  int hot = -1;
  Point mouse = where;
  while (StillDown()) {
    GetMouse(&mouse);
    int now = -1;
    for (int i = 0; i < n; i++)
      if (PtInRect(mouse, &rects[i])) now = i;
    // Redraws only when the mouse has moved to another entry or off the strip, not on each pass of
    // the loop.
    if (now != hot) {
      hot = now;
      drawStripEntries(rects, tools, n, hot);
    }
  }
  GetMouse(&mouse);
  // Must come before the old back colour is restored, since erasing paints with the palette's. The
  // invalidated area lets the window redraw what the strip covered.
  EraseRect(&area);
  if (gCurPatWindow) InvalWindowRect(gCurPatWindow, &area);
  RGBBackColor(&back);
  int chosen = -1;
  for (int i = 0; i < n; i++)
    if (PtInRect(mouse, &rects[i])) chosen = i;
  // Entry 0 is the variant already shown, so releasing over it, or outside all entries (-1),
  // changes nothing.
  if (chosen <= 0 || !PtInRect(mouse, &strip)) return;
  setGroupTool(group, tools[chosen]);
  selectTool(tools[chosen]);
  updateToolButtonTip(group);
}

// The mode lasts for one drag: it ends itself as soon as the zoom returns.
long clickZoomRectMode(Point where, DPoint, int16_t) {
  zoomToDraggedRect(where);
  endZoomRectMode();
  return 0;
}

void endZoomRectMode(void) {
  clearEditMode();
  if (gCurPatWindow) invalZoomControl(gCurPatWindow);
}
