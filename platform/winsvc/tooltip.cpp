/*
 * tooltip.cpp: palette tooltips (see tooltip.h).
 */
#include "platform/winsvc/tooltip.h"

#include <cstring>

// Keeps a caller's ToolInfoRec in step with the toolbox's tooltip: a new text or rectangle is
// written to the record first and passed on from there, so the translated text is the one shown.
void (*gTooltipTextHook)(long count, unsigned char *text) = nullptr;

namespace {

long gNextToolId = 1;

void setText(ToolInfoRec *tool, const char *text) {
  size_t n = text ? strlen(text) : 0;
  // A text of 300 bytes is cut to 255, which leaves the last of the 256 bytes for the zero.
  if (n > 255) n = 255;
  if (n) memcpy(tool->text, text, n);
  tool->text[n] = 0;
  if (gTooltipTextHook && n) gTooltipTextHook(static_cast<long>(n), reinterpret_cast<unsigned char *>(tool->text));
}

}  // namespace

TooltipPtr createTooltip(WindowPtr window, const Rect *rect, const char *text, ToolInfoRec *tool) {
  TooltipPtr tip = tbNewTooltip(window);
  if (!tip) return nullptr;
  tool->size = kToolInfoSize;
  tool->owner = window;
  tool->id = gNextToolId++;
  tool->rect = *rect;
  setText(tool, text);
  tbSetTool(tip, tool->id, &tool->rect, tool->text);
  tbSetTooltipMargins(tip, kTooltipMargin);
  tbSetTooltipAutoPop(tip, kTooltipVisibleMs);
  return tip;
}

void setTooltipText(TooltipPtr tip, ToolInfoRec *tool, const char *text) {
  setText(tool, text);
  // The tip is off while its text changes and on afterwards, even if activateTooltip had turned it
  // off.
  tbActivateTooltip(tip, 0);
  tbSetToolText(tip, tool->id, tool->text);
  tbActivateTooltip(tip, 1);
}

void setTooltipRect(TooltipPtr tip, ToolInfoRec *tool, const Rect *rect) {
  tool->rect = *rect;
  if (tip) tbSetTool(tip, tool->id, &tool->rect, tool->text);
}

void activateTooltip(TooltipPtr tip, ToolInfoRec *, Boolean on) { tbActivateTooltip(tip, on); }
