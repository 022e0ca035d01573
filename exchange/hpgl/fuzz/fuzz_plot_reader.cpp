// fuzz_plot_reader.cpp: the HP-GL plot reader on any bytes, fed from memory, and the import of
// what it read into a document of its own with the clean-up. The input is
// handed over in a block of exactly its size, so a read past its end is caught; the record
// that comes back (or the failure) must leave no block behind once disposed.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "exchange/hpgl/hpglimport.h"
#include "exchange/hpgl/plotreader.h"
#include "exchange/hpgl/plotrec.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"

namespace {
void quiet(const char *) {}
}  // namespace

int fuzz_plot_reader(const uint8_t *data, size_t size) {
  static bool primed = false;
  if (!primed) {
    /* What lasts for the program once made: the toolbox's default port, made with its two
       regions on the first use of a port (a new document's text records ask for one). */
    disposePatDoc(newPatDoc());
    primed = true;
  }
  uint8_t *bytes = (uint8_t *)malloc(size ? size : 1);
  if (!bytes) return 0;
  if (size) memcpy(bytes, data, size);
  gHpglDiagnosticHook = quiet;
  const long before = tbMemLiveBlocks();
  int status = 0;
  HpglPlotRec *rec = readPlotBytes(bytes, size, &status);
  if (rec) {
    /* Every polyline holds its points. */
    for (int32_t i = 0; i < rec->polylineCount; i++)
      if (rec->polylines[i].count < 1 || !rec->polylines[i].points) abort();
    /* Its patterns, cleaned up, in a document of their own. */
    gCurPatDoc = newPatDoc();
    if (!gCurPatDoc) abort();
    plotRecToPatterns(rec);
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
  } else if (status == 0) {
    abort();  // no record without a reason
  }
  disposePlotRec(rec);
  if (tbMemLiveBlocks() != before) abort();  // a block of the record leaked
  free(bytes);
  return 0;
}
