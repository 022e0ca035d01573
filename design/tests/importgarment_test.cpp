// `design --import` of a block-per-size file of three pieces in four sizes: one graded pattern
// per piece with every size, and the garment the import filled, saved beside the document.
#include <nlohmann/json.hpp>

#include "dxfsizes.h"
#include "programrun.h"

namespace {

TEST(ImportGarment, ThreePiecesInFourSizesGiveThreeGradedPatternsAndTheirGarment) {
  RunFolder folder("import_garment");
  folder.write("sizes.dxf", blockPerSizeDxf({"FRONT", "BACK", "SLEEVE"}, {"36", "38", "40", "42"}, "38"));
  const std::string outPath = folder.path("stdout.txt"), doc = folder.path("style.PAT");
  Started run = start(folder, "", {"--import", folder.path("sizes.dxf"), "--print-summary", "--out", doc},
                      "headless", "", {}, outPath);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  nlohmann::json j = nlohmann::json::parse(readFile(outPath), nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << readFile(outPath);
  EXPECT_EQ(j["patterns"], 3);
  EXPECT_EQ(j["hidden"], 3 * 4);  // three other sizes and the ungraded copy of each piece
  ASSERT_EQ(j["pieces"].size(), 3u) << j.dump();
  for (const nlohmann::json &p : j["pieces"]) {
    SCOPED_TRACE(p.dump());
    EXPECT_EQ(p["sizes"], 4);
    EXPECT_EQ(p["size"], "38");
  }
  EXPECT_EQ(j["garment"]["articles"], 3);
  EXPECT_EQ(j["garment"]["sizes"], 4);
  // The garment file beside the document names the three pieces and their sizes.
  const std::string gar = readFile(folder.path("style.GAR"));
  ASSERT_GT(gar.size(), 4u);
  EXPECT_NE(gar.find("GARW"), std::string::npos);
  for (const char *name : {"FRONT", "BACK", "SLEEVE", "36", "42", "style.PAT"})
    EXPECT_NE(gar.find(name), std::string::npos) << name;
}

}  // namespace
