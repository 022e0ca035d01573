// fuzz_size_sets.cpp: a size-set file read from a memory stream holding the input, then written
// and read again, which must give the same number of sets.
#include <cstdlib>

#include "platform/toolbox/memory.h"
#include "shell/prefsfile/sizesets.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"

int fuzz_size_sets(const uint8_t *data, size_t size) {
  long before = tbMemLiveBlocks();
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, data, static_cast<long>(size));
  if (!ref) return 0;
  long count = 0;
  SizeSetRec *head = readSizeSetData(ref, &count);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  if (head) {
    MemStreamRec out;
    short w = memStreamOpen(&out, nullptr, 0);
    if (w && writeSizeSetData(count, head, w)) {
      MemStreamRec in;
      short r = memStreamOpen(&in, out.aData, out.nLen);
      long again = -1;
      SizeSetRec *back = readSizeSetData(r, &again);
      closeDocFile(r, 0);
      memStreamFree(&in);
      if (!back || again != count) std::abort();
      disposeSizeSets(back);
    }
    if (w) closeDocFile(w, 0);
    memStreamFree(&out);
    disposeSizeSets(head);
  }
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
