// Joining length-prefixed strings within 255 characters.
#include <gtest/gtest.h>

#include <string>

#include "services/util/pstrconcat.h"

namespace {

std::string pstr(const unsigned char *s) { return std::string((const char *)s + 1, s[0]); }

void fill(unsigned char *s, int n, char c) {
  s[0] = (unsigned char)n;
  for (int i = 1; i <= n; i++) s[i] = (unsigned char)c;
}

TEST(PStrConcat, CutsAt255AndAllowsTheResultToBeAnArgument) {
  struct {
    int nFirst, nSecond, nResult;
  } cases[] = {{3, 4, 7}, {100, 155, 255}, {200, 100, 255}, {255, 1, 255}, {0, 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.nFirst);
    unsigned char a[256], b[256], out[256];
    fill(a, c.nFirst, 'a');
    fill(b, c.nSecond, 'b');
    concatPStrMax(a, b, out);
    std::string want = std::string(c.nFirst, 'a') + std::string(c.nSecond, 'b');
    EXPECT_EQ(pstr(out), want.substr(0, 255));
    concatPStrMax(a, b, a);  // in place, as callers append
    EXPECT_EQ(pstr(a), pstr(out));
    fill(a, c.nFirst, 'a');
    concatPStrMax(a, b, b);
    EXPECT_EQ(pstr(b), pstr(out));
  }
}

}  // namespace
