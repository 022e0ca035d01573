/*
 * dxfimport.cpp: provisional DXF reader and writer (see dxfimport.h).
 */
#include "design/exchange/dxfimport.h"

#include "design/exchange/importcmds.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "storage/commands/dxfcmds.h"

int importDXFText(Ptr text, long, ConstStringPtr, short, long, Boolean first) {
  DisposePtr(text);
  return (int)notBuiltCmd("importDXFText", first);
}

void finishDXFImport(short, long) { notBuiltCmd("finishDXFImport"); }
void finishPlainDXFFile(void) { notBuiltCmd("finishPlainDXFFile"); }
int selectExportSizes(void) { return (int)notBuiltCmd("selectExportSizes"); }
void exportGarmentDXF(short, ConstStringPtr, short, long) { notBuiltCmd("exportGarmentDXF"); }

namespace {
/* Only a plain folder import finishes each file on its own. */
void afterFile(void) {
  if (gDxfPlainImport) finishPlainDXFFile();
}
/* The exchange model has nothing to release yet. */
void endImport(void) {}
}  // namespace

void installDxfExchange(void) {
  gDxfHooks.readDxfData = importDXFText;
  gDxfHooks.afterDxfFile = afterFile;
  gDxfHooks.finishDxfImport = finishDXFImport;
  gDxfHooks.endDxfImport = endImport;
  gDxfHooks.chooseDxfSizes = selectExportSizes;
  gDxfHooks.writeDxfGarment = exportGarmentDXF;
}
