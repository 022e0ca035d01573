/*
 * startprefs.h: the preferences loaded at start and saved at quit, and the automatic-save
 * interval that idle work reads.
 *
 * PROVISIONAL. The preferences record and file come with the preferences module; until then
 * loadPrefsAtStart keeps the program's defaults (what a first start without a preferences file
 * gives) and savePrefsAtQuit writes nothing, since there is no record to write. Each call is
 * counted so that start-up and quit can be seen to reach them; neither says anything, so a
 * normal start stays silent.
 *
 * Owns gAutosaveInterval and the two counts.
 */
#ifndef VESTAMO_SHELL_PREFS_STARTPREFS_H
#define VESTAMO_SHELL_PREFS_STARTPREFS_H

#include <stdint.h>

extern int32_t gAutosaveInterval;   /* seconds between automatic saves; 0 or less: none. 600 */

void loadPrefsAtStart(void);
void savePrefsAtQuit(void);

extern long gPrefsLoadCount;        /* calls of loadPrefsAtStart */
extern long gPrefsSaveCount;        /* calls of savePrefsAtQuit */

#endif
