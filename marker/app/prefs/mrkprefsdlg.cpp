/*
 * mrkprefsdlg.cpp: running one preference page around a fresh record (see mrkprefsdlg.h).
 */
#include "marker/app/prefs/mrkprefsdlg.h"

#include "marker/app/prefs/mrkprefs.h"
#include "shell/prefsdialogs/prefsdialogs.h"

// Runs one preference page on its own record, from creating it to disposing of it; the page
// answers through gPrefsChanged, and only the value 1 leads to saving and applying.
MrkPrefsPageProcPtr gMrkPrefsPages[kMrkPrefsPageCount] = {};
void (*gMrkPrefsFontsChangedHook)(void) = nullptr;
void (*gMrkPrefsRenumberHook)(void) = nullptr;
long gMrkPrefsMissingPages = 0;

void doMrkPrefsDialog(short page) {
  if (page < kMrkPrefsPagePicture || page > kMrkPrefsPageFonts || page == 0) return;
  setMrkPrefsH(newMrkPrefs());
  if (!mrkPrefsH()) return;
  int16_t numberAcross = gNumberAcrossSizes;
  int16_t letters = gLetterNumbers;
  gPrefsChanged = 0;
  // Pages -2 to 6 map to entries 0 to 8; entry 2 would be page 0, which is refused above.
  MrkPrefsPageProcPtr run = gMrkPrefsPages[page + 2];
  if (run) run();
  else gMrkPrefsMissingPages++;
  if (gPrefsChanged == 1) {
    savePrefsFile();
    applyMrkPrefs();
    if (page == kMrkPrefsPageFonts) {
      if (gMrkPrefsFontsChangedHook) gMrkPrefsFontsChangedHook();
    } else if (gNumberAcrossSizes != numberAcross || gLetterNumbers != letters) {
      if (gMrkPrefsRenumberHook) gMrkPrefsRenumberHook();
    }
  }
  disposeMrkPrefs();
}
