/*
 * prefsdialogs.h: the dialogs of the Preferences submenu (menu 22): the dispatcher every one of
 * them goes through, the undo-depth and server-address dialogs, the two default size lists, and
 * what the dialogs share (the beep, the font menu, the framed user items).
 *
 * Every dialog edits the preferences record gPrefsH, never the globals. doPrefsDialog makes the
 * record from the globals, runs the dialog of the item, and when the dialog set gPrefsChanged
 * (the user confirmed a change) writes the preferences file and applies the record; then it
 * disposes of the record. A cancelled dialog leaves the file and the globals as they were.
 *
 * Items of submenu 22: 1 general (generalprefs.h), 2 undo depth, 3 output defaults and devices
 * (outputprefs.h), 4 server address, 5 exchange options (exchangeprefs.h), 6 digitizer settings,
 * 7 and 8 the first and second default size lists, 9 display (displayprefs.h).
 *
 * Owns gPrefsChanged, gPrefsRedraw and the three hooks below.
 */
#ifndef VESTAMO_SHELL_PREFSDIALOGS_PREFSDIALOGS_H
#define VESTAMO_SHELL_PREFSDIALOGS_PREFSDIALOGS_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/menus.h"

enum {
  kUndoDepthDialogId = 439,
  kPromptServerHost = 61,     /* string list 1005 */
  kPromptServerPort = 62,
  kMsgBadServerPort = 251,    /* string list 1006: the port is no number from 1 to 65535 */
  kFontMenuId = 128,
  kPrefsBeepTicks = 10,
  kMaxUndoDepth = 33,
  kMaxGroupFrames = 12,
  kMaxFontMenuEntries = 8
};

extern uint8_t gPrefsChanged;  /* the running dialog's settings were changed and confirmed */
extern uint8_t gPrefsRedraw;   /* the display dialog changed the piece-colour flag */

/* The item of submenu 22; any other number runs no dialog. */
void doPrefsDialog(short item);

void doUndoDepthDialog(void);
void undoDepthItems(DialogPtr dialog);
void doServerDialog(void);
/* Takes the two texts of the server dialog into the record: 1 stored, 0 refused with the
   explanation kMsgBadServerPort (nothing stored). */
int applyServerTexts(ConstStringPtr host, ConstStringPtr port);
/* The same dialog and check over an address and port of any record (marker keeps its own);
   once confirmed, the database login dialog follows (dbEditLogin). */
void askServerAddress(StringPtr host, int32_t *port);
int applyServerTextsTo(ConstStringPtr host, ConstStringPtr port, StringPtr hostDst,
                       int32_t *portDst);
/* list 1 or 2 */
void editDefaultSizes(short list);

/* Asks whether the undo history of every document may be cleared (question 67) and clears it:
   1 when it went through (or there is none), 0 when the user declined. The undo recorder
   installs it; without one there is no history to lose, and the default answers 1. */
extern int (*gConfirmClearUndoHook)(void);
/* The garment size dialog on gCurGarment, mode 1 in preferences mode (a temporary garment
   without patterns), 0 on the current garment: nonzero when the user confirmed. The
   garment commands install it; the default has no dialog, changes nothing and answers 0. */
extern long (*gEditGarmentSizesHook)(int32_t mode);
/* The digitizer settings dialog, which keeps its own settings. The digitizer installs it; the
   default has no dialog and beeps. */
extern void (*gDigitizerSettingsHook)(void);

/* ---- Shared by the dialogs ---- */

void prefsBeep(void);  /* the toolbox beep, 10 ticks: a value was refused */
/* A size typed in a dialog, rounded half away from zero, when that lies in 6 to 128; else 0. */
int32_t roundedTextSize(double v);
/* The fonts the text manager knows by name, as a menu (empty title, id kFontMenuId), each entry
   with the font number GetFNum gives for its name; a current font among none of them gets an
   entry of its own. nil when the menu cannot be made. */
MenuHandle newFontMenu(short current);
short fontMenuEntryOf(MenuHandle menu, short font);  /* the entry of that number, else 1 */
short fontOfMenuEntry(MenuHandle menu, short entry);  /* 0 outside the menu */
/* The user items (at most kMaxGroupFrames) are drawn as 1-pixel frames around their groups;
   they take no clicks, so the items inside them stay usable. */
void frameUserItems(DialogPtr dialog, const short *items, short count);
/* The filter of the dialogs with pop-ups. A mouse-down on a pop-up item of gCurPopupTable is
   taken there (true when it changed the choice); one on a pop-up control (item kind 7) shows its
   menu and reports the item when an entry was chosen (also the one already chosen, so that the
   colour pop-ups can open the chooser again). Everything else goes to the standard key filter. */
Boolean prefsPopupFilter(DialogPtr dialog, EventRecord *event, short *itemHit);

#endif
