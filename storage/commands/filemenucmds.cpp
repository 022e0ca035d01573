/*
 * filemenucmds.cpp: provisional commands (see filemenucmds.h).
 */
#include "storage/commands/filemenucmds.h"

#include "shell/menubar/cmdtrace.h"

long addSelPatsToGarment(void) { return (long)notBuiltCmd("addSelPatsToGarment"); }
