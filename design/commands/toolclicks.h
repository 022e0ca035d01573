/*
 * toolclicks.h: waiting, inside a command, for the next click of the user in the current
 * pattern window (the second and later picks of the multi-click commands).
 *
 * The wait passes menu choices, command keys and the help key on to their handlers (the
 * tools' wait of shell/help) and ends without a click when the user types Escape or when no
 * input can come any more (a scripted or headless run at its end), so no command hangs.
 *
 * Owns nextModelClick.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_TOOLCLICKS_H
#define VESTAMO_DESIGN_COMMANDS_TOOLCLICKS_H

#include "geometry/dpoint.h"

/* 1 with the model point of the next click; 0 after Escape or at the end of the input. */
int nextModelClick(DPoint *pt);

#endif
