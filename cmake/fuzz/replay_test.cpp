// replay_test.cpp: every fuzz entry point of the tree fed each file of its seed corpus and of its
// regressions (fuzz/<name>/corpus/, fuzz/<name>/regressions/). An entry point stops the process
// on a fault it detects itself (a leaked block, a broken invariant); the sanitizers catch the
// rest, and a hang is the test's time-out. fuzz_entries.inc is written by the build: one
// VESTAMO_FUZZ_ENTRY(name, "folder") line per entry point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define VESTAMO_FUZZ_ENTRY(name, dir) int fuzz_##name(const uint8_t *data, size_t size);
#include "fuzz_entries.inc"
#undef VESTAMO_FUZZ_ENTRY

namespace {

namespace fs = std::filesystem;

struct Entry {
  const char *name;
  int (*run)(const uint8_t *, size_t);
  const char *dir;
};

const std::vector<Entry> &entries() {
#define VESTAMO_FUZZ_ENTRY(name, dir) {#name, fuzz_##name, dir},
  static const std::vector<Entry> kEntries = {
#include "fuzz_entries.inc"
  };
#undef VESTAMO_FUZZ_ENTRY
  return kEntries;
}

std::vector<fs::path> filesIn(const fs::path &dir) {
  std::vector<fs::path> out;
  std::error_code error;
  if (!fs::is_directory(dir, error)) return out;
  for (const auto &item : fs::directory_iterator(dir, error))
    if (item.is_regular_file() && item.path().filename().string()[0] != '.')
      out.push_back(item.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<uint8_t> readAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public ::testing::TestWithParam<Entry> {};

TEST_P(FuzzReplay, EveryCorpusAndRegressionFileRuns) {
  const Entry &e = GetParam();
  std::vector<fs::path> corpus = filesIn(fs::path(e.dir) / "corpus");
  std::vector<fs::path> regressions = filesIn(fs::path(e.dir) / "regressions");
  EXPECT_FALSE(corpus.empty()) << e.name << ": no seed corpus in " << e.dir;
  for (const auto &group : {corpus, regressions}) {
    for (const fs::path &file : group) {
      SCOPED_TRACE(file.string());
      // Named before it runs: an entry point that detects a fault stops the process.
      std::fprintf(stderr, "replaying %s\n", file.string().c_str());
      std::vector<uint8_t> bytes = readAll(file);
      EXPECT_EQ(e.run(bytes.data(), bytes.size()), 0);
    }
  }
  // The empty input, which every entry point must take.
  EXPECT_EQ(e.run(nullptr, 0), 0);
}

/* libFuzzer feeds every process the empty input before any other, so what an entry point makes
   once for the program (and must not count as left behind) is made by that first input. The
   other entry points run before it here, so it runs again in a process of its own. */
TEST_P(FuzzReplay, TheEmptyInputFirstRuns) {
  const Entry &e = GetParam();
  GTEST_FLAG_SET(death_test_style, "threadsafe");  /* a fresh process, not a fork of this one */
  EXPECT_EXIT(std::exit(e.run(nullptr, 0)), ::testing::ExitedWithCode(0), "") << e.name;
}

INSTANTIATE_TEST_SUITE_P(AllEntryPoints, FuzzReplay, ::testing::ValuesIn(entries()),
                         [](const ::testing::TestParamInfo<Entry> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
