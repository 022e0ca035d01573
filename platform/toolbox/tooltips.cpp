/*
 * tooltips.cpp: tooltips (see tooltips.h).
 */
#include "platform/toolbox/tooltips.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/events.h"

namespace {

// The rectangle is in the owner window's local coordinates, and the text is a copy, so the
// caller's string need not outlive the call.
struct Tool {
  long id;
  Rect local;
  std::string text;
};

}  // namespace

struct Tooltip {
  WindowPtr owner = nullptr;
  std::vector<Tool> tools;
  bool bActive = true;
  long autoPopTicks = 5 * 60;
  short margin = kTooltipMargin;
};

namespace {

std::vector<Tooltip *> gaTips;

/* The tool under the mouse, the tick the mouse came to rest over it, the tip window. */
Tooltip *gpOver = nullptr;
// The tool is remembered by its id, not by a pointer, because adding tools can move the elements
// of the vector between two idle calls.
long gOverId = -1;
uint32_t gOverSince = 0;
bool gbShown = false, gbDismissed = false;
uint32_t gShownAt = 0;
WindowPtr gTipWindow = nullptr;
Rect gTipBox{};
std::string gTipText;

// FindWindow picks the window at the point, so a tool covered by another window does not count as
// under the mouse.
bool ownerUnder(Point mouse, WindowPtr owner) {
  WindowPtr w = nullptr;
  FindWindow(mouse, &w);
  return w == owner;
}

void hideTip() {
  if (gTipWindow) DisposeWindow(gTipWindow);
  gTipWindow = nullptr;
  gbShown = false;
}

void showTip(Tooltip *tip, const Tool &tool, Point mouse) {
  GrafPtr saved = tbCurrentPort();
  TextFont(systemFont);
  TextSize(10);
  // The extra 4 pixels leave 2 on each side of the text beyond the margin, matching the pen start
  // at margin + 2 below.
  short width = static_cast<short>(TextWidth(tool.text.data(), 0, static_cast<short>(tool.text.size())) +
                                   2 * tip->margin + 4);
  short height = static_cast<short>(14 + 2 * tip->margin);
  Rect frame;
  GetFrameBounds(&frame);
  // Near the right edge the box slides left: with frame.right 800, width 100 and the mouse at 750,
  // left is min(758, 698) = 698.
  short left = std::min<short>(static_cast<short>(mouse.h + 8), static_cast<short>(frame.right - width - 2));
  short top = static_cast<short>(mouse.v + 20);
  // Near the bottom the box flips above the mouse: with frame.bottom 600, height 18 and the mouse
  // at 580, top 600 would end at 618, so it becomes 558. Either way the mouse point stays outside
  // the box.
  if (top + height > frame.bottom) top = static_cast<short>(mouse.v - height - 4);
  gTipBox = Rect{top, left, static_cast<short>(top + height), static_cast<short>(left + width)};
  /* The tip floats: showing it must not deactivate the window under the mouse, or a value being
     typed there would be lost and the next key would go to the tip. */
  gTipWindow = NewCWindow(nullptr, &gTipBox, nullptr, false, plainDBoxProc, kWindowInFront, false, 0);
  gTipText = tool.text;
  if (gTipWindow) {
    tbSetWindowFloating(gTipWindow, true);
    ShowWindow(gTipWindow);
    SetPortWindowPort(gTipWindow);
    Rect r;
    GetWindowPortBounds(gTipWindow, &r);
    RGBColor pale{0xFFFF, 0xFFFF, 0xE1E1}, ink{0, 0, 0};
    RGBForeColor(&pale);
    PaintRect(&r);
    RGBForeColor(&ink);
    TextFont(systemFont);
    TextSize(10);
    MoveTo(static_cast<short>(tip->margin + 2), static_cast<short>(tip->margin + 10));
    DrawText(tool.text.data(), 0, static_cast<short>(tool.text.size()));
  }
  if (saved) SetPort(saved);
  // Set even if no window could be made, so the visible time still runs and idle calls do not
  // retry on every pass.
  gbShown = true;
}

}  // namespace

TooltipPtr tbNewTooltip(WindowPtr owner) {
  Tooltip *tip = new (std::nothrow) Tooltip;
  if (!tip) return nullptr;
  tip->owner = owner;
  gaTips.push_back(tip);
  return tip;
}

void tbDisposeTooltip(TooltipPtr tip) {
  if (!tip) return;
  if (gpOver == tip) {
    hideTip();
    gpOver = nullptr;
  }
  // The pointer leaves the list before the delete, since tbTooltipIdle follows every entry.
  gaTips.erase(std::remove(gaTips.begin(), gaTips.end(), tip), gaTips.end());
  delete tip;
}

void tbSetTool(TooltipPtr tip, long toolID, const Rect *local, const char *text) {
  if (!tip || !local) return;
  for (Tool &t : tip->tools)
    if (t.id == toolID) {
      t.local = *local;
      t.text = text ? text : "";
      return;
    }
  tip->tools.push_back(Tool{toolID, *local, text ? text : ""});
}

void tbSetToolText(TooltipPtr tip, long toolID, const char *text) {
  if (!tip) return;
  for (Tool &t : tip->tools)
    if (t.id == toolID) t.text = text ? text : "";
}

void tbActivateTooltip(TooltipPtr tip, Boolean on) {
  if (!tip) return;
  tip->bActive = on != 0;
  if (!on && gpOver == tip) hideTip();
}

void tbSetTooltipAutoPop(TooltipPtr tip, long milliseconds) {
  // Converts to ticks of 1/60 second, rounding down but never below 1: 2500 ms gives 150, 10 ms
  // gives 1.
  if (tip) tip->autoPopTicks = std::max(1L, milliseconds * 60 / 1000);
}

void tbSetTooltipMargins(TooltipPtr tip, short margin) {
  if (tip) tip->margin = std::max<short>(0, margin);
}

void tbTooltipIdle(Point mouse, uint32_t now) {
  Tooltip *overTip = nullptr;
  const Tool *overTool = nullptr;
  for (Tooltip *tip : gaTips) {
    if (!tip->bActive || !tip->owner || !ownerUnder(mouse, tip->owner)) continue;
    Point local = mouse;
    GlobalToLocalWindow(tip->owner, &local);
    // The search does not stop at the first hit, so where tools overlap the one added last wins.
    for (const Tool &t : tip->tools)
      if (local.v >= t.local.top && local.v < t.local.bottom && local.h >= t.local.left &&
          local.h < t.local.right)
        overTip = tip, overTool = &t;
  }
  long id = overTool ? overTool->id : -1;
  // Ids are unique only within one tooltip, so both are compared. Any change, including leaving
  // all tools, restarts the hover delay; moving within the same tool does not.
  if (overTip != gpOver || id != gOverId) {
    hideTip();
    gpOver = overTip;
    gOverId = id;
    gOverSince = now;
    gbDismissed = false;
    return;
  }
  if (!overTool || gbDismissed) return;
  // Entered at tick 100, a tool shows its tip from tick 130. The unsigned difference stays right
  // when the tick count wraps.
  if (!gbShown && now - gOverSince >= kTooltipHoverTicks) {
    showTip(overTip, *overTool, mouse);
    gShownAt = now;
  } else if (gbShown && now - gShownAt >= static_cast<uint32_t>(overTip->autoPopTicks)) {
    hideTip();
    gbDismissed = true;  /* until the mouse moves to another tool */
    return;
  }
  /* A program waiting for input meanwhile is woken to show the tip, or to take it down. */
  tbWakeBy(gbShown ? gShownAt + static_cast<uint32_t>(overTip->autoPopTicks)
                   : gOverSince + kTooltipHoverTicks);
}

void tbTooltipsHide(void) {
  // A key or click before the tip appears dismisses nothing, so the hover delay runs on.
  if (gbShown) gbDismissed = true;
  hideTip();
}

// The returned text belongs to this module and changes when another tip is shown.
const char *tbShownTooltip(Rect *box) {
  if (!gbShown) return nullptr;
  if (box) *box = gTipBox;
  return gTipText.c_str();
}
