/*
 * openfiles.cpp: the table of open files and the calls on reference numbers.
 *
 * A reference number is the index of a table entry plus one. Each entry keeps its own mark and
 * reads and writes with pread/pwrite at it, so that the classic rules hold exactly: a read stops
 * at the end of file with eofErr, SetFPos past the end leaves the mark at the end with eofErr,
 * and SetEOF below the mark pulls the mark back.
 *
 * Only one reference may write a file at a time (opWrErr for a second one), as on the classic
 * system; it keeps two windows from saving over each other's document. Files are identified by
 * (st_dev, st_ino), so a second name for the same file is caught too. Between programs (two
 * users' copies on a shared folder) a document kept open marks its file with the host's
 * whole-file lock (flock): an open with the current permission that gets write access takes it,
 * and such an open of a file another program has marked gets read access only. Opens that ask
 * for writing outright (preferences read and rewritten, a file made to be replaced) neither
 * take nor heed the mark, so that two programs reading one preferences file at once never stop
 * each other; the saves heed it (FSpCheckNotOpenElsewhere). A file system without such locks
 * lets every file be opened as before.
 *
 * A file written while the test clock runs (tbtime.h) is stamped with that clock's time when
 * it is closed, so modification dates and the clocks stay one time line.
 *
 * The programs' threads are cooperative, so the table is a plain global.
 * This file leaves specifications, folders and result-code mapping to files.cpp.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/base/checks.h"
#include "platform/toolbox/filesInt.h"
#include "platform/toolbox/tbtime.h"

namespace {

/* More than the programs ever hold (documents, preferences, resources); a leak of references
   then shows as tmfoErr in tests long before the host runs out of descriptors. */
constexpr size_t kMaxOpenFiles = 1024;

struct OpenFile {
  bool bUsed = false;  /* the entry holds an open file */
  int fd = -1;         /* host descriptor */
  bool bRead = false;  /* opened with read permission */
  bool bWrite = false; /* opened with write permission */
  long mark = 0;       /* where the next read or write starts */
  dev_t dev = 0;       /* identity of the file, for the one-writer rule and FSpDelete */
  ino_t ino = 0;
  bool bWritten = false; /* bytes were written or the length set through this reference */
  bool bHeldElsewhere = false; /* opened to be read because another program writes the file */
};

std::vector<OpenFile> gFiles;

OpenFile *fileOfRef(int16_t refNum) {
  if (refNum < 1 || static_cast<size_t>(refNum) > gFiles.size()) return nullptr;
  OpenFile *f = &gFiles[refNum - 1];
  return f->bUsed ? f : nullptr;
}

OSErr endOfFile(const OpenFile *f, long *eof) {
  struct stat st;
  if (fstat(f->fd, &st) != 0) return tbfiles::errFromErrno(errno, permErr);
  *eof = static_cast<long>(st.st_size);
  return noErr;
}

/* The checks FSRead and FSWrite share: takes the byte count asked for out of *count (which
   reads 0 until bytes move), finds the file, checks permission and runs the fault schedule. */
OSErr startTransfer(int16_t refNum, long *count, const void *buffer, int op, OpenFile **f,
                    long *want) {
  if (!count) return paramErr;
  *want = *count;
  *count = 0;
  *f = fileOfRef(refNum);
  if (!*f) return rfNumErr;
  if (*want < 0 || (*want > 0 && !buffer)) return paramErr;
  if (op == tbFileOpRead && !(*f)->bRead) return permErr;
  if (op == tbFileOpWrite && !(*f)->bWrite) return wrPermErr;
  OSErr err = noErr;
  tbfiles::faultFires(op, &err);
  return err;
}

/* Takes the whole-file lock of a reference that may write; false when another program holds
   it. A file system that keeps no such locks gives the file unlocked. */
bool takeWriteLock(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

/* A reference of this program that may write the file. */
bool writerHere(dev_t dev, ino_t ino) {
  for (const OpenFile &f : gFiles)
    if (f.bUsed && f.bWrite && f.dev == dev && f.ino == ino) return true;
  return false;
}

int openHost(const std::string &path, int8_t permission, bool *bRead, bool *bWrite) {
  int flags = O_CLOEXEC;
  *bRead = permission != fsWrPerm;
  *bWrite = permission != fsRdPerm;
  flags |= permission == fsRdPerm ? O_RDONLY : permission == fsWrPerm ? O_WRONLY : O_RDWR;
  int fd = open(path.c_str(), flags);
  if (fd < 0 && permission == fsCurPerm && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    *bWrite = false;
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  return fd;
}

}  // namespace

namespace tbfiles {

OSErr adoptOpenFile(int fd, bool bRead, bool bWrite, int16_t *refNum, bool bHeldElsewhere) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    OSErr err = tbfiles::errFromErrno(errno, permErr);
    close(fd);
    return err;
  }
  if (bWrite && writerHere(st.st_dev, st.st_ino)) {
    close(fd);
    return opWrErr;
  }
  size_t iFree = gFiles.size();
  for (size_t i = 0; i < gFiles.size() && iFree == gFiles.size(); i++)
    if (!gFiles[i].bUsed) iFree = i;
  if (iFree == gFiles.size()) {
    if (gFiles.size() >= kMaxOpenFiles) {
      close(fd);
      return tmfoErr;
    }
    gFiles.emplace_back();
  }
  gFiles[iFree] = OpenFile{true, fd, bRead, bWrite, 0, st.st_dev, st.st_ino, false, bHeldElsewhere};
  *refNum = static_cast<int16_t>(iFree + 1);
  return noErr;
}

int descriptorOfRef(int16_t refNum) {
  const OpenFile *f = fileOfRef(refNum);
  return f ? f->fd : -1;
}

bool isInodeOpen(dev_t dev, ino_t ino) {
  for (const OpenFile &f : gFiles) {
    if (f.bUsed && f.dev == dev && f.ino == ino) return true;
  }
  return false;
}

}  // namespace tbfiles

extern "C" {

OSErr FSpOpenDF(const FSSpec *spec, int8_t permission, int16_t *refNum) {
  if (!refNum || permission < fsCurPerm || permission > fsRdWrPerm) return paramErr;
  *refNum = 0;
  std::string path;
  OSErr err = tbfiles::specPath(spec, &path);
  if (err != noErr) return err;
  if (tbfiles::faultFires(tbFileOpOpen, &err)) return err;
  bool bRead = false, bWrite = false;
  int fd = openHost(path, permission, &bRead, &bWrite);
  if (fd < 0) return errno == EISDIR ? OSErr(fnfErr) : tbfiles::errFromErrno(errno, permErr);
  struct stat st;
  if (fstat(fd, &st) != 0) err = tbfiles::errFromErrno(errno, permErr);
  else if (S_ISDIR(st.st_mode)) err = fnfErr; /* a folder is not a file to open */
  /* A document kept open takes the mark; one another program has marked is opened to be read. */
  bool bHeldElsewhere = false;
  if (err == noErr && bWrite && permission == fsCurPerm && !writerHere(st.st_dev, st.st_ino) &&
      !takeWriteLock(fd)) {
    close(fd);
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return tbfiles::errFromErrno(errno, permErr);
    bWrite = false;
    bHeldElsewhere = true;
  }
  if (err != noErr) {
    close(fd);
    return err;
  }
  return tbfiles::adoptOpenFile(fd, bRead, bWrite, refNum, bHeldElsewhere);
}

OSErr FSpCheckNotOpenElsewhere(const FSSpec *spec) {
  std::string path;
  OSErr err = tbfiles::specPath(spec, &path);
  if (err != noErr) return err;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return noErr; /* missing, or not to be read: no program of this kind holds it */
  struct stat st;
  bool bHeld = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !writerHere(st.st_dev, st.st_ino)) {
    /* A shared lock is granted unless a writer holds the whole-file lock. */
    int rc;
    while ((rc = flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
    }
    bHeld = rc != 0 && errno == EWOULDBLOCK;
  }
  close(fd); /* releases the probe's lock */
  return bHeld ? OSErr(opWrErr) : OSErr(noErr);
}

OSErr GetFWriteRefusal(int16_t refNum) {
  const OpenFile *f = fileOfRef(refNum);
  if (!f) return rfNumErr;
  if (f->bWrite) return noErr;
  return f->bHeldElsewhere ? OSErr(opWrErr) : OSErr(wrPermErr);
}

OSErr FSRead(int16_t refNum, long *count, void *buffer) {
  OpenFile *f = nullptr;
  long want = 0;
  OSErr err = startTransfer(refNum, count, buffer, tbFileOpRead, &f, &want);
  if (err != noErr) return err;
  long got = 0;
  while (got < want) {
    ssize_t n = pread(f->fd, static_cast<char *>(buffer) + got, static_cast<size_t>(want - got),
                      static_cast<off_t>(f->mark + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = tbfiles::errFromErrno(errno, permErr);
      break;
    }
    if (n == 0) {
      err = eofErr;
      break;
    }
    got += n;
  }
  f->mark += got;
  *count = got;
  return err;
}

OSErr FSWrite(int16_t refNum, long *count, const void *buffer) {
  OpenFile *f = nullptr;
  long want = 0;
  OSErr err = startTransfer(refNum, count, buffer, tbFileOpWrite, &f, &want);
  if (err != noErr) return err;
  long done = 0;
  while (done < want) {
    ssize_t n = pwrite(f->fd, static_cast<const char *>(buffer) + done,
                       static_cast<size_t>(want - done), static_cast<off_t>(f->mark + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      /* A write that makes no progress without an error is a full disk in all but name. */
      err = n < 0 ? tbfiles::errFromErrno(errno, wrPermErr) : OSErr(dskFulErr);
      break;
    }
    done += n;
  }
  f->mark += done;
  if (done > 0) f->bWritten = true;
  *count = done;
  return err;
}

OSErr GetFPos(int16_t refNum, long *filePos) {
  OpenFile *f = fileOfRef(refNum);
  if (!f) return rfNumErr;
  if (!filePos) return paramErr;
  *filePos = f->mark;
  return noErr;
}

OSErr SetFPos(int16_t refNum, int16_t posMode, long posOff) {
  OpenFile *f = fileOfRef(refNum);
  if (!f) return rfNumErr;
  long eof = 0;
  OSErr err = endOfFile(f, &eof);
  if (err != noErr) return err;
  long base;
  switch (posMode) {
    case fsAtMark: return noErr;
    case fsFromStart: base = 0; break;
    case fsFromLEOF: base = eof; break;
    case fsFromMark: base = f->mark; break;
    default: return paramErr;
  }
  long target = base + posOff;
  testcase(target == eof);
  if (target < 0) return posErr;
  if (target > eof) {
    f->mark = eof;
    return eofErr;
  }
  f->mark = target;
  return noErr;
}

OSErr GetEOF(int16_t refNum, long *logEOF) {
  OpenFile *f = fileOfRef(refNum);
  if (!f) return rfNumErr;
  if (!logEOF) return paramErr;
  return endOfFile(f, logEOF);
}

OSErr SetEOF(int16_t refNum, long logEOF) {
  OpenFile *f = fileOfRef(refNum);
  if (!f) return rfNumErr;
  if (logEOF < 0) return paramErr;
  if (!f->bWrite) return wrPermErr;
  if (ftruncate(f->fd, static_cast<off_t>(logEOF)) != 0) {
    return tbfiles::errFromErrno(errno, wrPermErr);
  }
  if (f->mark > logEOF) f->mark = logEOF;
  f->bWritten = true;
  return noErr;
}

OSErr FSClose(int16_t refNum) {
  OpenFile *f = fileOfRef(refNum);
  if (!f) return rfNumErr;
  OSErr err = noErr;
  tbfiles::faultFires(tbFileOpClose, &err);
  if (f->bWritten && tbTestClockStarted()) {
    struct timespec aTimes[2];
    aTimes[0].tv_sec = 0;
    aTimes[0].tv_nsec = UTIME_OMIT;
    aTimes[1].tv_sec = static_cast<time_t>(tbTestClockUnixTime());
    aTimes[1].tv_nsec = 0;
    futimens(f->fd, aTimes);  /* a stamp that cannot be set leaves the host's own */
  }
  /* Linux releases the descriptor even when close reports an error, so it is not retried. */
  if (close(f->fd) != 0 && err == noErr) err = tbfiles::errFromErrno(errno, ioErr);
  *f = OpenFile{};
  return err;
}

OSErr FlushVol(ConstStringPtr, int16_t vRefNum) {
  std::string folder;
  OSErr err = tbfiles::volumeFolder(vRefNum, &folder);
  if (err != noErr) return err;
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return tbfiles::errFromErrno(errno, permErr);
  err = syncfs(fd) == 0 ? OSErr(noErr) : tbfiles::errFromErrno(errno, ioErr);
  close(fd);
  return err;
}

/* fsync of the entry at path through a read-only descriptor: on Linux fsync makes the
   file (or folder) durable whichever descriptor names it. */
static OSErr syncPath(const std::string &path, int flags) {
  OSErr err = noErr;
  if (tbfiles::faultFires(tbFileOpFlush, &err)) return err;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return tbfiles::errFromErrno(errno, permErr);
  err = fsync(fd) == 0 ? OSErr(noErr) : tbfiles::errFromErrno(errno, ioErr);
  close(fd);
  return err;
}

OSErr FSpFlushFile(const FSSpec *spec) {
  std::string path;
  OSErr err = tbfiles::specPath(spec, &path);
  return err != noErr ? err : syncPath(path, O_NOFOLLOW);
}

OSErr FlushDir(int16_t vRefNum, int32_t dirID) {
  std::string dir;
  OSErr err = tbfiles::dirPath(vRefNum, dirID, &dir, nullptr, nullptr);
  return err != noErr ? err : syncPath(dir, O_DIRECTORY);
}

long tbFileOpenCount(void) {
  long n = 0;
  for (const OpenFile &f : gFiles) n += f.bUsed ? 1 : 0;
  return n;
}

}  // extern "C"
