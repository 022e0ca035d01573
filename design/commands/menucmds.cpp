/*
 * menucmds.cpp: the menus' names for the edit commands (see menucmds.h).
 */
#include "design/commands/menucmds.h"

#include "services/menubar/cmdtrace.h"
#include "design/commands/copygrading.h"
#include "design/commands/mirrorext.h"
#include "design/commands/nestshift.h"
#include "design/commands/offsetdlg.h"
#include "design/commands/patinfo.h"
#include "design/commands/patscale.h"
#include "design/commands/refgrading.h"
#include "design/commands/rotatecmds.h"
#include "design/commands/seamcorners.h"
#include "design/commands/seamwidthcmd.h"
#include "design/commands/foldcmds.h"
#include "design/commands/sizepats.h"
#include "design/commands/splitpat.h"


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
/* Menu 1007 items 15 and 20: the seam width of the selected edges and the seam switches of
   the selected pattern. The menus' trace names the item's routine. */
long seamLineDialogCmd(void) {
  traceCmd("seamLineDialogCmd", 0, 0, 0, 0);
  return doEdgeSeamWidthCmd();
}
long patDialog431Cmd(void) {
  traceCmd("patDialog431Cmd", 0, 0, 0, 0);
  return doPatSeamSettingsCmd();
}
/* Menu 1004 item 14, menu 1007 items 11 and 13, menu 1008 items 10 and 12: the offset dialog
   in the mode the item names, as the command code the item records. */
long seamDialogCmd(int32_t code, int32_t page) {
  traceCmd("seamDialogCmd", code, page, 0, 0);
  return doOffsetDlgCmd(code, page);
}
/* Menu 1007 item 12: the part beyond the selected split line as a pattern of its own. */
long splitAtSelRingsCmd(void) {
  traceCmd("splitAtSelRingsCmd", 0, 0, 0, 0);
  return doExtractSplitPartCmd();
}
/* Menu 1007 item 16: the seam corners of the selected vertices. */
long vertexDialog447Cmd(void) {
  traceCmd("vertexDialog447Cmd", 0, 0, 0, 0);
  return doSeamCornerCmd();
}
