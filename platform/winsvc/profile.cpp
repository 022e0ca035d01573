/*
 * profile.cpp: reading and safely rewriting the profile file (see profile.h).
 */
#include "platform/winsvc/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Looks up and changes single settings in an INI file, keeping nothing in memory between calls.
// Reading and writing both load the file as lines and classify them with sectionOf and keyOf,
// which work on trimmed copies so that the lines themselves stay as they were. A lookup returns
// the first match. A change replaces or inserts an entry in the list, joins the lines again and
// hands the text to writeWhole, which swaps it in by rename. The integer calls convert and go
// through the string calls.
std::string trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool sameName(const std::string &a, const char *z) { return strcasecmp(a.c_str(), z) == 0; }

// A missing file gives an empty list, so a lookup finds nothing and a write starts a new file.
std::vector<std::string> readLines(const char *zPath) {
  std::vector<std::string> aLine;
  std::ifstream in(zPath);
  std::string line;
  while (std::getline(in, line)) aLine.push_back(line);
  return aLine;
}

/* The section name of a "[name]" line, or false. */
bool sectionOf(const std::string &line, std::string &name) {
  std::string t = trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = trim(t.substr(1, t.size() - 2));
  return true;
}

/* The key and value of a "key=value" line, or false. */
bool keyOf(const std::string &line, std::string &key, std::string &value) {
  std::string t = trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  // The first "=" splits the line, so "a=b=c" has key "a" and value "b=c".
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = trim(t.substr(0, eq));
  value = trim(t.substr(eq + 1));
  return true;
}

/* Makes every missing folder of zFolder, each for the user alone. */
bool makeFolders(const std::string &folder) {
  if (folder.empty()) return true;
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = folder.find_last_of('/');
  // The recursion makes parents first; slash > 0 ends it below the root.
  if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash))) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeWhole(const std::string &path, const std::string &text) {
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (slash != std::string::npos && !makeFolders(folder)) return false;
  // The temporary file shares the target's folder because rename cannot cross file systems.
  std::string temp = folder + "/.profile-XXXXXX";
  std::vector<char> zTemp(temp.begin(), temp.end());
  zTemp.push_back(0);
  int fd = mkstemp(zTemp.data());
  if (fd < 0) return false;
  const char *p = text.data();
  size_t left = text.size();
  bool bOk = true;
  while (left > 0 && bOk) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) bOk = false;
    else { p += n; left -= static_cast<size_t>(n); }
  }
  // The data is forced to disk before the rename, so the name does not come to point at text that
  // is not yet stored.
  bOk = bOk && fsync(fd) == 0;
  // close stands first in the expression so that the descriptor is released even after a failed
  // write.
  bOk = close(fd) == 0 && bOk;
  bOk = bOk && rename(zTemp.data(), path.c_str()) == 0;
  if (!bOk) unlink(zTemp.data());
  return bOk;
}

} // namespace

bool readProfileString(const char *zSection, const char *zKey, std::string &out,
                       const char *zPath) {
  if (!zSection || !zKey || !zPath) return false;
  bool bIn = false;
  for (const std::string &line : readLines(zPath)) {
    std::string name, key, value;
    if (sectionOf(line, name)) {
      // Set anew at every header, so a section that appears twice is searched in both places.
      bIn = sameName(name, zSection);
    } else if (bIn && keyOf(line, key, value) && sameName(key, zKey)) {
      out = value;
      return true;
    }
  }
  return false;
}

int readProfileInt(const char *zSection, const char *zKey, int nDefault, const char *zPath) {
  std::string value;
  if (!readProfileString(zSection, zKey, value, zPath)) return nDefault;
  char *pEnd = nullptr;
  errno = 0;
  long n = std::strtol(value.c_str(), &pEnd, 10);
  // Text after the digits is ignored: "12 px" gives 12. The explicit limits matter where long has
  // 64 bits, since 3000000000 then passes strtol without ERANGE.
  if (pEnd == value.c_str() || errno == ERANGE || n < -2147483647L - 1 || n > 2147483647L)
    return nDefault;
  return static_cast<int>(n);
}

bool writeProfileString(const char *zSection, const char *zKey, const char *zValue,
                        const char *zPath) {
  if (!zSection || !zKey || !zValue || !zPath || !*zSection || !*zKey) return false;
  // These characters would change how the line is read back: a line break would start another
  // line, and "=" in a key would move the split.
  if (std::strpbrk(zValue, "\r\n") || std::strpbrk(zKey, "=[]\r\n") || std::strpbrk(zSection, "[]\r\n"))
    return false;
  std::vector<std::string> aLine = readLines(zPath);
  std::string entry = std::string(zKey) + "=" + zValue;
  bool bIn = false, bDone = false;
  long lastOfSection = -1;  /* where a new key of the section goes */
  for (size_t i = 0; i < aLine.size() && !bDone; i++) {
    std::string name, key, value;
    if (sectionOf(aLine[i], name)) {
      // The search ends with the first section of this name. A key added there precedes one in a
      // later repeat, so lookups find the new one.
      if (bIn) break;
      bIn = sameName(name, zSection);
      if (bIn) lastOfSection = static_cast<long>(i);
    } else if (bIn) {
      if (keyOf(aLine[i], key, value)) {
        if (sameName(key, zKey)) {
          aLine[i] = key + "=" + zValue;  /* the key keeps the spelling it has in the file */
          bDone = true;
        }
        // Blank and comment lines do not move this mark. With "[A]", "x=1", "", "[B]" it stays at
        // 1, and a new key goes in at index 2, above the blank line.
        lastOfSection = static_cast<long>(i);
      }
    }
  }
  if (!bDone) {
    if (lastOfSection >= 0) {
      aLine.insert(aLine.begin() + lastOfSection + 1, entry);
    } else {
      if (!aLine.empty() && !trim(aLine.back()).empty()) aLine.push_back("");
      aLine.push_back(std::string("[") + zSection + "]");
      aLine.push_back(entry);
    }
  }
  std::string text;
  for (const std::string &line : aLine) text += line + "\n";
  return writeWhole(zPath, text);
}

bool writeProfileInt(const char *zSection, const char *zKey, int nValue, const char *zPath) {
  char z[16];
  std::snprintf(z, sizeof z, "%d", nValue);
  return writeProfileString(zSection, zKey, z, zPath);
}
