// A file name as a window title shows it: the UTF-8 of the file system as the program's (Mac)
// text the window draws, bytes that are not UTF-8 as they were.
#include <gtest/gtest.h>

#include "services/util/progtext.h"
#include "services/util/tests/pstrtest.h"

TEST(ProgText, AFileNameBecomesTheTitleTheWindowDraws) {
  struct Case {
    const char *name;
    const char *title;
  };
  const Case cases[] = {
      {"Hemd-M\xC3\xBC\xC3\x9Fig.GAR", "Hemd-M\x9F\xA7ig.GAR"},
      {"\xC3\x84RMEL\xC3\x9F.MRK", "\x80RMEL\xA7.MRK"},
      {"plain.PAT", "plain.PAT"},
      {"Hemd-M\x9F\xA7ig", "Hemd-M\x9F\xA7ig"},  /* not UTF-8: already program text */
      {"\xE2\x82\xAC-\xE4\xB8\xAD", "\xDB-?"},  /* a character the set lacks: '?' */
  };
  for (const Case &c : cases) {
    PStr name(c.name);
    unsigned char out[256];
    fileNameToTitle(name.b, out);
    EXPECT_EQ(pstr(out), c.title) << c.name;
    fileNameToTitle(name.b, name.b);
    EXPECT_EQ(pstr(name.b), c.title) << "in place: " << c.name;
  }
}
