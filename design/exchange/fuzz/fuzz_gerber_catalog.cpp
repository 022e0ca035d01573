// fuzz_gerber_catalog.cpp: the catalog parser and the export data header check on any bytes,
// each given a block of exactly their size so that a read past the end is caught. A catalog
// must hold one entry per full 64-byte record but the last, each with a three-digit number.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "design/exchange/gerberfile.h"

int fuzz_gerber_catalog(const uint8_t *data, size_t size) {
  uint8_t *bytes = (uint8_t *)malloc(size ? size : 1);
  if (!bytes) return 0;
  if (size) memcpy(bytes, data, size);
  GerberCatalog *cat = parseGerberCatalog("piece.ctl", bytes, (long)size);
  if (cat) {
    if (cat->count != (int32_t)(size / 64 - 1)) abort();
    for (int32_t i = 0; i < cat->count; i++) {
      const char *n = cat->entries[i].fileNumber;
      for (int k = 0; k < 3; k++)
        if (n[k] < '0' || n[k] > '9') abort();
      if (strlen(cat->entries[i].name) > 20 || n[3] != 0) abort();
    }
  }
  disposeGerberCatalog(cat);
  GerberCatalog scanned{};
  const unsigned char fileName[] = "\x05x.tmp";
  for (int32_t kind : {kGerberPiece, kGerberModel})
    if (addExportEntry(&scanned, kind, bytes, (long)size, fileName) < 0) abort();
  free(scanned.entries);
  free(bytes);
  return 0;
}
