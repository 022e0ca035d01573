// The program's high-level requests and help, end to end: files named on the command line
// open garment first, the files that are neither garments nor pattern documents are reported,
// and pattern files without a garment ask for one first.
#include <sys/xattr.h>

#include <fstream>

#include "programrun.h"

namespace {

/* A pattern document of the fuzz corpus, copied into the run's folder as name. */
void copyCorpusDoc(const RunFolder &folder, const std::string &corpus, const std::string &name) {
  std::ifstream in(std::string(VESTAMO_RESOURCE_SOURCES) +
                       "/../../storage/patfile/fuzz/pat_document/corpus/" + corpus,
                   std::ios::binary);
  ASSERT_TRUE(in.good()) << corpus;
  std::ofstream(folder.path(name), std::ios::binary) << in.rdbuf();
}

/* The file's type as the toolbox keeps it (type, creator, flags); false where the file system
   keeps no extended attributes. */
bool giveFileType(const std::string &path, const char type[4]) {
  unsigned char a[10] = {(unsigned char)type[0], (unsigned char)type[1], (unsigned char)type[2],
                         (unsigned char)type[3], 0, 0, 0, 0, 0, 0};
  return setxattr(path.c_str(), "user.vestamo.finfo", a, sizeof a, 0) == 0;
}

/* A garment shirt.GAR with its first pattern shirt.PAT, made by the program in folder. */
void makeGarment(const RunFolder &folder) {
  folder.write("make.txt", "click 5 740\n"
                           "key n cmd shift\n"
                           "text \"shirt.GAR\"\n"
                           "key return\n"
                           "key return\n");
  Started run = start(folder, folder.path("make.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
}

size_t at(const std::string &trace, const std::string &line) { return trace.find(line + "\n"); }

TEST(OpenRequest, TheGarmentOpensFirstAndOtherFilesAreReported) {
  RunFolder folder("openreq");
  makeGarment(folder);
  copyCorpusDoc(folder, "full_document.pat", "a.PAT");
  copyCorpusDoc(folder, "objects_and_states.pat", "b.PAT");
  folder.write("other.GAR", "a second garment");
  folder.write("sizes.GRL", "rules");
  folder.write("notes.txt", "text");
  folder.write("plain.dat", "no type");
  const bool typed = giveFileType(folder.path("notes.txt"), "TEXT");
  std::string script = "click 5 740\n"
                       "wait message 15\n"
                       "key return\n"
                       "wait message 16\n"
                       "key return\n";
  if (typed) script += "wait message 17\nkey return\n";
  script += "shot " + folder.path("opened.png") + "\n";
  folder.write("script.txt", script);
  /* The garment stands second: it still opens before either pattern document. */
  Started run = start(folder, folder.path("script.txt"),
                      {folder.path("a.PAT"), folder.path("shirt.GAR"), folder.path("b.PAT"),
                       folder.path("other.GAR"), folder.path("sizes.GRL"),
                       folder.path("notes.txt"), folder.path("plain.dat")},
                      "headless", folder.root, {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath) << readFile(folder.path("trace.txt"));
  const std::string trace = readFile(folder.path("trace.txt"));
  const size_t garment = at(trace, "openRequestGarment 2 1 0 0");
  const size_t first = at(trace, "openRequestPattern 1 1 0 0");
  const size_t second = at(trace, "openRequestPattern 3 1 0 0");
  ASSERT_NE(garment, std::string::npos) << trace;
  ASSERT_NE(first, std::string::npos) << trace;
  ASSERT_NE(second, std::string::npos) << trace;
  EXPECT_LT(garment, first);
  EXPECT_LT(first, second);
  EXPECT_EQ(trace.find("openRequestAsksGarment"), std::string::npos) << trace;
  Image shot;
  EXPECT_TRUE(readPng(folder.path("opened.png"), shot)) << "the script ran to its end";
}

TEST(OpenRequest, PatternFilesWithoutAGarmentAskForOneAndCancelOpensNothing) {
  RunFolder folder("openreqcancel");
  copyCorpusDoc(folder, "full_document.pat", "a.PAT");
  copyCorpusDoc(folder, "objects_and_states.pat", "b.PAT");
  folder.write("script.txt", "click 5 740\n"
                             "key escape\n");  /* the open-garment dialog */
  Started run = start(folder, folder.path("script.txt"), {folder.path("a.PAT"), folder.path("b.PAT")},
                      "headless", folder.root, {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_NE(at(trace, "openRequestAsksGarment 0 0 0 0"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("openRequestPattern"), std::string::npos) << trace;
}

}  // namespace
