/*
 * files.h: the file manager of the toolbox layer.
 *
 * Files are named by an FSSpec record: a volume reference, a directory id and a
 * length-prefixed name. Over POSIX a volume is one mounted file system (one st_dev) and a
 * directory id is a number this layer hands out for a directory the first time it sees it and
 * keeps for the life of the program; it maps back to the directory's path. A directory that has
 * been moved or removed since gives dirNFErr (-120) until it is named again by path.
 *
 * Open files are reached by a reference number. Reading and writing work at the file's mark
 * (position) and move it; reading past the end gives the bytes there are and eofErr (-39).
 * File type, creator and Finder flags are kept in an extended attribute where the file system
 * has them and are 0 (and silently not kept) where it has not. Results are the classic codes of
 * types.h: 0 success, -33 ... -61 and -120 for the failures the file layer turns into messages.
 *
 * Test hooks make the n-th write, read, open, create or close from now fail with a chosen code,
 * so that full disks and failed opens can be run through every layer above.
 *
 * This file declares the platform calls only; document files, buffering, safe saving and error
 * messages belong to the file layer of storage/.
 */
#ifndef VESTAMO_TOOLBOX_FILES_H
#define VESTAMO_TOOLBOX_FILES_H

#include <stddef.h>

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FSSpec {
  int16_t vRefNum;  /* volume reference (negative); 0 in a call means the default volume */
  int32_t parID;    /* directory id of the folder that holds the entry */
  Str255 name;      /* the entry's name: one component, 1 ... 255 characters, no '/' */
} FSSpec;

typedef struct FInfo {
  OSType fdType;     /* file type, e.g. 'PATT'; 0 when none is kept */
  OSType fdCreator;  /* creator, e.g. 'DAVU' */
  uint16_t fdFlags;  /* Finder flags; kIsInvisible hides the file from lists the user sees */
} FInfo;

typedef struct CatInfo {
  Str255 name;          /* the entry's name */
  uint8_t attributes;   /* kioFlAttribDirMask for a folder, kioFlAttribLockedMask for a file
                           this program may not write or a folder it may not make files in */
  FInfo finderInfo;     /* files only; zero for folders */
  uint32_t modDate;     /* modification date, local seconds since 1904 (tbtime.h) */
  long dataLength;      /* files: length in bytes; folders: 0 */
  int32_t dirID;        /* folders: the folder's own directory id; files: 0 */
  int32_t parID;        /* directory id of the folder that holds the entry */
} CatInfo;

enum {
  kIsInvisible = 0x4000,       /* Finder flag: hidden */
  kioFlAttribLockedMask = 0x01, /* CatInfo.attributes: the host refuses to let this program
                                   write the file (bit 0); opening it to write gives permErr;
                                   of a folder, making a file in it is refused */
  kioFlAttribDirMask = 0x10,   /* CatInfo.attributes: the entry is a folder (bit 4) */

  fsCurPerm = 0,     /* read and write when allowed, else read only */
  fsRdPerm = 1,      /* read only */
  fsWrPerm = 2,      /* write only */
  fsRdWrPerm = 3,    /* read and write */

  fsAtMark = 0,      /* SetFPos: stay at the mark */
  fsFromStart = 1,   /* offset from the start of the file */
  fsFromLEOF = 2,    /* offset from the end of the file (0 or negative) */
  fsFromMark = 3,    /* offset from the mark */

  smSystemScript = -1  /* script code for FSpCreate; names are stored byte for byte */
};

/* File specifications and directories */
OSErr FSMakeFSSpec(int16_t vRefNum, int32_t dirID, ConstStringPtr name, FSSpec *spec);
      /* fills *spec; noErr when the entry exists, fnfErr (-43) when the folder exists but the
         entry does not (the FSSpec is still good for FSpCreate), dirNFErr for an unknown or
         vanished folder, nsvErr for an unknown volume, bdNamErr for a bad name. This is the
         test whether a file exists. vRefNum 0 with dirID 0 is the default directory. */
OSErr PathToFSSpec(const char *path, FSSpec *spec);     /* absolute or relative host path of an
                                                           entry; results as FSMakeFSSpec */
OSErr FSpGetPath(const FSSpec *spec, char *path, size_t pathSize); /* host path of the entry;
                                                           paramErr when pathSize is too small */
OSErr PathToDirID(const char *path, int16_t *vRefNum, int32_t *dirID); /* a folder's path to its
                                                           volume and id; dirNFErr when the path is
                                                           not an existing folder */
OSErr DirIDToPath(int16_t vRefNum, int32_t dirID, char *path, size_t pathSize); /* without a
                                                           final '/' (except for "/" itself) */
OSErr GetDefaultVolDir(int16_t *vRefNum, int32_t *dirID); /* the current directory at start */
OSErr FindPrefsFolder(char *path, size_t pathSize, int16_t *vRefNum, int32_t *dirID);
      /* the user's preferences folder ($XDG_CONFIG_HOME/Vestamo, else ~/.config/Vestamo); the
         path is always filled; noErr with volume and id when the folder exists, fnfErr (and
         0, 0) when it does not. The folder is never created here. */

/* Creating, deleting, renaming and moving */
OSErr FSpCreate(const FSSpec *spec, OSType creator, OSType fileType, int16_t scriptTag);
      /* an empty file; dupFNErr (-48) when the name exists */
OSErr DirCreate(int16_t vRefNum, int32_t parentDirID, ConstStringPtr name, int32_t *createdDirID);
      /* a folder; dupFNErr when the name exists (createdDirID is then left alone) */
OSErr FSpDelete(const FSSpec *spec);        /* a file, or an empty folder; fBsyErr (-47) for an
                                               open file or a folder that is not empty */
OSErr FSpRename(const FSSpec *spec, ConstStringPtr newName);  /* in the same folder; dupFNErr
                                                                 when newName exists */
OSErr FSpCatMove(const FSSpec *spec, int32_t newDirID);       /* to another folder of the same
                                                                 volume, keeping the name;
                                                                 dupFNErr when it exists there */
OSErr FSpExchangeFiles(const FSSpec *a, const FSSpec *b);
      /* swaps the contents of two files of one volume; modification dates travel with the
         contents, names, folders, Finder info, owner groups (where this user may give them)
         and permissions stay. Atomic where the file system can exchange names; elsewhere
         three renames that are undone on failure. No temporary file is left either way.
         Both must be regular files (paramErr for a link); the labels are put back on the
         files themselves, never through a name. */

/* Links, temporary files and permissions */
OSErr FSpResolveLink(const FSSpec *spec, FSSpec *target);
      /* the file a save of spec writes: spec itself when it names no symbolic link (or
         nothing); for a link of this user's own (or the administrator's), the entry it finally
         names, in that entry's own folder (which must exist; the entry need not). A link made
         by another user is never followed: fLckdErr (-45). */
OSErr FSpCreateTemp(const FSSpec *beside, OSType creator, OSType fileType, FSSpec *temp,
                    int16_t *refNum);
      /* a new, empty temporary file in beside's folder, opened for reading and writing into
         *refNum, *temp its file spec. Its name is "." + beside's name (cut to fit) + "." +
         the process id + "-" + 16 random hex digits + ".tmp"; it is made exclusively (never an
         existing entry, never through a link) and for this user alone (0600). A name that
         exists is replaced by another; dupFNErr only after many. */
long FSpRemoveStaleTemps(const FSSpec *beside);
      /* deletes the temporary files of beside's name in its folder that this user's programs
         made and left: regular files of this user whose process no longer runs (or, of this
         process, that no reference holds open). The count deleted. */
OSErr FSpRenameReplacing(const FSSpec *from, const FSSpec *to);
      /* gives the regular file from the name of to, in one step: an existing file of that name
         (a link itself, never what it names) is replaced; fBsyErr when that file is open here,
         dupFNErr for a folder */
OSErr FSpGetPermissions(const FSSpec *spec, uint16_t *mode, Boolean *ownFile);
      /* the host permission bits (0777) of the entry itself, not of what a link names;
         *ownFile (may be nil): a regular file of this program's effective user */
OSErr SetFPermissions(int16_t refNum, uint16_t mode);  /* of the open file itself (0777) */
OSErr SetFGroupOf(int16_t refNum, const FSSpec *from);
      /* gives the open file the owner group of the entry from (itself, not what a link
         names); wrPermErr when this user may not give that group (not one of its groups) */
uint16_t NewFilePermissions(void);          /* what a new file gets: 0666 less the umask */

/* Finder and catalogue information */
OSErr FSpGetFInfo(const FSSpec *spec, FInfo *info);       /* fnfErr for a folder */
OSErr FSpSetFInfo(const FSSpec *spec, const FInfo *info); /* leaves the modification date */
OSErr FSpGetCatInfo(const FSSpec *spec, CatInfo *info);
OSErr GetCatInfoByIndex(int16_t vRefNum, int32_t dirID, int16_t index, CatInfo *info);
      /* the index-th entry of a folder (1 = first) in byte order of names; fnfErr past the last */
OSErr FSpSetModDate(const FSSpec *spec, uint32_t modDate);
OSErr FSpCopyPermissions(const FSSpec *from, const FSSpec *to); /* gives the file to the host
                                                                   permission bits of the file
                                                                   from; a link named by to is
                                                                   never followed */

/* Open files */
OSErr FSpOpenDF(const FSSpec *spec, int8_t permission, int16_t *refNum);
      /* fnfErr for a missing file, opWrErr (-49) when the file is already open for writing
         here and write permission is asked again, permErr (-54) when the host refuses. An
         open with fsCurPerm that gets write access marks the file as kept open for writing
         (a document's file); with fsCurPerm a file another program has marked opens to be
         read. */
OSErr FSpCheckNotOpenElsewhere(const FSSpec *spec);
      /* opWrErr when another program keeps the file open for writing (marked, as FSpOpenDF
         says; this program's own references do not count); noErr otherwise, for a missing
         file too */
OSErr GetFWriteRefusal(int16_t refNum);
      /* noErr when the reference may write; opWrErr when it was opened with the current
         permission to be read only because another program kept the file open for writing;
         wrPermErr for any other reference opened to be read */
OSErr FSRead(int16_t refNum, long *count, void *buffer);        /* *count becomes the bytes
                                                                   read; eofErr for a short read */
OSErr FSWrite(int16_t refNum, long *count, const void *buffer); /* *count becomes the bytes
                                                                   written; dskFulErr when the
                                                                   disk filled up on the way */
OSErr GetFPos(int16_t refNum, long *filePos);
OSErr SetFPos(int16_t refNum, int16_t posMode, long posOff);
      /* posErr (mark unchanged) before the start; eofErr (mark at the end) past the end */
OSErr GetEOF(int16_t refNum, long *logEOF);
OSErr SetEOF(int16_t refNum, long logEOF);  /* truncates or extends with zeros; a mark past the
                                               new end moves to it */
OSErr FSClose(int16_t refNum);              /* the reference is free afterwards even on ioErr */
OSErr FlushVol(ConstStringPtr volName, int16_t vRefNum); /* makes everything written to the
                                                            volume durable; volName is unused */
OSErr FSpFlushFile(const FSSpec *spec);     /* makes a closed file's contents and attributes
                                               durable (fsync) */
OSErr FlushDir(int16_t vRefNum, int32_t dirID); /* makes a folder's entries durable (fsync of
                                                   the folder), e.g. after a create or rename */

/* Test hooks */
enum {
  tbFileOpWrite = 0,   /* FSWrite */
  tbFileOpRead = 1,    /* FSRead */
  tbFileOpOpen = 2,    /* FSpOpenDF */
  tbFileOpCreate = 3,  /* FSpCreate, FSpCreateTemp and DirCreate */
  tbFileOpClose = 4,   /* FSClose: the file is closed, the result is the code */
  tbFileOpFlush = 5,   /* FSpFlushFile and FlushDir */
  tbFileOpCount = 6
};
void tbFileFailAfter(int op, long nth, OSErr code, Boolean persistent);
      /* the nth call of op from now fails with code (1 = the next) before touching the file;
         persistent: so do all after it; nth 0 switches that op's failures off */
Boolean tbFileFaultFired(void);             /* a failure was injected since the last
                                               tbFileFailAfter */
long tbFileOpenCount(void);                 /* reference numbers not yet closed */
void tbFileForceExchangeFallback(Boolean on); /* FSpExchangeFiles takes the path for file
                                                 systems that cannot exchange names */

#ifdef __cplusplus
}
#endif

#endif
