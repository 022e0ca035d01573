/*
 * serialport.h: the serial ports the programs know by the names "COM 1" to "COM n", on the
 * host's terminal devices.
 *
 * A port number n names the device given by key "COMn" of section [SerialPorts] of the profile
 * file when there is one, else /dev/ttyS<n-1>; port 0 names no device. The device is opened for
 * reading and writing, never created, not made the controlling terminal and held exclusively
 * (TIOCEXCL), so a second opener is refused.
 *
 * The line is set raw at the given rate (any rate, through termios2, so 56000 works as well as
 * the standard ones), data bits, parity and stop bits. Flow bit 2 turns on RTS/CTS handshake,
 * bit 4 XON/XOFF in both directions with the characters 0x11 and 0x13. Bit 1, the DTR/DSR
 * handshake, has no form on these devices: it is accepted and not enforced.
 *
 * The received-character wait is poll on the device together with an event descriptor: clearing
 * the event mask signals the event, so a thread waiting for characters returns at once and a
 * later wait returns at once too until the mask is set again. A device that hung up is waited on
 * no more; the wait then ends only when the mask is cleared. Raising and dropping DTR on a device
 * that has no modem lines (a pseudo-terminal) counts as done.
 *
 * Writes are bounded by a timeout; a write that could not send every byte in time reports the
 * count it sent. Lines for the debugger go to the debug log (VESTAMO_DEBUG_LOG names a file;
 * standard error when unset).
 *
 * Every call may come from any thread, but one port is used by at most one reader and one
 * writer at a time; opening and closing belong to one thread.
 *
 * Owns the device mapping, the line settings and the wait.
 */
#ifndef VESTAMO_WINSVC_SERIALPORT_H
#define VESTAMO_WINSVC_SERIALPORT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

struct SerialPort;

enum { kSerialFlowDtrDsr = 1, kSerialFlowRtsCts = 2, kSerialFlowXonXoff = 4 };
enum { kSerialParityNone = 0, kSerialParityOdd = 1, kSerialParityEven = 2 };
enum { kSerialStopOne = 0, kSerialStopTwo = 2 };
enum { kSerialEventRxChar = 1 };
enum SerialWait { kSerialWaitRxChar = 1, kSerialWaitCleared = 0, kSerialWaitFailed = -1 };

struct SerialLine {
  uint32_t baudRate = 9600;
  int dataBits = 8;         /* 7 or 8 */
  int parity = kSerialParityNone;
  int stopBits = kSerialStopOne;
  int flowControl = 0;      /* kSerialFlow bits */
};

/* The device path of port n: the profile's entry (zProfilePath may be nil or empty), else
   /dev/ttyS<n-1>; empty for port 0. */
std::string serialDevicePath(int portNumber, const char *zProfilePath);

/* Opens port n; nil (errno set) when the device is missing, busy or not a terminal. */
SerialPort *serialOpen(int portNumber, const char *zProfilePath);
/* Closes the device and frees the port; a nil port is ignored. */
void serialClose(SerialPort *port);

/* Sets the line; false when the rate is 0, a value is out of its range or the device refuses. */
bool serialSetLine(SerialPort *port, const SerialLine &line);
/* The write timeout of one byte at a rate, in milliseconds: 19200 / rate (0 above 19200). The
   rate must not be 0. */
uint32_t serialWriteMultiplier(uint32_t baudRate);

/* Discards what waits in both directions. */
bool serialPurge(SerialPort *port);
/* Raises or drops DTR. */
bool serialSetDtr(SerialPort *port, bool on);

/* Sets the events a wait returns for (kSerialEventRxChar, or 0, which ends every wait). */
bool serialSetEventMask(SerialPort *port, uint32_t mask);
/* Waits for a received character (the device readable), for the mask to be cleared, or for a
   failure of the wait. */
SerialWait serialWaitEvent(SerialPort *port);

/* Bytes waiting to be read; 0 on a failure. */
size_t serialBytesWaiting(SerialPort *port);
/* Reads at most n bytes that are waiting, without waiting; the count read, 0 when none. */
size_t serialRead(SerialPort *port, void *buffer, size_t n);
/* Writes n bytes within timeoutMs (0: as long as it takes); the count written. */
size_t serialWrite(SerialPort *port, const void *bytes, size_t n, uint32_t timeoutMs);

/* One line to the debug log. */
void serialDebugLine(const char *zLine);

#endif
