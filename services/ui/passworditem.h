/*
 * passworditem.h: edit-text items of a dialog that take a secret: each typed character shows
 * as a bullet, the characters themselves go only into the caller's buffer.
 *
 * The item stays an ordinary edit-text item of the template; passwordItemFilter takes the keys
 * that reach it while it has the focus (characters, backspace and forward delete, with the
 * selection replaced as in any text item) and leaves every other event to alertFilter. Copying,
 * cutting and pasting are refused in it, so the secret never reaches the clipboard. The item's
 * own text only ever holds bullets.
 *
 * Owns the table of attached items (kMaxPasswordItems, one dialog at a time).
 */
#ifndef VESTAMO_SERVICES_UI_PASSWORDITEM_H
#define VESTAMO_SERVICES_UI_PASSWORDITEM_H

#include <stddef.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"

enum {
  kMaxPasswordItems = 4,
  kPasswordBullet = 0xA5    /* the bullet of the program's character set */
};

/* Makes item of dialog a password item whose secret (a C string, size bytes with its NUL) is
   secret; the item shows one bullet per character of what secret already holds. */
void passwordItemAttach(DialogPtr dialog, short item, char *secret, size_t size);
/* Forgets the dialog's password items (before it is disposed). */
void passwordItemDetachAll(DialogPtr dialog);
/* The modal filter of a dialog with password items (see above). */
Boolean passwordItemFilter(DialogPtr dialog, EventRecord *event, short *itemHit);

#endif
