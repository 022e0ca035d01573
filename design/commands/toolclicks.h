/*
 * toolclicks.h: waiting, inside a command, for the next click of the user in the current
 * pattern window (the second and later picks of the multi-click commands).
 *
 * The wait passes menu choices, command keys and the help key on to their handlers (the
 * tools' wait of shell/help) and ends without a click when the user types Escape or when no
 * input can come any more (a scripted or headless run at its end), so no command hangs.
 *
 * Owns nextModelClick and runPickedPointsCmd (the wait itself is nextToolMouseDown of
 * design/tools/modetools).
 */
#ifndef VESTAMO_DESIGN_COMMANDS_TOOLCLICKS_H
#define VESTAMO_DESIGN_COMMANDS_TOOLCLICKS_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "design/tools/modetools.h"
#include "platform/toolbox/events.h"

struct VertexRec;

/* 1 with the model point of the next click; 0 after Escape or at the end of the input. */
int nextModelClick(DPoint *pt);

/* Draws the document and runs the undoable command code on the two picked points (ref1 a,
   ref2 b; invalidating before, not restoring on failure). 1 when recorded. */
long runPickedPointsCmd(int32_t code, CmdCallback callback, VertexRec *a, VertexRec *b);

#endif
