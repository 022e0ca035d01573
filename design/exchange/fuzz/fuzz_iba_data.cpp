// fuzz_iba_data.cpp: the IBA reader and translation on any bytes, into a document of its own. The file is handed over in a
// block of exactly its size, so a read past its end is caught; every table, name and point block
// must be freed again.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "design/exchange/ibafile.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"

int fuzz_iba_data(const uint8_t *data, size_t size) {
  static bool port = [] {  // the toolbox's default port, made on first use of a region
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
    return true;
  }();
  (void)port;
  const long before = tbMemLiveBlocks();
  gCurPatDoc = newPatDoc();
  if (!gCurPatDoc) return 0;
  uint8_t *bytes = (uint8_t *)NewPtr((Size)(size ? size : 1));
  if (!bytes) {
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    return 0;
  }
  if (size) memcpy(bytes, data, size);
  gQuietAlerts = 1;
  parseIbaData("FUZZ.IBA", bytes, size);
  alertLogClear();
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = nullptr;
  if (tbMemLiveBlocks() != before) abort();  // a table or a block leaked
  return 0;
}
