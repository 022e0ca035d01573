/*
 * sound.cpp: the alert beep, counted and handed to the display backend to sound (see sound.h).
 */
#include "platform/toolbox/sound.h"

#include "platform/toolbox/backend.h"

namespace {

long gnBeep = 0;  /* beeps so far */

} // namespace

void SysBeep(short duration) {
  gnBeep++;
  displayBackend()->xBeep(duration);
}

long tbSoundBeepCount(void) { return gnBeep; }
