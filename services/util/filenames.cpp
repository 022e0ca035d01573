/*
 * filenames.cpp: the file-name sanitiser (see filenames.h).
 */
#include "services/util/filenames.h"

#include <ctype.h>
#include <string.h>

#include <string>

namespace {

// strchr also finds the terminating zero of its string, so c == 0 is ruled out first.
bool isReservedChar(unsigned char c) { return c != 0 && strchr("/\\<>:\"|?*", c) != nullptr; }

/* CON, PRN, AUX, NUL, COMn, LPTn (n 1 to 9), alone or before a dot. */
bool isDeviceName(const std::string &s) {
  // Without a dot, find gives npos and substr takes the whole name; "con.tar.gz" gives the stem
  // "CON".
  size_t dot = s.find('.');
  std::string stem = s.substr(0, dot);
  for (char &c : stem) c = (char)toupper((unsigned char)c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

size_t sanitiseFileName(const char *name, char *out, size_t outSize, size_t maxLength) {
  if (!out || outSize == 0) return 0;
  std::string s;
  for (const unsigned char *p = (const unsigned char *)(name ? name : ""); *p; p++) {
    if (*p < 0x20 || *p == 0x7f) continue;
    s += isReservedChar(*p) ? '-' : (char)*p;
  }
  size_t from = s.find_first_not_of(". ");
  s = from == std::string::npos ? std::string() : s.substr(from);
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
  // This waits until the trimming is done, because trimming can lay a device name bare: " con."
  // becomes "con", then "_con".
  if (!s.empty() && isDeviceName(s)) s = std::string("_") + s;
  size_t n = s.size();
  if (n > maxLength) n = maxLength;
  // outSize is at least 1 here, so the subtraction cannot wrap, and one byte stays free for the
  // terminating zero.
  if (n > outSize - 1) n = outSize - 1;
  memcpy(out, s.data(), n);
  out[n] = 0;
  return n;
}
