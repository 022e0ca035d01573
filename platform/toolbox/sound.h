/*
 * sound.h: the alert beep of the toolbox layer.
 *
 * Every beep is counted, so that tests can see that the program beeped where it should, and
 * handed to the display backend, which sounds it where there is audio (the SDL backend, when
 * an audio device opens) and stays silent otherwise.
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
