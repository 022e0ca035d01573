/*
 * digitpacket.h: the packet protocol of the large-format tablet (model 14, 10 counts to the
 * millimetre).
 *
 * The tablet sends packets: a header byte and a payload whose length the header fixes. Some carry
 * the geometry of a whole piece (moves, arcs by centre and end, runs of points, inner points,
 * notches) and are collected in the packet buffer; others are handshakes answered at once (31
 * for headers 46 and 49, the 36-byte configuration block for 53, 52 as acknowledgement). Header
 * 30 after the marker 88 and 9E makes the piece ready: the main thread converts the buffer into
 * entries (points with button codes), feeds them to the digitizing state machine as if digitized
 * by hand, finishes a closed outline and acknowledges with 52. Packets 8A before a piece make its
 * first two points its direction line, which later pieces without 8A reuse.
 *
 * The machine runs on the reader thread and collects every payload whole, however the bytes
 * arrive. Every buffer is bounded: bytes beyond the packet buffer (20000) are dropped while the
 * stream stays in step, the decoder reads only whole packets and caps a point run to the bytes
 * there are, the entry list holds 20000 entries, and a notch before any entry is ignored. An arc
 * sweeps the signed angle from its start to its end in its own direction, more than a half turn
 * where it goes round that way. The packet buffer is shared with the main thread under a lock.
 *
 * Owns the packet machine, the packet buffer, the entry list and these routines.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_DIGITPACKET_H
#define VESTAMO_DESIGN_GARMENTS_DIGITPACKET_H

#include <stddef.h>
#include <stdint.h>

enum { kPacketBufBytes = 20000, kPacketMaxEntries = 20000, kPacketSmallBytes = 50 };
enum { kPacketAck = 0x52, kPacketHello = 0x31 };

struct PacketEntryRec {
  int32_t x, y;
  int32_t button;
};

/* The machine at its start with an empty entry list; 0 when the list cannot be made. */
int startPacketMachine(void);
void disposePacketEntries(void);
/* How many bytes the machine wants next (at least 1, at most 1024). */
size_t packetBytesWanted(void);
/* The packet reader's consumer: any number of bytes. */
void receivePacketChunk(const uint8_t *bytes, size_t n);
/* The piece-ready flag, read by the main thread. */
bool packetPieceReady(void);
/* Main thread: converts the piece, feeds it to handleDigitButton, finishes and acknowledges. */
void feedPacketEntries(void);

/* The packet buffer as entries (main thread; also for tests): the count. */
long decodePacketBuffer(void);
/* Appends the points of an arc from start about centre to end. */
void addArcEntries(PacketEntryRec start, PacketEntryRec centre, PacketEntryRec end, int direction);
long packetEntryCount(void);
PacketEntryRec packetEntryAt(long i);
/* Test access to the machine's counters. */
int32_t packetEndCounter(void);
long packetBufferFill(void);
/* Puts bytes into the packet buffer as the machine would (tests of the decoder). */
void setPacketBuffer(const uint8_t *bytes, size_t n);

#endif
