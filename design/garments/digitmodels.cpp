/*
 * digitmodels.cpp: tablet models, record assembly and decoding (see digitmodels.h).
 */
#include "design/garments/digitmodels.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <thread>

#include "design/garments/digitpacket.h"
#include "design/garments/digitport.h"
#include "design/garments/digitsettings.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/alerts.h"

// Turns a tablet's serial bytes into records of position and button code and hands them to the
// main thread. setupDigitModel must run first, as it fixes the decoding, resolution and record
// length that the rest reads. Bytes pass through assembleDigitBlock or assembleDigitBytes, which
// find record borders, then decodeDigitRecord, which publishes the result for takeDigitRecord. One
// state under gDigitRecordLock steers this: opened becomes answered with the tablet's first record
// or, for some models, at once; then it turns ready, and from there alternates between waiting and
// ready.
int16_t gDigitEffModel = 0;
// Counts to the millimetre when gDigitResolutionMetric is set, otherwise to the inch.
int16_t gDigitResolution = 1000;
uint8_t gDigitResolutionMetric = 0;
// Bytes in a record, or 0 when records end with a line end or come as packets.
int16_t gDigitRecordLength = 0;
std::atomic<uint8_t> gDigitFirstRecord{0};
std::mutex gDigitRecordLock;

namespace {

const char kUnsupported[] = "Unsupported digitizer specified, bad prefs file.";

/* Per model 0 to 14: resolution, metric, record length, sync bit. */
const int16_t kModelRes[15] = {0, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 100, 40, 40, 100, 1, 0, 10};
const uint8_t kModelMetric[15] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1};
// Indexed by the effective model, so model 13 has no entry of its own: it uses the length of the
// model it emulates.
const int16_t kRecordLen[15] = {0, 5, 8, 6, 5, 6, 6, 6, 0, 8, 8, 22, 0, 0, 0};
// The bit marks the first byte of a record, which lets the assemblers get back in step after lost
// bytes. 0 means the model has no such mark.
const uint8_t kSyncBit[15] = {0, 0x80, 0x40, 0x80, 0x40, 0x80, 0x80, 0x80, 0, 0x80, 0x40, 0, 0, 0, 0};
// The first six entries are to the millimetre, the rest to the inch, so the 100 at index 5 and the
// 100 at index 6 differ; setupDigitModel relies on this split.
const int16_t kGenericRes[12] = {10, 20, 40, 50, 80, 100, 100, 200, 400, 500, 1000, 2000};

const uint16_t kStandard[16] = {1, 2, 4, 8, 16, 32, 64, 128, 0, 512, 1024, 2048, 4096, 8192, 16384, 32768};
// Agrees with kStandard up to position 8; after that position 9 gives 1024 instead of 512, and 512
// sits at position 14.
const uint16_t kModel7[16] = {1, 2, 4, 8, 16, 32, 64, 128, 0, 1024, 2048, 4096, 8192, 16384, 512, 32768};
const uint16_t kTableA[8] = {0, 1, 2, 8, 16, 32, 128, 32768};
const uint16_t kTableB[17] = {0, 1, 2, 4, 2048, 8, 16, 32, 4096, 64, 128, 0, 8192, 512, 32768, 1024, 16384};

// An unlisted character gives 0, so its record still carries a position but no action.
uint16_t tableE(uint8_t ch) {
  switch (ch) {
    case 0x20: return 1;
    case 0x28: return 2;
    case 0x40: return 4;
    case 0x23: return 8;
    case 0x26: return 16;
    case 0x2F: return 32;
    case 0x45: return 64;
    case 0x3D: return 128;
    case 0x48: return 512;
    case 0x2D: return 1024;
    case 0x21: return 2048;
    case 0x25: return 4096;
    case 0x3E: return 8192;
    case 0x54: return 16384;
    case 0x53: return 32768;
    default: return 0;
  }
}
// Codes start at 10: 10 gives 32768, 11 gives 1, and 17 gives 0 like a code outside the range.
uint16_t tableF(int32_t code) {
  static const uint16_t k[16] = {32768, 1, 2, 4, 8, 16, 32, 0, 128, 64, 1024, 2048, 4096, 8192, 16384, 512};
  return code >= 10 && code <= 25 ? k[code - 10] : 0;
}
uint16_t tableG(int32_t code) {
  switch (code) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    case 5: return 16;
    case 6: return 32;
    case 8: return 128;
    case 9: return 64;
    case 10: return 32768;
    case 17: return 2048;
    case 19: return 1024;
    case 23: return 8192;
    case 24: return 16384;
    case 27: return 4096;
    default: return 0;
  }
}
// Takes 1 to 16; within that range 9 has no action and gives 0.
uint16_t tableH(int32_t code) {
  static const uint16_t k[17] = {0, 1, 2, 4, 4096, 8, 16, 32, 8192, 0, 128, 64, 16384, 1024, 32768, 2048, 512};
  return code >= 1 && code <= 16 ? k[code] : 0;
}

/* Reader-thread state of the assemblers and the decoder. */
uint8_t gRecordBuf[kDigitRecordBufBytes + 1];
size_t gRecordIndex = 0;
// Used by models with a sync bit: false means bytes are skipped until the next sync byte.
bool gInRecord = false;
// Set while the rest of an overlong line is being skipped.
bool gLineOverflow = false;
uint8_t gBlockBuf[kDigitBlockBufBytes];
size_t gBlockFill = 0;
DigitRecord gDecoded = {0, 0, 0};     /* the last decoded record: x and y carry over */
DigitRecord gPrevious = {0, 0, 0};    /* the repeat test's values */

int16_t state(void) { return gDigitRecordState.load(); }

/* Characters from..from+count-1 of a text record as a decimal number; false when none. */
bool textNumber(const uint8_t *rec, size_t n, size_t from, size_t count, float *out) {
  // The zeros end the text for strtol, so count may be at most 7. Parsing stops at the first
  // character that is not a digit: "12A4" gives 12.
  char part[8] = {0};
  for (size_t i = 0; i < count && from + i < n; i++) part[i] = (char)rec[from + i];
  char *end = nullptr;
  long v = strtol(part, &end, 10);
  if (end == part) return false;
  *out = (float)v;
  return true;
}

// Masks off the sync bit, leaving 7 or 6 data bits.
int32_t be7(uint8_t b) { return b & 0x7F; }
int32_t be6(uint8_t b) { return b & 0x3F; }

}  // namespace

// A position outside 0 to 15 gives 0, which lets the decoders pass computed values, even negative
// ones, without a check of their own.
uint16_t digitStandardButton(int32_t position, Boolean model7) {
  if (position < 0 || position > 15) return 0;
  return model7 ? kModel7[position] : kStandard[position];
}

// Record and state change under one lock, so the main thread does not see the waiting state with a
// half-written record. A record not yet taken is overwritten.
void publishDigitRecord(const DigitRecord &rec) {
  std::lock_guard<std::mutex> hold(gDigitRecordLock);
  gDigitRecord = rec;
  gDigitRecordState.store(kDigitRecordWaiting);
}

// Leaves the state at waiting; the caller sets it to ready once it has dealt with the record.
bool takeDigitRecord(DigitRecord *rec) {
  std::lock_guard<std::mutex> hold(gDigitRecordLock);
  if (gDigitRecordState.load() != kDigitRecordWaiting) return false;
  *rec = gDigitRecord;
  return true;
}

int setupDigitModel(void) {
  const int16_t model = gDigitSettings.model;
  gDigitModel = model;
  int16_t eff = model;
  if (model == 13) {
    const int32_t e = gDigitSettings.emulation;
    // Emulation 0 to 5 stands for models 1 to 6; another value becomes 0 and is refused below.
    eff = e >= 0 && e <= 5 ? (int16_t)(e + 1) : 0;
  }
  if (eff < 1 || eff > 14) {
    internalMessageC(kUnsupported);
    return 0;
  }
  if (model == 13) {
    const int32_t ri = gDigitSettings.resolutionIndex;
    if (ri < 0 || ri > 11) {
      internalMessageC(kUnsupported);
      return 0;
    }
    gDigitResolution = kGenericRes[ri];
    gDigitResolutionMetric = ri < 6;
  } else {
    gDigitResolution = kModelRes[model];
    gDigitResolutionMetric = kModelMetric[model];
  }
  gDigitEffModel = eff;
  gDigitRecordLength = kRecordLen[eff];
  return 1;
}

size_t parseDigitInitString(ConstStringPtr text, uint8_t *out, size_t cap) {
  // A Pascal string holds at most 255 characters, so the copy and its zero fit. A copy is needed
  // because the commas are overwritten.
  char s[256];
  const size_t len = text ? text[0] : 0;
  memcpy(s, text ? text + 1 : (const unsigned char *)"", len);
  s[len] = 0;
  size_t count = 0;
  char *p = s;
  while (*p && count < cap) {
    char *comma = strchr(p, ',');
    if (comma) *comma = 0;
    int v = 0;
    // Decimal numbers are cut to a byte: "27,77,300" gives 27, 77 and 44. A part that is not a
    // number is skipped.
    if (sscanf(p, "%d", &v) == 1) out[count++] = (uint8_t)(v & 0xFF);
    if (!comma) break;
    p = comma + 1;
  }
  return count;
}

int sendDigitInit(void) {
  static const uint8_t k1[] = {'z', 'b', 'B', 'j', 'P'};
  static const uint8_t k2[] = {0x1B, 0x4D, 0x42, 0x1B, 0x4D, 0x31, 0x1B, 0x43, 0x32, 0x1B, 0x57, 0x30, 0x1B, 0x47};
  static const uint8_t k3[] = {0x1B, 0x25, 0x5E, 0x32, 0x33, 0x0D, 0x1B, 0x25, 0x50, 0x0D, 0x1B,
                               0x25, 0x4A, 0x52, 0x31, 0x30, 0x30, 0x30, 0x2C, 0x30, 0x0D, 0x1B,
                               0x25, 0x5A, 0x31, 0x0D, 0x1B, 0x25, 0x56, 0x53, 0x0D};
  static const uint8_t k4[] = {'c', 'j', 'Q', '?', 'P'};
  static const char k5[] = ":PB1\r:AB2\r:EN\r:PO\r:CD\r:PT\r";
  static const char k6[] = "BI\rEN\rHR\rIP\rRM\r\002PT\r";
  static const char k7[] = ":PB1\r:AB1\r:EN\r:PO\r:CD\r:PT\r";
  static const char k8[] = "FU";
  static const char k12[] = "HELLO";
  const uint8_t *init = nullptr;
  size_t n = 0;
  uint8_t custom[255];
  switch (gDigitSettings.model) {
    case 1: init = k1; n = sizeof k1; break;
    case 2: init = k2; n = sizeof k2; break;
    case 3: init = k3; n = sizeof k3; break;
    case 4: init = k4; n = sizeof k4; break;
    // The length leaves out the zero that ends the string literal, which must not be sent.
    case 5: init = (const uint8_t *)k5; n = sizeof k5 - 1; break;
    case 6: init = (const uint8_t *)k6; n = sizeof k6 - 1; break;
    case 7: init = (const uint8_t *)k7; n = sizeof k7 - 1; break;
    case 8: init = (const uint8_t *)k8; n = sizeof k8 - 1; break;
    case 12: init = (const uint8_t *)k12; n = sizeof k12 - 1; break;
    case 9: case 10: case 11: break;
    case 13:
      n = parseDigitInitString(gDigitSettings.initString, custom, sizeof custom);
      init = custom;
      break;
    // The packet machine does its own start, so the state goes straight to ready without the wait
    // below.
    case 14:
      if (!startPacketMachine()) return 0;
      gDigitRecordState.store(kDigitRecordReady);
      return 1;
    default:
      internalMessageC(kUnsupported);
      return 0;
  }
  if (n > 0 && !sendPaced(init, n, kDigitInitPaceTicks)) return 0;
  const int16_t model = gDigitSettings.model;
  // These models, and a generic tablet with nothing to send, are not waited for: they are marked
  // answered at once. The test for the opened state keeps a record that has already been
  // published.
  if (model == 8 || model == 12 || model == 9 || model == 10 || model == 11 || (model == 13 && n == 0)) {
    std::lock_guard<std::mutex> hold(gDigitRecordLock);
    if (gDigitRecordState.load() == kDigitRecordOpened) gDigitRecordState.store(kDigitRecordAnswered);
  }
  /* Any state past "just opened" means the tablet answered; a record that a line or block
     model published meanwhile stays waiting. */
  const uint32_t start = TickCount();
  while (state() == kDigitRecordOpened) {
    // The unsigned difference stays right when the tick counter wraps around.
    if (TickCount() - start > (uint32_t)kDigitInitWaitTicks) return 0;
    std::this_thread::yield();
  }
  std::lock_guard<std::mutex> hold(gDigitRecordLock);
  if (gDigitRecordState.load() == kDigitRecordAnswered) gDigitRecordState.store(kDigitRecordReady);
  return 1;
}

// Clears the half-built record and the carried-over position, so bytes of an earlier session do
// not mix with the next.
void resetDigitAssembly(void) {
  gRecordIndex = 0;
  gInRecord = false;
  gLineOverflow = false;
  gBlockFill = 0;
  gDecoded = DigitRecord{0, 0, 0};
  gPrevious = DigitRecord{0, 0, 0};
}

void decodeDigitBytes(int16_t model, const uint8_t *b, size_t n, DigitRecord *rec) {
  // A record that is too short returns with no action and the old position.
  rec->button = 0;
  switch (model) {
    case 1:
      if (n < 5) return;
      // Low seven bits come first: data bytes 104 and 7 give 104 + 128 * 7 = 1000.
      rec->x = (float)(be7(b[1]) + 128 * be7(b[2]));
      rec->y = (float)(be7(b[3]) + 128 * be7(b[4]));
      rec->button = kTableA[b[0] & 0x07];
      return;
    case 2: {
      if (n < 8) return;
      // Two groups of 6 bits and a top group of 4 make a 16-bit count: 40, 15 and 0 give 1000, and
      // the largest value is 65535.
      rec->x = (float)(be6(b[2]) + 64 * be6(b[3]) + 4096 * (b[4] & 0x0F));
      rec->y = (float)(be6(b[5]) + 64 * be6(b[6]) + 4096 * (b[7] & 0x0F));
      const int32_t k = b[1] & 0x1F;
      rec->button = k <= 16 ? kTableB[k] : 0;
      return;
    }
    case 3: case 5: case 6: case 7:
      if (n < 6) return;
      // Here the highest bits come first: two from the first byte, then two groups of seven.
      rec->x = (float)(be7(b[2]) + 128 * be7(b[1]) + 16384 * (b[0] & 0x03));
      rec->y = (float)(be7(b[5]) + 128 * be7(b[4]) + 16384 * (b[3] & 0x03));
      // A first byte of 0xC4 gives 68 / 4 - 16 = 1, which is code 2. Without bit 0x40 the position
      // is negative and the button 0.
      rec->button = digitStandardButton((b[0] & 0x7C) / 4 - 16, model == 7);
      return;
    case 4:
      if (n < 5) return;
      rec->x = (float)(be6(b[1]) + 64 * be6(b[2]));
      rec->y = (float)(be6(b[3]) + 64 * be6(b[4]));
      // Position bits of 0 give -1 and so no action; a first byte of 0x44 gives position 1, code
      // 2.
      rec->button = digitStandardButton((b[0] & 0x3E) / 2 - 1, 0);
      return;
    case 8: {
      if (n < 1) return;
      float x, y;
      // Character 0 is the button, 1 to 4 are x and 5 to 8 are y. A missing number keeps the
      // previous coordinate and suppresses the button.
      const bool hasX = textNumber(b, n, 1, 4, &x), hasY = textNumber(b, n, 5, 4, &y);
      if (hasX) rec->x = x;
      if (hasY) rec->y = y;
      if (hasX && hasY) rec->button = tableE(b[0]);
      return;
    }
    case 9: {
      if (n < 8) return;
      const int32_t x = be6(b[2]) + be6(b[3]) * 64 + b[4] * 4096;
      const int32_t y = be6(b[5]) + be6(b[6]) * 64 + b[7] * 4096;
      // The low 16 bits are read as signed, so a sum of 65535 becomes -1 and positions left of or
      // below the origin come out negative.
      rec->x = (float)(int16_t)(uint16_t)(x & 0xFFFF);
      rec->y = (float)(int16_t)(uint16_t)(y & 0xFFFF);
      rec->button = tableF(b[1] & 0x7F);
      return;
    }
    case 10:
      if (n < 8) return;
      rec->x = (float)(be6(b[2]) + 64 * be6(b[3]) + 4096 * (b[4] & 0x0F));
      rec->y = (float)(be6(b[5]) + 64 * be6(b[6]) + 4096 * (b[7] & 0x0F));
      rec->button = tableG(b[1] & 0x7F);
      return;
    case 11: {
      float x = rec->x, y = rec->y;
      int code = 0, fourth = 1;
      // Parsing stops at the first mismatch, so the coordinates read so far are kept.
      // "+12.5,+3.0,3,0" gives 12.5, 3.0 and code 4; a fourth field that is missing or not 0 gives
      // no button.
      const int got = sscanf((const char *)b, "+%f,+%f,%d,%d", &x, &y, &code, &fourth);
      if (got >= 1) rec->x = x;
      if (got >= 2) rec->y = y;
      if (got == 4 && fourth == 0) rec->button = tableH(code & 0xFF);
      return;
    }
    case 12: {
      float x = rec->x, y = rec->y;
      int code = 0;
      // "12.5,3.0,1" gives position 1 and so code 2; without the third field there is no button.
      const int got = sscanf((const char *)b, "%f,%f,%d", &x, &y, &code);
      if (got >= 1) rec->x = x;
      if (got >= 2) rec->y = y;
      if (got == 3) rec->button = digitStandardButton(code, 0);
      return;
    }
    default: return;
  }
}

void decodeDigitRecord(void) {
  // Starts from the last record, so a coordinate the text lacks keeps its earlier value.
  DigitRecord rec = gDecoded;
  const size_t n = gDigitRecordLength > 0 ? (size_t)gDigitRecordLength : gRecordIndex;
  // The text models are read with sscanf, which needs this zero; the buffer has one extra byte for
  // it.
  gRecordBuf[n < (size_t)kDigitRecordBufBytes ? n : (size_t)kDigitRecordBufBytes] = 0;
  decodeDigitBytes(gDigitEffModel, gRecordBuf, n, &rec);
  gDecoded = rec;
  // These two models can send the same record repeatedly. A repeat of position and button is
  // published with button 0, so a held key acts once.
  if (gDigitEffModel == 9 || gDigitEffModel == 10) {
    const DigitRecord decoded = rec;
    if (gDigitFirstRecord.exchange(0)) {
      /* nothing to compare with yet */
    } else if (fabsf(rec.x - gPrevious.x) < 0.0001f && fabsf(rec.y - gPrevious.y) < 0.0001f &&
               rec.button == gPrevious.button) {
      rec.button = 0;
    }
    // Keeps the record as decoded, not the one with its button cleared; otherwise the third
    // identical record would look new and act again.
    gPrevious = decoded;
  }
  publishDigitRecord(rec);
}

void assembleDigitBytes(const uint8_t *bytes, size_t n) {
  const int16_t model = gDigitEffModel;
  if (model < 1 || model > 14) return;
  const uint8_t sync = kSyncBit[model];
  const bool line = model == 8 || model == 12;
  const size_t length = (size_t)gDigitRecordLength;
  for (size_t i = 0; i < n; i++) {
    const uint8_t b = bytes[i];
    if (sync) {
      if (b & sync) {
        /* A sync byte starts a record; one still being built is out of step. */
        gRecordIndex = 0;
        gInRecord = true;
      } else if (!gInRecord) {
        // Bytes before the first sync byte belong to a record whose start was not seen.
        continue;
      }
    }
    if (line) {
      if (b == 0x0D || b == 0x0A) {
        // An empty line, such as the one between CR and LF, is ignored; an overlong line ends here
        // without being decoded.
        if (gLineOverflow || gRecordIndex == 0) {
          gLineOverflow = false;
          gRecordIndex = 0;
          continue;
        }
        gRecordBuf[gRecordIndex++] = b;
        gRecordBuf[gRecordIndex] = 0;
        bool drop = false;
        {
          std::lock_guard<std::mutex> hold(gDigitRecordLock);
          // The first line after opening only proves that the tablet answers and is not decoded.
          if (gDigitRecordState.load() == kDigitRecordOpened) {
            gDigitRecordState.store(kDigitRecordAnswered);
            drop = true;
          }
        }
        if (!drop) decodeDigitRecord();
        gRecordIndex = 0;
        continue;
      }
      if (gLineOverflow) continue;
      /* Room for the terminator and the zero behind it. */
      if (gRecordIndex >= kDigitRecordBufBytes - 2) {
        gLineOverflow = true;
        gRecordIndex = 0;
        continue;
      }
      gRecordBuf[gRecordIndex++] = b;
      continue;
    }
    // Without a fixed length there is no way to tell where a record ends, so the bytes are
    // ignored.
    if (length == 0) return;
    gRecordBuf[gRecordIndex++] = b;
    if (gRecordIndex < length) continue;
    bool decode = false;
    {
      // A complete record is decoded only in the ready state. The first one after opening serves
      // as the answer, and one that completes while another is waiting is dropped.
      std::lock_guard<std::mutex> hold(gDigitRecordLock);
      const int16_t s = gDigitRecordState.load();
      if (s == kDigitRecordOpened) gDigitRecordState.store(kDigitRecordAnswered);
      else decode = s == kDigitRecordReady;
    }
    // Runs after the lock is released, because publishDigitRecord takes the same mutex, which
    // cannot be locked twice by one thread.
    if (decode) decodeDigitRecord();
    gRecordIndex = 0;
    gInRecord = false;
  }
}

void assembleDigitBlock(const uint8_t *bytes, size_t n) {
  const int16_t model = gDigitEffModel;
  // Other models need no look-ahead and go through the byte assembler.
  if (model != 9 && model != 10) {
    assembleDigitBytes(bytes, n);
    return;
  }
  const uint8_t sync = kSyncBit[model];
  while (n > 0) {
    /* Behind the bytes kept from the last chunk, as many as fit. */
    const size_t room = (size_t)kDigitBlockBufBytes - gBlockFill;
    const size_t take = n < room ? n : room;
    memcpy(gBlockBuf + gBlockFill, bytes, take);
    gBlockFill += take;
    bytes += take;
    n -= take;
    size_t i = 0;
    size_t kept = 0;
    while (i < gBlockFill) {
      if (!(gBlockBuf[i] & sync)) {
        i++;
        continue;
      }
      // At most 7 bytes are carried to the next chunk, so there is room for more and the loop goes
      // on. The regions may overlap, hence memmove.
      if (gBlockFill - i < 8) {
        kept = gBlockFill - i;
        memmove(gBlockBuf, gBlockBuf + i, kept);
        break;
      }
      size_t step = 0;
      // A sync bit inside the eight bytes means the record was cut short. With one at offset 5,
      // the first five bytes are dropped and the search resumes there.
      for (size_t k = 1; k < 8; k++)
        if (gBlockBuf[i + k] & sync) {
          step = k;
          break;
        }
      if (step) {
        i += step;
        continue;
      }
      memcpy(gRecordBuf, gBlockBuf + i, 8);
      decodeDigitRecord();
      i += 8;
    }
    // Stays 0 when the buffer was used up, so the next chunk starts at the front.
    gBlockFill = kept;
  }
}
