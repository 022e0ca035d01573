/*
 * toolpalette.h: the tool numbers, choosing a tool (palette buttons, letters, the return to the
 * arrow) and the snap modes (snap buttons, the keys that step through them).
 *
 * Tool numbers: palette group g (0 to 16) has the tool g and its variants g x 100 + 1 to
 * g x 100 + 3; the arrow group 0 has 0, 51 and 52. The current tool, the snap mode and the
 * remembered variant of each group live in the document's DocStateRec, so each pattern window
 * keeps its own tool.
 *
 * Snap modes: 0 to 12, or 64 for snapping off. Modes 2 and 3 (parallel and perpendicular to
 * the reference line) need a reference line; mode 8 (divide an edge) exists only for tools 4
 * and 401. Which modes a tool allows is the palette's getSnapRange, how many tools each group
 * holds its gGroupToolCount and the group of a tool its toolGroupOf (shell/windows/furniture.h).
 *
 * Owns these routines. The buttons' pictures and the variants' strip are the palette
 * buttons' (toolentries.h); the click that reaches the palette is patclick.h's.
 */
#ifndef VESTAMO_DESIGN_TOOLS_TOOLPALETTE_H
#define VESTAMO_DESIGN_TOOLS_TOOLPALETTE_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "shell/windows/furniture.h"

enum {
  kToolArrow = 0, kToolPatArrow = 51, kToolPointArrow = 52,
  kToolInsertVertex = 4, kToolInsertVertex2 = 401, kToolInnerPoint = 402,
  kToolConstrLine = 5, kToolText = 8, kToolGrade = 15, kToolDigitize = 16
};
enum { kSnapLast = 12, kSnapDivide = 8 };
enum { kBeepNeedsRefLine = 16 };

/* The tool after t in its group's cycle (arrow: 0, 51, 52; group g: g, g01, g02, g03), back
   to the first after the last. t itself when it is of no group. */
int32_t nextGroupVariant(int32_t tool);

/* 0, 51 or 52. */
inline bool isArrowTool(int32_t tool) {
  return tool == kToolArrow || tool == kToolPatArrow || tool == kToolPointArrow;
}

/* ---- Choosing a tool ---- */
void selectTool(int32_t tool);
void choosePaletteGroup(int group);
void returnToArrowTool(void);
/* The tool button under the window point, -1 when none. */
int paletteButtonAt(Point where);
void doToolPaletteClick(Point where, short modifiers);

/* ---- Snap modes ---- */
/* The snap button (0 to 10) under the window point, -1 when none. */
int snapButtonAt(Point where);
void doSnapButtonClick(Point where);
/* 1, or 0 when k is refused (outside 0 to 12 and not 64; 8 without tool 4 or 401). */
int toggleSnapMode(int32_t k);
/* Each 1 when a mode was set, 0 when the tool allows none. */
int selectFirstSnapMode(void);
int selectLastSnapMode(void);
int selectNextSnapMode(void);
int selectPrevSnapMode(void);

/* The snap-mode switches and the window's tool keys, installed for the entry fields' keys
   (entryfields.h) at start-up. */
void installSnapSwitches(void);

#endif
