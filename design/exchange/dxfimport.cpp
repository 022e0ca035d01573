/*
 * dxfimport.cpp: the DXF import's reading of a file and the provisional rest (see
 * dxfimport.h).
 */
#include "design/exchange/dxfimport.h"

#include "design/exchange/dxfmessages.h"
#include "design/exchange/dxfmodel.h"
#include "design/exchange/dxfreader.h"
#include "design/exchange/importcmds.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "storage/commands/dxfcmds.h"
#include "storage/files/progress.h"

namespace {
enum { kProgressTexts = 1004, kProgressDxfRead = 12 };

/* The start of one file's import: a fresh model, messages and memory flag. */
void beginDXFImport(void) {
  disposeDxfModel(gDxfModel);
  gDxfModel = nullptr;
  gDxfMemFailed = 0;
  resetDxfWarnings();
}
}  // namespace

int importDXFText(Ptr text, long size, ConstStringPtr, short, long, Boolean) {
  if (!text) return 0;
  beginDXFImport();
  Str255 title;
  GetIndString(title, kProgressTexts, kProgressDxfRead);
  openProgressDlog(title, 0, size);
  gDxfReadMode = gDxfPlainImport ? kDxfReadPlain : kDxfReadAama;
  gDxfModel = readDXFFile(text, size);
  closeProgressDlog();
  DisposePtr(text);
  if (!gDxfModel) {
    endDXFImport();
    if (gDxfMemFailed) internalMessageC("Not enough memory!");
    internalMessageC("DXF Read Failed!");
    return 0;
  }
  /* The model waits for its translation into patterns, which is not built yet. */
  traceCmd("importDXFText", gDxfModel->blocks.count, gDxfModel->inserts.count, 0, 0);
  return 1;
}

void endDXFImport(void) {
  disposeDxfModel(gDxfModel);
  gDxfModel = nullptr;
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
}  // namespace

void installDxfExchange(void) {
  gDxfHooks.readDxfData = importDXFText;
  gDxfHooks.afterDxfFile = afterFile;
  gDxfHooks.finishDxfImport = finishDXFImport;
  gDxfHooks.endDxfImport = endDXFImport;
  gDxfHooks.chooseDxfSizes = selectExportSizes;
  gDxfHooks.writeDxfGarment = exportGarmentDXF;
}
