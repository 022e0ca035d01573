// Length-prefixed strings in the shell's tests: made from and read as std::string.
#ifndef VESTAMO_SERVICES_UTIL_TESTS_PSTRTEST_H
#define VESTAMO_SERVICES_UTIL_TESTS_PSTRTEST_H

#include <string>

inline std::string pstr(const unsigned char *s) { return std::string((const char *)s + 1, s[0]); }

/* A 256-byte length-prefixed copy of s (at most 255 characters). */
struct PStr {
  unsigned char b[256];
  explicit PStr(const std::string &s) {
    size_t n = s.size() < 255 ? s.size() : 255;
    b[0] = (unsigned char)n;
    s.copy((char *)b + 1, n);
  }
};

#endif
