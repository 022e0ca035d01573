/*
 * palette.h: the tool palette's buttons and tool variants, and the picture of every tool.
 *
 * The palette has 17 group buttons (0 to 16) and one special button (17). A group holds one to
 * four tools: its base tool, numbered as the group, and variants group x 100 + 1, 2, 3; the
 * arrow group 0 holds the tools 0, 51 and 52. Each document remembers, per group, the variant
 * its button shows (DocStateRec.groupTool). A group with one tool is fixed: its remembered
 * variant is never changed.
 *
 * Pictures (resource type 'PICT'): the normal set starts at 20600, the highlighted one at
 * 20610; with the alternative picture set both are 50 higher. A tool's picture is the base plus
 * 1 for tool 51, plus 2 for tool 52, plus 100 x t for a base tool t below 17 and plus t for a
 * variant t of 100 or more. The special button shows 4500 (highlighted 4501), 4502 and 4503 in
 * the alternative set. These numbers are the one table of tool pictures: anything that shows a
 * tool's picture takes it from toolPicture.
 *
 * Button rectangles are laid out in two columns of kToolPictureSize-pixel buttons from the top
 * of the palette strip, the special button below them.
 *
 * Owns kToolVariantCounts, gToolButtonRects, gSpecialButtonRect, gAltToolPictures, the button
 * drawing, variant cycling and the pop-out strip, and the zoom-rectangle mode of the special
 * button (49).
 */
#ifndef VESTAMO_DESIGN_COMMANDS_PALETTE_H
#define VESTAMO_DESIGN_COMMANDS_PALETTE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

enum {
  kToolGroups = 17,
  kSpecialButton = 17,
  kToolPicBase = 20600,
  kToolPicHiBase = 20610,
  kToolPicAltOffset = 50,
  kSpecialPic = 4500,         /* highlighted 4501; alternative set 4502, 4503 */
  kToolPictureSize = 24
};

/* Variants per group, groups 0 to 16. */
extern const int32_t kToolVariantCounts[kToolGroups];
extern Rect gToolButtonRects[kToolGroups];
extern Rect gSpecialButtonRect;
extern uint8_t gAltToolPictures;   /* the alternative picture set is chosen */

/* ---- Tools, groups and pictures ---- */
int32_t toolGroup(int32_t tool);               /* the group of a tool, -1 for none */
int32_t toolVariantAt(int32_t group, int32_t k); /* k-th tool of group (0 the base), -1 past it */
/* The picture of tool in the normal or highlighted set of the current picture choice; 0 for a
   number that is no tool. Tool 17 is the special button. */
int32_t toolPicture(int32_t tool, int highlight);
/* The normal picture of the group's remembered variant (current document; the base tool
   without one); 0 for a group outside 0 to 16. */
int32_t groupButtonPicture(int32_t group);

/* ---- Buttons ---- */
void layoutToolButtons(void);                  /* the rectangles from the palette's width */
void drawToolButton(int32_t tool, uint8_t highlight);
void drawToolButtons(void);                    /* every button of the current pattern window */
/* The group button (0 to 16) or 17 for the special button under the local point; -1 none. */
int32_t toolButtonAt(Point where);

/* ---- Variants ---- */
void setGroupTool(int32_t group, int32_t tool);
void cycleGroupTool(int32_t group);
void popOutToolVariants(Point where);
/* A press on the palette at where with the event's modifiers: the option key first cycles the
   group; the group's remembered tool is chosen; when the button stays down the pop-out strip
   follows. 1 when a button was hit. */
int clickToolPalette(Point where, int16_t modifiers);
/* The tooltip text of a group's button follows its remembered variant. */
void updateToolButtonTip(int32_t group);

/* ---- The special button's mode (49) ---- */
long clickZoomRectMode(Point where, DPoint pt, int16_t modifiers);
void endZoomRectMode(void);

#endif
