/*
 * scrapfile.cpp: the envelope of the scrap and token files, and replacing them whole (see
 * scrapfile.h).
 */
#include "design/tools/scrapfile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <random>
#include <string>

#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/memfail.h"
#include "storage/files/docfiles.h"

// Wraps a payload in a checksummed header, checks such bytes when they come back, and puts them on
// disk through a temporary file that changes places with the target. A caller fills the header
// with makeScrapHeader and passes header and payload as one block to replaceScrapFile; bytes read
// back go through checkScrapEnvelope, and a token's payload then through decodeScrapToken. An
// exchange that kept the old file is finished by either swapScrapFileBack or dropKeptScrapFile. No
// routine here takes the folder lock itself, so holding it around a sequence of calls is up to the
// caller.
const uint8_t kScrapMagic[4] = {'V', 'S', 'C', 'R'};
const uint8_t kTokenMagic[4] = {'V', 'T', 'O', 'K'};

namespace {

// Stores only the low 16 bits of v, which is why putBE32 can pass the whole value for its second
// half: 0x12345678 becomes 12 34 56 78.
void putBE16(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)(v >> 8);
  p[1] = (uint8_t)v;
}
void putBE32(uint8_t *p, uint32_t v) {
  putBE16(p, v >> 16);
  putBE16(p + 2, v);
}
uint32_t getBE16(const uint8_t *p) { return ((uint32_t)p[0] << 8) | p[1]; }
uint32_t getBE32(const uint8_t *p) { return (getBE16(p) << 16) | getBE16(p + 2); }

/* The name of a temporary file of the folder, unique across instances: two programs copying
   at the same moment must never write into one temporary file. */
void makeScrapTempName(StringPtr out) {
  static uint64_t nCounter = 0;
  char aName[64];
  snprintf(aName, sizeof aName, "Patscrap-%016llx.tmp",
           (unsigned long long)(newScrapNonce() ^ ++nCounter));
  CopyCStringToPascal(aName, out);
}

void deleteQuietly(ConstStringPtr name, short vol, long dirID) {
  // The switch is global, so its previous value is put back rather than 0; a caller that had
  // already silenced errors stays silent.
  long quiet = gQuietDeleteErrors;
  gQuietDeleteErrors = 1;
  deleteDocFile(name, vol, dirID);
  gQuietDeleteErrors = quiet;
}

/* The bytes into a new file of that name: 1, or 0 after the file layer showed the failure
   (the file is deleted again). */
int writeNewFile(ConstStringPtr name, short vol, long dirID, const uint8_t *aBytes, long nBytes) {
  if (!createDocFile(kPatFileKind, name, vol, dirID)) return 0;
  short ref = 0;
  if (!openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone)) {
    deleteQuietly(name, vol, dirID);
    return 0;
  }
  long nCount = nBytes;
  int ok = nBytes == 0 || writeDocFile(ref, &nCount, aBytes);
  // The close stands first so that it runs even after a failed write, and a failure of the close
  // itself also counts as a failed file.
  ok = closeDocFile(ref, vol) && ok;
  if (!ok) deleteQuietly(name, vol, dirID);
  return ok;
}

} // namespace

uint64_t newScrapNonce(void) {
  static std::mt19937_64 gen{std::random_device{}()};
  // Zero is drawn again because decodeScrapToken refuses a copy id of 0.
  uint64_t n = 0;
  while (n == 0) n = gen();
  return n;
}

/* ---- The envelope ---- */

uint32_t scrapCrc32(const void *pData, long nLength) {
  const uint8_t *p = (const uint8_t *)pData;
  uint32_t crc = 0xFFFFFFFFu;
  for (long i = 0; i < nLength; i++) {
    crc ^= p[i];
    // 0 minus the low bit is all ones or all zeros, so the polynomial is applied only when a 1 is
    // shifted out. With no bytes at all the result is ~0xFFFFFFFF = 0.
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void makeScrapHeader(const uint8_t aMagic[4], const void *pPayload, long nLength,
                     uint8_t aOut[kScrapHeaderSize]) {
  memcpy(aOut, aMagic, 4);
  putBE16(aOut + 4, kScrapEnvelopeVersion);
  putBE16(aOut + 6, kScrapRecordVersion);
  putBE32(aOut + 8, (uint32_t)nLength);
  putBE32(aOut + 12, scrapCrc32(pPayload, nLength));
}

int checkScrapEnvelope(const uint8_t aMagic[4], const uint8_t *aBytes, long nBytes,
                       long *pPayloadOffset, long *pPayloadLength) {
  // The size is tested first because the fields read below reach up to byte 15.
  if (!aBytes || nBytes < kScrapHeaderSize) return 0;
  if (memcmp(aBytes, aMagic, 4) != 0) return 0;
  if (getBE16(aBytes + 4) != kScrapEnvelopeVersion) return 0;
  if (getBE16(aBytes + 6) != kScrapRecordVersion) return 0;
  const uint32_t nLength = getBE32(aBytes + 8);
  // The length must match exactly, so trailing bytes are refused as well as missing ones: a
  // 20-byte file has to declare 4. This also keeps the checksum below within aBytes.
  if ((long)nLength != nBytes - kScrapHeaderSize) return 0;
  if (getBE32(aBytes + 12) != scrapCrc32(aBytes + kScrapHeaderSize, (long)nLength)) return 0;
  *pPayloadOffset = kScrapHeaderSize;
  *pPayloadLength = (long)nLength;
  return 1;
}

/* ---- The token ---- */

void encodeScrapToken(const ScrapTokenRec *pToken, uint8_t aOut[kTokenPayloadSize]) {
  putBE32(aOut, (uint32_t)(pToken->copyId >> 32));
  putBE32(aOut + 4, (uint32_t)pToken->copyId);
  putBE16(aOut + 8, pToken->flags);
  putBE32(aOut + 10, pToken->textLength);
  putBE32(aOut + 14, pToken->textCrc);
}

int decodeScrapToken(const uint8_t *aPayload, long nLength, ScrapTokenRec *pOut) {
  if (!aPayload || nLength != kTokenPayloadSize) return 0;
  pOut->copyId = ((uint64_t)getBE32(aPayload) << 32) | getBE32(aPayload + 4);
  pOut->flags = (uint16_t)getBE16(aPayload + 8);
  pOut->textLength = getBE32(aPayload + 10);
  pOut->textCrc = getBE32(aPayload + 14);
  // The fields of pOut are already filled when a zero id makes this return 0, so the result has to
  // be tested before they are used.
  return pOut->copyId != 0;
}

/* ---- Whole files ---- */

int replaceScrapFile(ConstStringPtr name, short vol, long dirID, const uint8_t *aBytes,
                     long nBytes, StringPtr pOldKept) {
  Str255 temp;
  makeScrapTempName(temp);
  if (!writeNewFile(temp, vol, dirID, aBytes, nBytes)) return 0;
  FSSpec tempSpec, targetSpec;
  OSErr err = FSMakeFSSpec(vol, (int32_t)dirID, temp, &tempSpec);
  OSErr target = err == noErr ? FSMakeFSSpec(vol, (int32_t)dirID, name, &targetSpec) : err;
  if (target == noErr) {
    /* The names keep their Finder information, so the scrap stays invisible. */
    err = FSpExchangeFiles(&tempSpec, &targetSpec);
    if (err == noErr) {
      // After the exchange the temporary name holds the previous contents. The copy takes the
      // length byte and the characters, hence temp[0] + 1.
      if (pOldKept) memcpy(pOldKept, temp, (size_t)temp[0] + 1);
      else deleteQuietly(temp, vol, dirID);
      return 1;
    }
  } else if (target == fnfErr) {
    // On the first copy there is nothing to exchange with: fnfErr still leaves a usable spec, and
    // the temporary file simply takes the final name. The empty kept name set below tells
    // swapScrapFileBack that no file existed before.
    err = FSpRename(&tempSpec, name);
    if (err == noErr) {
      setFileInvisible(name, vol, dirID, 1);
      if (pOldKept) pOldKept[0] = 0;
      return 1;
    }
  } else {
    err = target;
  }
  gLastFileErr = err;
  deleteQuietly(temp, vol, dirID);
  return 0;
}

int swapScrapFileBack(ConstStringPtr name, ConstStringPtr kept, short vol, long dirID) {
  if (kept[0] == 0) {
    /* There was no file before: the new one goes again. */
    deleteQuietly(name, vol, dirID);
    return 1;
  }
  FSSpec keptSpec, targetSpec;
  OSErr err = FSMakeFSSpec(vol, (int32_t)dirID, kept, &keptSpec);
  if (err == noErr) err = FSMakeFSSpec(vol, (int32_t)dirID, name, &targetSpec);
  // The exchange brings the old contents back under name and leaves the withdrawn ones under kept,
  // which is then deleted.
  if (err == noErr) err = FSpExchangeFiles(&keptSpec, &targetSpec);
  deleteQuietly(kept, vol, dirID);
  return err == noErr;
}

void dropKeptScrapFile(ConstStringPtr kept, short vol, long dirID) {
  if (kept[0]) deleteQuietly(kept, vol, dirID);
}

int readScrapFileBytes(ConstStringPtr name, short vol, long dirID, uint8_t **pBytes,
                       long *pLength) {
  *pBytes = nullptr;
  *pLength = 0;
  /* A missing file is an ordinary answer here (no copy yet): nothing is shown for it. */
  long quiet = gQuietFileErrors;
  gQuietFileErrors = 1;
  short ref = 0;
  OSErr err = (OSErr)openDocFile(name, vol, dirID, &ref, kOpenRead, kBufNone);
  gQuietFileErrors = quiet;
  if (err != noErr) return 0;
  long nLength = docFileLength(ref);
  int ok = nLength >= 0;
  if (ok && nLength > 0) {
    Ptr p = NewPtr((Size)nLength);
    ok = !allocFailed(p);
    long nCount = nLength;
    if (ok && !readDocFile(ref, &nCount, p)) ok = 0;
    // The block passes to the caller only on success; otherwise it is freed here and the outputs
    // stay nil and 0.
    if (ok) {
      *pBytes = (uint8_t *)p;
      *pLength = nLength;
    } else if (p) {
      DisposePtr(p);
    }
  }
  closeDocFile(ref, vol);
  return ok;
}

// Waits until the lock is granted. flock belongs to each opening of the file, so a second call in
// the same process, while the first descriptor holds an exclusive lock, would wait for itself.
int lockScrapFolder(short vol, long dirID, int exclusive) {
  char zFolder[4096];
  if (DirIDToPath((int16_t)vol, (int32_t)dirID, zFolder, sizeof zFolder) != noErr) return -1;
  std::string path = zFolder;
  if (path.empty() || path.back() != '/') path += '/';
  path += ".scrap.lock";
  // Close-on-exec matters because a child program inheriting the descriptor would keep the lock
  // alive after this process closed its own.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  int rc;
  do {
    rc = flock(fd, exclusive ? LOCK_EX : LOCK_SH);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void unlockScrapFolder(int fd) {
  if (fd < 0) return;
  flock(fd, LOCK_UN);
  close(fd);
}
