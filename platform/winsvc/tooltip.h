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

/* Tip texts are kept in the documents' character set; this turns count bytes of one into the
   host's in place. The program installs its character tables here at start-up; nil (the
   default) leaves the texts as they are. */
extern void (*gTooltipTextHook)(long count, unsigned char *text);

/* A tooltip for window with one tool over rect showing text, which goes through
   gTooltipTextHook into the tool record; nil when it cannot be made. */
TooltipPtr createTooltip(WindowPtr window, const Rect *rect, const char *text, ToolInfoRec *tool);
/* The tool's new text, translated like createTooltip's. */
void setTooltipText(TooltipPtr tip, ToolInfoRec *tool, const char *text);
void setTooltipRect(TooltipPtr tip, ToolInfoRec *tool, const Rect *rect);
void activateTooltip(TooltipPtr tip, ToolInfoRec *tool, Boolean on);

#endif
