// fuzz_dxf_import.cpp: the DXF import of one file (reading, translation, grading and the
// finishing) on any bytes, in
// AAMA and in plain mode, into a headless document made for each input. The text is handed over
// in a block of exactly its size; the document, its patterns and the model must dispose without
// a block left over. What an AAMA import made is then written again as blocks of an AAMA file
// and read back: whatever the import took, the writer must neither overrun nor write a file our
// own reader refuses.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include <unistd.h>

#include "design/exchange/dxfexport.h"
#include "design/exchange/dxfimport.h"
#include "design/exchange/dxfmessages.h"
#include "design/exchange/dxfreader.h"
#include "design/exchange/dxfwriter.h"
#include "design/exchange/rulfile.h"
#include "patmodel/docview.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "storage/files/docfiles.h"
#include "design/exchange/importcmds.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

namespace {

/* The document's visible originals as blocks, written to a file of the temporary folder and
   read back; aborts when the written text is refused. */
void exportAndReadBack(void) {
  static std::string sDir;
  static int16_t sVol = 0;
  static int32_t sDirID = 0;
  if (sDir.empty()) {
    const char *tmp = getenv("TMPDIR");
    sDir = std::string(tmp && tmp[0] ? tmp : "/tmp");
    if (PathToDirID(sDir.c_str(), &sVol, &sDirID) != noErr) abort();
  }
  DxfModel *model = newDxfModel();
  if (!model || !openRulTable()) abort();
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (((*p)->status & kStatusHidden) || ((*p)->attrs & kAttrLinkedCopy) || !(*p)->outline) continue;
    Rect frame;
    calcPatBounds(p, &frame);
    buildPatBlock(model, p, frame, (*p)->name, "M", nullptr, 1, 0, 1);
  }
  std::string name = "fuzz_dxf_export_" + std::to_string(getpid()) + ".dxf";
  Str255 pname;
  CopyCStringToPascal(name.c_str(), pname);
  short ref = 0;
  if (!createDocFile(kDxfFileKind, pname, sVol, sDirID) ||
      openDocFile(pname, sVol, sDirID, &ref, kOpenReadWrite, kBufWrite) != 1)
    abort();
  const int written = writeDXFModel(ref, model, 0, model->blocks.count);
  long end = 0;
  if (written && getDocFilePos(ref, &end) == noErr) setDocFileEnd(ref, end);
  closeDocFile(ref, sVol);
  closeRulTable();
  disposeDxfModel(model);
  const std::string path = sDir + "/" + name;
  FILE *f = fopen(path.c_str(), "rb");
  std::string text;
  if (f) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
  }
  unlink(path.c_str());
  if (!written) return;
  resetDxfWarnings();
  DxfModel *back = readDXFFile(text.data(), (long)text.size());
  if (!back && !gDxfMemFailed) abort();  // our reader refused what our writer wrote
  disposeDxfModel(back);
}

}  // namespace

int fuzz_dxf_import(const uint8_t *data, size_t size) {
  static bool sPort = false;
  if (!sPort) {  // the toolbox's default port, made on the first use of a region, lasts
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
    sPort = true;
  }
  gDxfNewGarment = 0;
  for (unsigned char plain : {0, 1}) {
    long before = tbMemLiveBlocks();
    gMemFailed = 0;
    alertLogClear();
    gCurPatDoc = newPatDoc();
    if (!gCurPatDoc) abort();
    Ptr text = NewPtr((Size)(size ? size : 1));
    if (!text) abort();
    if (size) memcpy(text, data, size);
    gDxfPlainImport = plain;
    if (importDXFText(text, (long)size, (ConstStringPtr) "\x08" "fuzz.dxf", 0, 0, 1)) {
      finishDXFImport(0, 0);
      endDXFImport();
      if (!plain) exportAndReadBack();
    }
    endDXFImport();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    if (tbMemLiveBlocks() != before) abort();  // a block of the import leaked
  }
  gDxfPlainImport = 0;
  gDxfNewGarment = 1;
  return 0;
}
