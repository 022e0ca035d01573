/*
 * docfiles.cpp: creating, opening, reading, writing, closing and deleting document files, and
 * the write buffer.
 *
 * The many small field writes of a document are gathered in one program-wide write buffer
 * (0.35 of the free memory, at most kMaxWriteBuf bytes). The buffer belongs to the file it was
 * set up for (gWriteBufRef): writes to any other file go straight through, and setting up a
 * buffer for a new file first hands the bytes still waiting to their own file, so two files
 * being written never mix their bytes.
 *
 * All bytes move through the stream of the reference (docstream.h). Errors are shown through
 * reportFileError (fileerrors.cpp); safe saving is in safesave.cpp.
 */
#include "storage/files/docfiles.h"

#include <string.h>

#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/devicesettings.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "storage/files/docstream.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileinfo.h"
#include "storage/files/progress.h"

long gLastFileErr = 0;
long gQuietFileErrors = 0;
long gQuietDeleteErrors = 0;
Ptr gWriteBuf = nullptr;
long gWriteBufSize = 0;
long gWriteBufFill = 0;
long gWriteTotal = 0;
short gWriteBufRef = 0;

namespace {

const unsigned char kNoName[] = {0};

}  // namespace

int docFileKindCodes(int kind, OSType *creator, OSType *type) {
  *creator = FOUR_CC('D', 'A', 'V', 'U');
  switch (kind) {
    case kPatFileKind: *type = FOUR_CC('P', 'A', 'T', 'T'); return true;
    case kGrlFileKind: *type = FOUR_CC('G', 'R', 'U', 'L'); return true;
    case kMarkerFileKind:
      *creator = FOUR_CC('D', 'A', 'R', 'O');
      *type = FOUR_CC('M', 'A', 'R', 'K');
      return true;
    case kGarFileKind: *type = FOUR_CC('G', 'A', 'R', 'M'); return true;
    case kTextFileKind:
    case kDxfFileKind: *type = FOUR_CC('T', 'E', 'X', 'T'); return true;
    case kPictFileKind: *type = FOUR_CC('P', 'I', 'C', 'T'); return true;
    case kTempFileKind: *creator = *type = FOUR_CC('t', 'r', 's', 'h'); return true;
    default: return false;
  }
}

namespace {

/* Writes count bytes to the stream of ref, unbuffered; the platform code. */
OSErr rawWrite(short ref, long count, const void *data) {
  const DocStreamRec *pStream = docStreamOf(ref);
  if (!pStream) return rfNumErr;
  long n = count;
  OSErr err = pStream->xWrite(pStream->pCtx, &n, data);
  if (err == noErr && n != count) err = ioErr;
  return err;
}

/* Hands the waiting bytes to their file; the platform code. The buffer is empty afterwards
   either way: bytes that could not be written are lost to the file, and the failure says so. */
OSErr flushWaiting(void) {
  if (!gWriteBuf || gWriteBufFill == 0) return noErr;
  OSErr err = rawWrite(gWriteBufRef, gWriteBufFill, gWriteBuf);
  gWriteBufFill = 0;
  return err;
}

/* The read-ahead buffer of one file (beginDocReadBuffer): start is the file position of
   data[0], len the bytes it holds, at the logical mark within them. The file's own mark
   stands at start + len. */
struct ReadAhead {
  short ref = 0;
  unsigned char *data = nullptr;
  long start = 0;
  long len = 0;
  long at = 0;
  long eof = -1;
};
ReadAhead gReadAhead;
constexpr long kReadAheadBytes = 64 * 1024;

bool readsAhead(short ref) { return ref != 0 && gReadAhead.ref == ref; }

/* Serves count bytes of the buffer's file from the buffer, refilling it from the file's mark;
   a read as large as the buffer goes to the caller's block directly. The platform code, with
   *count the bytes delivered. */
OSErr readAhead(const DocStreamRec *pStream, long *count, void *buffer) {
  ReadAhead &r = gReadAhead;
  unsigned char *out = static_cast<unsigned char *>(buffer);
  long want = *count, got = 0;
  OSErr err = noErr;
  while (got < want) {
    if (r.at < r.len) {
      long n = r.len - r.at < want - got ? r.len - r.at : want - got;
      memcpy(out + got, r.data + r.at, static_cast<size_t>(n));
      r.at += n;
      got += n;
      continue;
    }
    r.start += r.len;
    r.len = r.at = 0;
    if (want - got >= kReadAheadBytes) {
      long n = want - got;
      err = pStream->xRead(pStream->pCtx, &n, out + got);
      r.start += n;
      got += n;
      break;
    }
    long n = kReadAheadBytes;
    err = pStream->xRead(pStream->pCtx, &n, r.data);
    r.len = n;
    if (n == 0 && err == noErr) err = eofErr;
    if (err == eofErr && n > 0) err = noErr;  /* the end comes with a later read */
    if (err != noErr) break;
  }
  *count = got;
  return err;
}

}  // namespace

/* ---- The read-ahead buffer ---- */

void beginDocReadBuffer(short ref) {
  endDocReadBuffer(gReadAhead.ref);
  /* Memory streams are read in place, and a file being written keeps its write buffer. */
  if (ref <= 0 || (gWriteBuf && gWriteBufRef == ref)) return;
  const DocStreamRec *pStream = docStreamOf(ref);
  long pos = 0, eof = 0;
  if (!pStream || pStream->xGetPos(pStream->pCtx, &pos) != noErr ||
      pStream->xGetEOF(pStream->pCtx, &eof) != noErr)
    return;
  /* Without the block reading is merely unbuffered. */
  unsigned char *data = reinterpret_cast<unsigned char *>(NewPtr(kReadAheadBytes));
  if (!data) return;
  gReadAhead = ReadAhead{ref, data, pos, 0, 0, eof};
}

void endDocReadBuffer(short ref) {
  if (!readsAhead(ref)) return;
  ReadAhead r = gReadAhead;
  gReadAhead = ReadAhead{};
  /* The file's mark goes back to where reading stopped, for whatever follows unbuffered. */
  if (r.len > r.at) {
    const DocStreamRec *pStream = docStreamOf(ref);
    if (pStream) pStream->xSetPos(pStream->pCtx, r.start + r.at);
  }
  DisposePtr(reinterpret_cast<Ptr>(r.data));
}

long docReadBufferBytesLeft(short ref) {
  if (!readsAhead(ref) || gReadAhead.eof < 0) return -1;
  return gReadAhead.eof - (gReadAhead.start + gReadAhead.at);
}

/* ---- The write buffer ---- */

void setupFileBuffers(short ref, int bufMode) {
  if (bufMode != kBufWrite && bufMode != kBufWrite4) return;  /* unbuffered: another file's
                                                                 buffer stays as it is */
  if (gWriteBuf && gWriteBufRef != ref) {
    OSErr err = flushWaiting();
    if (err != noErr) reportFileError(err, kFileOpWrite, kNoName, 0, 0);
  }
  freeFileBuffers();
  double capacity = 0.35 * static_cast<double>(FreeMem());
  if (capacity > static_cast<double>(kMaxWriteBuf)) capacity = static_cast<double>(kMaxWriteBuf);
  long nSize = static_cast<long>(capacity);
  gWriteTotal = 0;
  if (nSize <= kMinWriteBuf) return;
  /* Without the block writing is merely unbuffered, so a refusal is no failure to report. */
  gWriteBuf = NewPtr(nSize);
  if (!gWriteBuf) return;
  gWriteBufSize = nSize;
  gWriteBufRef = ref;
}

int flushWriteBuffer(short ref) {
  if (!gWriteBuf || gWriteBufRef != ref) return 1;
  OSErr err = flushWaiting();
  if (err != noErr) {
    reportFileError(err, kFileOpWrite, kNoName, 0, 0);
    return 0;
  }
  return 1;
}

void freeFileBuffers(void) {
  DisposePtr(gWriteBuf);
  gWriteBuf = nullptr;
  gWriteBufSize = 0;
  gWriteBufFill = 0;
  gWriteBufRef = 0;
}

/* ---- Reading and writing ---- */

int writeDocFile(short ref, long *count, const void *data) {
  endDocReadBuffer(ref);
  long n = *count;
  OSErr err = noErr;
  if (gWriteBuf && ref == gWriteBufRef) {
    gWriteTotal += n;
    if (gWriteBufFill + n > gWriteBufSize) {
      /* The waiting bytes go first, so the file keeps the order of the calls. */
      err = flushWaiting();
      if (err == noErr) err = rawWrite(ref, n, data);
    } else {
      memcpy(gWriteBuf + gWriteBufFill, data, static_cast<size_t>(n));
      gWriteBufFill += n;
    }
  } else {
    err = rawWrite(ref, n, data);
  }
  if (err != noErr) {
    reportFileError(err, kFileOpWrite, kNoName, 0, 0);
    return 0;
  }
  return 1;
}

int readDocFile(short ref, long *count, void *buffer) {
  long nWant = *count;
  /* A document is read in many small fields: from memory they are copied without the stream's
     function, with the same result as memRead gives when the bytes are there. */
  if (const unsigned char *p = takeDocFileBytes(ref, nWant)) {
    if (nWant > 0) memcpy(buffer, p, static_cast<size_t>(nWant));
    return 1;
  }
  const DocStreamRec *pStream = docStreamOf(ref);
  OSErr err = !pStream         ? OSErr(rfNumErr)
              : readsAhead(ref) ? readAhead(pStream, count, buffer)
                                : pStream->xRead(pStream->pCtx, count, buffer);
  if (err == noErr && *count != nWant) err = eofErr;
  if (err != noErr) {
    reportFileError(err, kFileOpRead, kNoName, 0, 0);
    return 0;
  }
  if (gProgressOpen) advanceProgress(nWant);
  return 1;
}

Ptr readWholeDocFile(short ref, long *size) {
  endDocReadBuffer(ref);
  const DocStreamRec *pStream = docStreamOf(ref);
  *size = 0;
  long nEOF = 0;
  OSErr err = pStream ? pStream->xSetPos(pStream->pCtx, 0) : OSErr(rfNumErr);
  if (err == noErr) err = pStream->xGetEOF(pStream->pCtx, &nEOF);
  if (err != noErr) {
    reportFileError(err, kFileOpRead, kNoName, 0, 0);
    return nullptr;
  }
  Ptr p = NewPtr(nEOF);
  if (!p) return nullptr;  /* the caller reports the memory */
  long n = nEOF;
  if (!readDocFile(ref, &n, p)) {
    DisposePtr(p);
    return nullptr;
  }
  *size = nEOF;
  return p;
}

OSErr getDocFilePos(short ref, long *pos) {
  const DocStreamRec *pStream = docStreamOf(ref);
  if (!pStream) return rfNumErr;
  if (readsAhead(ref)) {
    *pos = gReadAhead.start + gReadAhead.at;
    return noErr;
  }
  if (gWriteBuf && ref == gWriteBufRef) {
    /* The file's own mark lags behind by the waiting bytes. Mark plus waiting bytes is the
       count of bytes written since open for a file written from its start, and stays right
       after a writer has flushed and moved the mark to patch an earlier field. */
    long mark = 0;
    OSErr err = pStream->xGetPos(pStream->pCtx, &mark);
    *pos = mark + gWriteBufFill;
    return err;
  }
  return pStream->xGetPos(pStream->pCtx, pos);
}

int setDocFilePos(short ref, long pos) {
  const DocStreamRec *pStream = docStreamOf(ref);
  if (gWriteBuf && ref == gWriteBufRef && !flushWriteBuffer(ref)) return 0;
  if (readsAhead(ref)) {
    ReadAhead &r = gReadAhead;
    if (pos >= r.start && pos <= r.start + r.len) {
      r.at = pos - r.start;
      return 1;
    }
    /* Elsewhere: the buffer is empty from there on. */
    r.start = pos;
    r.len = r.at = 0;
  }
  OSErr err = pStream ? pStream->xSetPos(pStream->pCtx, pos) : OSErr(rfNumErr);
  if (err != noErr) {
    reportFileError(err, kFileOpWrite, kNoName, 0, 0);
    return 0;
  }
  return 1;
}

int setDocFileEnd(short ref, long end) {
  endDocReadBuffer(ref);
  const DocStreamRec *pStream = docStreamOf(ref);
  if (gWriteBuf && ref == gWriteBufRef && !flushWriteBuffer(ref)) return 0;
  OSErr err = pStream ? pStream->xSetEOF(pStream->pCtx, end) : OSErr(rfNumErr);
  if (err != noErr) {
    reportFileError(err, kFileOpWrite, kNoName, 0, 0);
    return 0;
  }
  return 1;
}

long docFileLength(short ref) {
  const DocStreamRec *pStream = docStreamOf(ref);
  long eof = 0;
  OSErr err = pStream ? pStream->xGetEOF(pStream->pCtx, &eof) : OSErr(rfNumErr);
  if (err != noErr) {
    reportFileError(err, kFileOpRead, kNoName, 0, 0);
    return -1;
  }
  if (gWriteBuf && ref == gWriteBufRef) {
    long mark = 0;
    if (pStream->xGetPos(pStream->pCtx, &mark) == noErr && mark + gWriteBufFill > eof)
      eof = mark + gWriteBufFill;
  }
  return eof;
}

/* ---- Creating, opening, closing, deleting ---- */

int createDocFile(int kind, ConstStringPtr name, short vol, long dirID) {
  OSType creator = 0, type = 0;
  if (kind == kTempFileKind || !docFileKindCodes(kind, &creator, &type)) {
    fileInternalMessage("Create File Error: ", paramErr);
    gLastFileErr = paramErr;
    return 0;
  }
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &spec);
  if (err == fnfErr) err = FSpCreate(&spec, creator, type, smSystemScript);
  else if (err == noErr) err = dupFNErr;
  if (err == noErr) return 1;
  gLastFileErr = err;
  if (err == dupFNErr) {
    /* An existing file is taken over: it must be writable, and gets the kind's labels. */
    int16_t ref = 0;
    OSErr openErr = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (openErr != noErr) {
      gLastFileErr = openErr;
      const unsigned char aEmpty[] = {0};
      fileErrorMessage(kErrCannotReplace, aEmpty);
      return 0;
    }
    FSClose(ref);
    FInfo info;
    OSErr infoErr = FSpGetFInfo(&spec, &info);
    if (infoErr == noErr) {
      info.fdCreator = creator;
      info.fdType = type;
      infoErr = FSpSetFInfo(&spec, &info);
    }
    if (infoErr != noErr) {
      gLastFileErr = infoErr;
      fileInternalMessage("File Info Error: ", infoErr);
      return 0;
    }
    return 1;
  }
  if (err == dskFulErr || err == dirFulErr) {
    const unsigned char aEmpty[] = {0};
    fileErrorMessage(kErrDiskFull, aEmpty);
  } else {
    fileInternalMessage("Create File Error: ", err);
  }
  return 0;
}

int openDocFile(ConstStringPtr name, short vol, long dirID, short *refOut, int mode, int bufMode) {
  FSSpec spec;
  int16_t ref = 0;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &spec);
  /* A document kept open is opened with the current permission too: a file this user may
     read but not write opens to be read, shown and saved elsewhere, instead of being refused
     as unreadable. */
  if (err == noErr) err = FSpOpenDF(&spec, mode == kOpenReadWrite3 ? fsRdWrPerm : fsCurPerm, &ref);
  /* Refused for writing a file that can be read: it is locked for this user, not unreadable. */
  if (err == permErr && mode == kOpenReadWrite3) {
    int16_t probe = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &probe) == noErr) {
      FSClose(probe);
      err = wrPermErr;
    }
  }
  /* A document opened to be kept and saved: the temporary files a killed save of it left go
     now (safesave.cpp names and removes them). */
  if (err == noErr && mode != kOpenRead) FSpRemoveStaleTemps(&spec);
  if (err == noErr) {
    *refOut = ref;
    setupFileBuffers(ref, bufMode);
    return gQuietFileErrors ? 0 : 1;
  }
  gLastFileErr = err;
  if (gQuietFileErrors) return err;
  reportFileError(err, kFileOpOpen, name, vol, dirID);
  return 0;
}

int closeDocFile(short ref, short vol) {
  endDocReadBuffer(ref);
  int result = 1;
  if (gWriteBuf && gWriteBufRef == ref) {
    OSErr err = flushWaiting();
    freeFileBuffers();
    if (err != noErr) {
      reportFileError(err, kFileOpWrite, kNoName, 0, 0);
      result = 0;
    }
  }
  OSErr err = docStreamClose(ref);
  if (err != noErr) {
    reportFileError(err, kFileOpClose, kNoName, 0, 0);
    return 0;
  }
  if (ref > 0) {
    err = FlushVol(nullptr, vol);
    if (err != noErr) {
      reportFileError(err, kFileOpFlushVol, kNoName, 0, 0);
      return 0;
    }
  }
  return result;
}

int deleteDocFile(ConstStringPtr name, short vol, long dirID) {
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &spec);
  if (err == noErr) err = FSpDelete(&spec);
  if (err == noErr) return 1;
  gLastFileErr = err;
  if (!gQuietDeleteErrors) fileInternalMessage("Delete File Error: ", err);
  return 0;
}

/* ---- Catalogue helpers ---- */

OSErr fileExists(ConstStringPtr name, short vol, long dirID) {
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &spec);
  FInfo info;
  if (err == noErr) err = FSpGetFInfo(&spec, &info);
  return err;
}

OSErr getFileModDate(ConstStringPtr name, short vol, long dirID, uint32_t *dateOut) {
  *dateOut = 0;
  if (dirID == 0) return -1;
  FSSpec spec;
  CatInfo cat;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &spec);
  if (err == noErr) err = FSpGetCatInfo(&spec, &cat);
  if (err == noErr) *dateOut = cat.modDate;
  return err;
}

OSErr setFileInvisible(ConstStringPtr name, short vol, long dirID, Boolean invisible) {
  if (dirID == 0) return -1;
  FSSpec spec;
  FInfo info;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &spec);
  if (err == noErr) err = FSpGetFInfo(&spec, &info);
  if (err != noErr) return err;
  if (invisible) info.fdFlags |= kIsInvisible;
  else info.fdFlags &= static_cast<uint16_t>(~kIsInvisible);
  return FSpSetFInfo(&spec, &info);
}

OSErr moveFileToFolder(ConstStringPtr name, short vol, long fromDirID, long toDirID) {
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(fromDirID), name, &spec);
  if (err == noErr) err = FSpCatMove(&spec, static_cast<int32_t>(toDirID));
  return err;
}

OSErr makeSubfolder(ConstStringPtr parentPath, short vol, long parentDirID,
                    ConstStringPtr folderName, long *dirIDOut) {
  int32_t created = 0;
  OSErr err = DirCreate(vol, static_cast<int32_t>(parentDirID), folderName, &created);
  if (err == noErr) {
    *dirIDOut = created;
    return noErr;
  }
  if (err != dupFNErr) return err;
  Str255 path;
  const unsigned char aColon[] = {1, ':'};
  copyPStr(parentPath, path);
  appendPStr(path, folderName);
  appendPStr(path, aColon);
  short existingVol = 0;
  pathToVolDir(path, &existingVol, dirIDOut);
  return noErr;
}

int canCreateInFolder(ConstStringPtr name, ConstStringPtr folderPath, short *volOut,
                      long *dirIDOut) {
  Str255 folder;
  copyPStr(folderPath, folder);
  short vol = 0;
  long dirID = 0;
  FSSpec spec;
  OSErr err = pathToVolDir(folder, &vol, &dirID);
  if (err == noErr) err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &spec);
  if (err == fnfErr) {
    const OSType kAny = FOUR_CC('?', '?', '?', '?');
    err = FSpCreate(&spec, kAny, kAny, smSystemScript);
    if (err == noErr) FSpDelete(&spec);
  } else if (err == noErr) {
    err = dupFNErr;
  }
  if (err == noErr || (err == dupFNErr && askByIndexReverse(63, 4))) {
    *volOut = vol;
    *dirIDOut = dirID;
    return 1;
  }
  if (err != dupFNErr) fileErrorMessage(kErrNoFolderAccess, folderPath);
  return 0;
}

int canCreateOutputFile(ConstStringPtr name, short *volOut, long *dirIDOut) {
  return canCreateInFolder(name, gDevFolder, volOut, dirIDOut);
}
