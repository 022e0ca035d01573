/*
 * displayflags.h: program-wide display switches of the Display menu.
 *
 * Provisional: only gShowPathInTitles so far, which the file layer reads to build window
 * titles; the Display menu's commands will own it with the other switches.
 */
#ifndef VESTAMO_SHELL_PREFS_DISPLAYFLAGS_H
#define VESTAMO_SHELL_PREFS_DISPLAYFLAGS_H

extern unsigned char gShowPathInTitles;  /* nonzero: window titles show the file's full path */

#endif
