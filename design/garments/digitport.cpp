/*
 * digitport.cpp: the tablet's serial port and reader thread (see digitport.h).
 */
#include "design/garments/digitport.h"

#include <stdio.h>

#include "design/garments/digitmodels.h"
#include "design/garments/digitpacket.h"
#include "design/garments/digitsettings.h"
#include "platform/toolbox/tbtime.h"
#include "platform/winsvc/serialport.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/strutils.h"
#include "shell/app/startup.h"

// Runs the tablet's serial line: opening copies the settings into one record, prepares the device,
// starts a reader thread and sends the model's initialisation. Received bytes go from the device
// through the reader to the assembler for the record's reader kind, while writes go out on the
// calling thread. Both threads share the record and its open device, so the device may be closed
// only after the reader has been joined. A start failure reaches the main thread through one
// atomic flag.
CommPortRec *gCommPort = nullptr;

namespace {

std::atomic<uint32_t> gNextReaderId{1};
std::atomic<int32_t> gReaderFailed{0};  /* the reader could not start: shown at idle */

/* A fresh record for every open, made once and kept. */
int newCommPort(void) {
  if (!gCommPort) gCommPort = new (std::nothrow) CommPortRec();
  if (!gCommPort) return 0;
  CommPortRec *p = gCommPort;
  p->device = nullptr;
  p->connected.store(0);
  p->portNumber = gDigitSettings.port;
  p->baudRate = (uint32_t)gDigitSettings.baudRate;
  p->byteSize = gDigitSettings.dataBits;
  p->flowControl = gDigitSettings.flowControl;
  p->parity = gDigitSettings.parity;
  p->stopBits = gDigitSettings.stopBits;
  p->xonXoff = gDigitSettings.xonXoff;
  p->readerThreadId.store(0);
  p->readerKind = commReaderKind(gDigitSettings.model);
  return 1;
}

void closeDevice(CommPortRec *p) {
  serialClose(p->device);
  p->device = nullptr;
}

}  // namespace

int32_t commReaderKind(int16_t model) {
  if (model == 14) return kCommReaderPacket;
  if (model == 9 || model == 10) return kCommReaderBlock;
  return kCommReaderBytes;
}

// The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFE to 3 it is 5. A
// count of 0 or less returns at once.
void waitDigitTicks(long ticks) {
  const uint32_t start = TickCount();
  while ((long)(TickCount() - start) < ticks) std::this_thread::yield();
}

int setupCommPort(void) {
  CommPortRec *p = gCommPort;
  if (!p || !p->device) return 0;
  SerialLine line;
  line.baudRate = p->baudRate;
  line.dataBits = p->byteSize;
  line.parity = p->parity;
  line.stopBits = p->stopBits;
  line.flowControl = p->flowControl;
  return serialSetLine(p->device, line) ? 1 : 0;
}

int openCommPort(void) {
  traceCmd("openCommPort", gDigitSettings.port, gDigitSettings.baudRate, 0, 0);
  if (!newCommPort()) return 0;
  CommPortRec *p = gCommPort;
  gDigitRecordState.store(kDigitRecordOpened);
  resetDigitAssembly();
  /* A rate of 0 has no write timeout and no line: refused before the device is touched. */
  if (p->baudRate == 0) return 0;
  p->writeMultiplier = serialWriteMultiplier(p->baudRate);
  p->device = serialOpen(p->portNumber, gProfilePath);
  if (!p->device) return 0;
  serialSetEventMask(p->device, kSerialEventRxChar);
  serialPurge(p->device);
  if (!setupCommPort()) {
    closeDevice(p);
    return 0;
  }
  // Both values are set before the thread exists: the reader's loop ends when it finds connected
  // at 0, and the 0 it stores in readerThreadId on leaving must not be overwritten by a later
  // store here.
  p->connected.store(1);
  p->readerThreadId.store(gNextReaderId.fetch_add(1));
  try {
    p->readerThread = std::thread(commReaderThread, p);
  } catch (...) {
    p->connected.store(0);
    p->readerThreadId.store(0);
    closeDevice(p);
    return 0;
  }
  serialSetDtr(p->device, true);
  // The reader already runs here, so a failure needs the full close, which joins it; closeDevice
  // alone would take the device away while it is in use.
  if (!sendDigitInit()) {
    closeCommPort();
    return 0;
  }
  serialPurge(p->device);
  return 1;
}

int closeCommPort(void) {
  traceCmd("closeCommPort", 0, 0, 0, 0);
  CommPortRec *p = gCommPort;
  if (!p) return 1;
  p->connected.store(0);
  if (p->device) serialSetEventMask(p->device, 0);
  // Clearing the flag and the mask first lets this join return. The device is released only
  // afterwards, because the reader uses it up to its last pass.
  if (p->readerThread.joinable()) p->readerThread.join();
  if (p->device) {
    serialSetDtr(p->device, false);
    serialPurge(p->device);
    closeDevice(p);
  }
  disposePacketEntries();
  return 1;
}

size_t readCommBlock(uint8_t *buffer, size_t maximum) {
  CommPortRec *p = gCommPort;
  if (!p || !p->device || maximum == 0) return 0;
  // Asking for no more than what is already waiting keeps the read from having to wait for further
  // bytes.
  size_t waiting = serialBytesWaiting(p->device);
  const size_t n = waiting < maximum ? waiting : maximum;
  if (n == 0) return 0;
  return serialRead(p->device, buffer, n);
}

int writeCommBlock(const uint8_t *bytes, size_t count) {
  CommPortRec *p = gCommPort;
  if (!p || !p->device) return 0;
  // At 9600 baud the multiplier is 2, so 10 bytes get 20 ms; at 38400 it is 0 and the fallback
  // below applies.
  const uint32_t timeout = p->writeMultiplier * (uint32_t)count;
  /* With no timeout (rates above 19200) a write still may not hang the program on a tablet
     that stopped reading: it gets the read timeout's second. */
  const size_t sent = serialWrite(p->device, bytes, count, timeout ? timeout : (uint32_t)kCommReadTimeoutMs);
  if (sent == count) return 1;
  char line[80];
  snprintf(line, sizeof line, "\nProbable Write Timeout: Total of %ld bytes sent", (long)sent);
  serialDebugLine(line);
  return 0;
}

int sendPaced(const uint8_t *bytes, size_t count, long ticks) {
  for (size_t i = 0; i < count; i++) {
    if (!writeCommBlock(bytes + i, 1)) return 0;
    waitDigitTicks(ticks);
  }
  return 1;
}

int sendBytesAndWait(const uint8_t *bytes, size_t count, long ticks) {
  /* The wait gives the tablet time to take what was sent: after a failed write (no port, or
     a tablet that stopped reading) there is nothing to wait for. */
  if (!writeCommBlock(bytes, count)) return 0;
  waitDigitTicks(ticks);
  return 1;
}

int sendByte(uint8_t b) { return writeCommBlock(&b, 1); }

void commReaderThread(CommPortRec *port) {
  uint8_t buffer[kCommQueueBytes];
  const size_t ask = port->readerKind == kCommReaderBlock ? sizeof buffer : 1;
  if (!serialSetEventMask(port->device, kSerialEventRxChar)) {
    gReaderFailed.store(1);
  } else {
    while (port->connected.load()) {
      if (serialWaitEvent(port->device) != kSerialWaitRxChar) continue;
      // One event can stand for many bytes, so the loop reads until nothing is waiting. The flag
      // is tested after each chunk too, or a tablet that sends steadily could hold up the join in
      // closeCommPort.
      for (;;) {
        size_t want = ask;
        if (port->readerKind == kCommReaderPacket) want = packetBytesWanted();
        const size_t n = readCommBlock(buffer, want);
        if (n == 0) break;
        switch (port->readerKind) {
          case kCommReaderBlock: assembleDigitBlock(buffer, n); break;
          case kCommReaderPacket: receivePacketChunk(buffer, n); break;
          default: assembleDigitBytes(buffer, n); break;
        }
        if (!port->connected.load()) break;
      }
    }
  }
  port->readerThreadId.store(0);
}

void showCommReaderFailure(void) {
  // The exchange reads and clears the flag in one step, so a queued failure is shown once.
  if (!gReaderFailed.exchange(0)) return;
  unsigned char title[256], text[256];
  cStrToPStr("TTY Error!", title);
  cStrToPStr("Failed to create event for thread!", text);
  internalMessage2(title, text);
}
