// The file-name sanitiser: what a name from a file's contents may not keep, in one table.
#include <gtest/gtest.h>

#include <string>

#include "services/util/filenames.h"

namespace {

TEST(FileNames, NamesFromFilesCannotLeaveTheFolder) {
  struct {
    const char *in;
    const char *want;
  } cases[] = {
      {"SHIRT/2024", "SHIRT-2024"},          // a separator becomes a hyphen
      {"..\\..\\etc\\x", "-..-etc-x"},       // leading dots go, separators become hyphens
      {"../../x", "-..-x"},
      {"a<b>c:d\"e|f?g*h", "a-b-c-d-e-f-g-h"},
      {"tab\there\r\n", "tabhere"},          // control characters are dropped
      {"...hidden", "hidden"},
      {" . ", ""},                           // nothing left: the caller's fallback
      {"..", ""},
      {"trailing. ", "trailing"},
      {"con", "_con"},                       // device names of the other platform
      {"LPT1.dxf", "_LPT1.dxf"},
      {"COM10", "COM10"},
      {"CONSOLE", "CONSOLE"},
      {"Jacket Größe 38", "Jacket Größe 38"},  // everything else stays as it was
      {nullptr, ""},
  };
  for (const auto &c : cases) {
    char out[256];
    size_t n = sanitiseFileName(c.in, out, sizeof out, 255);
    EXPECT_STREQ(out, c.want) << (c.in ? c.in : "(nil)");
    EXPECT_EQ(n, std::string(c.want).size());
  }
}

TEST(FileNames, LengthIsCutToTheLimitAndTheBuffer) {
  std::string longName(400, 'A');
  char out[256];
  EXPECT_EQ(sanitiseFileName(longName.c_str(), out, sizeof out, 31), 31u);
  EXPECT_EQ(std::string(out), std::string(31, 'A'));
  char small[8];
  EXPECT_EQ(sanitiseFileName(longName.c_str(), small, sizeof small, 255), 7u);
  EXPECT_STREQ(small, "AAAAAAA");
}

}  // namespace
