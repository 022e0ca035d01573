/*
 * startprefs.cpp: the start and quit steps of the preferences (see startprefs.h).
 */
#include "services/prefs/startprefs.h"

int32_t gAutosaveInterval = 600;
long gPrefsLoadCount = 0;
long gPrefsSaveCount = 0;
void (*gLoadPrefsAtStartHook)(void) = nullptr;
void (*gSavePrefsAtQuitHook)(void) = nullptr;

void loadPrefsAtStart(void) {
  gPrefsLoadCount++;
  if (gLoadPrefsAtStartHook) gLoadPrefsAtStartHook();
}

void savePrefsAtQuit(void) {
  gPrefsSaveCount++;
  if (gSavePrefsAtQuitHook) gSavePrefsAtQuitHook();
}
