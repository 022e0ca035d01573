/*
 * menucmds.cpp: provisional commands (see menucmds.h).
 */
#include "design/commands/menucmds.h"

#include "services/menubar/cmdtrace.h"

long enterGradeModeCmd(int32_t subMode, int32_t mode) { return (long)notBuiltCmd("enterGradeModeCmd", subMode, mode); }
long doPatInfoCmd(void) { return (long)notBuiltCmd("doPatInfoCmd"); }
long patDialog449Cmd(void) { return (long)notBuiltCmd("patDialog449Cmd"); }
long addVertexDialogCmd(void) { return (long)notBuiltCmd("addVertexDialogCmd"); }
long seamDialogCmd(int32_t code, int32_t page) { return (long)notBuiltCmd("seamDialogCmd", code, page); }
long startEdgeEditCmd(void) { return (long)notBuiltCmd("startEdgeEditCmd"); }
long makeConstrLineCmd(void) { return (long)notBuiltCmd("makeConstrLineCmd"); }
long reversePatBoundCmd(int32_t flag) { return (long)notBuiltCmd("reversePatBoundCmd", flag); }
long splitPatCmd(void) { return (long)notBuiltCmd("splitPatCmd"); }
long gradingDialog412Cmd(void) { return (long)notBuiltCmd("gradingDialog412Cmd"); }
long patSizesDialogCmd(void) { return (long)notBuiltCmd("patSizesDialogCmd"); }
long gradingVertexCmd(void) { return (long)notBuiltCmd("gradingVertexCmd"); }
long splitAtSelRingsCmd(void) { return (long)notBuiltCmd("splitAtSelRingsCmd"); }
long seamLineDialogCmd(void) { return (long)notBuiltCmd("seamLineDialogCmd"); }
long vertexDialog447Cmd(void) { return (long)notBuiltCmd("vertexDialog447Cmd"); }
long patDialog431Cmd(void) { return (long)notBuiltCmd("patDialog431Cmd"); }
long scaleDialogCmd(int32_t flag) { return (long)notBuiltCmd("scaleDialogCmd", flag); }
long patsCmd120(void) { return (long)notBuiltCmd("patsCmd120"); }
long splitLineCmd(void) { return (long)notBuiltCmd("splitLineCmd"); }
long joinAtLineCmd(int32_t code, int32_t mode) { return (long)notBuiltCmd("joinAtLineCmd", code, mode); }
long vertexOrderCmd(int32_t code, int32_t flag) { return (long)notBuiltCmd("vertexOrderCmd", code, flag); }
long rotateByDialogAngle(int32_t variant) { return (long)notBuiltCmd("rotateByDialogAngle", variant); }
long annotStyleCmd(void) { return (long)notBuiltCmd("annotStyleCmd"); }
