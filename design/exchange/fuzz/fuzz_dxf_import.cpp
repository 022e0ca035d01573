// fuzz_dxf_import.cpp: the DXF import of one file (reading, translation, grading and the
// finishing) on any bytes, in
// AAMA and in plain mode, into a headless document made for each input. The text is handed over
// in a block of exactly its size; the document, its patterns and the model must dispose without
// a block left over.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "design/exchange/dxfimport.h"
#include "design/exchange/importcmds.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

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
    if (importDXFText(text, (long)size, (ConstStringPtr) "\x08" "fuzz.dxf", 0, 0, 1))
      finishDXFImport(0, 0);
    endDXFImport();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    if (tbMemLiveBlocks() != before) abort();  // a block of the import leaked
  }
  gDxfPlainImport = 0;
  gDxfNewGarment = 1;
  return 0;
}
