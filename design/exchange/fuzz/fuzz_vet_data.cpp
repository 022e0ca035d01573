// fuzz_vet_data.cpp: the VET piece list on any bytes. The file is handed over in a block of
// exactly its size, so a read past its end is caught; the table must never be filled past its
// size.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "design/exchange/vetimport.h"
#include "services/ui/alerts.h"

int fuzz_vet_data(const uint8_t *data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::vector<VetEntry> entries(kVetMaxEntries);
  int32_t count = -1;
  char garment[10];
  readVetEntries("FUZZ.VET", bytes.empty() ? nullptr : bytes.data(), bytes.size(), entries.data(),
                 &count, garment);
  alertLogClear();
  if (count < 0 || count > kVetMaxEntries) abort();  // stored past the table
  if (strlen(garment) > 9) abort();
  for (int32_t i = 0; i < count; i++) reuseRepeatedEntry(entries.data(), i);
  return 0;
}
