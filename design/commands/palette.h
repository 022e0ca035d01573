/*
 * palette.h: the tool palette's buttons and tool variants, and the picture of every tool.
 *
 * The palette has 17 group buttons (0 to 16) and one special button (17), the zoom control. A
 * group holds one to four tools (gGroupToolCount, shell/windows/furniture.h): its base tool,
 * numbered as the group, and variants group x 100 + 1, 2, 3; the arrow group 0 holds the tools
 * 0, 51 and 52. Each document remembers, per group, the variant its button shows
 * (DocStateRec.groupTool). A group with one tool is fixed: its remembered variant is never
 * changed.
 *
 * Pictures (resource type 'PICT'): the normal set starts at 20600, the highlighted one at
 * 20610; with the alternative picture set (gAltToolPictures) both are 50 higher. A tool's
 * picture is the base plus 1 for tool 51, plus 2 for tool 52, plus 100 x t for a base tool t
 * below 17 and plus t for a variant t of 100 or more. The special button shows 4500
 * (highlighted 4501), 4502 and 4503 in the alternative set. Anything that shows a tool's
 * picture takes it from toolPicture, and a group button's from groupButtonPicture.
 *
 * The buttons are the palette strip's gButtonRects (group g is button g); the special button
 * is the zoom control's rectangle of the window layout. A click on a button reaches the tools'
 * dispatcher (design/tools/toolpalette.h: doToolPaletteClick), which cycles the variant and
 * pops the strip out through these routines.
 *
 * Owns the button drawing, variant cycling and the pop-out strip, and the zoom-rectangle mode
 * of the special button (49).
 */
#ifndef VESTAMO_DESIGN_COMMANDS_PALETTE_H
#define VESTAMO_DESIGN_COMMANDS_PALETTE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"
#include "shell/windows/furniture.h"

enum {
  kSpecialButton = 17,
  kSpecialPic = 4500          /* highlighted 4501; alternative set 4502, 4503 */
};

/* ---- Tools, groups and pictures ---- */
int32_t toolVariantAt(int32_t group, int32_t k); /* k-th tool of group (0 the base), -1 past it */
/* The tool of group the current document remembers (the group itself without a document). */
int32_t rememberedTool(int32_t group);
/* The picture of tool in the normal or highlighted set of the current picture choice; 0 for a
   number that is no tool. Tool 17 is the special button. */
int32_t toolPicture(int32_t tool, int highlight);

/* ---- Buttons ---- */
void drawToolButton(int32_t tool, uint8_t highlight);
/* The group button (0 to 16) under the local point; -1 none. */
int32_t toolButtonAt(Point where);

/* ---- Variants ---- */
void setGroupTool(int32_t group, int32_t tool);
void cycleGroupTool(int32_t group);
void popOutToolVariants(Point where);
/* The tooltip text of a group's button follows its remembered variant. */
void updateToolButtonTip(int32_t group);

/* ---- The special button's mode (49) ---- */
long clickZoomRectMode(Point where, DPoint pt, int16_t modifiers);
void endZoomRectMode(void);

#endif
