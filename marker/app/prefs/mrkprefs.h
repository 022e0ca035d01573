/*
 * mrkprefs.h: the marker's preference settings that its start-up and idle work read, and the
 * reading of the preferences at start.
 *
 * PROVISIONAL: the preferences record and its file are not written yet. loadMrkPrefs installs
 * the factory settings and reads no file; a later version reads the marker preferences file
 * and replaces them.
 *
 * Owns gAutoSaveSeconds and gMrkPrefsLoadCount; the other settings join them with their file.
 */
#ifndef VESTAMO_MARKER_APP_PREFS_MRKPREFS_H
#define VESTAMO_MARKER_APP_PREFS_MRKPREFS_H

#include <stdint.h>

enum { kMrkFactoryAutoSaveSeconds = 600 };

extern int32_t gAutoSaveSeconds;  /* interval of the automatic save; 0 or less: none */
extern long gMrkPrefsLoadCount;   /* calls of loadMrkPrefs */

void loadMrkPrefs(void);

#endif
