/*
 * palette.cpp: tool palette buttons and tool variants (see palette.h).
 */
#include "design/commands/palette.h"

#include "design/commands/editmodes.h"
#include "design/tools/modetools.h"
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
#include "shell/menubar/cmdtrace.h"
#include "shell/ui/memfail.h"
#include "shell/views/zoom.h"
#include "shell/windows/furniture.h"
#include "shell/windows/wincmds.h"

const int32_t kToolVariantCounts[kToolGroups] = {3, 1, 1, 2, 3, 1, 4, 3, 1, 3, 3, 3, 2, 3, 2, 1, 1};
Rect gToolButtonRects[kToolGroups];
Rect gSpecialButtonRect;
uint8_t gAltToolPictures = 0;

namespace {

constexpr ResType kPictType = ('P' << 24) | ('I' << 16) | ('C' << 8) | 'T';
const RGBColor kPaletteBack = {0xF332, 0xF332, 0xF332};
const RGBColor kSeparator = {0xA000, 0xA000, 0xA000};
const RGBColor kStripFrame = {0x4000, 0x4000, 0x4000};
constexpr int32_t kPopOutDelayTicks = 15;

DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

int32_t rememberedTool(int32_t group) {
  DocStateRec *st = curState();
  return st ? st->groupTool[group] : (group == 0 ? 0 : group);
}

bool isFixed(int32_t group) { return kToolVariantCounts[group] <= 1; }

/* The button index of a tool: itself below 17, 0 for 51 and 52, tool / 100 for variants. */
int32_t buttonOf(int32_t tool) {
  if (tool == 51 || tool == 52) return 0;
  if (tool >= 100) return tool / 100;
  return tool;
}

void drawScaledPicture(int32_t number, const Rect *r) {
  PicHandle pic = (PicHandle)GetResource(kPictType, (short)number);
  fatalIfNil(pic);
  if (!pic) return;
  PenState pen;
  GetPenState(&pen);
  DrawPicture(pic, r);
  SetPenState(&pen);
}

void drawPortEdges(void) {
  GrafPtr port = nullptr;
  GetPort(&port);
  if (!port) return;
  Rect r;
  GetPortBounds(port, &r);
  MoveTo(r.left, (short)(r.bottom - 1));
  LineTo(r.left, r.top);
  LineTo((short)(r.right - 1), r.top);
}

/* The entries of a pop-out strip: the current variant first, the others after it in the
   group's order, wrapping to the base tool. */
int stripTools(int32_t group, int32_t *tools) {
  const int n = kToolVariantCounts[group];
  int32_t cur = rememberedTool(group);
  int first = 0;
  for (int k = 0; k < n; k++)
    if (toolVariantAt(group, k) == cur) first = k;
  for (int i = 0; i < n; i++) tools[i] = toolVariantAt(group, (first + i) % n);
  return n;
}

void drawStripEntries(const Rect *rects, const int32_t *tools, int n, int hot) {
  for (int i = 0; i < n; i++) drawScaledPicture(toolPicture(tools[i], i == hot), &rects[i]);
}

}  // namespace

int32_t toolGroup(int32_t tool) {
  if (tool == 51 || tool == 52) return 0;
  if (tool >= 0 && tool < kToolGroups) return tool;
  if (tool < 100) return -1;
  int32_t g = tool / 100, k = tool % 100;
  if (g >= kToolGroups || k < 1 || k >= kToolVariantCounts[g]) return -1;
  return g;
}

int32_t toolVariantAt(int32_t group, int32_t k) {
  if (group < 0 || group >= kToolGroups || k < 0 || k >= kToolVariantCounts[group]) return -1;
  if (k == 0) return group;
  return group == 0 ? 50 + k : group * 100 + k;
}

int32_t toolPicture(int32_t tool, int highlight) {
  const int32_t alt = gAltToolPictures ? kToolPicAltOffset : 0;
  if (tool == kSpecialButton) return kSpecialPic + (highlight ? 1 : 0) + (gAltToolPictures ? 2 : 0);
  if (toolGroup(tool) < 0) return 0;
  const int32_t base = (highlight ? kToolPicHiBase : kToolPicBase) + alt;
  if (tool == 51) return base + 1;
  if (tool == 52) return base + 2;
  if (tool < kToolGroups) return base + 100 * tool;
  return base + tool;
}

int32_t groupButtonPicture(int32_t group) {
  if (group < 0 || group >= kToolGroups) return 0;
  const int32_t base = kToolPicBase + (gAltToolPictures ? kToolPicAltOffset : 0);
  const int32_t v = rememberedTool(group);
  if (v == group) return base + 100 * group;
  return base + v - (group == 0 ? 50 : 0);
}

void layoutToolButtons(void) {
  for (int g = 0; g <= kToolGroups; g++) {
    const short col = (short)(g % 2), row = (short)(g / 2);
    Rect r;
    SetRect(&r, (short)(3 + col * (kToolPictureSize + 3)),
            (short)(kReadoutBarHeight + row * kToolPictureSize),
            (short)(3 + col * (kToolPictureSize + 3) + kToolPictureSize),
            (short)(kReadoutBarHeight + (row + 1) * kToolPictureSize));
    if (g < kToolGroups) gToolButtonRects[g] = r;
    else gSpecialButtonRect = r;
  }
}

void drawToolButton(int32_t tool, uint8_t highlight) {
  if (tool == kSpecialButton) {
    drawScaledPicture(toolPicture(kSpecialButton, highlight), &gSpecialButtonRect);
    drawPortEdges();
    return;
  }
  const int32_t button = buttonOf(tool);
  if (button < 0 || button >= kToolGroups || toolPicture(tool, 0) == 0) return;
  RgnHandle clip = NewRgn();
  if (clip) GetClip(clip);
  Rect strip = {0, 0, 32767, gPaletteWidth};
  ClipRect(&strip);
  const Rect r = gToolButtonRects[button];
  drawScaledPicture(toolPicture(tool, highlight), &r);
  RGBColor fore;
  GetForeColor(&fore);
  RGBForeColor(&kSeparator);
  MoveTo(r.left, r.top);
  LineTo(r.left, (short)(r.bottom - 2));
  RGBForeColor(&fore);
  if (clip) {
    SetClip(clip);
    DisposeRgn(clip);
  }
  drawPortEdges();
}

void drawToolButtons(void) {
  DocStateRec *st = curState();
  if (!st || !gCurPatWindow) return;
  /* Into the current port: the window's, or the offscreen layer the window update draws. */
  for (int32_t g = 0; g < kToolGroups; g++) {
    const int32_t tool = st->groupTool[g];
    drawToolButton(tool, (uint8_t)(toolGroup(st->tool) == g && st->tool == tool));
  }
  drawToolButton(kSpecialButton, (uint8_t)(st->editMode == kModeZoomRect));
}

int32_t toolButtonAt(Point where) {
  for (int32_t g = 0; g < kToolGroups; g++)
    if (PtInRect(where, &gToolButtonRects[g])) return g;
  if (PtInRect(where, &gSpecialButtonRect)) return kSpecialButton;
  return -1;
}

void setGroupTool(int32_t group, int32_t tool) {
  if (group < 0 || group >= kToolGroups || isFixed(group)) return;
  DocStateRec *st = curState();
  if (!st) return;
  st->groupTool[group] = tool;
  if (gCurPatWindow) InvalWindowRect(gCurPatWindow, &gToolButtonRects[group]);
}

void cycleGroupTool(int32_t group) {
  if (group < 0 || group >= kToolGroups || isFixed(group)) return;
  const int32_t v = rememberedTool(group);
  const int32_t s = group == 0 ? 50 : 100, n = kToolVariantCounts[group];
  int32_t next;
  if (v < 50) next = v == 0 ? 51 : v * s + 1;
  else next = (v % s == n - 1) ? group : v + 1;
  setGroupTool(group, next);
  updateToolButtonTip(group);
}

void updateToolButtonTip(int32_t group) { traceCmd("updateToolButtonTip", group, 0, 0, 0); }

void popOutToolVariants(Point where) {
  const int32_t group = toolButtonAt(where);
  if (group < 0 || group >= kToolGroups || isFixed(group)) return;
  int32_t tools[4];
  const int n = stripTools(group, tools);
  const Rect button = gToolButtonRects[group];
  const short w = (short)(button.right - button.left);
  Rect area = {button.top, button.right, button.bottom, (short)(button.left + (w + 3) * n)};
  RGBColor back, fore;
  GetBackColor(&back);
  GetForeColor(&fore);
  RGBBackColor(&kPaletteBack);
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
    if (now != hot) {
      hot = now;
      drawStripEntries(rects, tools, n, hot);
    }
  }
  GetMouse(&mouse);
  EraseRect(&area);
  if (gCurPatWindow) InvalWindowRect(gCurPatWindow, &area);
  RGBBackColor(&back);
  int chosen = -1;
  for (int i = 0; i < n; i++)
    if (PtInRect(mouse, &rects[i])) chosen = i;
  if (chosen <= 0 || !PtInRect(mouse, &strip)) return;
  setGroupTool(group, tools[chosen]);
  selectTool(tools[chosen]);
  updateToolButtonTip(group);
}

int clickToolPalette(Point where, int16_t modifiers) {
  const int32_t group = toolButtonAt(where);
  if (group < 0) return 0;
  traceCmd("clickToolPalette", group, modifiers, 0, 0);
  if (group == kSpecialButton) {
    DocStateRec *st = curState();
    if (st && st->editMode == kModeZoomRect) endZoomRectMode();
    else {
      exitEditMode();
      setEditMode(kModeZoomRect, 0);
    }
    return 1;
  }
  if (modifiers & optionKey) cycleGroupTool(group);
  selectTool(rememberedTool(group));
  drawToolPalette();
  const uint32_t start = TickCount();
  DocStateRec *st = curState();
  while (StillDown()) {
    if (TickCount() - start >= (uint32_t)kPopOutDelayTicks) {
      st = curState();
      if (st && st->editMode != kModeFrameEdit && st->editMode != kModeSplineEdit)
        popOutToolVariants(where);
      break;
    }
  }
  drawToolPalette();
  return 1;
}

long clickZoomRectMode(Point where, DPoint, int16_t) {
  zoomToDraggedRect(where);
  endZoomRectMode();
  return 0;
}

void endZoomRectMode(void) {
  clearEditMode();
  if (gCurPatWindow) InvalWindowRect(gCurPatWindow, &gSpecialButtonRect);
}
