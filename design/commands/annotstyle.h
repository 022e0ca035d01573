/*
 * annotstyle.h: the text style dialog of annotations (dialog 416, Edit menu item 13), undoable
 * command 21.
 *
 * The dialog shows the font, size, face, horizontal and vertical scale and turn of the first
 * selected annotation (the style of new annotations when none is selected) and, when it is
 * confirmed, gives every selected annotation that font, size, face, scale and turn. Its
 * results are kept in the globals below, which applyAnnotStyleToSel reads. Confirming with no
 * annotation selected records nothing and leaves the style of new annotations as it was.
 *
 * The font pop-up lists the fonts the text manager draws, by name; each entry's font number is
 * what GetFNum gives for its name.
 *
 * Owns the dialog's results and its pop-up table.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_ANNOTSTYLE_H
#define VESTAMO_DESIGN_COMMANDS_ANNOTSTYLE_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/menus.h"

enum { kCodeAnnotStyle = 21, kAnnotStyleDialogId = 416, kAnnotFontMenuId = 128 };
enum {
  kAsOK = 1, kAsCancel = 2, kAsFont = 6, kAsSize = 7, kAsHScale = 11, kAsVScale = 12,
  kAsAngle = 13, kAsDirPositive = 18, kAsDirNegative = 20, kAsFirstFace = 21, kAsLastFace = 25
};

/* ---- Results ---- */
extern int16_t gAnnotStyleFont;
extern int32_t gAnnotStyleSize;   /* 1 to 32767 */
extern uint8_t gAnnotStyleFace;
extern double gAnnotStyleHScale;  /* 1 is 100 % */
extern double gAnnotStyleVScale;
extern double gAnnotStyleCos;     /* the turn */
extern double gAnnotStyleSin;
extern int32_t gAnnotStyleDir;    /* 1: the sine as the angle gives it, 2: negated; kept */
extern int32_t gAnnotStyleResult; /* 0 cancelled, 1 confirmed on a selected annotation, 2
                                     confirmed with none selected */

/* The fonts of the pop-up as menu kAnnotFontMenuId with an empty title; nil when it cannot be
   made. */
MenuHandle newAnnotFontMenu(void);
/* The first entry whose font is font, else 1. */
short annotFontMenuEntry(MenuHandle menu, int16_t font);

/* ---- The dialog ---- */
void annotStyleDialog(DialogPtr dialog);  /* the item procedure of dialog 416 */
/* The items into the results: 1, or 0 after a beep when a field holds no number (or a size
   outside 1 to 32767). fontName gets the chosen font's name (256 bytes). */
int readAnnotStyleDialog(DialogPtr dialog, StringPtr fontName);
void showStyleDialog(DialogPtr dialog);
Boolean annotStyleFilter(DialogPtr dialog, struct EventRecord *event, short *item);
/* The results into every selected annotation; patterns and construction lines leave the
   selection. */
void applyAnnotStyleToSel(void);

/* ---- The command ---- */
/* The dialog, then the style applied when it was confirmed on selected annotations: 1, else 0
   (nothing to record). The callback of command 21. */
long annotStyleCmd(void);
int32_t annotStyleCallback(CmdArgsRec args);

#endif
