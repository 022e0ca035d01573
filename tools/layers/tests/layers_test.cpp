// The layering check on the tree itself, and on a small fixture tree that holds one fault of
// each kind: an include that goes up, one across stacks, a private header used outside its
// folder, a header out of its layer's order, an upward link, a link cycle, a folder without a
// layer and faults of the table itself; and the architecture page naming the layers as the
// table does.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/layers/layers.h"

namespace {

std::vector<std::string> formatted(const std::vector<layers::Finding> &findings) {
  std::vector<std::string> out;
  for (const layers::Finding &f : findings) out.push_back(layers::format(f));
  return out;
}

TEST(Layers, TheTreeUsesOnlyTheLayersBelowEachFolder) {
  const std::string root = VESTAMO_SOURCE_DIR;
  std::vector<std::string> findings = formatted(
      layers::checkTree(root, root + "/layers.txt",
                        std::string(VESTAMO_BINARY_DIR) + "/layer_links.txt"));
  for (const std::string &f : findings) ADD_FAILURE() << f;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/* The words after "layer" of each layer line of the table's stacks, stack by stack. */
std::vector<std::vector<std::set<std::string>>> tableStacks(const std::string &table) {
  std::vector<std::vector<std::set<std::string>>> stacks;
  std::istringstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, folder;
    words >> kind;
    if (kind == "stack") stacks.emplace_back();
    if (kind != "layer" || stacks.empty()) continue;
    std::set<std::string> layer;
    while (words >> folder) layer.insert(folder);
    stacks.back().push_back(layer);
  }
  return stacks;
}

TEST(Layers, TheArchitecturePageNamesTheLayersAsTheTableDoes) {
  const std::string root = VESTAMO_SOURCE_DIR;
  const std::string page = readFile(root + "/docs/architecture.md");
  const auto stacks = tableStacks(readFile(root + "/layers.txt"));
  ASSERT_GE(stacks.size(), 3u);
  /* The page's layer table is the first stack's, row by row: "| N | `folder` (note), ... |". */
  static const std::regex kRow("^\\| ([0-9]+) \\| (.*) \\|$"), kName("`([a-z0-9/_-]+)`");
  std::vector<std::set<std::string>> rows;
  std::istringstream in(page);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (!std::regex_match(line, m, kRow)) continue;
    EXPECT_EQ(std::stoul(m[1]), rows.size() + 1) << line;
    /* The folders are the names outside the parenthesised notes. */
    std::string names;
    int depth = 0;
    for (char c : std::string(m[2])) {
      if (c == '(') depth++;
      if (depth == 0) names += c;
      if (c == ')') depth--;
    }
    std::set<std::string> row;
    for (std::sregex_iterator it(names.begin(), names.end(), kName), end; it != end; ++it) row.insert((*it)[1]);
    rows.push_back(row);
  }
  EXPECT_EQ(rows, stacks[0]);
  /* Every folder of every stack is named on the page. */
  std::set<std::string> folders;
  for (const auto &stack : stacks)
    for (const auto &layer : stack) folders.insert(layer.begin(), layer.end());
  for (const std::string &folder : folders)
    EXPECT_NE(page.find("`" + folder + "`"), std::string::npos) << folder << " is not named in docs/architecture.md";
}

TEST(Layers, FixtureTreeFaultsAreNamedByFileAndLine) {
  const std::string root = std::string(VESTAMO_SOURCE_DIR) + "/tools/layers/tests/fixtures/tree";
  const std::vector<std::string> expected = {
      "high/CMakeLists.txt:2: link cycle: lib_high -> lib_low -> lib_high",
      "high/CMakeLists.txt:2: link cycle: lib_high -> lib_mid -> lib_low -> lib_high",
      "high/high.cpp:3: includes apart/apart.h: apart is not below high in the layer table",
      "layers.txt:7: order names mid and high, which do not share a layer above it",
      "layers.txt:9: cannot read this line of the layer table",
      "layers.txt:13: no folder nowhere in the tree",
      "low/CMakeLists.txt:2: lib_low links lib_high: high is not below low in the layer table",
      "low/low.h:3: includes mid/mid.h: mid is not below low in the layer table",
      "low/tests/low_test.cpp:3: includes apart/apart.h: apart is not below low in the layer "
      "table",
      "mid/mid.h:2: includes other/other.h: the headers of mid come before other in the layer "
      "table",
      "other/other.cpp:2: includes mid/midInt.h, a private header of mid",
      "stray/CMakeLists.txt:1: folder stray has no layer in the layer table",
  };
  EXPECT_EQ(formatted(layers::checkTree(root, root + "/layers.txt", root + "/links.txt")),
            expected);
}

TEST(Layers, MissingTableOrLinkListIsAFindingNotAPass) {
  const std::string root = std::string(VESTAMO_SOURCE_DIR) + "/tools/layers/tests/fixtures/tree";
  std::vector<layers::Finding> findings =
      layers::checkTree(root, root + "/no-such-table.txt", root + "/no-such-links.txt");
  std::vector<std::string> texts = formatted(findings);
  auto has = [&](const std::string &part) {
    for (const std::string &t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("the layer table cannot be read"));
  EXPECT_TRUE(has("the link lists of the build cannot be read"));
}

}  // namespace
