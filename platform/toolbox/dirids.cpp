/*
 * dirids.cpp: volumes and directory ids over POSIX paths.
 *
 * The programs name folders by (volume, directory id) and keep those numbers in their records
 * for as long as a document is open, so an id must mean the same folder all run long. The
 * registry keys each folder by its file identity (st_dev, st_ino), not by its path: the same
 * folder reached by two spellings or through a symbolic link gets one id. The path kept for an
 * id is checked against that identity before every use; a folder moved or removed behind the
 * layer's back gives dirNFErr rather than quietly naming whatever now lies at the old path.
 * Folders renamed or moved through this layer keep their ids (noteDirMoved).
 *
 * A volume is one st_dev; volume references count down from -1 in the order the devices are met.
 * Ids start at kFirstDirID so that 0 (the default directory in calls), 1 and 2 (the classic
 * parent-of-root and root) are never handed out.
 *
 * Ids are not written to disk: documents store folder paths and find their files again by them.
 * This file leaves names of entries, open files and result codes to files.cpp and openfiles.cpp.
 */
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/toolbox/filesInt.h"

namespace {

constexpr int32_t kFirstDirID = 16;

struct DirRec {
  dev_t dev;         /* identity of the folder ... */
  ino_t ino;         /* ... which the path must still have */
  int16_t vRefNum;   /* its volume */
  std::string path;  /* canonical absolute path, as last seen */
};

std::unordered_map<int32_t, DirRec> gDirs;            /* id to folder */
std::map<std::pair<dev_t, ino_t>, int32_t> gIdOfDir;  /* identity to id */
std::vector<dev_t> gVolumeDevs;                       /* volume -(i+1) is gVolumeDevs[i] */
int32_t gNextDirID = kFirstDirID;
bool gDefaultKnown = false;
int16_t gDefaultVol = 0;   /* the current directory when the file manager was first used */
int32_t gDefaultDir = 0;

int16_t volumeOfDev(dev_t dev) {
  for (size_t i = 0; i < gVolumeDevs.size(); i++) {
    if (gVolumeDevs[i] == dev) return static_cast<int16_t>(-static_cast<int>(i) - 1);
  }
  gVolumeDevs.push_back(dev);
  return static_cast<int16_t>(-static_cast<int>(gVolumeDevs.size()));
}

/* Records the default directory on first use, which is start-up for the programs: they ask for
   the application folder before anything else. */
void ensureDefault() {
  if (gDefaultKnown) return;
  gDefaultKnown = true;
  char aCwd[PATH_MAX];
  const char *zCwd = getcwd(aCwd, sizeof aCwd) ? aCwd : "/";
  if (tbfiles::registerDir(zCwd, &gDefaultVol, &gDefaultDir) != noErr) {
    tbfiles::registerDir("/", &gDefaultVol, &gDefaultDir);
  }
}

OSErr copyOut(const std::string &s, char *out, size_t outSize) {
  if (!out || s.size() + 1 > outSize) return paramErr;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return noErr;
}

/* The home folder: $HOME, else the password database. */
std::string homeFolder() {
  const char *zHome = std::getenv("HOME");
  if (zHome && zHome[0] == '/') return zHome;
  struct passwd pw;
  struct passwd *pFound = nullptr;
  char aBuf[4096];
  if (getpwuid_r(getuid(), &pw, aBuf, sizeof aBuf, &pFound) == 0 && pFound && pw.pw_dir) {
    return pw.pw_dir;
  }
  return std::string();
}

}  // namespace

namespace tbfiles {

std::string joinPath(const std::string &dir, const std::string &name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string parentPath(const std::string &path) {
  size_t iSlash = path.rfind('/');
  if (iSlash == std::string::npos) return ".";
  return iSlash == 0 ? "/" : path.substr(0, iSlash);
}

OSErr registerDir(const std::string &path, int16_t *vRefNum, int32_t *dirID) {
  if (path.empty()) return dirNFErr;
  char aReal[PATH_MAX];
  if (!realpath(path.c_str(), aReal)) {
    return errno == EACCES ? permErr : dirNFErr;
  }
  struct stat st;
  if (stat(aReal, &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;
  auto key = std::make_pair(st.st_dev, st.st_ino);
  auto it = gIdOfDir.find(key);
  int32_t id;
  if (it != gIdOfDir.end()) {
    id = it->second;
    gDirs[id].path = aReal; /* the folder may have moved; this is where it is now */
  } else {
    id = gNextDirID++;
    gIdOfDir[key] = id;
    gDirs[id] = DirRec{st.st_dev, st.st_ino, volumeOfDev(st.st_dev), aReal};
  }
  if (vRefNum) *vRefNum = gDirs[id].vRefNum;
  if (dirID) *dirID = id;
  return noErr;
}

OSErr dirPath(int16_t vRefNum, int32_t dirID, std::string *path, int16_t *resolvedVol,
              int32_t *resolvedDir) {
  ensureDefault();
  if (vRefNum == 0) vRefNum = gDefaultVol;
  if (vRefNum >= 0 || -vRefNum > static_cast<int>(gVolumeDevs.size())) return nsvErr;
  if (dirID == 0) {
    if (vRefNum != gDefaultVol) return dirNFErr;
    dirID = gDefaultDir;
  }
  auto it = gDirs.find(dirID);
  if (it == gDirs.end() || it->second.vRefNum != vRefNum) return dirNFErr;
  struct stat st;
  if (stat(it->second.path.c_str(), &st) != 0 || st.st_dev != it->second.dev ||
      st.st_ino != it->second.ino) {
    return dirNFErr;
  }
  if (path) *path = it->second.path;
  if (resolvedVol) *resolvedVol = vRefNum;
  if (resolvedDir) *resolvedDir = dirID;
  return noErr;
}

void noteDirMoved(const std::string &oldPath, const std::string &newPath) {
  for (auto &entry : gDirs) {
    std::string &p = entry.second.path;
    if (p == oldPath) {
      p = newPath;
    } else if (p.size() > oldPath.size() && p.compare(0, oldPath.size(), oldPath) == 0 &&
               p[oldPath.size()] == '/') {
      p = newPath + p.substr(oldPath.size());
    }
  }
}

OSErr volumeFolder(int16_t vRefNum, std::string *path) {
  ensureDefault();
  if (vRefNum == 0) vRefNum = gDefaultVol;
  for (const auto &entry : gDirs) {
    if (entry.second.vRefNum == vRefNum &&
        dirPath(vRefNum, entry.first, path, nullptr, nullptr) == noErr) {
      return noErr;
    }
  }
  return nsvErr;
}

}  // namespace tbfiles

extern "C" {

OSErr PathToDirID(const char *path, int16_t *vRefNum, int32_t *dirID) {
  if (!path || !vRefNum || !dirID) return paramErr;
  ensureDefault();
  return tbfiles::registerDir(path, vRefNum, dirID);
}

OSErr DirIDToPath(int16_t vRefNum, int32_t dirID, char *path, size_t pathSize) {
  std::string s;
  OSErr err = tbfiles::dirPath(vRefNum, dirID, &s, nullptr, nullptr);
  return err != noErr ? err : copyOut(s, path, pathSize);
}

OSErr GetDefaultVolDir(int16_t *vRefNum, int32_t *dirID) {
  if (!vRefNum || !dirID) return paramErr;
  ensureDefault();
  *vRefNum = gDefaultVol;
  *dirID = gDefaultDir;
  return noErr;
}

OSErr FindPrefsFolder(char *path, size_t pathSize, int16_t *vRefNum, int32_t *dirID) {
  if (!vRefNum || !dirID) return paramErr;
  *vRefNum = 0;
  *dirID = 0;
  /* The XDG base-directory rule: a relative $XDG_CONFIG_HOME is to be ignored. */
  const char *zConfig = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (zConfig && zConfig[0] == '/') {
    folder = zConfig;
  } else {
    std::string home = homeFolder();
    if (home.empty()) return fnfErr;
    folder = tbfiles::joinPath(home, ".config");
  }
  folder = tbfiles::joinPath(folder, "Vestamo");
  OSErr err = copyOut(folder, path, pathSize);
  if (err != noErr) return err;
  ensureDefault();
  if (tbfiles::registerDir(folder, vRefNum, dirID) != noErr) {
    *vRefNum = 0;
    *dirID = 0;
    return fnfErr;
  }
  return noErr;
}

}  // extern "C"
