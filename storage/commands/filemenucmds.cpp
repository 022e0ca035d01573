/*
 * filemenucmds.cpp: provisional commands (see filemenucmds.h).
 */
#include "storage/commands/filemenucmds.h"

#include "shell/menubar/cmdtrace.h"

long openPatternCmd(void) { return (long)notBuiltCmd("openPatternCmd"); }
long savePatternCmd(WindowPtr) { return (long)notBuiltCmd("savePatternCmd"); }
long saveAsPatternCmd(WindowPtr) { return (long)notBuiltCmd("saveAsPatternCmd"); }
long revertPatternCmd(WindowPtr) { return (long)notBuiltCmd("revertPatternCmd"); }
long exportDxfCmd(void) { return (long)notBuiltCmd("exportDxfCmd"); }
long importDxfFileCmd(void) { return (long)notBuiltCmd("importDxfFileCmd"); }
long importDxfBatchCmd(void) { return (long)notBuiltCmd("importDxfBatchCmd"); }
long saveGarmentCmd(ConstStringPtr, int32_t ask) { return (long)notBuiltCmd("saveGarmentCmd", ask); }
long saveGarmentFile(void) { return (long)notBuiltCmd("saveGarmentFile"); }
long sortGarmentArticles(void) { return (long)notBuiltCmd("sortGarmentArticles"); }
long addSelPatsToGarment(void) { return (long)notBuiltCmd("addSelPatsToGarment"); }
long removeSelGarmentRow(void) { return (long)notBuiltCmd("removeSelGarmentRow"); }
long addPatFileToGarment(void) { return (long)notBuiltCmd("addPatFileToGarment"); }
long addGarmentFileCmd(void) { return (long)notBuiltCmd("addGarmentFileCmd"); }
