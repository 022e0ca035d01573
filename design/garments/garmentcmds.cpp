/*
 * garmentcmds.cpp: provisional commands (see garmentcmds.h).
 */
#include "design/garments/garmentcmds.h"

#include "services/menubar/cmdtrace.h"

long editGarmentSizes(int32_t mode) { return (long)notBuiltCmd("editGarmentSizes", mode); }
long editPatSizes(void) { return (long)notBuiltCmd("editPatSizes"); }
long garmentDialog404Cmd(void) { return (long)notBuiltCmd("garmentDialog404Cmd"); }
long garmentListDialog(void) { return (long)notBuiltCmd("garmentListDialog"); }
long sortArticlesByArea(void) { return (long)notBuiltCmd("sortArticlesByArea"); }
long renameArticleCmd(void) { return (long)notBuiltCmd("renameArticleCmd"); }
long checkGarmentCmd(void) { return (long)notBuiltCmd("checkGarmentCmd"); }
long openSelArticle(void) { return (long)notBuiltCmd("openSelArticle"); }
long saveGarmentCopyCmd(void) { return (long)notBuiltCmd("saveGarmentCopyCmd"); }
long selPatsDimsCmd(void) { return (long)notBuiltCmd("selPatsDimsCmd"); }
long garmentDimsCmd(void) { return (long)notBuiltCmd("garmentDimsCmd"); }
void doDigitizerSettings(void) { notBuiltCmd("doDigitizerSettings"); }
