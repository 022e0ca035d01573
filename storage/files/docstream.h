/*
 * docstream.h: the byte streams under the document files.
 *
 * Every native reader and writer moves its bytes through readDocFile and writeDocFile
 * (docfiles.h), and those go through a table of stream functions chosen by the file reference:
 * a positive reference is a file of the toolbox's file manager, a negative one a stream attached
 * here. That lets the same readers and writers run on memory buffers in tests and fuzzers, with
 * the same error paths as on disk (a memory stream can be given a capacity after which writes
 * fail with a full disk).
 *
 * This file owns the stream table and the memory stream; buffering, error messages and safe
 * saving belong to docfiles.cpp and safesave.cpp.
 */
#ifndef VESTAMO_STORAGE_FILES_DOCSTREAM_H
#define VESTAMO_STORAGE_FILES_DOCSTREAM_H

#include "platform/toolbox/types.h"

/* The functions of one kind of stream. Each returns a toolbox result code with the meaning of
   the file manager call of the same name (FSRead, FSWrite, GetFPos, SetFPos from the start,
   GetEOF, SetEOF): a short read gives eofErr with *pCount set to the bytes there were. */
struct DocStreamRec {
  OSErr (*xRead)(void *pCtx, long *pCount, void *pBuf);
  OSErr (*xWrite)(void *pCtx, long *pCount, const void *pBuf);
  OSErr (*xGetPos)(void *pCtx, long *pPos);
  OSErr (*xSetPos)(void *pCtx, long nPos);
  OSErr (*xGetEOF)(void *pCtx, long *pEOF);
  OSErr (*xSetEOF)(void *pCtx, long nEOF);
  OSErr (*xClose)(void *pCtx);  /* the stream is detached afterwards whatever the result */
  void *pCtx;                   /* the stream's own state, handed to every function */
};

/* A growable buffer in memory seen as a file. */
struct MemStreamRec {
  unsigned char *aData;  /* the bytes; owned by the stream (memStreamFree) */
  long nLen;             /* bytes held: the stream's end of file */
  long nAlloc;           /* bytes allocated for aData */
  long iPos;             /* the mark: where the next read or write starts */
  long nCapacity;        /* writes that would pass this many bytes fail with dskFulErr; -1 none */
};

/* Attaching streams to file references */
short docStreamAttach(const DocStreamRec *pStream);  /* a negative reference, 0 when the table
                                                        is full */
const DocStreamRec *docStreamOf(short ref);          /* the stream of a reference: the file
                                                        manager's for positive references, nil
                                                        for an unknown negative one */
void docStreamDetach(short ref);                     /* frees the reference; no close */

/* Memory streams */
short memStreamOpen(MemStreamRec *pMem, const void *pBytes, long nBytes);
      /* copies nBytes (may be 0) into a fresh buffer, mark at 0, no capacity; the reference is
         closed with closeDocFile or docStreamClose. 0 when memory is short. */
OSErr docStreamClose(short ref);                     /* closes an attached stream */
void memStreamFree(MemStreamRec *pMem);              /* frees the bytes of a closed stream */

/* The memory stream of each attached slot (nil for other streams and free slots), so that the
   file layer can take the many small fields of a document straight from its bytes. */
enum { kMaxDocStreams = 64 };  /* tests and fuzzers hold a handful; references stay 16-bit */
extern MemStreamRec *gMemStreamOfSlot[kMaxDocStreams];
inline MemStreamRec *memStreamOfRef(short ref) {
  int i = -ref - 1;
  return ref < 0 && i < kMaxDocStreams ? gMemStreamOfSlot[i] : nullptr;
}

#endif
