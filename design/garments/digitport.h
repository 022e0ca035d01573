/*
 * digitport.h: the digitizer tablet's serial port and its reader thread.
 *
 * openCommPort opens "COM n" of the settings with their line parameters (the serial layer,
 * platform/winsvc/serialport.h, maps the number to a device), starts one reader thread and sends
 * the model's initialisation; closeCommPort ends the thread and closes the port. The reader
 * comes in three variants: the byte reader (every model but 9, 10 and 14: one byte a read, to
 * assembleDigitBytes), the block reader (models 9 and 10: up to 4096 bytes, to
 * assembleDigitBlock) and the packet reader (model 14: as many bytes as the packet machine asks
 * for, to receivePacketChunk). It is the only second thread of the program: it never calls the
 * toolbox; a failure of its start is queued for the main thread, which shows it at idle
 * (showCommReaderFailure).
 *
 * connected and readerThreadId are atomics shared with the reader; closing clears connected and
 * the event mask, which ends the reader's wait at once, then waits for the thread.
 *
 * A rate of 0 is refused at open (it has no write timeout). Writes are bounded by 19200 / rate
 * milliseconds a byte (none above 19200); writeCommBlock answers 0 when fewer bytes went out.
 *
 * Owns gCommPort and these routines.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_DIGITPORT_H
#define VESTAMO_DESIGN_GARMENTS_DIGITPORT_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <thread>

struct SerialPort;

enum { kCommQueueBytes = 4096, kCommReadTimeoutMs = 1000 };
enum { kCommReaderBytes = 1, kCommReaderBlock = 2, kCommReaderPacket = 3 };

struct CommPortRec {
  SerialPort *device;               /* the open device, nil when closed */
  uint8_t portNumber;               /* n of "COM n" */
  std::atomic<int32_t> connected;   /* the reader runs while set */
  int32_t xonXoff;
  uint8_t byteSize;
  uint8_t flowControl;              /* bit 1 DTR/DSR, bit 2 RTS/CTS, bit 4 XON/XOFF */
  uint8_t parity;                   /* 0 none, 1 odd, 2 even */
  uint8_t stopBits;                 /* 0 one, 2 two */
  uint32_t baudRate;
  uint32_t writeMultiplier;         /* ms a byte of the write timeout */
  std::thread readerThread;
  std::atomic<uint32_t> readerThreadId;  /* 0 when no reader runs */
  int32_t readerKind;               /* kCommReader... */
};

extern CommPortRec *gCommPort;

/* The settings' port: opened, set up, reader started, model initialised; 1 on success. */
int openCommPort(void);
/* Stops the reader and closes the port; 1. */
int closeCommPort(void);
/* Sets the line from the record; 1 when the device took it. */
int setupCommPort(void);

/* At most maximum bytes that are waiting; the count read. */
size_t readCommBlock(uint8_t *buffer, size_t maximum);
/* 1 when all count bytes went out, else 0. */
int writeCommBlock(const uint8_t *bytes, size_t count);
/* Each byte written alone, then ticks pass; 1, or 0 when a write failed. */
int sendPaced(const uint8_t *bytes, size_t count, long ticks);
/* The bytes in one write, then ticks pass; 1, or 0 at once when the write failed. */
int sendBytesAndWait(const uint8_t *bytes, size_t count, long ticks);
int sendByte(uint8_t b);
/* Returns when the toolbox tick count has advanced by ticks (the test clock drives it). */
void waitDigitTicks(long ticks);

/* The reader variant of a model. */
int32_t commReaderKind(int16_t model);
/* The reader thread's body. */
void commReaderThread(CommPortRec *port);

/* Shows the reader's start failure, when one is queued ("TTY Error!"); main thread, at idle. */
void showCommReaderFailure(void);

#endif
