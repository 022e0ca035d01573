/*
 * files.cpp: file specifications, catalogue information and the calls that change folders.
 *
 * Type, creator and Finder flags live in one extended attribute, so that they are set in one
 * call and never half-written:
 *
 *   attribute "user.vestamo.finfo", 10 bytes, big-endian
 *   OFFSET SIZE DESCRIPTION
 *   0      4    file type
 *   4      4    creator
 *   8      2    Finder flags (kIsInvisible 0x4000)
 *
 * An attribute of any other size is treated as absent (it was not written by this layer). Where
 * the file system keeps no user attributes the information reads as zeros and setting it
 * succeeds without effect, as the programs only use it to label and hide their own files.
 *
 * This file also owns the mapping from errno to classic result codes and the fault hooks.
 * Open files are in openfiles.cpp, directory ids in dirids.cpp.
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/checks.h"
#include "platform/toolbox/filesInt.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tbtime.h"

namespace {

constexpr const char *kFinfoAttr = "user.vestamo.finfo";
constexpr size_t kFinfoSize = 10;

struct FaultSchedule {
  long nCountdown = 0;     /* 0: off; n: the nth call from now fails */
  OSErr code = noErr;      /* what the failing call returns */
  bool bPersistent = false;
};

FaultSchedule gFaults[tbFileOpCount];
bool gFaultFired = false;
bool gForceExchangeFallback = false;
long gExchangeCounter = 0;   /* makes the fallback's private names unique within the process */

/* The sorted names of the folder last listed by index, so that a listing loop reads the folder
   once rather than once per entry. Re-read when the loop starts again at index 1 or when the
   folder changed since. */
struct ListingCache {
  int16_t vRefNum = 0;
  int32_t dirID = 0;
  struct timespec mtime = {0, 0};  /* of the folder when read */
  std::vector<std::string> aNames;
};
ListingCache gListing;

bool unsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

OSErr readFinderInfo(const std::string &path, FInfo *info) {
  *info = FInfo{0, 0, 0};
  unsigned char a[kFinfoSize + 1];
  ssize_t n = getxattr(path.c_str(), kFinfoAttr, a, sizeof a);
  if (n < 0) {
    if (errno == ENODATA || unsupported(errno)) return noErr;
    return tbfiles::errFromErrno(errno, permErr);
  }
  if (static_cast<size_t>(n) != kFinfoSize) return noErr;
  info->fdType = (OSType(a[0]) << 24) | (OSType(a[1]) << 16) | (OSType(a[2]) << 8) | a[3];
  info->fdCreator = (OSType(a[4]) << 24) | (OSType(a[5]) << 16) | (OSType(a[6]) << 8) | a[7];
  info->fdFlags = static_cast<uint16_t>((a[8] << 8) | a[9]);
  return noErr;
}

void packFinderInfo(const FInfo &info, unsigned char a[kFinfoSize]) {
  for (int i = 0; i < 4; i++) {
    a[i] = static_cast<unsigned char>(info.fdType >> (24 - 8 * i));
    a[4 + i] = static_cast<unsigned char>(info.fdCreator >> (24 - 8 * i));
  }
  a[8] = static_cast<unsigned char>(info.fdFlags >> 8);
  a[9] = static_cast<unsigned char>(info.fdFlags);
}

OSErr finderInfoResult(int rc) {
  if (rc == 0 || unsupported(errno)) return noErr;
  return tbfiles::errFromErrno(errno, wrPermErr);
}

OSErr writeFinderInfo(const std::string &path, const FInfo &info) {
  unsigned char a[kFinfoSize];
  packFinderInfo(info, a);
  return finderInfoResult(setxattr(path.c_str(), kFinfoAttr, a, sizeof a, 0));
}

/* The same through an open descriptor, for a file that must not be reached by its name again. */
OSErr writeFinderInfoFd(int fd, const FInfo &info) {
  unsigned char a[kFinfoSize];
  packFinderInfo(info, a);
  return finderInfoResult(fsetxattr(fd, kFinfoAttr, a, sizeof a, 0));
}

/* stat of an entry: fnfErr when it is missing, other failures mapped. */
OSErr statEntry(const std::string &path, struct stat *st) {
  if (stat(path.c_str(), st) == 0) return noErr;
  return tbfiles::errFromErrno(errno, permErr);
}

/* A path and stat of an existing regular file named by an FSSpec; fnfErr for a folder. */
OSErr fileOfSpec(const FSSpec *spec, std::string *path, struct stat *st) {
  OSErr err = tbfiles::specPath(spec, path);
  if (err == noErr) err = statEntry(*path, st);
  if (err == noErr && S_ISDIR(st->st_mode)) err = fnfErr;
  return err;
}

OSErr fillCatInfo(const std::string &path, const std::string &name, int32_t parID,
                  CatInfo *info) {
  struct stat st;
  OSErr err = statEntry(path, &st);
  if (err != noErr) return err;
  std::memset(info, 0, sizeof *info);
  CopyCStringToPascal(name.c_str(), info->name);
  info->parID = parID;
  info->modDate = tbSecondsFromUnixTime(static_cast<int64_t>(st.st_mtim.tv_sec));
  /* Locked as the host sees it for this program's effective user (root writes anything): a
     file it may not write, a folder it may not make or remove entries in. */
  const bool bLocked = faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
                       (errno == EACCES || errno == EPERM);
  if (S_ISDIR(st.st_mode)) {
    info->attributes = kioFlAttribDirMask;
    if (bLocked) info->attributes |= kioFlAttribLockedMask;
    int16_t vol = 0; /* differs from the parent's for a mount point; the id says which */
    return tbfiles::registerDir(path, &vol, &info->dirID);
  }
  info->dataLength = static_cast<long>(st.st_size);
  if (bLocked) info->attributes |= kioFlAttribLockedMask;
  return readFinderInfo(path, &info->finderInfo);
}

/* rename that refuses to replace an existing entry. Where the file system cannot refuse by
   itself the test and the rename are two steps; the window between them is accepted because
   only this program writes these folders. */
OSErr renameNoReplace(const std::string &from, const std::string &to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return noErr;
  }
  if (errno != EINVAL && !unsupported(errno)) return tbfiles::errFromErrno(errno, wrPermErr);
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return dupFNErr;
  if (rename(from.c_str(), to.c_str()) != 0) return tbfiles::errFromErrno(errno, wrPermErr);
  return noErr;
}

/* Renames an entry within or between folders and keeps the ids of a folder that moved. */
OSErr moveEntry(const std::string &from, const std::string &to) {
  if (from == to) return noErr;
  struct stat st;
  bool bDir = lstat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  OSErr err = renameNoReplace(from, to);
  if (err == noErr && bDir) tbfiles::noteDirMoved(from, to);
  return err;
}

/* Gives a file the labels, owner group and permissions of the name it now stands under:
   through its descriptor when one could be opened, else by the name without following a
   link. A group this user may not give stays as it is. The group goes first, as changing it
   may clear the set-group-id bit. */
void restoreLabels(int fd, const std::string &path, const FInfo &info, const struct stat &st) {
  const mode_t mode = st.st_mode & 07777;
  if (fd >= 0) {
    writeFinderInfoFd(fd, info);
    (void)!fchown(fd, uid_t(-1), st.st_gid);
    fchmod(fd, mode);
    return;
  }
  unsigned char a[kFinfoSize];
  packFinderInfo(info, a);
  lsetxattr(path.c_str(), kFinfoAttr, a, sizeof a, 0);
  (void)!lchown(path.c_str(), uid_t(-1), st.st_gid);
  fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW);
}

/* Exchanges two names by three renames through a private name beside a. Each step is undone
   when a later one fails, so the outcome is either the full exchange or nothing. */
OSErr exchangeByRenames(const std::string &a, const std::string &b) {
  std::string parked;
  struct stat st;
  do {
    parked = tbfiles::joinPath(tbfiles::parentPath(a), ".vestamo-exchange-" +
                                                           std::to_string(getpid()) + "-" +
                                                           std::to_string(++gExchangeCounter));
  } while (lstat(parked.c_str(), &st) == 0);
  if (rename(a.c_str(), parked.c_str()) != 0) return tbfiles::errFromErrno(errno, wrPermErr);
  if (rename(b.c_str(), a.c_str()) != 0) {
    int err = errno;
    rename(parked.c_str(), a.c_str());
    return tbfiles::errFromErrno(err, wrPermErr);
  }
  if (rename(parked.c_str(), b.c_str()) != 0) {
    int err = errno;
    rename(a.c_str(), b.c_str());
    rename(parked.c_str(), a.c_str());
    return tbfiles::errFromErrno(err, wrPermErr);
  }
  return noErr;
}

}  // namespace

namespace tbfiles {

OSErr errFromErrno(int err, OSErr accessErr) {
  switch (err) {
    case 0: return noErr;
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY: return fBsyErr;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dskFulErr;
    case EMLINK: return dirFulErr;
    case EACCES:
    case EPERM: return accessErr;
    case EROFS: return wPrErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case ENAMETOOLONG:
    case ELOOP: return bdNamErr;
    case EBADF: return rfNumErr;
    case ENOMEM: return memFullErr;
    case EINVAL:
    case EXDEV:
    case EISDIR: return paramErr;
    default: return ioErr;
  }
}

bool faultFires(int op, OSErr *code) {
  if (NEVER(op < 0 || op >= tbFileOpCount)) return false;
  FaultSchedule &f = gFaults[op];
  if (f.nCountdown <= 0) return false;
  if (f.nCountdown > 1) {
    f.nCountdown--;
    return false;
  }
  if (!f.bPersistent) f.nCountdown = 0;
  gFaultFired = true;
  *code = f.code;
  return true;
}

OSErr nameFromPString(ConstStringPtr name, std::string *out) {
  if (!name || name[0] == 0) return bdNamErr;
  std::string s(reinterpret_cast<const char *>(name + 1), name[0]);
  if (s.find('/') != std::string::npos || s.find('\0') != std::string::npos || s == "." ||
      s == "..") {
    return bdNamErr;
  }
  *out = std::move(s);
  return noErr;
}

OSErr specPath(const FSSpec *spec, std::string *path) {
  if (!spec) return paramErr;
  std::string name, dir;
  OSErr err = nameFromPString(spec->name, &name);
  if (err == noErr) err = dirPath(spec->vRefNum, spec->parID, &dir, nullptr, nullptr);
  if (err == noErr) *path = joinPath(dir, name);
  return err;
}

}  // namespace tbfiles

extern "C" {

OSErr FSMakeFSSpec(int16_t vRefNum, int32_t dirID, ConstStringPtr name, FSSpec *spec) {
  if (!spec) return paramErr;
  std::string entry, dir;
  OSErr err = tbfiles::nameFromPString(name, &entry);
  if (err == noErr) err = tbfiles::dirPath(vRefNum, dirID, &dir, &vRefNum, &dirID);
  if (err != noErr) return err;
  spec->vRefNum = vRefNum;
  spec->parID = dirID;
  std::memcpy(spec->name, name, name[0] + 1u);
  struct stat st;
  return statEntry(tbfiles::joinPath(dir, entry), &st);
}

OSErr PathToFSSpec(const char *path, FSSpec *spec) {
  if (!path || !spec) return paramErr;
  std::string p(path);
  size_t iSlash = p.rfind('/');
  std::string dir = tbfiles::parentPath(p);
  std::string name = iSlash == std::string::npos ? p : p.substr(iSlash + 1);
  if (name.empty() || name.size() > kPStrMaxLength) return bdNamErr;
  int16_t vol = 0;
  int32_t dirID = 0;
  GetDefaultVolDir(&vol, &dirID); /* records the default directory before any other */
  OSErr err = tbfiles::registerDir(dir, &vol, &dirID);
  if (err != noErr) return err;
  Str255 pName;
  CopyCStringToPascal(name.c_str(), pName);
  return FSMakeFSSpec(vol, dirID, pName, spec);
}

OSErr FSpGetPath(const FSSpec *spec, char *path, size_t pathSize) {
  std::string s;
  OSErr err = tbfiles::specPath(spec, &s);
  if (err != noErr) return err;
  if (!path || s.size() + 1 > pathSize) return paramErr;
  std::memcpy(path, s.c_str(), s.size() + 1);
  return noErr;
}

OSErr FSpCreate(const FSSpec *spec, OSType creator, OSType fileType, int16_t) {
  std::string path;
  OSErr err = tbfiles::specPath(spec, &path);
  if (err != noErr) return err;
  if (tbfiles::faultFires(tbFileOpCreate, &err)) return err;
  int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return tbfiles::errFromErrno(errno, wrPermErr);
  close(fd);
  /* A file that cannot carry its type (disk full for the attribute) is not left behind. */
  err = writeFinderInfo(path, FInfo{fileType, creator, 0});
  if (err != noErr) unlink(path.c_str());
  return err;
}

OSErr DirCreate(int16_t vRefNum, int32_t parentDirID, ConstStringPtr name, int32_t *createdDirID) {
  std::string entry, dir;
  OSErr err = tbfiles::nameFromPString(name, &entry);
  if (err == noErr) err = tbfiles::dirPath(vRefNum, parentDirID, &dir, nullptr, nullptr);
  if (err != noErr) return err;
  if (tbfiles::faultFires(tbFileOpCreate, &err)) return err;
  std::string path = tbfiles::joinPath(dir, entry);
  if (mkdir(path.c_str(), 0777) != 0) return tbfiles::errFromErrno(errno, wrPermErr);
  int16_t vol = 0;
  int32_t id = 0;
  err = tbfiles::registerDir(path, &vol, &id);
  if (err == noErr && createdDirID) *createdDirID = id;
  return err;
}

OSErr FSpDelete(const FSSpec *spec) {
  std::string path;
  OSErr err = tbfiles::specPath(spec, &path);
  if (err != noErr) return err;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return tbfiles::errFromErrno(errno, wrPermErr);
  if (S_ISDIR(st.st_mode)) {
    if (rmdir(path.c_str()) != 0) {
      return errno == EEXIST ? OSErr(fBsyErr) : tbfiles::errFromErrno(errno, wrPermErr);
    }
    return noErr;
  }
  /* An open file keeps its reference; deleting it under the holder would lose the document. */
  if (tbfiles::isInodeOpen(st.st_dev, st.st_ino)) return fBsyErr;
  if (unlink(path.c_str()) != 0) return tbfiles::errFromErrno(errno, wrPermErr);
  return noErr;
}

OSErr FSpRename(const FSSpec *spec, ConstStringPtr newName) {
  std::string path, name;
  OSErr err = tbfiles::specPath(spec, &path);
  if (err == noErr) err = tbfiles::nameFromPString(newName, &name);
  if (err != noErr) return err;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return tbfiles::errFromErrno(errno, wrPermErr);
  return moveEntry(path, tbfiles::joinPath(tbfiles::parentPath(path), name));
}

OSErr FSpCatMove(const FSSpec *spec, int32_t newDirID) {
  std::string path, name, dir;
  OSErr err = tbfiles::specPath(spec, &path);
  if (err == noErr) err = tbfiles::nameFromPString(spec->name, &name);
  if (err == noErr) err = tbfiles::dirPath(spec->vRefNum, newDirID, &dir, nullptr, nullptr);
  if (err != noErr) return err;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return tbfiles::errFromErrno(errno, wrPermErr);
  return moveEntry(path, tbfiles::joinPath(dir, name));
}

OSErr FSpExchangeFiles(const FSSpec *a, const FSSpec *b) {
  std::string pathA, pathB;
  struct stat stA, stB;
  OSErr err = fileOfSpec(a, &pathA, &stA);
  if (err == noErr) err = fileOfSpec(b, &pathB, &stB);
  if (err != noErr) return err;
  /* Only regular files change places: a link would take its place in the other name, and
     the labels put back afterwards would reach whatever it points to. */
  struct stat lA, lB;
  if (lstat(pathA.c_str(), &lA) != 0 || lstat(pathB.c_str(), &lB) != 0)
    return tbfiles::errFromErrno(errno, permErr);
  if (!S_ISREG(lA.st_mode) || !S_ISREG(lB.st_mode)) return paramErr;
  if (stA.st_dev != stB.st_dev) return paramErr;
  if (stA.st_ino == stB.st_ino) return noErr;
  /* The names keep their Finder info and permissions: only the contents (and with them the
     modification dates) change places. */
  FInfo infoA, infoB;
  err = readFinderInfo(pathA, &infoA);
  if (err == noErr) err = readFinderInfo(pathB, &infoB);
  if (err != noErr) return err;
  /* The labels go back through descriptors of the two files, held from before the exchange,
     so that nothing put in either name meanwhile is changed. */
  int fdA = open(pathA.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  int fdB = open(pathB.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat fA, fB;
  if (fdA >= 0 && (fstat(fdA, &fA) != 0 || fA.st_ino != stA.st_ino)) {
    close(fdA);
    fdA = -1;
  }
  if (fdB >= 0 && (fstat(fdB, &fB) != 0 || fB.st_ino != stB.st_ino)) {
    close(fdB);
    fdB = -1;
  }

  bool bExchanged = false;
  if (!gForceExchangeFallback) {
    if (renameat2(AT_FDCWD, pathA.c_str(), AT_FDCWD, pathB.c_str(), RENAME_EXCHANGE) == 0) {
      bExchanged = true;
    } else if (errno != EINVAL && !unsupported(errno)) {
      err = tbfiles::errFromErrno(errno, wrPermErr);
    }
  }
  if (!bExchanged && err == noErr) err = exchangeByRenames(pathA, pathB);
  if (err == noErr) {
    /* The data has moved; failing to put the labels back is not worth reporting the exchange
       as failed, since the caller would then act on contents that have in fact changed
       places. File A's data now stands under name B and takes B's labels, and so on. */
    restoreLabels(fdA, pathB, infoB, stB);
    restoreLabels(fdB, pathA, infoA, stA);
  }
  if (fdA >= 0) close(fdA);
  if (fdB >= 0) close(fdB);
  return err;
}

OSErr FSpCopyPermissions(const FSSpec *from, const FSSpec *to) {
  std::string pathFrom, pathTo;
  struct stat stFrom, stTo;
  OSErr err = fileOfSpec(from, &pathFrom, &stFrom);
  if (err == noErr) err = fileOfSpec(to, &pathTo, &stTo);
  if (err != noErr) return err;
  /* A link named as the file to change is never followed. */
  if (fchmodat(AT_FDCWD, pathTo.c_str(), stFrom.st_mode & 07777, AT_SYMLINK_NOFOLLOW) != 0)
    return tbfiles::errFromErrno(errno, wrPermErr);
  return noErr;
}

OSErr FSpGetFInfo(const FSSpec *spec, FInfo *info) {
  if (!info) return paramErr;
  std::string path;
  struct stat st;
  OSErr err = fileOfSpec(spec, &path, &st);
  return err != noErr ? err : readFinderInfo(path, info);
}

OSErr FSpSetFInfo(const FSSpec *spec, const FInfo *info) {
  if (!info) return paramErr;
  std::string path;
  struct stat st;
  OSErr err = fileOfSpec(spec, &path, &st);
  return err != noErr ? err : writeFinderInfo(path, *info);
}

OSErr FSpGetCatInfo(const FSSpec *spec, CatInfo *info) {
  if (!info) return paramErr;
  std::string path, name;
  OSErr err = tbfiles::specPath(spec, &path);
  if (err == noErr) err = tbfiles::nameFromPString(spec->name, &name);
  return err != noErr ? err : fillCatInfo(path, name, spec->parID, info);
}

OSErr GetCatInfoByIndex(int16_t vRefNum, int32_t dirID, int16_t index, CatInfo *info) {
  if (!info || index < 1) return paramErr;
  std::string dir;
  OSErr err = tbfiles::dirPath(vRefNum, dirID, &dir, &vRefNum, &dirID);
  if (err != noErr) return err;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return dirNFErr;
  ListingCache &c = gListing;
  for (int nTry = 0; nTry < 2; nTry++) {
    bool bFresh = index > 1 && nTry == 0 && c.vRefNum == vRefNum && c.dirID == dirID &&
                  c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec;
    if (!bFresh) {
      DIR *d = opendir(dir.c_str());
      if (!d) return tbfiles::errFromErrno(errno, permErr);
      c.aNames.clear();
      while (struct dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
          c.aNames.emplace_back(e->d_name);
        }
      }
      closedir(d);
      std::sort(c.aNames.begin(), c.aNames.end());
      c.vRefNum = vRefNum;
      c.dirID = dirID;
      c.mtime = st.st_mtim;
    }
    if (static_cast<size_t>(index) > c.aNames.size()) return fnfErr;
    const std::string &name = c.aNames[index - 1];
    err = fillCatInfo(tbfiles::joinPath(dir, name), name, dirID, info);
    /* An entry removed since the folder was read: read it again once. */
    if (err != fnfErr) return err;
  }
  return err;
}

OSErr FSpSetModDate(const FSSpec *spec, uint32_t modDate) {
  std::string path;
  OSErr err = tbfiles::specPath(spec, &path);
  if (err != noErr) return err;
  struct timespec aTimes[2];
  aTimes[0].tv_sec = 0;
  aTimes[0].tv_nsec = UTIME_OMIT;
  aTimes[1].tv_sec = static_cast<time_t>(tbUnixTimeFromSeconds(modDate));
  aTimes[1].tv_nsec = 0;
  if (utimensat(AT_FDCWD, path.c_str(), aTimes, 0) != 0) {
    return tbfiles::errFromErrno(errno, wrPermErr);
  }
  return noErr;
}

/* ---- Links, temporary files and permissions ---- */

OSErr FSpResolveLink(const FSSpec *spec, FSSpec *target) {
  if (!spec || !target) return paramErr;
  std::string path;
  OSErr err = tbfiles::specPath(spec, &path);
  if (err != noErr) return err;
  const uid_t me = geteuid();
  bool bLink = false;
  for (int nHops = 0;; nHops++) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT && bLink) break; /* a link to a file yet to be made */
      if (errno == ENOENT) {
        *target = *spec;
        return noErr;
      }
      return tbfiles::errFromErrno(errno, permErr);
    }
    if (!S_ISLNK(st.st_mode)) break;
    /* A link someone else put here is not followed: it could name any file of this user. */
    if (st.st_uid != me && st.st_uid != 0) return fLckdErr;
    if (nHops >= 40) return bdNamErr;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return tbfiles::errFromErrno(errno, permErr);
    std::string dest(buf.data(), static_cast<size_t>(n));
    if (dest.empty()) return bdNamErr;
    path = dest[0] == '/' ? dest : tbfiles::joinPath(tbfiles::parentPath(path), dest);
    bLink = true;
  }
  if (!bLink) {
    *target = *spec;
    return noErr;
  }
  err = PathToFSSpec(path.c_str(), target);
  return err == fnfErr ? OSErr(noErr) : err;
}

namespace {

/* Temporary names: "." + the target's name + "." + process id + "-" + 16 random hex digits +
   ".tmp". The target's name is cut so that the whole stays a valid name. */
constexpr size_t kTempTail = 1 + 10 + 1 + 16 + 4;

std::string tempPrefix(const std::string &target) {
  const size_t nKeep = std::min(target.size(), size_t(kPStrMaxLength) - kTempTail - 1);
  std::string prefix = ".";
  prefix.append(target, 0, nKeep);
  prefix += '.';
  return prefix;
}

/* The process id of a temporary name of the prefix; -1 when the name is not one. */
long tempNameProcess(const std::string &entry, const std::string &prefix) {
  if (entry.size() < prefix.size() + 22) return -1;
  if (entry.compare(0, prefix.size(), prefix) != 0) return -1;
  if (entry.size() < 4 || entry.compare(entry.size() - 4, 4, ".tmp") != 0) return -1;
  const std::string mid = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
  const size_t iDash = mid.find('-');
  if (iDash == 0 || iDash == std::string::npos || mid.size() - iDash - 1 != 16) return -1;
  long pid = 0;
  for (size_t i = 0; i < iDash; i++) {
    if (mid[i] < '0' || mid[i] > '9' || pid > 1000000000L) return -1;
    pid = pid * 10 + (mid[i] - '0');
  }
  for (size_t i = iDash + 1; i < mid.size(); i++)
    if (!std::isxdigit(static_cast<unsigned char>(mid[i]))) return -1;
  return pid;
}

}  // namespace

OSErr FSpCreateTemp(const FSSpec *beside, OSType creator, OSType fileType, FSSpec *temp,
                    int16_t *refNum) {
  if (!beside || !temp || !refNum) return paramErr;
  *refNum = 0;
  std::string name, dir;
  OSErr err = tbfiles::nameFromPString(beside->name, &name);
  if (err == noErr) err = tbfiles::dirPath(beside->vRefNum, beside->parID, &dir, nullptr, nullptr);
  if (err != noErr) return err;
  if (tbfiles::faultFires(tbFileOpCreate, &err)) return err;
  const std::string prefix = tempPrefix(name);
  for (int nTry = 0; nTry < 64; nTry++) {
    uint64_t r = 0;
    if (getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) return ioErr;
    char tail[40];
    std::snprintf(tail, sizeof tail, "%ld-%016llx.tmp", static_cast<long>(getpid()),
                  static_cast<unsigned long long>(r));
    const std::string entry = prefix + tail;
    const std::string path = tbfiles::joinPath(dir, entry);
    /* New and exclusive: never an entry that exists, never through a link; for this user
       alone until its writer gives it the mode it is to have. */
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return tbfiles::errFromErrno(errno, wrPermErr);
    err = writeFinderInfoFd(fd, FInfo{fileType, creator, 0});
    if (err != noErr) {
      close(fd);
      unlink(path.c_str());
      return err;
    }
    temp->vRefNum = beside->vRefNum;
    temp->parID = beside->parID;
    CopyCStringToPascal(entry.c_str(), temp->name);
    err = tbfiles::adoptOpenFile(fd, true, true, refNum);
    if (err != noErr) unlink(path.c_str());
    return err;
  }
  return dupFNErr;
}

long FSpRemoveStaleTemps(const FSSpec *beside) {
  std::string name, dir;
  if (!beside || tbfiles::nameFromPString(beside->name, &name) != noErr ||
      tbfiles::dirPath(beside->vRefNum, beside->parID, &dir, nullptr, nullptr) != noErr)
    return 0;
  const std::string prefix = tempPrefix(name);
  DIR *d = opendir(dir.c_str());
  if (!d) return 0;
  std::vector<std::string> aStale;
  const uid_t me = geteuid();
  while (struct dirent *e = readdir(d)) {
    const long pid = tempNameProcess(e->d_name, prefix);
    if (pid <= 0) continue;
    const std::string path = tbfiles::joinPath(dir, e->d_name);
    struct stat st;
    /* Only this user's own regular files, and only those no running program writes: a
       program of this user that still runs under that id may be writing it now. */
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    if (pid == static_cast<long>(getpid())) {
      if (tbfiles::isInodeOpen(st.st_dev, st.st_ino)) continue;
    } else if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
      continue;
    }
    aStale.push_back(path);
  }
  closedir(d);
  long n = 0;
  for (const std::string &path : aStale) n += unlink(path.c_str()) == 0 ? 1 : 0;
  return n;
}

OSErr FSpRenameReplacing(const FSSpec *from, const FSSpec *to) {
  std::string pathFrom, pathTo;
  OSErr err = tbfiles::specPath(from, &pathFrom);
  if (err == noErr) err = tbfiles::specPath(to, &pathTo);
  if (err != noErr) return err;
  struct stat st;
  if (lstat(pathFrom.c_str(), &st) != 0) return tbfiles::errFromErrno(errno, wrPermErr);
  if (!S_ISREG(st.st_mode)) return paramErr;
  if (lstat(pathTo.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return dupFNErr;
    if (tbfiles::isInodeOpen(st.st_dev, st.st_ino)) return fBsyErr;
  }
  if (rename(pathFrom.c_str(), pathTo.c_str()) != 0) return tbfiles::errFromErrno(errno, wrPermErr);
  return noErr;
}

OSErr FSpGetPermissions(const FSSpec *spec, uint16_t *mode, Boolean *ownFile) {
  if (!mode) return paramErr;
  std::string path;
  OSErr err = tbfiles::specPath(spec, &path);
  if (err != noErr) return err;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return tbfiles::errFromErrno(errno, permErr);
  if (S_ISDIR(st.st_mode)) return fnfErr;
  *mode = static_cast<uint16_t>(st.st_mode & 0777);
  if (ownFile) *ownFile = S_ISREG(st.st_mode) && st.st_uid == geteuid();
  return noErr;
}

OSErr SetFPermissions(int16_t refNum, uint16_t mode) {
  const int fd = tbfiles::descriptorOfRef(refNum);
  if (fd < 0) return rfNumErr;
  if (fchmod(fd, mode & 0777) != 0) return tbfiles::errFromErrno(errno, wrPermErr);
  return noErr;
}

OSErr SetFGroupOf(int16_t refNum, const FSSpec *from) {
  const int fd = tbfiles::descriptorOfRef(refNum);
  if (fd < 0) return rfNumErr;
  std::string path;
  OSErr err = tbfiles::specPath(from, &path);
  if (err != noErr) return err;
  struct stat st, own;
  if (lstat(path.c_str(), &st) != 0) return tbfiles::errFromErrno(errno, permErr);
  if (fstat(fd, &own) == 0 && own.st_gid == st.st_gid) return noErr;
  if (fchown(fd, uid_t(-1), st.st_gid) != 0) return tbfiles::errFromErrno(errno, wrPermErr);
  return noErr;
}

uint16_t NewFilePermissions(void) {
  const mode_t mask = umask(022);
  umask(mask);
  return static_cast<uint16_t>(0666 & ~mask);
}

void tbFileFailAfter(int op, long nth, OSErr code, Boolean persistent) {
  if (op < 0 || op >= tbFileOpCount) return;
  gFaults[op].nCountdown = nth > 0 ? nth : 0;
  gFaults[op].code = code;
  gFaults[op].bPersistent = persistent != 0;
  gFaultFired = false;
}

Boolean tbFileFaultFired(void) { return gFaultFired; }

void tbFileForceExchangeFallback(Boolean on) { gForceExchangeFallback = on != 0; }

}  // extern "C"
