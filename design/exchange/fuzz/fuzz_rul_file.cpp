// fuzz_rul_file.cpp: the grade-rule table reader on any bytes, metric and imperial. The text is
// handed over in a block of exactly its size, so a read past its end is caught; every rule it
// stores must dispose without a block left over.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "design/exchange/dxfmessages.h"
#include "design/exchange/rulfile.h"
#include "patmodel/pieceinfo.h"
#include "platform/toolbox/memory.h"

int fuzz_rul_file(const uint8_t *data, size_t size) {
  char *text = (char *)malloc(size ? size : 1);
  RulEntry *entries = (RulEntry *)calloc(kRulMaxEntries, sizeof(RulEntry));
  if (!text || !entries) {
    free(text);
    free(entries);
    return 0;
  }
  if (size) memcpy(text, data, size);
  for (int metric : {1, 0}) {
    long before = tbMemLiveBlocks();
    resetDxfWarnings();
    setPieceInfoText(text, (long)size);
    int m = metric;
    int32_t n = readRulFile(entries, &m);
    if (n < 0 || n > kRulMaxEntries) abort();  // stored past the table
    disposeRulEntries(entries, n);
    setPieceInfoText(nullptr, 0);
    if (tbMemLiveBlocks() != before) abort();  // a rule or a name leaked
  }
  free(entries);
  free(text);
  return 0;
}
