/*
 * prefsdialogs.cpp: provisional preference dialog dispatcher (see prefsdialogs.h).
 */
#include "shell/prefs/prefsdialogs.h"

#include "platform/toolbox/sound.h"

short gPrefsDialogAsked = 0;

void doPrefsDialog(short item) {
  gPrefsDialogAsked = item;
  SysBeep(1);
}
