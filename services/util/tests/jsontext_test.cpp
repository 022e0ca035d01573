// Text as JSON string literals: bytes escaped as they are, and program text (the Mac set)
// converted to UTF-8 with only ASCII escaped.
#include <gtest/gtest.h>

#include <string>

#include "services/util/jsontext.h"

TEST(JsonText, BytesAndProgramTextAreQuoted) {
  struct Case {
    std::string text, bytes, program;
  };
  const Case cases[] = {
      {"FRONT", "\"FRONT\"", "\"FRONT\""},
      {"a\"b\\c\n", "\"a\\\"b\\\\c\\u000a\"", "\"a\\\"b\\\\c\\u000a\""},
      {"\x80RMEL\xA7", "\"\\u0080RMEL\\u00a7\"", "\"\xC3\x84RMEL\xC3\x9F\""},
      {"", "\"\"", "\"\""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(jsonString(c.text), c.bytes) << c.text;
    EXPECT_EQ(jsonProgramText(c.text), c.program) << c.text;
  }
}
