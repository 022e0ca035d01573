/*
 * engineheader_test.cpp: the nesting driver's sources include no header of the engine but its
 * public interface, nestengine/placement/nesting_api.h.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

// Scans the sources under marker/nesting line by line, subfolders such as tests included, and
// reports each offending include with its file and text.
TEST(EngineHeader, OnlyThePublicInterfaceIsIncluded) {
  const fs::path root = fs::path(VESTAMO_SOURCE_DIR) / "marker" / "nesting";
  // Group 1 is the path after nestengine/, so "nestengine/a/b.h" yields a/b.h; the anchor skips
  // includes commented out with //.
  const std::regex include("^\\s*#\\s*include\\s*[\"<]nestengine/([^\">]+)[\">]");
  int files = 0, engineIncludes = 0;
  for (const fs::directory_entry &f : fs::recursive_directory_iterator(root)) {
    const std::string ext = f.path().extension().string();
    if (!f.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    files++;
    std::ifstream in(f.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      engineIncludes++;
      EXPECT_EQ(m[1].str(), "placement/nesting_api.h") << f.path() << ": " << line;
    }
  }
  // Without these two counts, a nearly empty tree or a pattern that matches nothing would pass
  // with nothing checked.
  EXPECT_GT(files, 10);
  EXPECT_GT(engineIncludes, 0);
}
