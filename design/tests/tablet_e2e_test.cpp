// Digitizing in the whole program, under event scripts: a scripted model-1 tablet on the master
// of a pty pair (COM 1 mapped to the slave through the profile) answers the program's
// initialisation and sends four corners, two direction points and "finish closed"; the saved
// document holds one four-vertex pattern turned by the direction line. With the digital pen as
// input, the digitizer tool imports the pen folder into the document and does not stay chosen.
#include <fcntl.h>
#include <math.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"
#include "geometry/bound.h"

namespace {

using namespace patwin;

const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 220, 180}};
const std::vector<const char *> kazSize = {"S", "M", "L"};

/* The 542-byte digitizer settings: input kind, model 1 at 9600 baud 8N1 on COM 1, a pen
   folder. */
std::string settingsFile(int inputKind, const std::string &penFolder) {
  std::string b(542, '\0');
  auto le16 = [&](size_t at, int v) {
    b[at] = (char)(v & 0xFF);
    b[at + 1] = (char)((v >> 8) & 0xFF);
  };
  le16(0, 1000);
  le16(2, inputKind);
  le16(4, 1);
  b[269] = 1;
  b[278] = 8;
  le16(282, 9600);
  b[286] = (char)penFolder.size();
  b.replace(287, penFolder.size(), penFolder);
  return b;
}

void writeSettings(const RunFolder &folder, const std::string &bytes) {
  mkdir(folder.path("data/vestamo").c_str(), 0755);
  std::ofstream(folder.path("data/vestamo/Vestamo Digipen Settings"), std::ios::binary) << bytes;
}

int countPats(PatDoc **doc) {
  int n = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) n++;
  return n;
}
PatRec **madePat(PatDoc **doc) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (strcmp((*p)->name, "front") != 0) return p;
  return nullptr;
}

/* A model-1 record: sync bit and button index, x and y in 7-bit groups. */
std::string record(int index, int x, int y) {
  const char r[5] = {(char)(0x80 | index), (char)(x & 0x7F), (char)((x >> 7) & 0x7F), (char)(y & 0x7F),
                     (char)((y >> 7) & 0x7F)};
  return std::string(r, 5);
}

/* The palette button of group 16: its pixels in a screenshot. */
std::vector<uint32_t> buttonPixels(const Image &im) {
  const Pix c = toolButton(16);
  std::vector<uint32_t> a;
  for (int y = c.y - 12; y < c.y + 12; y++)
    for (int x = c.x - 12; x < c.x + 12; x++) a.push_back(im.at(x, y));
  return a;
}

TEST(TabletE2E, ScriptedTabletDigitizesAClosedPattern) {
  RunFolder folder("tablet");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  mkdir(folder.path("config/Vestamo").c_str(), 0755);
  std::ofstream(folder.profile()) << "[SerialPorts]\nCOM1=" << ptsname(master) << "\n";
  writeSettings(folder, settingsFile(2, ""));
  const std::string done = folder.path("tablet.done");
  folder.write("script.txt", "wait seconds 0\n" + openDocument("box.PAT") + "click " + at(toolButton(16)) + "\n" + "wait file " +
                                 done + "\nkey s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});

  /* The tablet: the initialisation, the first record (dropped), then one record at a time, each
     once the program has acted on the one before. */
  std::string init;
  std::atomic<bool> answered{false};
  std::thread tablet([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (init.size() < 5 && std::chrono::steady_clock::now() < deadline) {
      struct pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
        char b[16];
        ssize_t n = read(master, b, sizeof b);
        if (n > 0) init.append(b, (size_t)n);
      }
    }
    if (init != "zbBjP") return;
    auto send = [&](const std::string &r) { return write(master, r.data(), r.size()) == (ssize_t)r.size(); };
    send(record(1, 5, 5));
    answered = true;
    /* The port is purged once the tablet has answered: records go out once the tool is chosen
       (the palette is drawn again after the port opened). */
    eventually([&] {
      const std::string t = readFile(folder.path("trace.txt"));
      const size_t opened = t.find("openCommPort ");
      return opened != std::string::npos && t.find("drawToolPalette ", opened) != std::string::npos;
    }, 60);
    const std::string records[] = {record(1, 0, 0),       record(1, 4000, 0),   record(1, 4000, 3000),
                                   record(1, 0, 3000),    record(6, 1000, 1000), record(6, 2000, 2000),
                                   record(7, 0, 0)};
    long acted = 0;
    for (const std::string &r : records) {
      if (!send(r)) break;
      acted++;
      if (!eventually([&] { return countOf(readFile(folder.path("trace.txt")), "pollDigitRecord ") >= acted; }, 60))
        break;
    }
    std::ofstream(done) << "done\n";
  });
  const int code = finish(run, 120);
  tablet.join();
  close(master);
  ASSERT_EQ(code, 0) << readFile(run.errPath) << readFile(folder.path("trace.txt"));
  EXPECT_EQ(init, "zbBjP") << readFile(folder.path("trace.txt")) << readFile(run.errPath);
  EXPECT_TRUE(answered.load());
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "pollDigitRecord "), 7) << "the first record never acts: " << trace;
  PatDoc **doc = patfixture::readDocFile(folder.path("box.PAT"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(countPats(doc), 2) << trace;
  PatRec **made = madePat(doc);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(countVertices((*made)->outline), 4);
  EXPECT_EQ((*made)->attrs & 0x20, 0) << "closed";
  /* The direction line runs at 45 degrees on the tablet. */
  EXPECT_NEAR(fabs((*made)->rotCos), sqrt(0.5), 1e-6);
  EXPECT_NEAR(fabs((*made)->rotSin), sqrt(0.5), 1e-6);
  disposePatDoc(doc);
}

TEST(TabletE2E, PenFolderIsImportedAndTheToolDoesNotStay) {
  RunFolder folder("pen");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
  const std::string pens = folder.path("pens");
  mkdir(pens.c_str(), 0755);
  std::ofstream(pens + "/sheet1.dat", std::ios::binary)
      << "AREA Dir 1 - 7\r\nX:0 Y:0\r\nX:0 Y:1000\r\nAREA Corner 1 - 1\r\n"
         "X:0 Y:0\r\nX:1000 Y:0\r\nX:1000 Y:1000\r\nX:0 Y:1000\r\nAREA Closed 2 - 1\r\n";
  writeSettings(folder, settingsFile(4, pens));
  folder.write("script.txt", openDocument("box.PAT") + "shot " + folder.path("before.png") + "\nclick " +
                                 at(toolButton(16)) + "\nshot " + folder.path("after.png") + "\nkey s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run, 120), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "importPenFolder "), 1) << trace;
  PatDoc **doc = patfixture::readDocFile(folder.path("box.PAT"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(countPats(doc), 2) << trace;
  PatRec **made = madePat(doc);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(countVertices((*made)->outline), 4);
  disposePatDoc(doc);
  EXPECT_NE(readFile(pens + "/processed/sheet1.dat"), "");
  EXPECT_NE(readFile(pens + "/Vestamo_digipen_log.txt").find("Pattern made."), std::string::npos);
  Image before, after;
  ASSERT_TRUE(readPng(folder.path("before.png"), before));
  ASSERT_TRUE(readPng(folder.path("after.png"), after));
  EXPECT_EQ(buttonPixels(before), buttonPixels(after)) << "the digitizer tool is not chosen";
}

}  // namespace
