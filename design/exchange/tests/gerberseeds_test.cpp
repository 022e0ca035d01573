// Writes the seed corpora of the Gerber fuzz entries from the fixture generator when
// VESTAMO_GERBER_SEEDS names the fuzz folder (design/exchange/fuzz), and the small storage area
// of the import's tests when VESTAMO_GERBER_AREA names a folder; otherwise it is skipped.
#include <cstdlib>

#include "gerbertest.h"

using namespace gerberfix;

namespace {

TEST(GerberSeeds, WrittenWhenAsked) {
  const char *seeds = getenv("VESTAMO_GERBER_SEEDS");
  const char *area = getenv("VESTAMO_GERBER_AREA");
  if (!seeds && !area) GTEST_SKIP() << "VESTAMO_GERBER_SEEDS or VESTAMO_GERBER_AREA not set";
  if (area) writeStorageArea(area);
  if (!seeds) return;
  namespace fs = std::filesystem;
  fs::path top(seeds);
  auto put = [&](const char *target, const char *name, const Bytes &b) {
    fs::create_directories(top / target / "corpus");
    writeFile(top / target / "corpus" / name, b);
  };
  std::vector<DataObject> pieces = {{"FRONT", piece(squarePiece("FRONT"))},
                                    {"BACK", piece(gradedPiece("BACK"))}};
  put("gerber_catalog", "piece.ctl", catalog(catalogFor(pieces)));
  put("gerber_catalog", "export_head.tmp", exportFile(20, "SLEEVE", {}));
  put("gerber_directory", "piece001.pce", dataFile(pieces));
  put("gerber_directory", "type4.mod",
      dataFile({{"SHIRT", model("SHIRT", {ModelPiece{"FRONT"}, ModelPiece{"BACK", true}})}}, 4));
  Piece rich = gradedPiece("RICH");
  rich.points[0].notch = 9;
  rich.points[0].codes.assign(25, 3);
  rich.internals[0].text = "text";
  rich.seams[0].corner = 16;
  rich.seams[0].text = "seam";
  put("gerber_records", "square.pce", piece(squarePiece()));
  put("gerber_records", "graded.pce", piece(rich));
  put("gerber_records", "model.mod", model("SHIRT", {ModelPiece{"FRONT"}, ModelPiece{"B", true}}));
  put("gerber_records", "order.ord", order(2, 2));
  put("gerber_records", "sizes.siz", sizeCodes({{"S", "M", {{"R1", 3937}}}}));
  put("gerber_records", "alter.alt", alterations({{"LEN", 2, {AlterPoint{}}}}));
}

}  // namespace
