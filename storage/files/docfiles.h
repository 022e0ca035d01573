/*
 * docfiles.h: document files: create, open, read, write, close and delete, the write buffer,
 * safe saving through a temporary file, and the small catalogue helpers the commands use.
 *
 * This is the only layer that calls the toolbox file manager for documents. Routines return
 * 1 for success and 0 for failure after the error has been shown (fileerrors.h), except where
 * a result code is named. Every failure stores its code in gLastFileErr.
 *
 * Locations (FileInfo) are in fileinfo.h, names and extensions in filenames.h, the big-endian
 * field primitives in primitives.h.
 */
#ifndef VESTAMO_STORAGE_FILES_DOCFILES_H
#define VESTAMO_STORAGE_FILES_DOCFILES_H

#include "platform/toolbox/files.h"
#include "platform/toolbox/types.h"
#include "storage/files/docstream.h"
#include "storage/files/progress.h"

/* Result codes of the layer's own */
enum {
  kCloseFailedErr = 32000  /* saveThroughTempFile: the temporary file could not be closed */
};

/* Kinds of createDocFile: creator 'DAVU' and the file type of the document */
enum {
  kPatFileKind = 0,      /* pattern document .PAT, 'PATT' */
  kGrlFileKind = 1,      /* grade-rule file .GRL, 'GRUL' */
  kMarkerFileKind = 2,   /* marker, 'MARK' with creator 'DARO' */
  kGarFileKind = 5,      /* garment .GAR, 'GARM' */
  kTextFileKind = 6,     /* text, 'TEXT' */
  kDxfFileKind = 7,      /* DXF, 'TEXT' */
  kPictFileKind = 9,     /* picture, 'PICT' */
  kTempFileKind = 10     /* a temporary file of the safe save, 'trsh' (beginTempDocFile only) */
};

/* Open modes and buffer modes of openDocFile */
enum {
  kOpenRead = 1,         /* reading, with the platform's current permission */
  kOpenReadWrite = 2,    /* a document kept open: reading and writing, or reading alone when
                            the host lets this user read the file but not change it (a shared
                            file of another user, a read-only file); its save is then refused
                            as locked before anything is written */
  kOpenReadWrite3 = 3,   /* reading and writing, nothing less; the save paths use it */

  kBufNone = 1,          /* every writeDocFile goes to the file */
  kBufWrite = 2,         /* writes are gathered in the write buffer */
  kBufNone3 = 3,
  kBufWrite4 = 4
};

/* Ops of reportFileError */
enum {
  kFileOpOpen = 1,
  kFileOpWrite = 2,
  kFileOpRead = 3,
  kFileOpSilent = 4,
  kFileOpClose = 5,
  kFileOpFlushVol = 6
};

/* The write buffer never exceeds this, whatever memory is free; and is not worth making at
   or below kMinWriteBuf bytes. */
enum { kMaxWriteBuf = 1024000, kMinWriteBuf = 1024 };

/* Program-wide state of the layer */
extern long gLastFileErr;          /* result code of the last failed file operation */
extern long gQuietFileErrors;      /* nonzero: openDocFile shows nothing, returns the code */
extern long gQuietDeleteErrors;    /* nonzero: deleteDocFile shows nothing */
extern Ptr gWriteBuf;              /* the write buffer, nil when writing is unbuffered */
extern long gWriteBufSize;         /* its capacity in bytes */
extern long gWriteBufFill;         /* bytes waiting in it */
extern long gWriteTotal;           /* bytes passed to writeDocFile since the file was opened */
extern short gWriteBufRef;         /* the file the buffer belongs to, 0 for none */

/* Creating, opening and closing */
int docFileKindCodes(int kind, OSType *creator, OSType *type); /* creator and type of a kind;
                                                                  0 for an unknown kind */
int createDocFile(int kind, ConstStringPtr name, short vol, long dirID);
int openDocFile(ConstStringPtr name, short vol, long dirID, short *refOut, int mode, int bufMode);
      /* 1 or 0; while gQuietFileErrors is set, the platform code (0 for success) instead */
int closeDocFile(short ref, short vol);
int deleteDocFile(ConstStringPtr name, short vol, long dirID);

/* Reading and writing */
int writeDocFile(short ref, long *count, const void *data);
int readDocFile(short ref, long *count, void *buffer);
/* Reads n bytes in place: when ref is a memory stream holding n more bytes, their address in
   its buffer, with the mark moved past them and the progress advanced as readDocFile does;
   otherwise nil with nothing done, and the caller reads them with readDocFile. The bytes stay
   valid until the stream is written or closed. */
inline const unsigned char *takeDocFileBytes(short ref, long n) {
  MemStreamRec *pMem = memStreamOfRef(ref);
  if (pMem == nullptr || pMem->aData == nullptr || n < 0 || n > pMem->nLen - pMem->iPos)
    return nullptr;
  const unsigned char *p = pMem->aData + pMem->iPos;
  pMem->iPos += n;
  if (gProgressOpen) {
    if (progressBarFixed()) gProgressDone += n;  /* advanceProgress would only count */
    else advanceProgress(n);
  }
  return p;
}
Ptr readWholeDocFile(short ref, long *size);  /* a pointer block the caller frees; nil when
                                                 memory or the read fails */
OSErr getDocFilePos(short ref, long *pos);    /* bytes written since open while the buffer is
                                                 active, else the file's own mark */
/* Moving the mark and the end of a document file: the waiting bytes of the write buffer go to
   the file first, so that nothing is written at the new place by mistake. 1, or 0 after the
   error was shown. */
int setDocFilePos(short ref, long pos);
int setDocFileEnd(short ref, long end);       /* an older, longer file is cut there */
long docFileLength(short ref);                /* with the waiting bytes; -1 after an error */

/* The read-ahead buffer. A document is read in many small fields; between these two, the
   reads of ref (a file, not a memory stream) are served from a block read ahead, and its
   position and the bytes left to its end are known without asking the file manager. Moving
   the mark within what was read ahead costs nothing. Writing, cutting, closing the file or
   endDocReadBuffer end it, and the file's own mark is then put back where reading stopped.
   One file at a time: beginning it for another file ends it for the first. When the block
   cannot be had, reading is merely unbuffered. */
void beginDocReadBuffer(short ref);
void endDocReadBuffer(short ref);
/* The bytes after the mark of ref while it is read ahead; -1 otherwise. */
long docReadBufferBytesLeft(short ref);

/* The write buffer */
void setupFileBuffers(short ref, int bufMode);
int flushWriteBuffer(short ref);
void freeFileBuffers(void);

/* Temporary files. Every writer that replaces or makes a file by name writes a temporary file
   first and gives it the name once it is complete, through these four calls:
     beginTempDocFile   follows a link of this user's own at the name to the file it names (a
                        link of another user's is refused: fLckdErr), removes the temporary
                        files an earlier run of this user left for that file, and makes a new
                        temporary file beside it: exclusively, under an unpredictable name,
                        never through a link, with the permissions the file has (those of
                        modeOf's file when modeOf is given, those of a new file when there is
                        no file of this user's yet), and the kind's creator and type; open for
                        writing with bufMode's buffer
   closeTempDocFile   closes it (closeDocFile: kCloseFailedErr when that failed, and it has
                        shown why)
   placeTempDocFile   flushes it and its folder to the disk, then exchanges its contents with
                        the target's (exchange set: the target keeps its labels, the temporary
                        name then holds the old contents) or renames it over the target in one
                        step (the target's type, creator and flags taken over when it exists)
   endTempDocFile     closes it when still open and deletes what is left under the temporary
                        name; the delete's code (noErr when nothing was left)
   Results are platform codes; nothing is shown but what closeDocFile shows. */
typedef struct TempDocFile {
  FSSpec target;   /* the file it becomes, links of this user followed */
  FSSpec temp;     /* the temporary file, in the target's folder */
  short ref;       /* open on the temporary file; 0 once closed */
  Boolean made;    /* the temporary file exists under its name */
} TempDocFile;
OSErr beginTempDocFile(ConstStringPtr name, short vol, long dirID, int kind, int bufMode,
                       TempDocFile *t, const FSSpec *modeOf = nullptr);
OSErr closeTempDocFile(TempDocFile *t, short vol);
OSErr placeTempDocFile(TempDocFile *t, Boolean exchange);
OSErr endTempDocFile(TempDocFile *t, short vol);
/* The whole road for a writer of a complete file: begin, write(ref) (1 or 0), close, place by
   rename, end. 1 when the file is in place; 0 otherwise, the temporary file gone and the old
   file (if any) unchanged, with *failure the platform code (noErr when the writer gave up or
   the close failed and has said so). */
typedef int (*DocWriterProc)(short ref);
int writeFileThroughTemp(ConstStringPtr name, short vol, long dirID, int kind, int bufMode,
                         int (*write)(short ref, void *ctx), void *ctx, OSErr *failure,
                         const FSSpec *modeOf = nullptr);

/* Safe saving: writer(ref) is the format's writer, 1 or 0. The target must exist, and the
   program must be allowed to write it (else permErr). 1 when the new contents are in place on
   the disk and, with keepOpen, *ref is open on them again; 0 after one message otherwise. */
int saveThroughTempFile(ConstStringPtr name, short vol, long dirID, short *ref, Boolean keepOpen,
                        int bufMode, DocWriterProc writer);
Boolean canExchangeFiles(void);

/* Catalogue helpers; results are platform codes */
OSErr fileExists(ConstStringPtr name, short vol, long dirID);  /* 0 exists, -43 does not */
OSErr getFileModDate(ConstStringPtr name, short vol, long dirID, uint32_t *dateOut);
OSErr setFileInvisible(ConstStringPtr name, short vol, long dirID, Boolean invisible);
OSErr moveFileToFolder(ConstStringPtr name, short vol, long fromDirID, long toDirID);
OSErr makeSubfolder(ConstStringPtr parentPath, short vol, long parentDirID,
                    ConstStringPtr folderName, long *dirIDOut);
int canCreateInFolder(ConstStringPtr name, ConstStringPtr folderPath, short *volOut,
                      long *dirIDOut);
int canCreateOutputFile(ConstStringPtr name, short *volOut, long *dirIDOut);

#endif
