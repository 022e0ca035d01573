/*
 * sound.h: the alert beep of the toolbox layer.
 *
 * There is no audio output yet: a beep is counted, so that tests can see that the program beeped
 * where it should. Sounding it through the display backend comes with the SDL backend.
 *
 * This file owns the beep only; the explanations the programs attach to beeps belong to the shell.
 */
#ifndef VESTAMO_TOOLBOX_SOUND_H
#define VESTAMO_TOOLBOX_SOUND_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

void SysBeep(short duration);  /* duration in ticks */

/* Test hook */
long tbSoundBeepCount(void);   /* beeps since the program started */

#ifdef __cplusplus
}
#endif

#endif
