/*
 * digitpacket.cpp: the packet protocol of model 14 (see digitpacket.h).
 */
#include "design/garments/digitpacket.h"

#include <math.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "design/garments/digitmode.h"
#include "design/garments/digitmodels.h"
#include "design/garments/digitport.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

// Works as a byte-driven state machine with a converter behind it. The reader thread passes chunks
// to receivePacketChunk, which counts gNeed down to zero and then lets handlePacketHeader or
// finishPacket choose the next state. Geometry gathers in gPacket until header 0x30 raises
// gPieceReady. The main thread then calls feedPacketEntries, which decodes the buffer into the
// entry list, copies it and plays it into handleDigitButton. startPacketMachine has to succeed
// first, because without the list appendEntry stores nothing.
enum { kRecvSmall = 1, kRecvHeader = 2, kRecvPacket = 3, kRecvEndByte = 4 };
enum { kPhaseHeader = 1, kPhasePayload = 2 };
enum { kActNone = 1, kActAck = 2, kActEndCheck = 3, kActRunLength = 4 };
enum { kMaxAsk = 1024 };
constexpr double kPi = 3.14159265358979323846;

std::mutex gPacketLock;
int gRecvState = kRecvHeader;
// Bytes still missing from the current header or payload. A step of the machine runs only when
// this reaches 0, and that step must set it to at least 1 again.
size_t gNeed = 1;
int gPhase = kPhaseHeader;
int gAction = kActNone;
uint8_t gHeader = 0;
uint8_t gSmall[kPacketSmallBytes];
size_t gSmallFill = 0;
uint8_t gPacket[kPacketBufBytes];
size_t gPacketFill = 0;
uint8_t gLastTwo[2] = {0, 0};  /* the last two payload bytes of a packet-buffer packet */
bool gMarker = false;
bool gPiecePending = false;
// Starts at 1 and rises with each completed 0x8A packet, so 2 or more means the coming piece
// brings its own direction line. feedPacketEntries sets it back to 1.
int32_t gEndCounter = 1;
std::atomic<bool> gPieceReady{false};
PacketEntryRec gSavedDir[2] = {{0, 0, 0}, {0, 0, 0}};

Handle gEntries = nullptr;  /* kPacketMaxEntries PacketEntryRec */
long gEntryCount = 0;

const uint8_t kConfigBlock[36] = {0x94, 0x00, 0x0C, 0x6B, 0x00, 0x18, 0x00, 0x79, 0xFF, 0x00, 0x55, 0xFF,
                                  0x00, 0x79, 0xFF, 0x00, 0x55, 0xFF, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0, 0};

PacketEntryRec *entries(void) { return gEntries ? (PacketEntryRec *)*gEntries : nullptr; }

// Entries are dropped silently once the list is full or when it was never made, so callers that
// need to know compare gEntryCount before and after.
void appendEntry(int32_t x, int32_t y, int32_t code) {
  PacketEntryRec *e = entries();
  if (!e || gEntryCount >= kPacketMaxEntries) return;
  e[gEntryCount++] = PacketEntryRec{x, y, code};
}

/* A coordinate worked out from a packet's, truncated as the tablet's counts are: an arc or a
   notch near the edge of the 32-bit range reaches past it, and stops at that edge. */
int32_t entryCoord(double v) {
  // Converting a double outside the int32_t range is undefined in C++, so both limits are tested
  // before the cast.
  if (v >= (double)INT32_MAX) return INT32_MAX;
  if (v <= (double)INT32_MIN) return INT32_MIN;
  return (int32_t)v;
}

void nextHeader(void) {
  gNeed = 1;
  gRecvState = kRecvHeader;
  gPhase = kPhaseHeader;
}

// The fill restarts at 0 so that a payload byte has a fixed index; the 0x8A check relies on its
// sixth byte being gSmall[5].
void readSmall(size_t n, int action) {
  gSmallFill = 0;
  gRecvState = kRecvSmall;
  gNeed = n;
  gPhase = kPhasePayload;
  gAction = action;
}

void appendPacket(const uint8_t *bytes, size_t n) {
  const size_t room = kPacketBufBytes - gPacketFill;
  const size_t take = n < room ? n : room;
  memcpy(gPacket + gPacketFill, bytes, take);
  gPacketFill += take;
}

// The header byte is stored in front of the payload because the decoder tells packets apart by it.
// n counts the payload alone: 0x00 asks for 8 bytes here and takes up 9 in decodePacketBuffer.
void readPacket(size_t n, int action) {
  appendPacket(&gHeader, 1);
  gRecvState = kRecvPacket;
  gNeed = n;
  gPhase = kPhasePayload;
  gAction = action;
}

void handlePacketHeader(void) {
  switch (gHeader) {
    case 0x00: readPacket(8, kActNone); break;
    case 0x22: readPacket(17, kActNone); break;
    case 0x2F: readSmall(9, kActAck); break;
    case 0x30:
      if (gPiecePending) {
        // No acknowledgement is queued on this path, since feedPacketEntries sends it once the
        // piece has been used. The flag is stored before the record state, so a main thread that
        // sees the waiting state also finds the piece ready.
        gPiecePending = false;
        gPieceReady.store(true);
        std::lock_guard<std::mutex> hold(gDigitRecordLock);
        gDigitRecordState.store(kDigitRecordWaiting);
        readSmall(5, kActNone);
      } else {
        readSmall(5, kActAck);
      }
      break;
    case 0x31: readSmall(16, kActNone); break;
    case 0x42: readPacket(4, kActNone); break;
    case 0x43: readPacket(5, kActNone); break;
    case 0x46:
    case 0x49:
      sendByte(kPacketHello);
      nextHeader();
      break;
    case 0x53:
      sendBytesAndWait(kConfigBlock, sizeof kConfigBlock, 20);
      nextHeader();
      break;
    // These 3 bytes end in a two-byte point count, which kActRunLength turns into the length of
    // the rest.
    case 0x81: readPacket(3, kActRunLength); break;
    case 0x86: readSmall(29, kActAck); break;
    case 0x88:
      readSmall(2, kActNone);
      gMarker = true;
      break;
    case 0x8A: readSmall(6, kActEndCheck); break;
    case 0x8C: readSmall(6, kActAck); break;
    case 0x90: readSmall(7, kActAck); break;
    case 0x9E:
      // The same header has two meanings. After the 0x88 marker it stands alone and only arms the
      // piece; once armed, it opens a run of points. In neither case, it is passed over as a
      // single byte.
      if (gMarker) {
        gPiecePending = true;
        gMarker = false;
        nextHeader();
      } else if (gPiecePending) {
        readPacket(3, kActRunLength);
      } else {
        nextHeader();
      }
      break;
    default: nextHeader(); break;
  }
}

void finishPacket(void) {
  switch (gAction) {
    case kActAck:
      sendByte(kPacketAck);
      nextHeader();
      break;
    case kActEndCheck:
      // Without 0x04 in the sixth place the packet runs on. gAction stays kActEndCheck, so each
      // further byte lands in gSmall[5] and is tested here again until 0x04 arrives.
      if (gSmall[5] != 0x04) {
        gRecvState = kRecvEndByte;
        gNeed = 1;
        gPhase = kPhasePayload;
        return;
      }
      gEndCounter++;
      nextHeader();
      break;
    case kActRunLength: {
      // The count is big-endian and a point takes 6 bytes: 0x01 0x02 gives 258 points and 1548
      // more bytes. A zero count must go back to the header state, as a payload of no bytes would
      // never complete.
      const size_t n = ((size_t)gLastTwo[0] << 8) | gLastTwo[1];
      if (n == 0) {
        nextHeader();
        return;
      }
      gRecvState = kRecvPacket;
      gNeed = 6 * n;
      gPhase = kPhasePayload;
      gAction = kActNone;
      break;
    }
    default: nextHeader(); break;
  }
}

uint32_t be16(const uint8_t *p) { return ((uint32_t)p[0] << 8) | p[1]; }
int32_t be32(const uint8_t *p) {
  return (int32_t)(((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]);
}

/* A run of points at pos (the 4-byte head, then groups of 6 bytes), capped to the bytes there
   are; the position after it. */
size_t decodeRun(size_t pos, int32_t *cx, int32_t *cy) {
  // The caller must have made sure that 4 bytes remain at pos, otherwise the subtraction below
  // wraps round. With 20 bytes after the head and a count of 5, only 3 points are read.
  size_t n = be16(gPacket + pos + 2);
  pos += 4;
  const size_t avail = (gPacketFill - pos) / 6;
  if (n > avail) n = avail;
  for (size_t i = 0; i < n; i++, pos += 6) {
    *cx = (int32_t)be16(gPacket + pos + 1);
    *cy = (int32_t)be16(gPacket + pos + 4);
    appendEntry(*cx, *cy, 1);
  }
  return pos;
}

void resetMachine(void) {
  nextHeader();
  gAction = kActNone;
  gMarker = false;
  gPiecePending = false;
  gEndCounter = 1;
  gPacketFill = 0;
  gSmallFill = 0;
  gPieceReady.store(false);
}

}  // namespace

int startPacketMachine(void) {
  std::lock_guard<std::mutex> hold(gPacketLock);
  if (!gEntries) {
    gEntries = NewHandleClear((Size)(sizeof(PacketEntryRec) * kPacketMaxEntries));
    // A failed allocation returns before resetMachine, leaving the machine as it was. An existing
    // list is reused on later starts.
    if (allocFailed(gEntries)) {
      gEntries = nullptr;
      return 0;
    }
  }
  gEntryCount = 0;
  resetMachine();
  return 1;
}

void disposePacketEntries(void) {
  std::lock_guard<std::mutex> hold(gPacketLock);
  if (gEntries) DisposeHandle(gEntries);
  gEntries = nullptr;
  gEntryCount = 0;
}

size_t packetBytesWanted(void) {
  std::lock_guard<std::mutex> hold(gPacketLock);
  if (gRecvState != kRecvSmall && gRecvState != kRecvPacket) return 1;
  // A long payload is asked for in parts: 3000 outstanding bytes are requested as 1024, 1024 and
  // 952 when each read is filled.
  return gNeed < 1 ? 1 : gNeed > (size_t)kMaxAsk ? (size_t)kMaxAsk : gNeed;
}

void receivePacketChunk(const uint8_t *bytes, size_t n) {
  std::lock_guard<std::mutex> hold(gPacketLock);
  while (n > 0) {
    switch (gRecvState) {
      case kRecvHeader:
        gHeader = *bytes++;
        n--;
        gNeed = 0;
        break;
      case kRecvEndByte:
        gSmall[5] = *bytes++;
        n--;
        gNeed = 0;
        break;
      case kRecvSmall: {
        const size_t take = n < gNeed ? n : gNeed;
        // The copy is bounded by the room left, but bytes and gNeed move on by the full take,
        // which keeps the stream in step.
        const size_t room = sizeof gSmall - gSmallFill;
        memcpy(gSmall + gSmallFill, bytes, take < room ? take : room);
        gSmallFill += take < room ? take : room;
        bytes += take;
        n -= take;
        gNeed -= take;
        break;
      }
      default: {  /* kRecvPacket */
        const size_t take = n < gNeed ? n : gNeed;
        appendPacket(bytes, take);
        // The count bytes are remembered from the input and not read back from gPacket, because a
        // full buffer drops them while the run length is still needed. If a chunk ends between the
        // two, the single-byte branch shifts the earlier one down.
        if (take >= 2) {
          gLastTwo[0] = bytes[take - 2];
          gLastTwo[1] = bytes[take - 1];
        } else if (take == 1) {
          gLastTwo[0] = gLastTwo[1];
          gLastTwo[1] = bytes[0];
        }
        bytes += take;
        n -= take;
        gNeed -= take;
        break;
      }
    }
    // Bytes are still outstanding only when the chunk is used up, so this also ends the loop; the
    // next call resumes from the saved state.
    if (gNeed > 0) continue;
    if (gPhase == kPhaseHeader) handlePacketHeader();
    else finishPacket();
  }
}

bool packetPieceReady(void) { return gPieceReady.load(); }

void addArcEntries(PacketEntryRec s, PacketEntryRec c, PacketEntryRec e, int direction) {
  const double sx = (double)s.x - c.x, sy = (double)s.y - c.y;
  const double ex = (double)e.x - c.x, ey = (double)e.y - c.y;
  // With the start or the end on the centre there is no angle to sweep, so the arc becomes a
  // straight step to its end.
  if (sx * sx + sy * sy < 0.0001 || ex * ex + ey * ey < 0.0001) {
    appendEntry(e.x, e.y, 1);
    return;
  }
  const double r = sqrt(sx * sx + sy * sy);
  /* The sweep from start to end in the arc's direction (0: counter-clockwise), in (0, 2 pi]. */
  double sweep = atan2(ey, ex) - atan2(sy, sx);
  // Negating measures the angle clockwise before it is normalised. From 0 to 90 degrees, direction
  // 0 sweeps 90 degrees, while any other direction gives -90, which becomes 270.
  if (direction != 0) sweep = -sweep;
  while (sweep <= 0) sweep += 2 * kPi;
  while (sweep > 2 * kPi) sweep -= 2 * kPi;
  // Allows one step per 200 counts of arc length. A quarter circle of radius 1000 gives 7.85, cut
  // to 7, hence 6 points between the ends; below 2 steps only the end is added.
  const long n = (long)(sweep * 2 * r / 400);
  if (n >= 2) {
    const double step = (direction != 0 ? -sweep : sweep) / (double)n;
    /* A list already full takes no more: an arc of a huge radius stops there. */
    for (long i = 1; i < n && gEntryCount < kPacketMaxEntries; i++) {
      // Each point turns the original start vector by i steps, so rounding does not build up along
      // the arc. The end is appended separately with its exact coordinates.
      const double co = cos(i * step), si = sin(i * step);
      appendEntry(entryCoord(c.x + sx * co - sy * si), entryCoord(c.y + sx * si + sy * co), 8);
    }
  }
  appendEntry(e.x, e.y, 1);
}

// Takes no lock itself, because feedPacketEntries calls it while holding the non-recursive
// gPacketLock. A packet cut short at the end of the buffer stops the conversion and keeps the
// entries made so far.
long decodePacketBuffer(void) {
  gEntryCount = 0;
  int32_t cx = 0, cy = 0;
  size_t pos = 0;
  while (pos < gPacketFill) {
    const size_t left = gPacketFill - pos;
    const uint8_t *p = gPacket + pos;
    switch (p[0]) {
      // A move only sets the current point, from which a following arc, run or 0x42 packet takes
      // its position.
      case 0x00:
        if (left < 9) return gEntryCount;
        cx = (int32_t)be16(p + 4);
        cy = (int32_t)be16(p + 7);
        pos += 9;
        break;
      case 0x22: {
        if (left < 18) return gEntryCount;
        const PacketEntryRec s = {cx, cy, 1};
        const PacketEntryRec c = {be32(p + 2), be32(p + 6), 0};
        const PacketEntryRec e = {be32(p + 10), be32(p + 14), 1};
        if (gEntryCount <= 3 || (entries() && entries()[gEntryCount - 1].button == 32)) appendEntry(s.x, s.y, 1);
        addArcEntries(s, c, e, p[1]);
        cx = e.x;
        cy = e.y;
        pos += 18;
        break;
      }
      case 0x42:
        if (left < 5) return gEntryCount;
        appendEntry(cx, cy, 32);
        pos += 5;
        break;
      case 0x43:
        if (left < 6) return gEntryCount;
        /* A notch needs the point it marks: before any entry there is none. */
        if (gEntryCount > 0 && entries()) {
          PacketEntryRec &last = entries()[gEntryCount - 1];
          last.button = 2;
          // The distance is 50 counts per step starting at 50, and 0.09817 is about pi/32, so 64
          // angle steps make a full turn. With p[3] = 1 and p[5] = 0 the second point lies 100
          // counts along x.
          const double d = 50.0 * (p[3] + 1), a = p[5] * 0.09817;
          appendEntry(entryCoord(last.x + cos(a) * d), entryCoord(last.y + sin(a) * d), 4);
        }
        pos += 6;
        break;
      case 0x81:
      case 0x9E: {
        if (left < 4) return gEntryCount;
        if (p[0] == 0x81) appendEntry(cx, cy, 1);
        const long before = gEntryCount;
        pos = decodeRun(pos, &cx, &cy);
        if (gEntryCount > before) {
          cx = entries()[gEntryCount - 1].x;
          cy = entries()[gEntryCount - 1].y;
        }
        break;
      }
      default:
        // The length of an unknown packet cannot be told, so nothing after it could be read in
        // step; the whole piece is dropped.
        gEntryCount = 0;
        gPacketFill = 0;
        return 0;
    }
  }
  return gEntryCount;
}

void feedPacketEntries(void) {
  std::vector<PacketEntryRec> piece;
  PacketEntryRec first[2];
  bool ownDirection = false;
  {
    std::lock_guard<std::mutex> hold(gPacketLock);
    gPieceReady.store(false);
    decodePacketBuffer();
    if (gEndCounter >= 2) {
      gEndCounter = 1;
      ownDirection = true;
      PacketEntryRec *e = entries();
      // Entries 1 and 2 become the direction line and are saved for later pieces. Entry 0 is not
      // fed at all, as the loop below starts at 1.
      for (long i = 1; e && i <= 2 && i < gEntryCount; i++) {
        e[i].button = 128;
        gSavedDir[i - 1] = e[i];
      }
    }
    first[0] = gSavedDir[0];
    first[1] = gSavedDir[1];
    // The copy lets the lock go before handleDigitButton runs, so the reader thread is not held up
    // while the piece is processed.
    if (entries()) piece.assign(entries(), entries() + gEntryCount);
    gPacketFill = 0;
    gEntryCount = 0;
  }
  if (!ownDirection) {
    handleDigitButton((uint32_t)first[0].button, first[0].x, first[0].y);
    handleDigitButton((uint32_t)first[1].button, first[1].x, first[1].y);
  }
  for (size_t i = 1; i < piece.size(); i++) handleDigitButton((uint32_t)piece[i].button, piece[i].x, piece[i].y);
  handleDigitButton(kDigitCodeFinishClosed, 0, 0);
  sendByte(kPacketAck);
}

long packetEntryCount(void) { return gEntryCount; }
// An index outside the list gives a zero entry. The list is empty again after feedPacketEntries,
// so entries can be inspected only after a direct decodePacketBuffer call.
PacketEntryRec packetEntryAt(long i) {
  return entries() && i >= 0 && i < gEntryCount ? entries()[i] : PacketEntryRec{0, 0, 0};
}
int32_t packetEndCounter(void) {
  std::lock_guard<std::mutex> hold(gPacketLock);
  return gEndCounter;
}
long packetBufferFill(void) {
  std::lock_guard<std::mutex> hold(gPacketLock);
  return (long)gPacketFill;
}
void setPacketBuffer(const uint8_t *bytes, size_t n) {
  std::lock_guard<std::mutex> hold(gPacketLock);
  gPacketFill = 0;
  appendPacket(bytes, n);
}
