/*
 * tooltip.h: the palettes' tooltips over the toolbox's: one tooltip window per palette window,
 * a tool record per tip with its rectangle and text. A tip shows after the hover delay and stays
 * 8,000 ms; the margins are 2 pixels.
 *
 * Owns nothing beyond the tool records the callers keep.
 */
#ifndef VESTAMO_WINSVC_TOOLTIP_H
#define VESTAMO_WINSVC_TOOLTIP_H

#include "platform/toolbox/tooltips.h"

struct ToolInfoRec {
  long size;            /* 44: the record's size, as the tips were told it */
  WindowPtr owner;      /* the window the tool lies in */
  long id;              /* the tool's number within its tooltip */
  Rect rect;            /* local to owner */
  char text[256];       /* zero-terminated */
};

enum { kToolInfoSize = 44, kTooltipVisibleMs = 8000 };

/* A tooltip for window with one tool over rect showing text (host characters: the text is
   translated from the file's character set by the caller's table); nil when it cannot be
   made. */
TooltipPtr createTooltip(WindowPtr window, const Rect *rect, const char *text, ToolInfoRec *tool);
void setTooltipText(TooltipPtr tip, ToolInfoRec *tool, const char *text);
void setTooltipRect(TooltipPtr tip, ToolInfoRec *tool, const Rect *rect);
void activateTooltip(TooltipPtr tip, ToolInfoRec *tool, Boolean on);

#endif
