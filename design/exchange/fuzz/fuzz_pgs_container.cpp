// fuzz_pgs_container.cpp: the EXP container reader on any bytes. The file is handed over in a
// block of exactly its size, so a read past its end is caught; every group is then walked.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "design/exchange/pgscontainer.h"

int fuzz_pgs_container(const uint8_t *data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  bytes.shrink_to_fit();
  PgsDirectory dir;
  std::string why;
  if (readPgsContainer(bytes.data(), (long)bytes.size(), &dir, &why)) {
    for (int g = 0; g < kPgsGroups; g++)
      while (nextGroupStream(&dir, g, false) >= 0) {
        // Touch every byte of the stream the cursor is at.
        volatile uint8_t sum = 0;
        for (long i = 0; i < gPgsCursor.size; i++) sum = (uint8_t)(sum + gPgsCursor.data[i]);
        (void)sum;
      }
  }
  return 0;
}
