/*
 * displayflags.cpp: the Display menu's program-wide switches (see displayflags.h).
 */
#include "shell/menus/displayflags.h"

unsigned char gShowPathInTitles = 0;
