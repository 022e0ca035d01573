/*
 * alignchoice.cpp: the alignment choice dialog (see alignchoice.h).
 */
#include "marker/model/alignchoice.h"

#include "platform/toolbox/cursors.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"

// Holds the dialog item number of the chosen radio button, so it can go straight to setRadioGroup;
// any negative value counts as no choice yet.
int32_t gAlignChoice = -1;

void defaultShowDialogWithDefault(DialogPtr dialog) {
  // Clicks still queued from before the dialog appeared are dropped, so they can't press one of
  // its buttons.
  FlushEvents(mDownMask | mUpMask, 0);
  ShowWindow(dialog);
  outlineDefaultButton(dialog);
  InitCursor();
}

void (*gShowDialogWithDefault)(DialogPtr dialog) = defaultShowDialogWithDefault;

namespace {

// The range test in alignChoiceDialogProc relies on these items being consecutive, 4 to 9.
const short kChoiceItems[] = {kAlignLeft,   kAlignRight,   kAlignTop,
                              kAlignBottom, kAlignCentres, kAlignNoShift};
constexpr short kChoiceCount = sizeof kChoiceItems / sizeof kChoiceItems[0];

}  // namespace

void showAlignChoice(DialogPtr dialog) {
  setRadioGroup(dialog, (short)gAlignChoice, kChoiceCount, kChoiceItems);
}

void initAlignChoice(DialogPtr dialog) {
  if (gAlignChoice < 0) gAlignChoice = kAlignCentres;
  showAlignChoice(dialog);
}

short alignChoiceDialogProc(DialogPtr dialog) {
  initAlignChoice(dialog);
  // Taken after initAlignChoice, so cancelling the very first run leaves kAlignCentres, not -1.
  const int32_t start = gAlignChoice;
  gShowDialogWithDefault(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == kAlignItemOK) return item;
    if (item == kAlignItemCancel) {
      gAlignChoice = start;
      return item;
    }
    // Other items change nothing and the loop waits for the next one; only OK or Cancel ends it.
    if (item >= kAlignLeft && item <= kAlignNoShift) {
      gAlignChoice = item;
      showAlignChoice(dialog);
    }
  }
}

int runAlignChoiceDialog(void) {
  /* A resource file without the template refuses the command instead of stopping. */
  if (!GetResource(FOUR_CC('D', 'L', 'O', 'G'), kAlignChoiceDialogId)) {
    internalMessageC("The alignment dialog is missing from the resource file.");
    return 0;
  }
  // Any result other than OK, not just Cancel, gives 0.
  return runDialogWithProc(kAlignChoiceDialogId, alignChoiceDialogProc) == kAlignItemOK;
}
