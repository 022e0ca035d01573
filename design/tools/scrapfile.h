/*
 * scrapfile.h: the envelope of the private scrap file and of its token file, and writing a
 * file of the scrap's folder whole.
 *
 * The scrap file and the token file each start with the same 16-byte header; every number is
 * big-endian:
 *
 *   OFFSET  SIZE  FIELD
 *   0       4     magic: "VSCR" for the scrap, "VTOK" for the token
 *   4       2     format version of the envelope (kScrapEnvelopeVersion)
 *   6       2     file version of the records in the payload (3134)
 *   8       4     byte length L of the payload that follows
 *   12      4     CRC-32 (IEEE, as zlib computes it) of the L payload bytes
 *   16      L     payload
 *
 * The scrap's payload is the copy itself (scrap.h: pattern count, ids, records, annotations,
 * construction lines). The token's payload names the copy that the clipboard stands for:
 *
 *   OFFSET  SIZE  FIELD
 *   0       8     copy id: a random number drawn for each copy
 *   8       2     flags: kTokenLeftAtQuit when the program quit with the copy on the clipboard
 *   10      4     length of the system clipboard's text when the token was put
 *   14      4     CRC-32 of that text
 *
 * A file that is short, foreign, of another envelope version or whose length or checksum does
 * not match is refused whole: nothing of it is used.
 *
 * Files are replaced whole: the new contents go to a temporary file of the same folder, which
 * then changes places with the old file in one step (FSpExchangeFiles), so that a reader in
 * another instance opens either the old or the new file, never half of one.
 *
 * Owns the envelope and the token record; what the payload holds belongs to scrap.cpp.
 */
#ifndef VESTAMO_DESIGN_TOOLS_SCRAPFILE_H
#define VESTAMO_DESIGN_TOOLS_SCRAPFILE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

enum {
  kScrapHeaderSize = 16,
  kScrapEnvelopeVersion = 1,
  kScrapRecordVersion = 3134,     /* the native record layouts of the payload */
  kTokenPayloadSize = 18,
  kTokenLeftAtQuit = 0x0001       /* the copy outlived the instance that made it */
};

extern const uint8_t kScrapMagic[4];   /* "VSCR" */
extern const uint8_t kTokenMagic[4];   /* "VTOK" */

/* The token of a copy, as the token file holds it. */
struct ScrapTokenRec {
  uint64_t copyId;       /* drawn at each copy; 0 never names a copy */
  uint16_t flags;        /* kTokenLeftAtQuit */
  uint32_t textLength;   /* the system clipboard's text when the token was put */
  uint32_t textCrc;
};

/* A random number other than 0, drawn anew at each call (copy ids, temporary names). */
uint64_t newScrapNonce(void);

/* ---- The envelope ---- */
uint32_t scrapCrc32(const void *pData, long nLength);
/* The header for a payload of nLength bytes into aOut. */
void makeScrapHeader(const uint8_t aMagic[4], const void *pPayload, long nLength,
                     uint8_t aOut[kScrapHeaderSize]);
/* Checks a whole file: 1 with *pPayloadOffset and *pPayloadLength set, or 0 when the bytes are
   not one complete, unchanged envelope of that magic. */
int checkScrapEnvelope(const uint8_t aMagic[4], const uint8_t *aBytes, long nBytes,
                       long *pPayloadOffset, long *pPayloadLength);

/* ---- The token ---- */
void encodeScrapToken(const ScrapTokenRec *pToken, uint8_t aOut[kTokenPayloadSize]);
int decodeScrapToken(const uint8_t *aPayload, long nLength, ScrapTokenRec *pOut);

/* ---- Whole files of the scrap's folder ---- */
/* Replaces (or makes) the file name of the folder (vol, dirID) by the nBytes of aBytes through
   a temporary file, as said above. With pOldKept, the temporary file that holds the previous
   contents after the exchange is kept and its name given (for undoing the exchange with
   swapScrapFileBack), else deleted. A new file is made invisible. 1, or 0 with the old file as
   it was (the file layer has shown what failed). */
int replaceScrapFile(ConstStringPtr name, short vol, long dirID, const uint8_t *aBytes,
                     long nBytes, StringPtr pOldKept);
/* Puts the kept previous contents back in place of name and deletes the kept file; 1 or 0. */
int swapScrapFileBack(ConstStringPtr name, ConstStringPtr kept, short vol, long dirID);
/* Deletes a kept file. */
void dropKeptScrapFile(ConstStringPtr kept, short vol, long dirID);
/* The whole file name into a new pointer block (*pBytes, freed by the caller; nil for an empty
   file) and its length; 1, or 0 when it cannot be opened or read or memory is short. */
int readScrapFileBytes(ConstStringPtr name, short vol, long dirID, uint8_t **pBytes,
                       long *pLength);

/* An advisory lock (flock) on the lock file of the scrap's folder, ".scrap.lock": shared while
   an instance reads the token and the scrap it names, exclusive while a copy writes both, so
   that no instance reads between a new scrap and its token. The descriptor, or -1 when the
   lock cannot be had (the files' whole replacement still keeps every read whole). */
int lockScrapFolder(short vol, long dirID, int exclusive);
void unlockScrapFolder(int fd);   /* -1 does nothing */

#endif
