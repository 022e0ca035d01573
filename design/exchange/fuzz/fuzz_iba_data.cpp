// fuzz_iba_data.cpp: the IBA reader and translation on any bytes. The file is handed over in a
// block of exactly its size, so a read past its end is caught; every table, name and point block
// must be freed again.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "design/exchange/ibafile.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"

int fuzz_iba_data(const uint8_t *data, size_t size) {
  const long before = tbMemLiveBlocks();
  uint8_t *bytes = (uint8_t *)NewPtr((Size)(size ? size : 1));
  if (!bytes) return 0;
  if (size) memcpy(bytes, data, size);
  gQuietAlerts = 1;
  parseIbaData("FUZZ.IBA", bytes, size);
  alertLogClear();
  if (tbMemLiveBlocks() != before) abort();  // a table or a block leaked
  return 0;
}
