/*
 * svgtest.h: what the SVG export and image report tests share: a current document with one
 * size "M" and an export configuration, a scratch folder as the document's folder, the
 * opener's log, and runs of the independent checkers (xmllint, rsvg-convert and
 * chromium-headless-shell), which the tests skip when the checker is not installed.
 */
#ifndef VESTAMO_OUTPUT_SVG_TESTS_SVGTEST_H
#define VESTAMO_OUTPUT_SVG_TESTS_SVGTEST_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/images/imagedup.h"
#include "patmodel/annot.h"
#include "patmodel/modelhooks.h"
#include "patmodel/current.h"
#include "patmodel/imageobj.h"
#include "patmodel/innerpts.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/plotconfig.h"
#include "patmodel/sizelists.h"
#include "patmodel/tests/docfixture.h"
#include "platform/imagelib/imagelib.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"

namespace svgtest {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing export shows up as a failed
// comparison and not as an error here. Binary mode keeps each byte as written, which the golden
// comparison needs.
inline std::string readFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/* The full path of a program on PATH, empty when it is not installed. */
inline std::string findProgram(const char *name) {
  const char *path = getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The bound is <= so that an empty last entry still gets its turn. With "/a:/b" (5 characters)
  // the entries end at 2 and 5, start becomes 3 and then 6, and 6 > 5 ends the loop.
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    fs::path p = fs::path(all.substr(start, end - start)) / name;
    if (access(p.c_str(), X_OK) == 0) return p.string();
    start = end + 1;
  }
  return std::string();
}

/* Runs argv (no shell), its standard output into *out; the exit status. */
inline int runProgram(const std::vector<std::string> &argv, std::string *out) {
  // execv does not search PATH, so argv[0] must be a full path such as findProgram returns.
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    close(fds[0]);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // _exit leaves without running the exit handlers or flushing the stdio buffers copied from the
    // test process; 127 is the shell's status for a command that was not found.
    _exit(127);
  }
  // The parent must give up its own write end, or the read loop would never see the end of the
  // output.
  close(fds[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, (size_t)n);
  close(fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
  // otherwise block in its write while the parent waits for it.
  waitpid(pid, &status, 0);
  if (out) *out = text;
  // A child ended by a signal has no exit status and gives -1, as a failed pipe does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/* Dark pixels (every channel below 128) of a PNG: their box and count. */
struct InkBox {
  long count = 0;
  // The corners are inclusive, so a width is x1 - x0 + 1; the starting values make that 0 for a
  // picture without ink.
  long x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  long width = 0, height = 0;  /* of the picture */
};
inline InkBox inkOfPng(const fs::path &png) {
  InkBox box;
  const std::string bytes = readFile(png);
  myImageLib::ImageData data;
  // Bytes that do not decode give the empty box, with count and picture size 0, which the callers'
  // checks on count turn into a failure.
  if (!myImageLib::decodeImage((const uint8_t *)bytes.data(), bytes.size(), &data)) return box;
  box.width = data.width;
  box.height = data.height;
  for (uint32_t y = 0; y < data.height; y++)
    for (uint32_t x = 0; x < data.width; x++) {
      const uint8_t *p = &data.rgb[((size_t)y * data.width + x) * 3];
      // One bright channel is enough to leave a pixel out: pure red (255, 0, 0) is not ink.
      if (p[0] >= 128 || p[1] >= 128 || p[2] >= 128) continue;
      // The first dark pixel sets both corners; starting from x0 = 0 the minimum could never move
      // off the picture's edge.
      if (box.count++ == 0) {
        box.x0 = box.x1 = x;
        box.y0 = box.y1 = y;
      }
      box.x0 = std::min<long>(box.x0, x);
      box.x1 = std::max<long>(box.x1, x);
      box.y0 = std::min<long>(box.y0, y);
      box.y1 = std::max<long>(box.y1, y);
    }
  return box;
}

/* A current document "shirt.pat" in a scratch folder, one size "M", an export configuration
   in gCurPlotConfig with every output option off, and the opener's calls logged. */
class SvgDocTest : public DocTest {
 protected:
  static void SetUpTestSuite() {
    DocTest::SetUpTestSuite();
    // SetUp copies a name into gSizeNames[0], so that buffer has to exist before the first test.
    if (!gSizeNames[0]) initSizeTables();
  }
  void SetUp() override {
    DocTest::SetUp();
    static int counter = 0;
    // The process id keeps test programs running side by side apart, the counter the tests within
    // one process.
    dir = fs::temp_directory_path() /
          ("vestamo-svg-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    PathToDirID(dir.c_str(), &vol, &dirID);
    CopyCStringToPascal("shirt.pat", (*gCurPatDoc)->fileInfo.name);
    (*gCurPatDoc)->fileInfo.dirID = dirID;
    (*gCurPatDoc)->fileInfo.vRefNum = vol;
    (*gCurPatDoc)->grainDir = 2;
    PlotConfig *own = *(*gCurPatDoc)->plotConfig;
    own->areaMin = DPoint{0, 0};
    own->areaMax = DPoint{1500, 1000};
    savedSizeCount = gSizeCount;
    savedBase = gBaseSize;
    // The text is copied, not the pointer, because the strcpy below overwrites the same buffer.
    savedName0 = gSizeNames[0];
    gSizeCount = 1;
    gBaseSize = 0;
    strcpy(gSizeNames[0], "M");
    config = (PlotConfig **)NewHandleClear(sizeof(PlotConfig));
    initPlotConfig(nullptr, config);
    PlotConfig *c = *config;
    // Option numbers start at 1 and run through kPlotOptBytes inclusive.
    for (int n = 1; n <= kPlotOptBytes; n++) *plotOption(c, n) = 0;
    CopyCStringToPascal("shirt.pat", c->configName);
    c->sizeCount = 1;
    c->baseSize = 0;
    c->sizeSelected = (uint8_t *)NewPtrClear(1);
    c->sizeSelected[0] = 1;
    // Two zeroed bytes: the letter and its terminator.
    c->sizeNames[0] = (char *)NewPtrClear(2);
    c->sizeNames[0][0] = 'M';
    c->choiceB = 1;
    c->distanceB = 0.5;
    c->choiceA = 1;
    savedConfig = gCurPlotConfig;
    gCurPlotConfig = config;
    savedDupHook = gDuplicateImageObjHook;
    gDuplicateImageObjHook = duplicateImageObj;
    openerLog = dir / "opener.log";
    setenv("VESTAMO_OPENER_LOG", openerLog.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VESTAMO_OPENER_LOG");
    gDuplicateImageObjHook = savedDupHook;
    // The global is put back before the configuration is disposed, so it never points at a freed
    // block.
    gCurPlotConfig = savedConfig;
    disposePlotConfig(config);
    gSizeCount = savedSizeCount;
    gBaseSize = savedBase;
    strcpy(gSizeNames[0], savedName0.c_str());
    fs::remove_all(dir);
    // The base goes last, since its check for blocks left behind must find the configuration
    // already disposed.
    DocTest::TearDown();
  }
  PlotConfig *cfg() { return *config; }
  void option(int n, bool on) { *plotOption(cfg(), n) = on ? 1 : 0; }
  std::vector<std::string> openerCalls() const {
    std::vector<std::string> lines;
    // Without a log file the list is empty, which is how a test sees that nothing was opened.
    std::ifstream in(openerLog);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  /* An image of the document, attached to pat when given. */
  ImageObjRec *addImage(const char *name, DRect bounds, double angle, PatRec **pat) {
    ImageObjRec *image = newImageObj();
    EXPECT_NE(image, nullptr);
    setImageObjName(&image->fileName, name);
    image->bounds = bounds;
    image->naturalWidth = bounds.x1 - bounds.x0;
    image->naturalHeight = bounds.y1 - bounds.y0;
    image->angle = angle;
    addImageObjToDoc(gCurPatDoc, image);
    // Only the selection bit is cleared; the other flags stay as they were set.
    image->flags &= (uint16_t)~kImageSel1;
    if (pat) {
      attachImageToPat(image, pat, 0);
      anchorImageToPat(image, pat);
    }
    return image;
  }
  AnnotRec *addAnnot(const char *text, Rect r, PatRec **pat) {
    AnnotRec *a = newAnnot();
    EXPECT_NE(a, nullptr);
    const size_t n = strlen(text);
    // The block has room for the terminator, but textLen leaves it out: "NOTE" takes 5 bytes and
    // has length 4.
    a->text = (char *)NewPtr((Size)n + 1);
    memcpy(a->text, text, n + 1);
    a->textLen = (int32_t)n;
    a->style.size = 12;
    a->textRect = r;
    // Dividing by 2.0 keeps the half: left 20 and right 61 give 40.5.
    a->rotCentre = DPoint{(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0};
    addAnnotToDoc(gCurPatDoc, a);
    a->flags &= (uint16_t)~kAnnotSel1;
    if (pat) attachAnnotToPat(a, pat, 0);
    return a;
  }

  fs::path dir, openerLog;
  int16_t vol = 0;
  int32_t dirID = 0;
  PlotConfig **config = nullptr;
  PlotConfig **savedConfig = nullptr;
  int32_t savedSizeCount = 0, savedBase = 0;
  std::string savedName0;
  int (*savedDupHook)(ImageObjRec *) = nullptr;
};

}  // namespace svgtest

#endif
