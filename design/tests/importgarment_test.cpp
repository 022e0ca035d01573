// `design --import` of a block-per-size file of three pieces in four sizes: one graded pattern
// per piece with every size, and the garment the import filled, saved beside the document.
#include <nlohmann/json.hpp>

#include "programrun.h"

namespace {

/* Every size of every piece its own block, the sample size in a header text, millimetres. */
std::string sizesFile(void) {
  const char *pieces[] = {"FRONT", "BACK", "SLEEVE"};
  const char *sizes[] = {"36", "38", "40", "42"};
  std::string t = "0\nSECTION\n2\nBLOCKS\n";
  auto text = [&t](const std::string &s) { t += "0\nTEXT\n8\n1\n10\n0\n20\n0\n1\n" + s + "\n"; };
  for (int p = 0; p < 3; p++)
    for (int s = 0; s < 4; s++) {
      const double w = 300 + 100 * p + 10 * s, h = 500 + 15 * s;
      t += std::string("0\nBLOCK\n8\n1\n2\n") + pieces[p] + "_" + sizes[s] + "\n70\n0\n10\n0\n20\n0\n";
      t += "0\nPOLYLINE\n8\n1\n66\n1\n70\n1\n";
      for (std::pair<double, double> v : {std::pair<double, double>{0, 0}, {w, 0}, {w, h}, {0, h}})
        t += "0\nVERTEX\n8\n1\n10\n" + std::to_string(v.first) + "\n20\n" + std::to_string(v.second) + "\n";
      t += "0\nSEQEND\n8\n1\n";
      text(std::string("Piece Name: ") + pieces[p]);
      text(std::string("Size: ") + sizes[s]);
      t += "0\nENDBLK\n";
    }
  t += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  text("UNITS: METRIC");
  text("SAMPLE SIZE: 38");
  return t + "0\nENDSEC\n0\nEOF\n";
}

TEST(ImportGarment, ThreePiecesInFourSizesGiveThreeGradedPatternsAndTheirGarment) {
  RunFolder folder("import_garment");
  folder.write("sizes.dxf", sizesFile());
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
