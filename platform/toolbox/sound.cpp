/*
 * sound.cpp: the alert beep, counted until there is audio output (see sound.h).
 */
#include "platform/toolbox/sound.h"

namespace {

long gnBeep = 0;  /* beeps so far */

} // namespace

void SysBeep(short duration) {
  (void)duration;
  gnBeep++;
}

long tbSoundBeepCount(void) { return gnBeep; }
