// The layering check on the tree itself, and on a small fixture tree that holds one fault of
// each kind: an include that goes up, one across stacks, a private header used outside its
// folder, a header out of its layer's order, an upward link, a link cycle, a folder without a
// layer and faults of the table itself.
#include <gtest/gtest.h>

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
