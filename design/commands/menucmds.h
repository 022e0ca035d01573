/*
 * menucmds.h: the edit commands that the menus run before their undoable command: dialogs, checks and
 * the per-command routines, and the undo and redo commands themselves.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_MENUCMDS_H
#define VESTAMO_DESIGN_COMMANDS_MENUCMDS_H

#include <stdint.h>

struct VertexRec;

long enterGradeModeCmd(int32_t subMode, int32_t mode);
long doPatInfoCmd(void);
long patDialog449Cmd(void);
long addVertexDialogCmd(void);
long seamDialogCmd(int32_t code, int32_t page);
long startEdgeEditCmd(void);
long makeConstrLineCmd(void);
long reversePatBoundCmd(int32_t flag);
long splitPatCmd(void);
long gradingDialog412Cmd(void);
long patSizesDialogCmd(void);
long gradingVertexCmd(void);
long splitAtSelRingsCmd(void);
long seamLineDialogCmd(void);
long vertexDialog447Cmd(void);
long patDialog431Cmd(void);
long scaleDialogCmd(int32_t flag);
long patsCmd120(void);
long splitLineCmd(void);
long joinAtLineCmd(int32_t code, int32_t mode);
long vertexOrderCmd(int32_t code, int32_t flag);
long rotateByDialogAngle(int32_t variant);
long annotStyleCmd(void);

#endif
