/*
 * displayprefs.h: the display preferences (dialog 433): the label and screen fonts with their
 * two sizes, the colour of new pieces and the background of pattern windows (colour pop-ups on
 * menus 140 and 141: entry 1 none, 2 to 9 the standard colours, 10 a colour of the user's own),
 * what new pattern windows show, and the page of new documents.
 *
 * OK always stores the display options and the page, so the file is written even when nothing
 * else changed; the fonts, sizes and colours are stored only when one of them changed.
 *
 * Owns the dialog's pop-up table and its two colour menus while it runs.
 */
#ifndef VESTAMO_SHELL_PREFSDIALOGS_DISPLAYPREFS_H
#define VESTAMO_SHELL_PREFSDIALOGS_DISPLAYPREFS_H

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"

enum {
  kDisplayPrefsDialogId = 433,
  kPieceColorMenuId = 140,
  kBackColorMenuId = 141,
  kMenuTextList = 1002,
  kNoPieceColorText = 66,  /* string list 1002 */
  kNoBackColorText = 67,
  kFontDefaultsList = 1010,
  kOwnColorEntry = 10,
  kMsgNotPositive = 110    /* string list 1006 */
};

void doDisplayPrefsDialog(void);
void displayPrefsItems(DialogPtr dialog);
Boolean displayPrefsFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
int setupDisplayPrefs(DialogPtr dialog);   /* 0 when a menu cannot be made */
void resetDisplayFonts(DialogPtr dialog);
int applyDisplayPrefs(DialogPtr dialog);   /* 1 stored, 0 after a beep */
/* The colour pop-ups' state: choice (index + 2) and colour of the user's own entry. */
void displayColorChoice(short which, short *choice, RGBColor *colour);  /* which 1 or 2 */
void setDisplayColorChoice(DialogPtr dialog, short which, short choice, RGBColor colour);
/* The menus and the pop-up table made by setupDisplayPrefs. */
void disposeDisplayPrefs(void);

#endif
