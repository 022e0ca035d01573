/*
 * startprefs.h: the preferences loaded at start and saved at quit, and the automatic-save
 * interval that idle work reads.
 *
 * The toolbox set-up calls loadPrefsAtStart and the quit sequence savePrefsAtQuit. The program
 * that keeps a preferences file installs its own steps (design installs those of
 * shell/prefsfile at start-up); without them the program keeps its built-in defaults and
 * writes nothing. Each call is counted so that start-up and quit can be seen to reach them.
 *
 * Owns gAutosaveInterval, the two hooks and the two counts.
 */
#ifndef VESTAMO_SERVICES_PREFS_STARTPREFS_H
#define VESTAMO_SERVICES_PREFS_STARTPREFS_H

#include <stdint.h>

extern int32_t gAutosaveInterval;   /* seconds between automatic saves; 0 or less: none. 600 */

void loadPrefsAtStart(void);
void savePrefsAtQuit(void);

extern void (*gLoadPrefsAtStartHook)(void);  /* nil: the built-in defaults stay */
extern void (*gSavePrefsAtQuitHook)(void);   /* nil: nothing is written */

extern long gPrefsLoadCount;        /* calls of loadPrefsAtStart */
extern long gPrefsSaveCount;        /* calls of savePrefsAtQuit */

#endif
