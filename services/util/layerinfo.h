/*
 * layerinfo.h: what the toolbox layer provides, and the version texts of the program.
 *
 * PROVISIONAL, partly: the string utilities and operating-system services modules own these. layerRoutineAvailable asks the
 * layer directly. getVersionInfo reads the version resource ('vers' 1): its short text is the
 * version text and its long text the third string; the hot-fix text is empty until the
 * version information carries one.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_SERVICES_UTIL_LAYERINFO_H
#define VESTAMO_SERVICES_UTIL_LAYERINFO_H

#include "platform/toolbox/types.h"

/* Whether the layer provides a routine of the classic call numbers. A toolbox routine number
   (isToolboxRoutineNumber: bit 0x0800 set) whose low 11 bits are not below the count of toolbox
   routines (numLayerRoutines) stands for the unimplemented routine and is not available. */
Boolean layerRoutineAvailable(unsigned short routineNumber);
int isToolboxRoutineNumber(unsigned short routineNumber);
/* 0x200 when routines 0xAA6E and 0xA86E are the same (both missing or both there), else 0x400. */
int numLayerRoutines(void);

/* The host's version class in gWinVersion: every host this program builds on is recent enough,
   so it is set to the newest class (4), which every check of the version passes. */
extern short gWinVersion;
void checkWindowsVersion(void);

/* Each out may be nil; missing texts are empty. */
void getVersionInfo(StringPtr versionText, StringPtr hotFixText, StringPtr thirdText);

#endif
