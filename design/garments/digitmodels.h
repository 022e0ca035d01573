/*
 * digitmodels.h: the fourteen tablet models: their resolutions, the initialisation each is sent
 * when its port opens (with the wait for its first record), the cutting of the byte stream into
 * records (fixed-length binary records marked by a sync bit, text lines, 8-byte records read in
 * blocks) and the decoding of a record into tablet counts and a button code.
 *
 * Model 13 is the generic tablet: the record format of a model 1 to 6 (the emulation), a
 * resolution of the user's choice and a custom initialisation of decimal byte values separated
 * by commas. Model 14 speaks packets (digitpacket.h).
 *
 * The assemblers and decoders run on the serial reader thread. A decoded record is built apart
 * and published together with the record state under gDigitRecordLock; the main thread copies
 * it out under the same lock (takeDigitRecord), so no record is ever read half written. The
 * fixed-length models decode only while the main thread is ready (state 4) and drop records
 * meanwhile; the line and block models may replace a waiting record.
 *
 * Out of step data: a sync byte always starts a new record (an incomplete one is dropped), and
 * bytes of a sync-bit model that come before any sync byte are skipped. A text line longer than
 * the record buffer is dropped up to its CR or LF.
 *
 * Owns the model parameters, the record buffers, the record hand-over and these routines.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_DIGITMODELS_H
#define VESTAMO_DESIGN_GARMENTS_DIGITMODELS_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <mutex>

#include "design/garments/digitmode.h"

/* Record states beside kDigitRecordReady (4) and kDigitRecordWaiting (5). */
enum { kDigitRecordOpened = 3, kDigitRecordAnswered = 7 };
enum { kDigitRecordBufBytes = 1024, kDigitBlockBufBytes = 8192 };
enum { kDigitInitWaitTicks = 59, kDigitInitPaceTicks = 2 };

extern int16_t gDigitEffModel;          /* the record format's model (13: the emulated one) */
extern int16_t gDigitResolution;        /* counts per unit */
extern uint8_t gDigitResolutionMetric;  /* 1: per millimetre; 0: per inch */
extern int16_t gDigitRecordLength;      /* fixed-length formats: bytes a record */
extern std::atomic<uint8_t> gDigitFirstRecord;  /* the repeat test compares nothing yet */
extern std::mutex gDigitRecordLock;

/* Derives the effective model, resolution and record length from the settings; 0 with an
   internal message for an unsupported model. */
int setupDigitModel(void);
/* Sends the configured model's initialisation and waits (59 ticks at most) for the tablet's
   first record where the model needs one; 1 when the tablet is ready. */
int sendDigitInit(void);
/* The model-13 custom string as bytes (each comma-separated decimal piece's low byte; pieces
   that are no number are left out); the count, at most cap. */
size_t parseDigitInitString(ConstStringPtr text, uint8_t *out, size_t cap);

/* The byte stream of every model but 9, 10 and 14, any number of bytes at a time. */
void assembleDigitBytes(const uint8_t *bytes, size_t n);
/* The blocks of models 9 and 10 (others go to assembleDigitBytes). */
void assembleDigitBlock(const uint8_t *bytes, size_t n);
/* Resets both assemblers (a new port). */
void resetDigitAssembly(void);
/* Decodes the record buffer and publishes the record (state 5). */
void decodeDigitRecord(void);

/* The decoder of an effective model over one record (a text record zero-terminated): x, y and
   the button code into rec, whose x and y stay when the record does not give them. */
void decodeDigitBytes(int16_t model, const uint8_t *record, size_t n, DigitRecord *rec);
/* A button position of the standard sequence (model 7: its own); 0 outside 0 to 15. */
uint16_t digitStandardButton(int32_t position, Boolean model7);

/* The record and state 5 together; the main thread's copy of a waiting record (false when none
   waits). */
void publishDigitRecord(const DigitRecord &rec);
bool takeDigitRecord(DigitRecord *rec);

#endif
