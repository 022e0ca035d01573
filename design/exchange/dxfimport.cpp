/*
 * dxfimport.cpp: the DXF import of one file: reading, the import name, the garment and window
 * of the first file, the translation (dxftranslate.cpp); and the provisional rest (see
 * dxfimport.h).
 */
#include "design/exchange/dxfimport.h"

#include "design/exchange/dxfexportrun.h"

#include "design/exchange/dxfmessages.h"
#include "design/exchange/dxfmodel.h"
#include "design/exchange/dxfreader.h"
#include "design/exchange/dxftranslate.h"
#include "design/exchange/importstate.h"
#include "design/exchange/importcmds.h"
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/windows.h"
#include "services/util/filenames.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/garmentcmds.h"
#include "patmodel/docfileinfo.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "storage/commands/dxfcmds.h"
#include "storage/files/progress.h"
#include "shell/views/zoom.h"

namespace {
enum { kProgressTexts = 1004, kProgressDxfRead = 12 };

/* The start of one file's import: a fresh model, messages, memory flag and state. */
void beginDXFImport(ConstStringPtr name) {
  disposeDxfModel(gDxfModel);
  gDxfModel = nullptr;
  gDxfMemFailed = 0;
  resetDxfWarnings();
  resetDxfImportState();
  memcpy(gImportFileName, name, (size_t)name[0] + 1);
}

bool endsWithDxf(const char *s) {
  size_t n = strlen(s);
  return n >= 4 && s[n - 4] == '.' && toupper((unsigned char)s[n - 3]) == 'D' &&
         toupper((unsigned char)s[n - 2]) == 'X' && toupper((unsigned char)s[n - 1]) == 'F';
}

/* The garment and document name: the style name made fit for a file name, else the file's. */
void makeImportName(void) {
  char *out = gDxfImport.importName;
  const char *style = dxfHeaderValue(kDxfHeaderStyleName);
  out[0] = 0;
  if (style[0] && gDxfOrigin != kDxfOriginConsult)
    sanitiseFileName(style, out, sizeof gDxfImport.importName, 255);
  if (!out[0]) snprintf(out, sizeof gDxfImport.importName, "%.*s", gImportFileName[0],
                        (const char *)gImportFileName + 1);
  if (endsWithDxf(out)) out[strlen(out) - 4] = 0;
}

/* The garment and the empty pattern window of the first file of a command; 0 when the user
   cancelled or one could not be made. */
int makeGarmentAndWindow(void) {
  if (!closeGarment()) return 0;
  Str255 name;
  CopyCStringToPascal(gDxfImport.importName, name);
  if (!saveGarmentCmd(name, 0)) return 0;
  if (!newUntitledPWindow() || !gCurPatDoc) return 0;
  /* The page with the zoom limit that keeps it within the window's 16-bit coordinates. */
  setDefaultPageSize(gCurPatDoc);
  return 1;
}

/* The window's title and the document's file name: the garment's name and ".PAT". */
void nameDocument(void) {
  if (!gCurPatDoc || !gCurPatWindow) return;
  char base[256];
  if (gCurGarment && (*gCurGarment)->styleName && (*gCurGarment)->styleName[0])
    snprintf(base, sizeof base, "%s", (*gCurGarment)->styleName);
  else
    snprintf(base, sizeof base, "%s", gDxfImport.importName);
  char text[300];
  snprintf(text, sizeof text, "%.251s.PAT", base);
  Str255 title;
  CopyCStringToPascal(text, title);
  setFileInfoName(&(*gCurPatDoc)->fileInfo, title);
  SetWTitle(gCurPatWindow, title);
}

int failImport(void) {
  closeProgressDlog();
  endDXFImport();
  if (gDxfMemFailed) internalMessageC("Not enough memory!");
  internalMessageC("DXF Read Failed!");
  return 0;
}
}  // namespace

uint8_t gDxfNewGarment = 1;

int importDXFText(Ptr text, long size, ConstStringPtr name, short vol, long dirID, Boolean first) {
  if (!text) return 0;
  if (first) clearDxfTextRemainders();
  beginDXFImport(name);
  Str255 title;
  GetIndString(title, kProgressTexts, kProgressDxfRead);
  openProgressDlog(title, 0, size);
  gDxfReadMode = gDxfPlainImport ? kDxfReadPlain : kDxfReadAama;
  gDxfModel = readDXFFile(text, size);
  closeProgressDlog();
  DisposePtr(text);
  if (!gDxfModel) return failImport();
  interpretDxfHeaderTexts(gDxfModel->headerTexts.count,
                          gDxfModel->headerTexts.count
                              ? (DxfText *const *)*gDxfModel->headerTexts.array
                              : nullptr);
  makeImportName();
  if (first && gDxfNewGarment && !makeGarmentAndWindow()) return failImport();
  if (!translateDXFModel(vol, dirID)) return failImport();
  if (first && gDxfNewGarment) nameDocument();
  traceCmd("importDXFText", gDxfModel->blocks.count, gDxfModel->inserts.count, 0, 0);
  return 1;
}

void endDXFImport(void) {
  disposeDxfModel(gDxfModel);
  gDxfModel = nullptr;
}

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
  gDxfHooks.reportEmptyGarment = reportEmptyGarmentExport;
}
