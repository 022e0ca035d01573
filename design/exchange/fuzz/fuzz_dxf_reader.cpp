// fuzz_dxf_reader.cpp: the DXF reader on any bytes, in AAMA and in plain mode. The input is
// handed over in a block of exactly its size, so a read past its end is caught; a model that
// comes back must dispose without a block left over.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "design/exchange/dxfmessages.h"
#include "design/exchange/dxfmodel.h"
#include "design/exchange/dxfreader.h"
#include "platform/toolbox/memory.h"

int fuzz_dxf_reader(const uint8_t *data, size_t size) {
  char *text = (char *)malloc(size ? size : 1);
  if (!text) return 0;
  if (size) memcpy(text, data, size);
  for (DxfReadMode mode : {kDxfReadAama, kDxfReadPlain}) {
    long before = tbMemLiveBlocks();
    resetDxfWarnings();  /* each input is a run of its own: its message codes only */
    gDxfReadMode = mode;
    DxfModel *model = readDXFFile(text, (long)size);
    disposeDxfModel(model);
    if (tbMemLiveBlocks() != before) abort();  // a block of the reader or the model leaked
  }
  free(text);
  return 0;
}
