/*
 * mrksave_test.cpp: saving a marker through a temporary file beside the old one: a save that
 * fails at any write, or at the close or flush of the temporary file, leaves the old file byte
 * for byte; the save that succeeds leaves exactly the new bytes, whatever the old file's length.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "mrkfixture.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"

namespace {

namespace fs = std::filesystem;

class MrkSaveTest : public MrkFileTest {
 protected:
  void SetUp() override {
    MrkFileTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-mrksave-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    CopyCStringToPascal("LAYOUT.MRK", name);
  }
  void TearDown() override {
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
    gQuietAlerts = 0;
    fs::remove_all(dir);
    MrkFileTest::TearDown();
  }
  Bytes target() const {
    std::ifstream in(dir / "LAYOUT.MRK", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void writeTarget(const Bytes &b) {
    std::ofstream(dir / "LAYOUT.MRK", std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
  }
  size_t entries() const { return (size_t)std::distance(fs::directory_iterator(dir), {}); }

  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  Str255 name;
};

TEST_F(MrkSaveTest, AFailedSaveLeavesTheOldFileAndASuccessfulOneOnlyTheNewBytes) {
  /* The old file is longer than the new one, so a cut that did not happen would show. */
  Bytes old(40000, 0x5A);
  buildRichMarker(gCurMarker);
  Bytes expected = writeMarkerBytes();
  ASSERT_LT(expected.size(), old.size());
  gQuietAlerts = 1;
  struct Op {
    int op;
    long most;
  };
  for (Op o : {Op{tbFileOpWrite, 5000}, Op{tbFileOpClose, 10}, Op{tbFileOpFlush, 10}}) {
    long n = 1;
    for (; n <= o.most; n++) {
      SCOPED_TRACE(n);
      writeTarget(old);
      tbFileFailAfter(o.op, n, o.op == tbFileOpWrite ? dskFulErr : ioErr, 0);
      int ok = saveMarkerFile(name, vol, dirID);
      tbFileFailAfter(o.op, 0, noErr, 0);
      ASSERT_EQ(entries(), 1u) << "no temporary file left";
      if (ok) break;
      ASSERT_EQ(target(), old) << "operation " << o.op << " failing at call " << n;
    }
    ASSERT_LE(n, o.most) << "a save of operation " << o.op << " never succeeded";
    EXPECT_EQ(target(), expected);
  }
}

}  // namespace
