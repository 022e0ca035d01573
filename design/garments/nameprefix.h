/*
 * nameprefix.h: a common prefix put in front of, or taken from, the names of all patterns of
 * the current garment (Garment menu item 10, dialog 450).
 *
 * Each pattern is renamed in its own document, which is then marked changed, loses its undo
 * list and is saved where the garment's location rule allows (garmentinfo.h); the articles
 * and their rows follow. Only patterns whose names really change are touched: an empty prefix
 * is refused in the dialog, and a pattern whose name does not begin with the prefix keeps it.
 *
 * Owns the prefix and the mode, kept between uses (not stored).
 */
#ifndef VESTAMO_DESIGN_GARMENTS_NAMEPREFIX_H
#define VESTAMO_DESIGN_GARMENTS_NAMEPREFIX_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"

enum { kNamePrefixDialogId = 450 };
enum { kPrefixItemOK = 1, kPrefixItemCancel = 2, kPrefixItemRemove = 3, kPrefixItemAdd = 4,
       kPrefixItemText = 6, kPrefixItemLine = 8 };

extern Str255 gPatNamePrefix;       /* empty at first */
extern uint8_t gPatNamePrefixAdd;   /* 1 add, 0 remove (the first mode) */

/* The dialog's item procedure for runModalDialog; gPatNamePrefixOK tells whether OK ended it. */
void renameArticlePatsDialogProc(DialogPtr dialog);
extern uint8_t gPatNamePrefixOK;
/* The command: 1 when a pattern got a new name and its document was saved (the menu handler
   then saves the garment file), else 0. */
int doRenameArticlePats(void);
/* The walk after the dialog, with the prefix and mode given; the number of patterns renamed. */
int renameArticlePats(const char *prefix, int add);

#endif
