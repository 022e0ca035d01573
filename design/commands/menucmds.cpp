/*
 * menucmds.cpp: provisional commands (see menucmds.h).
 */
#include "design/commands/menucmds.h"

#include "services/menubar/cmdtrace.h"
#include "design/commands/copygrading.h"
#include "design/commands/nestshift.h"
#include "design/commands/patinfo.h"
#include "design/commands/patscale.h"
#include "design/commands/refgrading.h"
#include "design/commands/rotatecmds.h"
#include "design/commands/foldcmds.h"
#include "design/commands/sizepats.h"
#include "design/commands/splitpat.h"

long seamDialogCmd(int32_t code, int32_t page) { return (long)notBuiltCmd("seamDialogCmd", code, page); }
long splitAtSelRingsCmd(void) { return (long)notBuiltCmd("splitAtSelRingsCmd"); }
long seamLineDialogCmd(void) { return (long)notBuiltCmd("seamLineDialogCmd"); }
long vertexDialog447Cmd(void) { return (long)notBuiltCmd("vertexDialog447Cmd"); }
long patDialog431Cmd(void) { return (long)notBuiltCmd("patDialog431Cmd"); }

/* The menus' names for the commands of patinfo.h, patscale.h and rotatecmds.h. */
long patDialog449Cmd(void) { return doPatColorCmd(); }
long gradingDialog412Cmd(void) { return doShiftNestCmd(); }
/* Menu 1006 items 10 to 12 and submenu 23: copying and adding grading (copygrading.h). */
long enterGradeModeCmd(int32_t subMode, int32_t mode) { return enterCopyGradeMode(subMode, mode); }
/* Menu 1006 item 19, making size patterns, and item 21, Align Sizes. */
long patSizesDialogCmd(void) { return doMakeSizePatsCmd(); }
long gradingVertexCmd(void) { return doAlignSizesCmd(); }
long scaleDialogCmd(int32_t flag) { return doScaleCmd(flag); }
long patsCmd120(void) { return doClearShrinkageCmd(); }
long rotateByDialogAngle(int32_t variant) { return doRotateByAngle(variant); }
/* Menu 1004 items 25 (delete the split line), 26 (reverse it) and 27 (cut along it). */
long reversePatBoundCmd(int32_t flag) { return doSplitLineCmd(flag); }
long splitPatCmd(void) { return doSplitPatCmd(); }
/* Menu 1008 item 1: fold the selected pattern at its split line, or unfold it. */
long splitLineCmd(void) { return doFoldAtSplit(); }
