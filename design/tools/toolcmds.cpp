/*
 * toolcmds.cpp: provisional commands (see toolcmds.h).
 */
#include "design/tools/toolcmds.h"

#include "design/tools/parallines.h"
#include "services/menubar/cmdtrace.h"

long startRectPickCmd(void) { return (long)notBuiltCmd("startRectPickCmd"); }
long editSelSpline(int32_t n) { return (long)notBuiltCmd("editSelSpline", n); }
long setupRotateDart(void) { return (long)notBuiltCmd("setupRotateDart"); }
long setupCloseDart(void) { return (long)notBuiltCmd("setupCloseDart"); }
long dartCmd(int32_t n) { return (long)notBuiltCmd("dartCmd", n); }
long dartPointCmd(int32_t n) { return (long)notBuiltCmd("dartPointCmd", n); }
long constrLineDialogCmd(void) { return parallelConstrLinesCmd(); }
