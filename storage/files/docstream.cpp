/*
 * docstream.cpp: the stream table under the document files, and the memory stream.
 *
 * Positive references are the file manager's own reference numbers and use one shared table of
 * functions over FSRead, FSWrite and the rest. Negative references index a small table of
 * attached streams: -1 is the first slot. The memory stream keeps its bytes in a plain heap
 * block rather than a toolbox pointer block, so that the memory manager's fault hook, which the
 * tests aim at the readers' own allocations, never fires inside the test harness's buffer.
 *
 * This file leaves the write buffer, error reports and safe saving to docfiles.cpp.
 */
#include "storage/files/docstream.h"

#include <stdlib.h>
#include <string.h>

#include "platform/base/checks.h"
#include "platform/toolbox/files.h"

MemStreamRec *gMemStreamOfSlot[kMaxDocStreams];

namespace {

/* ---- The file manager as a stream: the context is the reference number itself. ---- */

short refOfCtx(void *pCtx) { return static_cast<short>(reinterpret_cast<intptr_t>(pCtx)); }

OSErr fileRead(void *pCtx, long *pCount, void *pBuf) { return FSRead(refOfCtx(pCtx), pCount, pBuf); }
OSErr fileWrite(void *pCtx, long *pCount, const void *pBuf) {
  return FSWrite(refOfCtx(pCtx), pCount, pBuf);
}
OSErr fileGetPos(void *pCtx, long *pPos) { return GetFPos(refOfCtx(pCtx), pPos); }
OSErr fileSetPos(void *pCtx, long nPos) { return SetFPos(refOfCtx(pCtx), fsFromStart, nPos); }
OSErr fileGetEOF(void *pCtx, long *pEOF) { return GetEOF(refOfCtx(pCtx), pEOF); }
OSErr fileSetEOF(void *pCtx, long nEOF) { return SetEOF(refOfCtx(pCtx), nEOF); }
OSErr fileClose(void *pCtx) { return FSClose(refOfCtx(pCtx)); }

/* ---- Attached streams ---- */

constexpr int kMaxStreams = kMaxDocStreams;
DocStreamRec gStreams[kMaxStreams];
bool gStreamUsed[kMaxStreams];

/* Filled per call: the stream of a positive reference differs only in its context. */
DocStreamRec gFileStream;

/* ---- The memory stream ---- */

MemStreamRec *memOf(void *pCtx) { return static_cast<MemStreamRec *>(pCtx); }

OSErr memRead(void *pCtx, long *pCount, void *pBuf) {
  MemStreamRec *pMem = memOf(pCtx);
  long nWant = *pCount;
  if (nWant < 0) return paramErr;
  long nHave = pMem->nLen - pMem->iPos;
  if (nHave < 0) nHave = 0;
  long n = nWant < nHave ? nWant : nHave;
  if (n > 0) memcpy(pBuf, pMem->aData + pMem->iPos, static_cast<size_t>(n));
  pMem->iPos += n;
  *pCount = n;
  return n == nWant ? OSErr(noErr) : OSErr(eofErr);
}

/* Makes room for nNeed bytes; false when the heap refuses. */
bool memReserve(MemStreamRec *pMem, long nNeed) {
  if (nNeed <= pMem->nAlloc) return true;
  long nNew = pMem->nAlloc < 256 ? 256 : pMem->nAlloc;
  while (nNew < nNeed) nNew *= 2;
  void *p = realloc(pMem->aData, static_cast<size_t>(nNew));
  if (!p) return false;
  pMem->aData = static_cast<unsigned char *>(p);
  pMem->nAlloc = nNew;
  return true;
}

/* Zero-fills the gap between the old end and a start beyond it, as a file does. */
bool memExtendTo(MemStreamRec *pMem, long nEnd) {
  if (nEnd <= pMem->nLen) return true;
  if (!memReserve(pMem, nEnd)) return false;
  memset(pMem->aData + pMem->nLen, 0, static_cast<size_t>(nEnd - pMem->nLen));
  pMem->nLen = nEnd;
  return true;
}

OSErr memWrite(void *pCtx, long *pCount, const void *pBuf) {
  MemStreamRec *pMem = memOf(pCtx);
  long nWant = *pCount;
  *pCount = 0;
  if (nWant < 0) return paramErr;
  long n = nWant;
  OSErr err = noErr;
  if (pMem->nCapacity >= 0 && pMem->iPos + n > pMem->nCapacity) {
    /* Like a disk that fills up on the way: what fits is written. */
    n = pMem->nCapacity > pMem->iPos ? pMem->nCapacity - pMem->iPos : 0;
    err = dskFulErr;
  }
  if (n > 0) {
    if (!memExtendTo(pMem, pMem->iPos + n)) return memFullErr;
    memcpy(pMem->aData + pMem->iPos, pBuf, static_cast<size_t>(n));
    pMem->iPos += n;
  }
  *pCount = n;
  return err;
}

OSErr memGetPos(void *pCtx, long *pPos) {
  *pPos = memOf(pCtx)->iPos;
  return noErr;
}

OSErr memSetPos(void *pCtx, long nPos) {
  MemStreamRec *pMem = memOf(pCtx);
  if (nPos < 0) return posErr;
  if (nPos > pMem->nLen) {
    pMem->iPos = pMem->nLen;
    return eofErr;
  }
  pMem->iPos = nPos;
  return noErr;
}

OSErr memGetEOF(void *pCtx, long *pEOF) {
  *pEOF = memOf(pCtx)->nLen;
  return noErr;
}

OSErr memSetEOF(void *pCtx, long nEOF) {
  MemStreamRec *pMem = memOf(pCtx);
  if (nEOF < 0) return paramErr;
  if (!memExtendTo(pMem, nEOF)) return memFullErr;
  pMem->nLen = nEOF;
  if (pMem->iPos > nEOF) pMem->iPos = nEOF;
  return noErr;
}

OSErr memClose(void *) { return noErr; }

}  // namespace

short docStreamAttach(const DocStreamRec *pStream) {
  for (int i = 0; i < kMaxStreams; i++) {
    if (!gStreamUsed[i]) {
      gStreamUsed[i] = true;
      gStreams[i] = *pStream;
      return static_cast<short>(-(i + 1));
    }
  }
  return 0;
}

const DocStreamRec *docStreamOf(short ref) {
  if (ref > 0) {
    gFileStream = DocStreamRec{fileRead,   fileWrite,  fileGetPos,
                               fileSetPos, fileGetEOF, fileSetEOF,
                               fileClose,  reinterpret_cast<void *>(static_cast<intptr_t>(ref))};
    return &gFileStream;
  }
  int i = -ref - 1;
  if (ref == 0 || i >= kMaxStreams || !gStreamUsed[i]) return nullptr;
  return &gStreams[i];
}

void docStreamDetach(short ref) {
  int i = -ref - 1;
  if (ref < 0 && ALWAYS(i < kMaxStreams)) {
    gStreamUsed[i] = false;
    gMemStreamOfSlot[i] = nullptr;
  }
}

OSErr docStreamClose(short ref) {
  const DocStreamRec *pStream = docStreamOf(ref);
  if (!pStream) return rfNumErr;
  OSErr err = pStream->xClose(pStream->pCtx);
  docStreamDetach(ref);
  return err;
}

short memStreamOpen(MemStreamRec *pMem, const void *pBytes, long nBytes) {
  *pMem = MemStreamRec{nullptr, 0, 0, 0, -1};
  if (nBytes < 0 || !memReserve(pMem, nBytes > 0 ? nBytes : 1)) return 0;
  if (nBytes > 0) memcpy(pMem->aData, pBytes, static_cast<size_t>(nBytes));
  pMem->nLen = nBytes;
  DocStreamRec stream{memRead, memWrite, memGetPos, memSetPos, memGetEOF, memSetEOF, memClose, pMem};
  short ref = docStreamAttach(&stream);
  if (ref == 0) memStreamFree(pMem);
  else gMemStreamOfSlot[-ref - 1] = pMem;
  return ref;
}

void memStreamFree(MemStreamRec *pMem) {
  free(pMem->aData);
  *pMem = MemStreamRec{nullptr, 0, 0, 0, -1};
}
