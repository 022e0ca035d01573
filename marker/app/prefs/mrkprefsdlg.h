/*
 * mrkprefsdlg.h: running one of the marker's preference pages. A page edits a fresh record in
 * gPrefsH; when the user confirmed a change (the page sets gPrefsChanged) the file is written
 * and the record applied to the settings. Then a fonts page refreshes what shows the fonts,
 * and any other page renumbers the open marker when its numbering settings changed.
 *
 * The pages are installed into gMrkPrefsPages by the preference pages; until then an entry is
 * nil and its page shows nothing and stores nothing. What follows a confirmed change goes
 * through the two hooks below, installed by the marker's windows (default: nothing to redo).
 */
#ifndef VESTAMO_MARKER_APP_PREFS_MRKPREFSDLG_H
#define VESTAMO_MARKER_APP_PREFS_MRKPREFSDLG_H

#include <stdint.h>

enum {
  kMrkPrefsPagePicture = -2,
  kMrkPrefsPageCutFiles = -1,
  kMrkPrefsPageGeneral = 1,
  kMrkPrefsPageUnits = 2,
  kMrkPrefsPagePlot = 3,
  kMrkPrefsPageDbServer = 4,
  kMrkPrefsPageCosting = 5,
  kMrkPrefsPageFonts = 6,
  kMrkPrefsPageCount = 9  /* entries of gMrkPrefsPages: page + 2 */
};

typedef void (*MrkPrefsPageProcPtr)(void);

/* gPrefsChanged (prefsdialogs.h) is set by a page whose confirmation stored something. */
/* Page p runs as gMrkPrefsPages[p + 2]; nil: not available yet. */
extern MrkPrefsPageProcPtr gMrkPrefsPages[kMrkPrefsPageCount];
/* After a confirmed fonts page: reload the status strip labels, redraw every window. */
extern void (*gMrkPrefsFontsChangedHook)(void);
/* After another confirmed page changed the numbering: renumber and redraw the open marker. */
extern void (*gMrkPrefsRenumberHook)(void);

/* Counts of pages asked for that nothing is installed for yet. */
extern long gMrkPrefsMissingPages;

void doMrkPrefsDialog(short page);

#endif
