/*
 * mrkprefs.cpp: the factory settings of the marker (see mrkprefs.h).
 */
#include "marker/app/prefs/mrkprefs.h"

int32_t gAutoSaveSeconds = kMrkFactoryAutoSaveSeconds;
long gMrkPrefsLoadCount = 0;

void loadMrkPrefs(void) {
  gMrkPrefsLoadCount++;
  gAutoSaveSeconds = kMrkFactoryAutoSaveSeconds;
}
