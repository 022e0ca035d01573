/*
 * ossvc.cpp: the application-data folder and the registered owner (see ossvc.h).
 */
#include "platform/winsvc/ossvc.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/toolbox/files.h"
#include "platform/winsvc/profile.h"

// Finds a private data folder and a name for the owner. The folder path comes from the
// environment, with the account database as fallback for the home folder, and getAppDataFolder
// turns that path into a volume and directory pair. The owner's name is sought in an INI file and
// then in the account database, and ends as a string with its length in the first byte. While the
// pointer below is nil, ownerFile looks in the preferences folder.
const char *gOwnerFilePath = nullptr;

namespace {

std::string homeFolder() {
  const char *home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const passwd *pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}

/* Makes every missing folder of path for the user alone. */
bool makeFolders(const std::string &path) {
  // Parents are made before children: for "/a/b" the loop skips the leading slash, makes "/a" at i
  // = 2 and "/a/b" at i = 4.
  for (size_t i = 1; i <= path.size(); i++) {
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also the answer when a plain file has the name, so the finished path must prove to
  // be a folder.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ownerFile() {
  if (gOwnerFilePath) return gOwnerFilePath;
  char folder[1024];
  int16_t vol;
  int32_t dir;
  if (FindPrefsFolder(folder, sizeof folder, &vol, &dir) != noErr) return "";
  return std::string(folder) + "/owner.ini";
}

}  // namespace

bool appDataFolderPath(char *path, size_t size) {
  if (!path || size == 0) return false;
  path[0] = 0;
  /* A relative $XDG_DATA_HOME is to be ignored, as the base-directory rule says. */
  const char *data = std::getenv("XDG_DATA_HOME");
  std::string folder;
  if (data && data[0] == '/') {
    folder = data;
  } else {
    std::string home = homeFolder();
    if (home.empty()) return false;
    folder = home + "/.local/share";
  }
  folder += "/vestamo";
  // The 1 is for the closing zero. A path that does not fit is refused before any folder is made.
  if (folder.size() + 1 > size || !makeFolders(folder)) return false;
  memcpy(path, folder.c_str(), folder.size() + 1);
  return true;
}

void getAppDataFolder(int16_t *vol, int32_t *dirID) {
  *vol = 0;
  *dirID = 0;
  char path[1024];
  if (!appDataFolderPath(path, sizeof path)) return;
  if (PathToDirID(path, vol, dirID) != noErr) {
    *vol = 0;
    *dirID = 0;
  }
}

int regQueryLocalMachine(int key, const char *valueName, char *buffer) {
  buffer[0] = 0;
  std::string value;
  if (key == 0) {
    std::string file = ownerFile();
    if (file.empty() || !readProfileString("Owner", valueName, value, file.c_str()) || value.empty())
      return kOwnerNotFound;
  } else if (key == 1) {
    const passwd *pw = getpwuid(getuid());
    if (!pw) return kOwnerNotFound;
    /* The full name is the first field of the comment; the login name stands in for it. */
    std::string gecos = pw->pw_gecos ? pw->pw_gecos : "";
    // "Ann Lee,Room 5" gives "Ann Lee"; without a comma, find returns npos and substr takes the
    // whole text.
    value = gecos.substr(0, gecos.find(','));
    if (value.empty() && pw->pw_name) value = pw->pw_name;
    if (value.empty()) return kOwnerNotFound;
  } else {
    return kOwnerNoKey;
  }
  // At most 255 bytes leave room for the closing zero and still fit the length byte in
  // getRegisteredOwner.
  size_t n = value.size() < 255 ? value.size() : 255;
  memcpy(buffer, value.data(), n);
  buffer[n] = 0;
  return kOwnerFound;
}

int getRegisteredOwner(StringPtr dst) {
  char buffer[256];
  int result = regQueryLocalMachine(0, "RegisteredOwner", buffer);
  if (result == kOwnerNotFound) result = regQueryLocalMachine(1, "RegisteredOwner", buffer);
  if (result != kOwnerFound) {
    dst[0] = 0;
    return 0;
  }
  size_t n = strlen(buffer);
  dst[0] = static_cast<unsigned char>(n);
  memcpy(dst + 1, buffer, n);
  return 1;
}
