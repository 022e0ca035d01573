/*
 * tooltips.h: tooltips, drawn by the toolbox: a small pale box with a text that appears when the
 * mouse rests over a tool's rectangle for the hover delay and goes after the visible time (or
 * when the mouse leaves the tool, or a key or click comes).
 *
 * A tooltip belongs to a window and holds any number of tools, each a rectangle in the window's
 * local coordinates with its text. The event calls drive the tooltips: whenever a program asks
 * for an event the toolbox looks at the mouse (tbTooltipIdle with the current ticks), so a
 * program does nothing but create its tools.
 *
 * This file owns tooltips and the window that shows the tip.
 */
#ifndef VESTAMO_TOOLBOX_TOOLTIPS_H
#define VESTAMO_TOOLBOX_TOOLTIPS_H

#include <stdint.h>

#include "platform/toolbox/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Tooltip *TooltipPtr;

enum { kTooltipHoverTicks = 30, kTooltipMargin = 2 };

TooltipPtr tbNewTooltip(WindowPtr owner);   /* nil when memory is short */
void tbDisposeTooltip(TooltipPtr tip);      /* nil is allowed; also hides its tip */
/* Adds a tool (or, for an id the tooltip has, changes its rectangle and text). */
void tbSetTool(TooltipPtr tip, long toolID, const Rect *local, const char *text);
void tbSetToolText(TooltipPtr tip, long toolID, const char *text);
void tbActivateTooltip(TooltipPtr tip, Boolean on);   /* inactive: shows nothing */
void tbSetTooltipAutoPop(TooltipPtr tip, long milliseconds);  /* how long a tip stays */
void tbSetTooltipMargins(TooltipPtr tip, short margin);

/* Looks at the mouse (global) at ticks now: shows, keeps or hides the tips. The event calls
   call it; tests call it with their own ticks. */
void tbTooltipIdle(Point globalMouse, uint32_t now);
void tbTooltipsHide(void);                  /* a key or a click: every tip goes */
/* The text of the tip shown, nil when none is shown; the box it is shown in (global). */
const char *tbShownTooltip(Rect *box);

#ifdef __cplusplus
}
#endif

#endif
