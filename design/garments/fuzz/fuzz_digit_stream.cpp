// fuzz_digit_stream.cpp: any bytes through the record assemblers of every tablet model and
// through the packet machine of the large-format tablet, whose buffer is then decoded: nothing
// is written out of bounds (the sanitizers watch), and the decoder never yields more entries
// than its list holds. The first byte picks the model; no port is open, so answers go nowhere.
#include <cstdio>
#include <cstdlib>

#include "design/garments/digitmodels.h"
#include "design/garments/digitpacket.h"
#include "design/garments/digitsettings.h"

int fuzz_digit_stream(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const int16_t model = (int16_t)(1 + data[0] % 14);
  defaultDigitSettings(&gDigitSettings);
  gDigitSettings.model = model;
  if (!setupDigitModel()) return 0;
  resetDigitAssembly();
  gDigitRecordState.store(kDigitRecordReady);
  /* The second byte cuts the stream into chunks of 1 to 64 bytes. */
  const size_t chunk = 1 + data[1] % 64;
  data += 2;
  size -= 2;
  if (model == 14) {
    if (!startPacketMachine()) return 0;
    for (size_t at = 0; at < size; at += chunk)
      receivePacketChunk(data + at, size - at < chunk ? size - at : chunk);
    if (decodePacketBuffer() > kPacketMaxEntries) {
      std::fprintf(stderr, "digit stream: more entries than the list holds\n");
      std::abort();
    }
    disposePacketEntries();
    return 0;
  }
  for (size_t at = 0; at < size; at += chunk) {
    const size_t n = size - at < chunk ? size - at : chunk;
    if (model == 9 || model == 10) assembleDigitBlock(data + at, n);
    else assembleDigitBytes(data + at, n);
    DigitRecord rec;
    if (takeDigitRecord(&rec)) gDigitRecordState.store(kDigitRecordReady);
  }
  return 0;
}
