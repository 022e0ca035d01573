/*
 * colors.h: the standard piece colours, colour pop-ups with their colour icons, and a few port
 * and picture accessors.
 *
 * gColorTable holds the eight standard colours that the colour menus list (entry 0 is the
 * colour of new pieces); a colour equal to none of them has the index 8. A colour pop-up n of a
 * dialog shows colour icon 117 + n painted in the chosen colour (entry 0 of the icon's own
 * colour table); its custom entry opens the colour chooser.
 *
 * Owns gColorTable.
 */
#ifndef VESTAMO_SERVICES_UI_COLORS_H
#define VESTAMO_SERVICES_UI_COLORS_H

#include "platform/toolbox/cicons.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/pictures.h"

enum { kStdColors = 8, kColorIconBase = 117, kParamErr = -50 };

extern RGBColor gColorTable[kStdColors];

void initColorTable(void);
Boolean equalRGB(RGBColor a, RGBColor b);
void copyRGB(RGBColor c, RGBColor *dst);
/* Entry entry of the icon's colour table becomes colour, with a new seed so that drawing takes
   it; 0, or -50 for an entry outside the table, or the memory manager's code for a bad handle. */
OSErr setCIconColor(CIconHandle icon, short entry, RGBColor colour);
/* Icon 117 + n with entry 0 painted in the colour; the icon is kept for the pop-up's drawing
   (one per pop-up number, replaced by the next call for the same n). */
OSErr setColorIcon(RGBColor colour, short n);
CIconHandle colorIconFor(short n);   /* the icon setColorIcon painted last, nil when none */
/* Sets the pop-up's choice, paints its icon and, with nameFlag, names its first menu entry. */
void makeColorPopup(DialogPtr dialog, short n, short item, short choice, RGBColor colour,
                    Boolean nameFlag, ConstStringPtr name);
/* Reads the pop-up's choice; on the custom entry opens the chooser from *colour and, when the
   user confirms, stores the new colour, paints the icon and redraws the item. */
void colorPopupClick(DialogPtr dialog, short n, short item, short customEntry, short *choice,
                     RGBColor *colour);
/* The colour chooser over the dialog; nonzero when the user confirmed. */
short chooseColorFor(RGBColor in, RGBColor *out, DialogPtr dialog, short flag);

void getPicFrame(PicHandle pic, Rect *frame);
void getPortRect(GrafPtr port, Rect *r);
GrafPtr getCurPort(void);
void invalWindowRect(WindowPtr unused, const Rect *r);  /* in the current port */

#endif
