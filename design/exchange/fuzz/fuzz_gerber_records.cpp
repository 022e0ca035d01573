// fuzz_gerber_records.cpp: each of the five object readers on any bytes, given a block of
// exactly their size. A piece that reads must keep its counts within what its arrays hold.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "design/exchange/gerberrecords.h"

int fuzz_gerber_records(const uint8_t *data, size_t size) {
  uint8_t *bytes = (uint8_t *)malloc(size ? size : 1);
  if (!bytes) return 0;
  if (size) memcpy(bytes, data, size);
  long n = (long)size;
  GerberPieceRec piece{};
  if (readGerberPieceRec(0, bytes, n, &piece)) {
    if (piece.sizeCount > kGerberMaxSizes || piece.stepCount + 1 > kGerberMaxSizes) abort();
    for (int i = 0; i < piece.pointCount; i++)
      if (piece.points[i].codesKept > kGerberMaxCodes) abort();
  }
  disposeGerberPieceRec(&piece);
  GerberModelRec model{};
  readGerberModelRec(0, bytes, n, &model);
  disposeGerberModelRec(&model);
  GerberOrderRec order{};
  readGerberOrderRec(0, bytes, n, &order);
  disposeGerberOrderRec(&order);
  GerberSizeCodeRec codes{};
  readSizeCodeRec(0, bytes, n, &codes);
  disposeSizeCodeRec(&codes);
  GerberAlterRec alter{};
  readAlterRec(0, bytes, n, &alter);
  disposeAlterRec(&alter);
  free(bytes);
  return 0;
}
