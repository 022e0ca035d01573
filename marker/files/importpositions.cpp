/*
 * importpositions.cpp: the positions of imported patterns (see importpositions.h).
 */
#include "marker/files/importpositions.h"

#include "geometry/vertex.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

struct PositionTable {
  Handle points = nullptr;  /* DPoint values */
  int32_t count = 0, capacity = 0;
  bool recording = false, failed = false;
};

PositionTable sTable;

}  // namespace

int beginImportPositions(void) {
  endImportPositions();
  sTable.points = NewHandle((Size)(kImportPositionsStep * sizeof(DPoint)));
  if (allocFailed(sTable.points)) {
    sTable.points = nullptr;
    return 0;
  }
  sTable.capacity = kImportPositionsStep;
  sTable.recording = true;
  return 1;
}

void recordImportPosition(PatRec **pat) {
  if (!sTable.recording || !pat) return;
  if (sTable.count == sTable.capacity) {
    const int32_t grown = sTable.capacity + kImportPositionsStep;
    SetHandleSize(sTable.points, (Size)(grown * (int32_t)sizeof(DPoint)));
    if (MemError() != noErr) {
      gMemFailed = 1;
      sTable.failed = true;
      sTable.recording = false;
      return;
    }
    sTable.capacity = grown;
  }
  /* Where the pattern lies: its outline's first point moved by the offset not yet applied to
     its geometry (a pattern read from a file has none; one laid out in a document may). */
  DPoint at = (*pat)->pendingOffset;
  if ((*pat)->outline) {
    at.x += (*pat)->outline->pos.x;
    at.y += (*pat)->outline->pos.y;
  }
  ((DPoint *)*sTable.points)[sTable.count++] = at;
}

int recordingImportPositions(void) { return sTable.recording ? 1 : 0; }
int importPositionsFailed(void) { return sTable.failed ? 1 : 0; }
int32_t importPositionCount(void) { return sTable.count; }

DPoint importPositionAt(int32_t i) {
  if (i < 0 || i >= sTable.count) return makeDPt(0, 0);
  return ((const DPoint *)*sTable.points)[i];
}

void endImportPositions(void) {
  if (sTable.points) DisposeHandle(sTable.points);
  sTable = PositionTable{};
}
