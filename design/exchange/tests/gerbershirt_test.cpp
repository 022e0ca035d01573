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

}  // namespace
