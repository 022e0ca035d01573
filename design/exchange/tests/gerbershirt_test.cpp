// The checked-in storage area fixtures/gerber/SHIRT is the generator's output: rewritten when
// VESTAMO_GERBER_SHIRT names a folder, and compared file by file otherwise.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gerbershirt.h"
#include "gerbertest.h"

namespace {

TEST(GerberShirtArea, CheckedInFilesAreTheGeneratorsOutput) {
  if (const char *out = getenv("VESTAMO_GERBER_SHIRT")) gerberfix::writeShirtArea(out);
  const std::filesystem::path dir =
      std::filesystem::path(VESTAMO_SOURCE_DIR) / "design/exchange/tests/fixtures/gerber/SHIRT";
  for (auto &f : gerberfix::shirtArea()) {
    std::ifstream in(dir / f.first, std::ios::binary);
    ASSERT_TRUE(in.good()) << f.first;
    gerberfix::Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, f.second) << f.first;
  }
}

/* The seed corpus of the import's fuzz entry: the storage area once per kind, in the entry's
   input form, written when VESTAMO_GERBER_IMPORT_SEEDS names its corpus folder. */
TEST(GerberShirtArea, ImportSeedsWrittenWhenAsked) {
  const char *seeds = getenv("VESTAMO_GERBER_IMPORT_SEEDS");
  if (!seeds) GTEST_SKIP() << "VESTAMO_GERBER_IMPORT_SEEDS not set";
  const char *const files[] = {"piece.ctl", "piece001.pce", "model.ctl", "model001.mod",
                               "alter.ctl", "alter001.alt", "sizpt.ctl", "sizpt001.siz"};
  const char *const kinds[] = {"models", "pieces", "alterations", "sizecodes"};
  std::filesystem::create_directories(seeds);
  for (uint8_t k = 0; k < 4; k++) {
    gerberfix::Out o;
    o.u8(k);
    for (auto &f : gerberfix::shirtArea()) {
      uint8_t index = 0;
      while (f.first != files[index]) index++;
      o.u8(index).i32((int64_t)f.second.size()).bytes(f.second);
    }
    gerberfix::writeFile(std::filesystem::path(seeds) / (std::string("shirt_") + kinds[k]), o.b);
  }
}

}  // namespace
