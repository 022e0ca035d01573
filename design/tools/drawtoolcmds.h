/*
 * drawtoolcmds.h: the callbacks of the undoable commands that the tool dispatcher runs the
 * drawing tools as (recorder flags 0, 0 for both):
 *   - code 3, the pattern tools: mode is the tool (1 rectangle, 2 circle, 3 closed outline,
 *     301 open outline), pt1 the model point of the click;
 *   - code 5, the construction-line tool: pt1 the click. With construction lines hidden it
 *     shows message 3 and changes nothing.
 * Each answers the tool's result, so a tool that made nothing records no undo step; on
 * success the document is drawn again (both layers of the window).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_TOOLS_DRAWTOOLCMDS_H
#define VESTAMO_DESIGN_TOOLS_DRAWTOOLCMDS_H

#include <stdint.h>

#include "design/commands/undocmd.h"

enum { kCmdPatTool = 3, kCmdConstrLineTool = 5 };
enum { kMsgConstrLinesHidden = 3 };  /* entry of the message list */

int32_t patToolCmd(CmdArgsRec args);
int32_t constrLineToolCmd(CmdArgsRec args);

/* The whole current pattern window drawn again, both layers. */
void redrawPatDocWindow(void);

#endif
