// fuzz_gerber_directory.cpp: a data file read directly on any bytes: its directory is checked,
// every object it lists is located as a catalog entry made from its directory entry would
// locate it, and read as a piece and as a model. Every object accepted must lie in the file.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "design/exchange/gerberfile.h"
#include "design/exchange/gerberrecords.h"

int fuzz_gerber_directory(const uint8_t *data, size_t size) {
  uint8_t *bytes = (uint8_t *)malloc(size ? size : 1);
  if (!bytes) return 0;
  if (size) memcpy(bytes, data, size);
  long n = (long)size;
  GerberDirTable t;
  if (checkGerberDirectory(bytes, n, &t)) {
    if (t.count < 0 || t.count > kGerberDirEntries) abort();
    for (int32_t i = 0; i < t.count; i++) {
      const GerberDirEntry &d = t.entries[i];
      GerberCatalogEntry e{};
      memcpy(e.name, d.name, sizeof e.name);
      memcpy(e.fileNumber, "001", 4);
      e.slot = (uint8_t)i;
      e.versionKey = d.versionKey;
      e.created = d.created;
      e.length = (int16_t)d.length;
      long start = 0, end = 0;
      if (locateGerberObject(bytes, n, &e, "piece001.pce", &start, &end, nullptr, nullptr) &&
          (start < 0 || end < start || end > n))
        abort();
      start = d.offset;
      end = start + d.length;
      if (start < 0 || end > n) abort();
      GerberPieceRec piece{};
      readGerberPieceRec(start, bytes, end, &piece);
      disposeGerberPieceRec(&piece);
      GerberModelRec model{};
      readGerberModelRec(start, bytes, end, &model);
      disposeGerberModelRec(&model);
    }
  }
  free(bytes);
  return 0;
}
