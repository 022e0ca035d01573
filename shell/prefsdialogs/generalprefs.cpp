/*
 * generalprefs.cpp: the general preferences dialog (see generalprefs.h).
 */
#include "shell/prefsdialogs/generalprefs.h"

#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "shell/prefsfile/prefsrec.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/popupitems.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/views/screenbounds.h"

namespace {

// Runs the general preferences dialog: setupGeneralPrefs shows the record, generalPrefsItems keeps
// the radio groups consistent, and applyGeneralPrefs checks and stores everything at once on OK.
// Lengths are converted on the way in by the record's unit system and on the way out by the radio
// then selected. gaFontPopup carries the font choice from buildFontMenu to applyGeneralPrefs, so
// the pop-ups may be disposed only after the loop has ended.
PopupItemRec gaFontPopup[2];

const short kUnitRadios[] = {6, 7};
// Item 18 is the vertical grain and 19 the horizontal one, the reverse of the order of the
// constants.
const short kGrainRadios[] = {18, 19};
const short kNewPatRadios[] = {47, 48};
const short kRuleRadios[] = {50, 51};
const short kOptionARadios[] = {56, 58};
const short kOptionBRadios[] = {60, 61};
const short kFrames[] = {37, 38, 39, 40, 41, 64};

// Only the labels change. Numbers already typed stay as they are and are read in the new unit on
// OK, so 2 cm becomes 2 inches.
void showUnitLabels(DialogPtr dialog, bool metric) {
  setItemIndString(dialog, 9, kPromptStrList, metric ? 2 : 4);
  setItemIndString(dialog, 46, kPromptStrList, metric ? 2 : 4);
  setItemIndString(dialog, 65, kPromptStrList, metric ? kUnitTextMm : 4);
}

/* The item's number (1), or 0 after a beep. */
int readNumber(DialogPtr dialog, short item, double *value) {
  Str255 text;
  getItemText(dialog, item, text);
  if (!isRealText(text)) {
    prefsBeep();
    return 0;
  }
  textToReal(text, value);
  return 1;
}

// Lets a failed check beep and report failure in one return statement.
int refuse(void) {
  prefsBeep();
  return 0;
}

}  // namespace

void doGeneralPrefsDialog(void) { runModalDialog(kGeneralPrefsDialogId, generalPrefsItems); }

Boolean generalPrefsFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  return prefsPopupFilter(dialog, event, itemHit);
}

int buildFontMenu(DialogPtr dialog) {
  const PrefsRec *r = *prefsH();
  /* A style never filled in yet stands for the default font and size. */
  short font = r->textStyle.size ? r->textStyle.font : (short)r->textFont;
  // Tests the size field just as the font does, so that font and size come from the same source,
  // either the style or the plain defaults.
  short size = r->textStyle.size ? r->textStyle.size : (short)r->textSize;
  MenuHandle menu = newFontMenu(font);
  if (!menu) return 0;
  gaFontPopup[0] = PopupItemRec{27, kFontMenuId, menu, fontMenuEntryOf(menu, font)};
  gaFontPopup[1] = PopupItemRec{0, 0, nullptr, 0};
  setItemLong(dialog, 4, size);
  // Check boxes 30 to 32 show the style bits 1, 2 and 4; applyGeneralPrefs puts them together
  // again.
  setCtlItemValue(dialog, 30, (r->textStyle.face & 1) ? 1 : 0);
  setCtlItemValue(dialog, 31, (r->textStyle.face & 2) ? 1 : 0);
  setCtlItemValue(dialog, 32, (r->textStyle.face & 4) ? 1 : 0);
  setupPopupItems(dialog, gaFontPopup);
  return 1;
}

int setupGeneralPrefs(DialogPtr dialog) {
  const PrefsRec *r = *prefsH();
  // Any stored value other than the imperial one is shown as metric.
  bool metric = r->unitSystem != kUnitsImperial;
  double f = metric ? 1.0 : 1.0 / 2.54;
  setItemReal(dialog, 3, realToText1, r->hitTolerance * f);
  // The step is stored in millimetres: 25.4 shows as 25.4 / 10 / 2.54 = 1 inch. The two tolerances
  // are in centimetres and need only the factor f.
  setItemReal(dialog, 34, realToText1, metric ? r->arrowKeyStep : r->arrowKeyStep / 10.0 / 2.54);
  // Stored in seconds and shown in minutes: 600 shows as 10.
  setItemReal(dialog, 43, realToText1, r->autosaveSeconds / 60.0);
  setItemReal(dialog, 45, realToText1, r->secondTolerance * f);
  Str255 article;
  CopyCStringToPascal(r->articleText ? r->articleText : "", article);
  setItemText(dialog, 5, article);
  setRadioGroup(dialog, metric ? 6 : 7, 2, kUnitRadios);
  showUnitLabels(dialog, metric);
  HideDialogItem(dialog, 16);
  setRadioGroup(dialog, r->newDocMode == kGrainHorizontal ? 19 : 18, 2, kGrainRadios);
  setRadioGroup(dialog, r->newPatOption ? 47 : 48, 2, kNewPatRadios);
  setRadioGroup(dialog, r->gradeRuleMode ? 51 : 50, 2, kRuleRadios);
  setRadioGroup(dialog, gGradingOptionA ? 58 : 56, 2, kOptionARadios);
  setRadioGroup(dialog, gGradingOptionB ? 61 : 60, 2, kOptionBRadios);
  setCtlItemValue(dialog, 62, gGradingOptionC ? 1 : 0);
  setCtlItemValue(dialog, 36, gToolOption ? 1 : 0);
  setCtlItemValue(dialog, 35, r->autoScroll ? 1 : 0);
  setCtlItemValue(dialog, 63, r->fileOption ? 1 : 0);
  frameUserItems(dialog, kFrames, 6);
  // Failing here is harmless to the screen, as generalPrefsItems shows the window only after setup
  // succeeds.
  if (!buildFontMenu(dialog)) return 0;
  SelectDialogItemText(dialog, 3, 0, 32767);
  return 1;
}

void generalPrefsItems(DialogPtr dialog) {
  if (!setupGeneralPrefs(dialog)) return;
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(generalPrefsFilter, &item);
    if (item == 1) {
      if (applyGeneralPrefs(dialog)) {
        // Set only once the whole record is stored; a refused OK stays in the loop and leaves the
        // flag alone.
        gPrefsChanged = 1;
        break;
      }
    } else if (item == 2 || item == 0) {
      gPrefsChanged = 0;
      break;
    } else if (item == 6 || item == 7) {
      setRadioGroup(dialog, item, 2, kUnitRadios);
      showUnitLabels(dialog, item == 6);
    } else if (item == 18 || item == 19) {
      setRadioGroup(dialog, item, 2, kGrainRadios);
    } else if (item == 47 || item == 48) {
      setRadioGroup(dialog, item, 2, kNewPatRadios);
    } else if (item == 50 || item == 51) {
      setRadioGroup(dialog, item, 2, kRuleRadios);
    } else if (item >= 56 && item <= 59) {
      // Items 57 and 59 act for their radios: a click on 57 selects 56, and one on 59 selects 58.
      setRadioGroup(dialog, item <= 57 ? 56 : 58, 2, kOptionARadios);
    } else if (item == 60 || item == 61) {
      setRadioGroup(dialog, item, 2, kOptionBRadios);
    }
    /* Check boxes are turned over by the dialog manager before they are reported. */
  }
  disposePopupItems();
}

int applyGeneralPrefs(DialogPtr dialog) {
  // The radio counts here, not the record, because the units may have been switched while the
  // dialog was open.
  bool metric = isCtlItemOn(dialog, 6);
  double size = 0, hit = 0, step = 0, second = 0, minutes = 0;
  if (!readNumber(dialog, 4, &size)) return 0;
  // A result of 0 means the size cannot be used.
  int32_t roundedSize = roundedTextSize(size);
  if (!roundedSize) return refuse();
  if (!readNumber(dialog, 3, &hit)) return 0;
  // Converted before the range check, so the limits are centimetres in both systems: 20 inches
  // become 50.8 and are refused.
  if (!metric) hit *= 2.54;
  if (hit < 0.05 || hit > 50) return refuse();
  if (!readNumber(dialog, 34, &step)) return 0;
  // Back to millimetres before the check: 1 inch gives 25.4, while 4 inches give 101.6, over the
  // limit of 100.
  if (!metric) step = step * 10.0 * 2.54;
  if (step < 0.01 || step > 100) return refuse();
  if (!readNumber(dialog, 45, &second)) return 0;
  if (!metric) second *= 2.54;
  if (!readNumber(dialog, 43, &minutes)) return 0;
  if (minutes * 60.0 > 2147483647.0) return refuse();  /* more seconds than the setting holds */
  Str255 article;
  getItemText(dialog, 5, article);
  if (article[0] == 0) return refuse();
  // The copy is the last step that can fail. From here on nothing returns early, so it cannot be
  // lost and the record is never left half written.
  char *articleCopy = newCStrFromPStr(article);
  if (!articleCopy) return refuse();

  PrefsRec *r = *prefsH();
  r->unitSystem = metric ? kUnitsMetric : kUnitsImperial;
  r->newDocMode = isCtlItemOn(dialog, 19) ? kGrainHorizontal : kGrainVertical;
  r->hitTolerance = hit;
  r->arrowKeyStep = step;
  r->autoScroll = isCtlItemOn(dialog, 35) ? 1 : 0;
  r->fileOption = isCtlItemOn(dialog, 63) ? 1 : 0;
  r->secondTolerance = second;
  r->newPatOption = isCtlItemOn(dialog, 47) ? 1 : 0;
  // Less than 0.0001 minutes, negative numbers included, stores 0, which means no automatic
  // saving; 0.5 stores 30 seconds.
  r->autosaveSeconds = minutes < 0.0001 ? 0 : roundHalfAway(minutes * 60.0);
  r->gradeRuleMode = isCtlItemOn(dialog, 51) ? 1 : 0;
  r->gradingOptionA = isCtlItemOn(dialog, 56) ? 0 : 1;
  r->gradingOptionB = isCtlItemOn(dialog, 60) ? 0 : 1;
  r->gradingOptionC = isCtlItemOn(dialog, 62) ? 1 : 0;
  r->toolOption = isCtlItemOn(dialog, 36) ? 1 : 0;
  short font = fontOfMenuEntry(gaFontPopup[0].menu, gaFontPopup[0].choice);
  // Font and size go both to the plain defaults and to the style, so buildFontMenu finds the same
  // values whichever it reads.
  r->textFont = font;
  r->textStyle.font = font;
  r->textSize = (int32_t)roundedSize;
  r->textStyle.size = (int16_t)roundedSize;
  // Clears just the three bits that have check boxes; other style bits in the record survive.
  uint8_t face = (uint8_t)(r->textStyle.face & ~7);
  if (isCtlItemOn(dialog, 30)) face |= 1;
  if (isCtlItemOn(dialog, 31)) face |= 2;
  if (isCtlItemOn(dialog, 32)) face |= 4;
  r->textStyle.face = face;
  // The record owns its article text: the old one is freed before the new copy takes its place.
  if (r->articleText) DisposePtr(r->articleText);
  r->articleText = articleCopy;
  return 1;
}
