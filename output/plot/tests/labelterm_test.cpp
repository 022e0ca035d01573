/*
 * labelterm_test.cpp: texts that hold the label terminator or other control characters stay
 * one label, in the label bytes of both drivers and in a whole design plot file read back by
 * the tests' own HP-GL reader.
 */
#include "emitfixture.h"

#include <cstring>
#include <string>

#include "hpglreader.h"
#include "output/plot/devtext.h"
#include "output/plot/hpgl.h"
#include "output/plot/plotemit.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"

namespace {

class LabelChars : public ::testing::Test {
 protected:
  void SetUp() override { ref = memStreamOpen(&mem, nullptr, 0); }
  void TearDown() override {
    closeDocFile(ref, 0);
    memStreamFree(&mem);
    std::memset(gHighCharMap, ' ', sizeof gHighCharMap);
  }
  std::string write(const std::string &text) {
    mem.nLen = 0;
    setDocFilePos(ref, 0);
    writeLabelChars((const uint8_t *)text.data(), (long)text.size(), ref);
    return std::string((const char *)mem.aData, (size_t)mem.nLen);
  }
  MemStreamRec mem;
  short ref = 0;
};

TEST_F(LabelChars, ControlCharactersAndTheTerminatorBecomeBlanks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"FRONT", "FRONT"},
      {std::string("FR\x03PD0,0;", 9), "FR PD0,0;"},
      {"A\nB\rC\tD", "A B C D"},
      {std::string("\x00\x1f\x7f", 3), "   "},
      {"", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(write(c.in), c.out) << c.out;
  /* a high character the map turns into a terminator is no way round */
  gHighCharMap[200 - 128] = 3;
  gHighCharMap[201 - 128] = 'e';
  EXPECT_EQ(write("A\xC8\xC9"), "A e");
}

/* The fixture document plotted by design through the HP-GL driver into a file. */
class DesignLabels : public EmitFixture {
 protected:
  std::string plotted() {
    cfg()->deviceType = 7;
    EXPECT_EQ(emitPlotFile(lo, hi), 1);
    return folder.read("coat.PLT");
  }
};

TEST_F(DesignLabels, APatternNamedWithTheTerminatorAndALineFeedPlotsAsOneLabel) {
  std::string plain = plotted();
  std::vector<std::string> before = hpglLabels(plain);
  ASSERT_FALSE(before.empty());
  size_t commandsBefore = readHpglCommands(plain).size();
  /* a name that would end the label and go on as pen commands */
  setPatName("FR\x03PD9999,9999;\nNT");
  std::string file = plotted();
  std::vector<std::string> labels = hpglLabels(file);
  ASSERT_EQ(labels.size(), before.size()) << "no label was split";
  bool found = false;
  for (const std::string &l : labels) found = found || l == "FR PD9999,9999; NT";
  std::string all;
  for (const std::string &l : labels) all += "[" + l + "]";
  EXPECT_TRUE(found) << all;
  EXPECT_EQ(readHpglCommands(file).size(), commandsBefore) << "no command came from the name";
  EXPECT_EQ(file.find("9999,9999;\n"), std::string::npos);
  for (const HpglPolyline &line : hpglPolylines(file))
    for (const HpglPoint &p : line) EXPECT_NE(p.x, 9999) << "the pen never went to the name's point";
}

}  // namespace
