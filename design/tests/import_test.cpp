// `design --import FILE [--plain] [--print-summary] [--out DOC.PAT]`: whole-program runs on the
// reader's fixtures, a damaged file, a missing file and bad command lines.
#include <nlohmann/json.hpp>

#include "programrun.h"

namespace {

using nlohmann::json;

/* The reader's fixtures, beside the exchange formats' tests of the source tree. */
std::string fixture(const std::string &name) {
  return std::string(VESTAMO_RESOURCE_SOURCES) + "/../../design/exchange/tests/fixtures/" + name;
}

struct ImportRun {
  int exitCode = -1;
  std::string out, err;
};

/* Runs design with the arguments, its standard output and error kept in the folder. */
ImportRun runDesign(const RunFolder &folder, const std::vector<std::string> &aArg) {
  static int nRun = 0;
  std::string outPath = folder.path("stdout" + std::to_string(++nRun) + ".txt");
  Started run = start(folder, "", aArg, "headless", "", {}, outPath);
  ImportRun r;
  r.exitCode = finish(run);
  r.out = readFile(outPath);
  r.err = readFile(run.errPath);
  return r;
}

json summaryOf(const ImportRun &r) {
  json j = json::parse(r.out, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << "not one JSON line: " << r.out << "\n" << r.err;
  return j;
}

TEST(ImportCommandLine, BlockPerSizeFileIsSummarised) {
  RunFolder folder("import_sizes");
  ImportRun r = runDesign(folder, {"--import", fixture("aama_sizes.dxf"), "--print-summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json j = summaryOf(r);
  EXPECT_EQ(j["mode"], "aama");
  EXPECT_EQ(j["units"], "english");
  EXPECT_EQ(j["blocks"], 8);  // the writer's two layout blocks and 2 pieces x 3 sizes
  EXPECT_EQ(j["inserts"], 6);
  EXPECT_TRUE(j["messages"].is_array());
  EXPECT_EQ(j["patterns"], 0);
}

TEST(ImportCommandLine, PlainDrawingAndSavedDocument) {
  RunFolder folder("import_plain");
  std::string out = folder.path("drawing.PAT");
  ImportRun r = runDesign(folder, {"--import", fixture("plain_drawing.dxf"), "--plain", "--print-summary",
                                   "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json j = summaryOf(r);
  EXPECT_EQ(j["mode"], "plain");
  EXPECT_EQ(j["units"], "");
  EXPECT_EQ(j["blocks"], 3);  // *Model_Space, *Paper_Space and PART
  EXPECT_EQ(j["inserts"], 1);
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0) << "no document saved\n" << r.err;
  EXPECT_GT(st.st_size, 0);
}

TEST(ImportCommandLine, DamagedMissingAndRefusedFiles) {
  RunFolder folder("import_bad");
  std::string whole = readFile(fixture("aama_sizes.dxf"));
  for (size_t cut : {whole.size() / 2, whole.size() / 3 + 1, (size_t)7}) {
    SCOPED_TRACE(cut);
    folder.write("cut.dxf", whole.substr(0, cut));
    ImportRun r = runDesign(folder, {"--import", folder.path("cut.dxf"), "--print-summary"});
    ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << "\n" << r.err;
    json j = summaryOf(r);
    if (r.exitCode == 1) {
      EXPECT_FALSE(j["text"].get<std::string>().empty());
    } else {
      EXPECT_TRUE(j.contains("blocks"));
    }
  }
  {
    ImportRun r = runDesign(folder, {"--import", folder.path("no such file.dxf"), "--print-summary"});
    EXPECT_EQ(r.exitCode, 1);
    json j = summaryOf(r);
    EXPECT_EQ(j["refused"], 11);
    EXPECT_NE(j["text"].get<std::string>().find("could not be found"), std::string::npos) << j.dump();
    EXPECT_NE(r.err.find("could not be found"), std::string::npos) << r.err;
  }
  {
    folder.write("nothing.dxf", "999\nno sections here\n0\nEOF\n");
    ImportRun r = runDesign(folder, {"--import", folder.path("nothing.dxf"), "--print-summary"});
    EXPECT_EQ(r.exitCode, 1);
    json j = summaryOf(r);
    EXPECT_EQ(j["refused"], 0);
    EXPECT_EQ(j["text"], "All sections are missing");
    EXPECT_NE(r.err.find("DXF Read Failed!"), std::string::npos) << r.err;
  }
}

TEST(ImportCommandLine, UsageErrors) {
  RunFolder folder("import_usage");
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--import"}, {"--import", "a.dxf", "b.dxf"}, {"--import", "a.dxf", "--kind"},
           {"--import", "a.dxf", "--out"}}) {
    ImportRun r = runDesign(folder, args);
    EXPECT_EQ(r.exitCode, 2) << args.size();
    EXPECT_NE(r.err.find("usage: design --import"), std::string::npos);
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
