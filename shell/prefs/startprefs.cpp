/*
 * startprefs.cpp: provisional start and quit steps of the preferences (see startprefs.h).
 */
#include "shell/prefs/startprefs.h"

int32_t gAutosaveInterval = 600;
long gPrefsLoadCount = 0;
long gPrefsSaveCount = 0;

void loadPrefsAtStart(void) { gPrefsLoadCount++; }

void savePrefsAtQuit(void) { gPrefsSaveCount++; }
