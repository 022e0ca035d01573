/*
 * menucmds.h: the menus' names for the edit commands they run before their undoable command
 * (dialogs, checks and the per-command routines). Each calls its owner's command in the module
 * named beside it.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_MENUCMDS_H
#define VESTAMO_DESIGN_COMMANDS_MENUCMDS_H

#include <stdint.h>

#include "design/commands/annotstyle.h"  /* annotStyleCmd, item 13 of the Edit menu */
#include "design/commands/patinfo.h"  /* doPatInfoCmd, item 1 of menu 1004 */

struct VertexRec;

long enterGradeModeCmd(int32_t subMode, int32_t mode);
long patDialog449Cmd(void);        /* doPatColorCmd (patinfo.h) */
long seamDialogCmd(int32_t code, int32_t page);
long reversePatBoundCmd(int32_t flag);
long splitPatCmd(void);
long gradingDialog412Cmd(void);
long patSizesDialogCmd(void);
long gradingVertexCmd(void);
long splitAtSelRingsCmd(void);
long seamLineDialogCmd(void);
long vertexDialog447Cmd(void);
long patDialog431Cmd(void);
long scaleDialogCmd(int32_t flag);  /* doScaleCmd (patscale.h) */
long patsCmd120(void);             /* doClearShrinkageCmd (patscale.h) */
long splitLineCmd(void);            /* doFoldAtSplit (foldcmds.h) */
long rotateByDialogAngle(int32_t variant);  /* doRotateByAngle (rotatecmds.h) */

#endif
