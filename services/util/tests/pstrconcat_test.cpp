// Joining length-prefixed strings within 255 characters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/toolbox/resources.h"
#include "services/util/program.h"
#include "services/util/pstrconcat.h"
#include "tools/rescomp/rescomp.h"

namespace {

// The length comes from the first byte, not from a terminator, so zero bytes and full
// 255-character strings read correctly.
std::string pstr(const unsigned char *s) { return std::string((const char *)s + 1, s[0]); }

void fill(unsigned char *s, int n, char c) {
  s[0] = (unsigned char)n;
  for (int i = 1; i <= n; i++) s[i] = (unsigned char)c;
}

// The lengths cover a join that just fits, 100 + 155, and ones that do not: 200 + 100 keeps all of
// the first string and 55 characters of the second. 255 + 1 drops the second entirely.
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
    // The join above overwrote a, so it is filled again before b takes its turn as the result; b
    // still holds its own text.
    fill(a, c.nFirst, 'a');
    concatPStrMax(a, b, b);
    EXPECT_EQ(pstr(b), pstr(out));
  }
}

// A named object's message parameter: the program's word for a pattern, one blank, the name
// in quotes; marker's entry 7 is a column title ("Ordered"), not its word.
TEST(PStrConcat, AQuotedNameFollowsTheProgramsWordForAPattern) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(rescomp::compileResourceText("'STR#' 1004 \"Progress\" {\n 7 \"Pattern\"\n 27 \"Piece\"\n}\n",
                                           "words", bytes, error))
      << error;
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_words.rsrc";
  ASSERT_TRUE(rescomp::saveResourceFile(path, bytes));
  unsigned char out[256];
  // Called before the word list is opened, to show that a missing word leaves out the blank too.
  makeQuotedNameMsg("FRONT", out);
  EXPECT_EQ(pstr(out), "'FRONT'") << "no word, no blank";
  short ref = -1;
  ASSERT_EQ(OpenResFilePath(path.c_str(), &ref), noErr);
  // The program kind is a global that chooses the word, entry 7 for design and entry 27 for
  // marker, so it is put back after the cases.
  const ProgramKind kept = gProgram;
  struct Case {
    ProgramKind program;
    const char *name, *want;
  } cases[] = {{kProgramDesign, "FRONT", "Pattern 'FRONT'"},
               {kProgramMarker, "SLEEVE", "Piece 'SLEEVE'"},
               {kProgramMarker, nullptr, "Piece ''"}};
  for (const Case &c : cases) {
    gProgram = c.program;
    makeQuotedNameMsg(c.name, out);
    EXPECT_EQ(pstr(out), c.want);
  }
  gProgram = kept;
  CloseResFile(ref);
  unlink(path.c_str());
}

}  // namespace
