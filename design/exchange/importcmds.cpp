/*
 * importcmds.cpp: provisional commands (see importcmds.h).
 */
#include "design/exchange/importcmds.h"

#include "services/menubar/cmdtrace.h"

unsigned char gDxfPlainImport = 0;
unsigned char gDxfArrangePats = 0;

long importGerberCatalogCmd(int32_t kind) { return (long)notBuiltCmd("importGerberCatalogCmd", kind); }
long importGerberPieceCmd(void) { return (long)notBuiltCmd("importGerberPieceCmd"); }
long importPgsCmd(int32_t flag) { return (long)notBuiltCmd("importPgsCmd", flag); }
long importVetGarmentCmd(void) { return (long)notBuiltCmd("importVetGarmentCmd"); }
long importVetPatCmd(void) { return (long)notBuiltCmd("importVetPatCmd"); }
long importIbaCmd(void) { return (long)notBuiltCmd("importIbaCmd"); }
long importHpglCmd(void) { return (long)notBuiltCmd("importHpglCmd"); }
