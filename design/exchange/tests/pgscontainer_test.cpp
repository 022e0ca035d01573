// The EXP container: streams read from the mini stream and from sectors, every chain and id
// check, the group walks, and an independent compound-file reader agreeing with ours.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "design/exchange/pgscontainer.h"
#include "pgsfixture.h"

namespace {

using pgsfix::Bytes;

// Checks readPgsContainer on compound files built in memory: an entry list becomes bytes through
// writeCfb, is read into a PgsDirectory, and its streams are then found by group and name or
// walked in order. Damage goes into the entry list, the writer's knobs or the finished bytes.
// Broken chains and sector numbers must refuse the whole container with a reason, while a broken
// tree costs only its own group. Directory ids index dir.streams, and a walk keeps its position in
// the directory, so a second walk needs a reset.
Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  // i * 7 alone repeats every 256 bytes, which would make all 512-byte sectors alike; i / 251
  // shifts them, so byte 512 differs from byte 0 by 2 and a swapped sector shows.
  for (size_t i = 0; i < n; i++) b[i] = (uint8_t)(seed + i * 7 + i / 251);
  return b;
}

// Pieces of 300, 4096 and 5000 bytes, a model, an attribute record and two tables.
std::vector<pgsfix::Entry> sampleEntries() {
  // Eight fixed entries come first, so FRONT is id 8, BACK 9, SLEEVE 10, SHIRT 11, the second
  // FRONT 12, SETS 13 and SIMS 14; tests below rely on these ids. BACK sits exactly at the
  // 4096-byte limit and so goes into sectors, not the mini stream.
  return pgsfix::expEntries({{{"FRONT", pattern(300, 1)}, {"BACK", pattern(4096, 2)}, {"SLEEVE", pattern(5000, 3)}},
                             {{"SHIRT", pattern(40, 4)}},
                             {},
                             {{"FRONT", pattern(64, 5)}},
                             {},
                             {},
                             {{"SETS", pattern(10, 6)}, {"SIMS", pattern(129, 7)}}});
}

Bytes sample() { return pgsfix::writeCfb(sampleEntries()); }

// The reader is given a string for its reason even when the caller wants none.
int readBytes(const Bytes &b, PgsDirectory *dir, std::string *why = nullptr) {
  std::string w;
  return readPgsContainer(b.data(), (long)b.size(), dir, why ? why : &w);
}

TEST(PgsContainer, ReadsStreamsOfEverySizeIntoTheirGroups) {
  PgsDirectory dir;
  std::string why;
  ASSERT_EQ(readBytes(sample(), &dir, &why), 1) << why;
  struct Want {
    const char *name;
    int group;
    size_t size;
    uint8_t seed;
  } wants[] = {{"FRONT", 0, 300, 1}, {"BACK", 0, 4096, 2},  {"SLEEVE", 0, 5000, 3}, {"SHIRT", 1, 40, 4},
               {"FRONT", 3, 64, 5},  {"SETS", 6, 10, 6},    {"SIMS", 6, 129, 7}};
  for (const Want &w : wants) {
    const long i = findGroupStream(&dir, w.group, w.name);
    // Ids below 8 are the root and storages, never a group's stream.
    ASSERT_GE(i, 8) << w.name;
    EXPECT_EQ(dir.streams[(size_t)i].data, pattern(w.size, w.seed)) << w.name;
    EXPECT_EQ(gPgsCursor.size, (long)w.size);
    EXPECT_EQ(gPgsCursor.pos, 0);
  }
  EXPECT_EQ(findGroupStream(&dir, 0, "SHIRT"), -1);
  EXPECT_EQ(findGroupStream(&dir, 0, "FRON"), -1);

  // The group's streams in directory order, then none; only selected ones when asked.
  std::vector<std::string> order;
  for (long i; (i = nextGroupStream(&dir, 0, false)) >= 0;) order.push_back(dir.streams[(size_t)i].name);
  EXPECT_EQ(order, (std::vector<std::string>{"FRONT", "BACK", "SLEEVE"}));
  EXPECT_EQ(nextGroupStream(&dir, 0, false), -1);
  // The walk above used up group 0; without this reset the next call would find nothing, selected
  // or not.
  dir.groupCursor[0] = 0;
  dir.streams[(size_t)findGroupStream(&dir, 0, "SLEEVE")].selected = true;
  EXPECT_EQ(dir.streams[(size_t)nextGroupStream(&dir, 0, true)].name, "SLEEVE");
  EXPECT_EQ(nextGroupStream(&dir, 0, true), -1);
}

TEST(PgsContainer, EntryNamesBecomeEightBitText) {
  auto e = sampleEntries();
  // Split literals keep B and C from being read as further digits of the hex escapes.
  e[8].name = std::string("A\x05") + "B\x01" + "C";
  PgsDirectory dir;
  ASSERT_EQ(readBytes(pgsfix::writeCfb(e), &dir), 1);
  EXPECT_EQ(dir.streams[8].name, "A*B C");
}

// An independent reader of compound files lists the same streams with the same bytes.
TEST(PgsContainer, AgreesWithOlefile) {
  namespace fs = std::filesystem;
  const fs::path dirPath = fs::temp_directory_path() / ("pgscfb_" + std::to_string(getpid()));
  fs::create_directories(dirPath);
  // The second container pairs a one-byte mini stream with a 9000-byte table that needs 18
  // sectors.
  std::vector<Bytes> files = {sample(),
                              pgsfix::writeCfb(pgsfix::expEntries({{{"ONE", pattern(1, 9)}}, {}, {}, {}, {}, {},
                                                                   {{"BIG", pattern(9000, 8)}}})),
                              pgsfix::shirtExp()};
  for (size_t f = 0; f < files.size(); f++) {
    const fs::path p = dirPath / ("f" + std::to_string(f) + ".exp");
    std::ofstream(p, std::ios::binary).write((const char *)files[f].data(), (std::streamsize)files[f].size());
    const std::string cmd =
        "/usr/bin/python3 -c \"import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "for e in sorted(o.listdir(streams=True,storages=False)):\n"
        "  print('/'.join(e), o.openstream(e).read().hex())\" " +
        p.string();
    FILE *pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::map<std::string, std::string> theirs;
    // Must hold a whole line: the longest stream, 9000 bytes, prints as 18000 hex digits plus its
    // name.
    char line[40000];
    while (fgets(line, sizeof line, pipe)) {
      std::string s(line);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      const size_t sp = s.find(' ');
      theirs[s.substr(0, sp)] = sp == std::string::npos ? "" : s.substr(sp + 1);
    }
    // Also fails when python3 or its olefile module is absent, since the script then exits with an
    // error.
    ASSERT_EQ(pclose(pipe), 0) << "olefile could not read fixture " << f;

    PgsDirectory dir;
    ASSERT_EQ(readBytes(files[f], &dir), 1);
    std::map<std::string, std::string> ours;
    for (const PgsStream &s : dir.streams) {
      // The root and storages have slots in dir.streams too, but olefile was asked for streams
      // only.
      if (s.group < 0) continue;
      std::string hex;
      char h[3];
      for (uint8_t c : s.data) {
        snprintf(h, sizeof h, "%02x", c);
        hex += h;
      }
      // Group 6 has an empty storage name because its tables hang directly under the root, so
      // olefile lists them without a slash.
      const std::string storage = pgsfix::groupStorage(s.group);
      ours[storage.empty() ? s.name : storage + "/" + s.name] = hex;
    }
    EXPECT_EQ(ours, theirs) << "fixture " << f;
  }
  fs::remove_all(dirPath);
}

TEST(PgsContainer, RefusesDamagedChainsAndSectors) {
  const auto e = sampleEntries();
  const long front = 8, sleeve = 10;
  struct Case {
    const char *what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  {
    pgsfix::Knobs k;
    // SLEEVE's 5000 bytes need 10 sectors and its chain gets 11, while the size in its entry stays
    // 5000.
    k.longerChain = sleeve;
    cases.push_back({"sector chain one too long", pgsfix::writeCfb(e, k)});
    // Replaces the sleeve's setting, so only FRONT is broken here: 6 mini units for 300 bytes
    // instead of 5.
    k.longerChain = front;
    cases.push_back({"mini chain one too long", pgsfix::writeCfb(e, k)});
  }
  const Bytes good = sample();
  auto entryAt = [&](const Bytes &b, long id) {
    const uint32_t dirStart = (uint32_t)(b[48] | b[49] << 8 | b[50] << 16 | (uint32_t)b[51] << 24);
    return ((size_t)dirStart + 1) * 512 + 128 * (size_t)id;  // the directory is one run here
  };
  {
    Bytes b = good;
    pgsfix::put32(b, entryAt(b, sleeve) + 116, 5000);  // beyond the FAT
    cases.push_back({"sector number outside the FAT", b});
  }
  {
    Bytes b = good;
    pgsfix::put32(b, entryAt(b, front) + 116, 9999);  // beyond the mini FAT
    cases.push_back({"sector number outside the mini FAT", b});
  }
  {
    Bytes b = good;
    pgsfix::put32(b, 44, 110);  // a DIFAT chain would list the rest
    cases.push_back({"more FAT sectors than the header holds", b});
  }
  {
    Bytes b = good;
    // Offset 76 holds the header's first FAT sector number; the sample has only 26 sectors.
    pgsfix::put32(b, 76, 4000);
    cases.push_back({"FAT sector outside the file", b});
  }
  {
    Bytes b = good;
    pgsfix::put32(b, 64, 2);  // the mini FAT chain has one sector
    cases.push_back({"mini FAT count not the chain's", b});
  }
  {
    Bytes b = good;
    b[entryAt(b, front) + 100] = 1;  // a stream with a time
    cases.push_back({"time in a stream entry", b});
  }
  {
    Bytes b = good;
    // Entry 3 is a storage, so the size check covers the fixed head as well, unlike the time check
    // at the end of this test.
    b[entryAt(b, 3) + 124] = 1;  // a size's high half
    cases.push_back({"size beyond 32 bits", b});
  }
  {
    Bytes b = good;
    // The sample is 27 * 512 = 13824 bytes with SLEEVE last; the cut takes its final sector and 88
    // bytes of the one before.
    b.resize(b.size() - 600);  // the last stream's sectors are gone
    cases.push_back({"stream past the end of the file", b});
  }
  {
    Bytes b = good;
    // The FAT is the sector right after the header. The sample uses 26 of its 128 entries, so the
    // last one is normally free.
    const size_t last = 512 + 127 * 4;  // the FAT's last entry
    pgsfix::put32(b, last, 3);
    cases.push_back({"last FAT entry in use", b});
  }
  for (const Case &c : cases) {
    PgsDirectory dir;
    std::string why;
    EXPECT_EQ(readBytes(c.bytes, &dir, &why), 0) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }

  // Times in the fixed head are allowed.
  Bytes b = good;
  b[entryAt(b, 3) + 100] = 1;
  PgsDirectory dir;
  EXPECT_EQ(readBytes(b, &dir), 1);
}

TEST(PgsContainer, BadTreesLeaveTheirGroupEmpty) {
  struct Case {
    const char *what;
    // Group 0 is chained 8, 9, 10 through right links; each change spoils one link of that chain.
    void (*change)(std::vector<pgsfix::Entry> &e);
  } cases[] = {
      {"loop back to the first", [](std::vector<pgsfix::Entry> &e) { e[10].right = 8; }},
      {"link into the fixed head", [](std::vector<pgsfix::Entry> &e) { e[9].left = 3; }},
      {"link outside the directory", [](std::vector<pgsfix::Entry> &e) { e[9].left = 400; }},
      {"self link", [](std::vector<pgsfix::Entry> &e) { e[8].left = 8; }},
  };
  for (const Case &c : cases) {
    auto e = sampleEntries();
    c.change(e);
    PgsDirectory dir;
    // The container itself is still accepted. The group is dropped whole, even the streams that
    // come before the bad link.
    ASSERT_EQ(readBytes(pgsfix::writeCfb(e), &dir), 1) << c.what;
    EXPECT_EQ(nextGroupStream(&dir, 0, false), -1) << c.what;
    EXPECT_GE(findGroupStream(&dir, 1, "SHIRT"), 0) << c.what;  // other groups unharmed
  }
  // A right link of 1 ends the walk; a start of 1 is none.
  auto e = sampleEntries();
  // This replaces BACK's link to SLEEVE, so the walk keeps FRONT and BACK and never reaches
  // SLEEVE.
  e[9].right = 1;
  PgsDirectory dir;
  ASSERT_EQ(readBytes(pgsfix::writeCfb(e), &dir), 1);
  EXPECT_GE(findGroupStream(&dir, 0, "BACK"), 0);
  EXPECT_EQ(findGroupStream(&dir, 0, "SLEEVE"), -1);
}

// Every prefix and every single-byte change is read or refused, never read past its end.
TEST(PgsContainer, DamagedBytesAreReadOrRefused) {
  const Bytes good = sample();
  for (size_t n = 0; n < good.size(); n += 7) {
    Bytes cut(good.begin(), good.begin() + (long)n);
    // Spare capacity behind the data could hide a read past the end from a memory checker.
    cut.shrink_to_fit();
    PgsDirectory dir;
    readBytes(cut, &dir);
  }
  const size_t meta = 512 * 6;  // header, FAT and directory
  for (size_t i = 0; i < meta && i < good.size(); i++) {
    // One change flips the lowest bit, for near misses such as a neighbouring sector; the other
    // flips all eight.
    for (uint8_t x : {0x01, 0xFF}) {
      Bytes b = good;
      b[i] ^= x;
      PgsDirectory dir;
      std::string why;
      // A changed byte may be harmless, so success is fine; only a refusal without a reason fails.
      if (!readBytes(b, &dir, &why)) {
        EXPECT_FALSE(why.empty());
      }
    }
  }
}

// Writes the seed corpus of the container's fuzz entry when VESTAMO_PGS_SEEDS names the fuzz
// folder (design/exchange/fuzz); otherwise it is skipped.
TEST(PgsContainer, SeedsWrittenWhenAsked) {
  const char *seeds = getenv("VESTAMO_PGS_SEEDS");
  if (!seeds) GTEST_SKIP() << "VESTAMO_PGS_SEEDS not set";
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(seeds) / "pgs_container" / "corpus";
  fs::create_directories(corpus);
  auto put = [&](const char *name, const Bytes &b) {
    std::ofstream(corpus / name, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
  };
  put("sample.exp", sample());
  pgsfix::Knobs k;
  // Id 10 is SLEEVE, so this seed has a sector chain that is one too long.
  k.longerChain = 10;
  put("longer_chain.exp", pgsfix::writeCfb(sampleEntries(), k));
}

}  // namespace
