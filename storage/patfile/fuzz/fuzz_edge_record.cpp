// fuzz_edge_record.cpp: edge records of the pattern record read one after another from a
// memory stream holding the input, until one is refused. The first byte chooses the file
// version the records are read as (current, before the edge flags, before the spline's fixed
// point count). A refused record must leave a straight edge without curve data or rules, and
// nothing may stay allocated.
#include <cstdlib>

#include "geometry/edge.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileheader.h"
#include "storage/patfile/patedges.h"

int fuzz_edge_record(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static const long kVersions[] = {kCurFileVersion, kVerEdgeFlags - 1, kVerSplineFixed - 1};
  long before = tbMemLiveBlocks();
  long quiet = gQuietAlerts;
  long version = gReadFileVersion;
  gQuietAlerts = 1;
  gReadFileVersion = kVersions[data[0] % 3];
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, data + 1, (long)size - 1);
  if (ref) {
    for (int i = 0; i < 4096; i++) {
      EdgeRec *e = newEdge();
      if (e == nullptr) break;
      int ok = readEdgeRecord(e, ref);
      if (!ok && (e->curveType != kCurveLine || e->spline || e->splineGRules)) std::abort();
      disposeEdge(e);
      if (!ok) break;
    }
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  alertLogClear();
  gQuietAlerts = quiet;
  gReadFileVersion = version;
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
