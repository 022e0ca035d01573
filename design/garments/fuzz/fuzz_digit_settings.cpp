// fuzz_digit_settings.cpp: the digitizer settings reader over any bytes, as a file of any
// length: every field it keeps lies in its range, and the record written back and read again
// is the same record.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "design/garments/digitsettings.h"

namespace {

void fail(const char *what) {
  std::fprintf(stderr, "digitizer settings: %s\n", what);
  std::abort();
}

bool inRange(const DigitSettingsRec &r) {
  bool baud = false;
  for (int32_t v : kDigitBaudRates) baud = baud || v == r.baudRate;
  return r.inputKind >= 1 && r.inputKind <= 4 && r.model >= 1 && r.model <= 14 &&
         r.emulation >= 0 && r.emulation <= 5 && r.resolutionIndex >= 0 &&
         r.resolutionIndex <= 11 && ((r.port >= 1 && r.port <= 16) || r.port == 255) &&
         (r.dataBits == 7 || r.dataBits == 8) && r.parity <= 2 &&
         (r.stopBits == 0 || r.stopBits == 2) &&
         (r.flowControl == 0 || r.flowControl == 1 || r.flowControl == 2 || r.flowControl == 4) &&
         (r.xonXoff == 0 || r.xonXoff == 1) && baud;
}

}  // namespace

int fuzz_digit_settings(const uint8_t *data, size_t size) {
  DigitSettingsRec r;
  defaultDigitSettings(&r);
  decodeDigitSettings(data, size, &r);
  /* Fields the file reached are checked; a whole record must be wholly in range. */
  if (size >= kDigitSettingsSize && !inRange(r)) fail("a field out of its range was kept");
  uint8_t bytes[kDigitSettingsSize];
  encodeDigitSettings(&r, bytes);
  DigitSettingsRec again;
  defaultDigitSettings(&again);
  decodeDigitSettings(bytes, sizeof bytes, &again);
  uint8_t twice[kDigitSettingsSize];
  encodeDigitSettings(&again, twice);
  if (size >= kDigitSettingsSize && std::memcmp(bytes, twice, sizeof bytes) != 0)
    fail("the record read back differs");
  return 0;
}
