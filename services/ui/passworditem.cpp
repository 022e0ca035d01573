/*
 * passworditem.cpp: password items (see passworditem.h).
 *
 * Leaves drawing, focus and the caret to the dialog manager's edit-text item.
 */
#include "services/ui/passworditem.h"

#include <string.h>

#include "services/ui/dialogrunner.h"

namespace {

// Keeps a secret in the caller's buffer while its edit-text item shows bullets. passwordItemAttach
// ties dialog, item and buffer together in gItems; passwordItemFilter finds the entry by the
// focused item, edits the buffer at the item's selection and has showBullets rewrite the item and
// place the caret. One bullet stands for one byte, so a selection offset is also a buffer offset.
// The buffer must stay valid until passwordItemDetachAll.
struct PasswordItemRec {
  DialogPtr dialog;          /* nil: the entry is free */
  short item;                /* the edit-text item */
  char *zSecret;             /* the caller's buffer */
  size_t nSize;              /* its size, NUL included */
};

PasswordItemRec gItems[kMaxPasswordItems];

PasswordItemRec *findItem(DialogPtr dialog, short item) {
  for (PasswordItemRec &r : gItems)
    if (r.dialog == dialog && r.item == item) return &r;
  return nullptr;
}

void showBullets(PasswordItemRec *r, short caret) {
  Str255 zBullets;
  size_t n = strlen(r->zSecret);
  if (n > 255) n = 255;
  zBullets[0] = (unsigned char)n;
  memset(zBullets + 1, kPasswordBullet, n);
  SetDialogItemText(r->dialog, r->item, zBullets);
  SelectDialogItemText(r->dialog, r->item, caret, caret);
}

}  // namespace

void passwordItemAttach(DialogPtr dialog, short item, char *secret, size_t size) {
  PasswordItemRec *r = findItem(dialog, item);
  // An item attached before reuses its entry; a new one takes the first free entry, and with none
  // free nothing is attached.
  for (size_t i = 0; !r && i < kMaxPasswordItems; i++)
    if (!gItems[i].dialog) r = &gItems[i];
  if (!r || !secret || size < 2) return;
  *r = PasswordItemRec{dialog, item, secret, size};
  Str255 zBullets;
  // The search stops at size - 1 and a NUL is written there if none came sooner, so later strlen
  // calls end inside the buffer.
  size_t n = strnlen(secret, size - 1);
  secret[n] = 0;
  if (n > 255) n = 255;
  zBullets[0] = (unsigned char)n;
  memset(zBullets + 1, kPasswordBullet, n);
  SetDialogItemText(dialog, item, zBullets);
}

void passwordItemDetachAll(DialogPtr dialog) {
  for (PasswordItemRec &r : gItems)
    if (r.dialog == dialog) r = PasswordItemRec{nullptr, 0, nullptr, 0};
}

Boolean passwordItemFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what != keyDown && event->what != autoKey) return alertFilter(dialog, event, itemHit);
  PasswordItemRec *r = findItem(dialog, GetDialogKeyboardFocusItem(dialog));
  if (!r) return alertFilter(dialog, event, itemHit);
  unsigned char ch = (unsigned char)(event->message & charCodeMask);
  /* Return, Enter, Escape, Tab and the arrows keep their meaning in the dialog. */
  bool bDialogKey = ch == 0x0D || ch == 0x03 || ch == 0x1B || ch == 0x09 || (ch >= 0x1C && ch <= 0x1F);
  if (bDialogKey) return alertFilter(dialog, event, itemHit);
  if (event->modifiers & cmdKey) {   /* no copy, cut or paste of a secret */
    *itemHit = r->item;
    return 1;
  }
  short iStart = 0, iEnd = 0;
  GetDialogItemSelection(dialog, r->item, &iStart, &iEnd);
  size_t n = strlen(r->zSecret);
  size_t s = iStart < 0 ? 0 : (size_t)iStart, e = iEnd < 0 ? 0 : (size_t)iEnd;
  // The offsets are unsigned, so they are held to s <= e <= n; otherwise n - e and e - s below
  // would wrap.
  if (s > n) s = n;
  if (e > n) e = n;
  if (e < s) e = s;
  if (ch == 0x08 || ch == 0x7F) {
    // Without a selection the range grows by one character. In "abcd" with the caret at 2,
    // backspace removes "b" and forward delete removes "c"; at the outer edge nothing goes.
    if (s == e) {
      if (ch == 0x08 && s > 0) s--;
      else if (ch == 0x7F && e < n) e++;
    }
    memmove(r->zSecret + s, r->zSecret + e, n - e + 1);
  } else if (ch >= 0x20) {
    // The new length must leave a byte for the NUL: with nSize 9, eight characters fit. Selected
    // characters are subtracted first, so a full buffer still accepts a replacement.
    if (n - (e - s) + 1 >= r->nSize || n - (e - s) + 1 > 255) {  /* full: the key is dropped */
      *itemHit = r->item;
      return 1;
    }
    memmove(r->zSecret + s + 1, r->zSecret + e, n - e + 1);
    r->zSecret[s] = (char)ch;
    s++;
  } else {
    return alertFilter(dialog, event, itemHit);
  }
  showBullets(r, (short)s);
  *itemHit = r->item;
  return 1;
}
