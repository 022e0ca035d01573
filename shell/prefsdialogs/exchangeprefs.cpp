/*
 * exchangeprefs.cpp: the exchange options dialog (see exchangeprefs.h).
 */
#include "shell/prefsdialogs/exchangeprefs.h"

#include <string.h>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/prefs/prefsglobals.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "shell/prefsfile/prefsrec.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"

namespace {

/* The check box of each exchange flag, in record order. */
const short kFlagItems[8] = {5, 6, 30, 14, 18, 15, 16, 17};
// The stored choice is the item number less 7: item 8 is choice 1 and item 11 is choice 4.
const short kChoiceRadios[] = {8, 9, 10, 11};
// In both pairs the first radio stands for 1 and the second for 0, so storing looks only at the
// first.
const short kPair21[] = {21, 22};
const short kPair26[] = {26, 27};
const short kFrames[] = {4, 13, 25};
/* gImportSewLines 0, 1, 2: sew lines not read, internal lines, the outline. */
const short kSewLineRadios[] = {32, 33, 34};

// A null text shows as an empty item.
void setText(DialogPtr dialog, short item, const char *z) {
  Str255 text;
  CopyCStringToPascal(z ? z : "", text);
  setItemText(dialog, item, text);
}

// Raises gPrefsChanged only on a real difference and never clears it, so one changed field among
// many is enough to mark the record.
void storeByte(uint8_t *field, uint8_t value) {
  if (*field == value) return;
  *field = value;
  gPrefsChanged = 1;
}

void storeText(DialogPtr dialog, short item, char **field) {
  Str255 text;
  getItemText(dialog, item, text);
  char z[256];
  CopyPascalStringToC(text, z);
  if (*field && strcmp(*field, z) == 0) return;
  // The copy is made before the old text is freed; without memory the field keeps its old text and
  // the record is not marked.
  char *copy = newCStrCopy(z);
  if (!copy) return;
  if (*field) DisposePtr(*field);
  *field = copy;
  gPrefsChanged = 1;
}

}  // namespace

void doExchangePrefsDialog(void) { runModalDialog(kExchangePrefsDialogId, exchangePrefsItems); }

void setupExchangePrefs(DialogPtr dialog) {
  const PrefsRec *r = *prefsH();
  // Each radio is set on its own, so a stored value outside 1 to 4 leaves all four off, and
  // applyExchangePrefs then keeps that value.
  for (short i = 0; i < 4; i++) setCtlItemValue(dialog, kChoiceRadios[i], r->xchChoice == i + 1 ? 1 : 0);
  for (int i = 0; i < 8; i++) setCtlItemValue(dialog, kFlagItems[i], r->xchFlags[i] ? 1 : 0);
  setText(dialog, 20, r->xchText20);
  setText(dialog, 23, r->xchText23);
  setText(dialog, 28, r->xchText28);
  setRadioGroup(dialog, gXchChoice21 ? 21 : 22, 2, kPair21);
  setRadioGroup(dialog, gXchChoice26 ? 26 : 27, 2, kPair26);
  setCtlItemValue(dialog, 29, r->xchCheck29 ? 1 : 0);
  // Flag 5 belongs to item 15, which governs whether item 16 can be clicked; exchangePrefsItems
  // repeats this after each click on 15.
  enableCtlItem(dialog, 16, r->xchFlags[5] ? 1 : 0);
  for (short i = 0; i < 3; i++) setCtlItemValue(dialog, kSewLineRadios[i], r->importSewLines == i ? 1 : 0);
}

// Clicks change only the controls. Leaving by item 2 or 0 therefore needs no undoing, and
// gPrefsChanged stays as it was.
void exchangePrefsItems(DialogPtr dialog) {
  setupExchangePrefs(dialog);
  frameUserItems(dialog, kFrames, 3);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == 1) {
      applyExchangePrefs(dialog);
      return;
    }
    if (item == 2 || item == 0) return;
    if (item == 15) {
      /* Item 16 keeps its value while dimmed; it is stored as it stands. */
      enableCtlItem(dialog, 16, isCtlItemOn(dialog, 15));
    } else if (item >= 8 && item <= 11) {
      setRadioGroup(dialog, item, 4, kChoiceRadios);
    } else if (item == 21 || item == 22) {
      setRadioGroup(dialog, item, 2, kPair21);
    } else if (item == 26 || item == 27) {
      setRadioGroup(dialog, item, 2, kPair26);
    } else if (item >= 32 && item <= 34) {
      setRadioGroup(dialog, item, 3, kSewLineRadios);
    }
    /* The other check boxes are turned over by the dialog manager. */
  }
}

// No input is refused, so the result is 1 whatever was typed. Each field goes through storeByte or
// storeText, which decide whether it counts as changed.
int applyExchangePrefs(DialogPtr dialog) {
  PrefsRec *r = *prefsH();
  short on = getRadioGroupItem(dialog, 4, kChoiceRadios);
  /* With none of the four on the stored choice stays, whatever it is. */
  if (on > 0) storeByte(&r->xchChoice, (uint8_t)(on - 7));
  for (int i = 0; i < 8; i++) storeByte(&r->xchFlags[i], isCtlItemOn(dialog, kFlagItems[i]) ? 1 : 0);
  storeText(dialog, 20, &r->xchText20);
  storeText(dialog, 23, &r->xchText23);
  storeText(dialog, 28, &r->xchText28);
  storeByte(&r->xchChoice21, isCtlItemOn(dialog, 21) ? 1 : 0);
  storeByte(&r->xchChoice26, isCtlItemOn(dialog, 26) ? 1 : 0);
  storeByte(&r->xchCheck29, isCtlItemOn(dialog, 29) ? 1 : 0);
  const short sew = getRadioGroupItem(dialog, 3, kSewLineRadios);
  // The radios are numbered in a row, so the distance from the first is the value: item 33 gives
  // 33 - 32 = 1, internal lines.
  if (sew > 0) storeByte(&r->importSewLines, (uint8_t)(sew - kSewLineRadios[0]));
  return 1;
}
