/*
 * filemenucmds.cpp: provisional commands (see filemenucmds.h).
 */
#include "storage/commands/filemenucmds.h"

#include "shell/menubar/cmdtrace.h"

long exportDxfCmd(void) { return (long)notBuiltCmd("exportDxfCmd"); }
long importDxfFileCmd(void) { return (long)notBuiltCmd("importDxfFileCmd"); }
long importDxfBatchCmd(void) { return (long)notBuiltCmd("importDxfBatchCmd"); }
long addSelPatsToGarment(void) { return (long)notBuiltCmd("addSelPatsToGarment"); }
