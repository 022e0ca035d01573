/*
 * cutpathrun_test.cpp: cutting a marker as a user does. The placed shirt marker (its garment
 * written through design's writers) gets a piece laid on the fold and a piece marked for fold
 * cutting, is saved, opened in marker headless and written as a cut file through the Output
 * menu. The file is then replayed piece by piece: every piece's outline is cut once (its fold
 * not at all), its notches as slits, and nothing else is cut.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cutreplay.h"
#include "marker/files/cutpathInt.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "mrkfixture.h"
#include "marker/files/cutwriter.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "storage/commands/filedialogs.h"

extern char **environ;

using namespace cuttest;

namespace {

std::string fileText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/* Runs marker headless on the event script in dir; its exit status, -1 when it did not end. */
int runMarker(const std::string &dir, const std::string &script) {
  const std::string program = std::string(VESTAMO_BINARY_DIR) + "/marker/marker";
  std::vector<std::string> env;
  for (char **p = environ; *p; p++) {
    const std::string e = *p;
    if (e.rfind("XDG_", 0) != 0 && e.rfind("VESTAMO_", 0) != 0) env.push_back(e);
  }
  for (const char *sub : {"config", "data", "runtime"}) std::filesystem::create_directories(dir + "/" + sub);
  env.push_back("VESTAMO_DISPLAY=headless");
  env.push_back("VESTAMO_RESOURCE_FILE=" + std::string(VESTAMO_BINARY_DIR) + "/marker/marker.rsrc");
  env.push_back("XDG_CONFIG_HOME=" + dir + "/config");
  env.push_back("XDG_DATA_HOME=" + dir + "/data");
  env.push_back("XDG_RUNTIME_DIR=" + dir + "/runtime");
  env.push_back("VESTAMO_EVENT_SCRIPT=" + script);
  std::vector<char *> cEnv, cArgv{const_cast<char *>(program.c_str()), nullptr};
  for (std::string &e : env) cEnv.push_back(e.data());
  cEnv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const std::string err = dir + "/stderr.txt";
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &fa, nullptr, cArgv.data(), cEnv.data());
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return -1;
  /* A bound for a hung program only, generous for a sanitizer build on a loaded machine. */
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    sched_yield();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CutPathRun : public MrkFileTest {};

TEST_F(CutPathRun, MarkerCutsNotchedFoldedAndFoldCutPiecesOnceEach) {
  const std::string program = std::string(VESTAMO_BINARY_DIR) + "/marker/marker";
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "marker is not built";
  const Bytes fixture = [] {
    std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/marker/files/tests/fixtures/placed.MRK",
                     std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  ASSERT_EQ(readMarkerBytes(fixture), 1);
  MrkDoc **doc = gCurMarker;

  /* One notched piece laid on the fold, one piece of another entry marked for fold cutting,
     both moved past the end of the marker so that they overlap nothing. */
  double right = 0;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next)
    right = std::max(right, (double)(*(PatInstance **)(*n)->item)->right);
  PatInstance **folded = nullptr, **foldCut = nullptr;
  for (MrkListNode **n = (*doc)->listByLeft; n && !foldCut; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if ((*p)->orientation != kOrientNormal || ((*p)->flags & kInstHidden)) continue;
    if (!folded && (*(*p)->outline)->main->notchCount > 0) {
      ASSERT_EQ(SetpatINstancePolyData(p, kOrientFoldFirst, nullptr), 1);
      updatePatInstanceBox(p);
      const double *box = (*(*p)->outline)->box;
      movePatInstance(p, right + 20 - box[0] - (*p)->position.x, -box[1] - (*p)->position.y);
      folded = p;
    } else if (folded && (*p)->entry != (*folded)->entry) {
      (*(*(*p)->entry)->garment)->pieceByte1[(*(*p)->entry)->pieceIndex] |= 0x01;
      const double *box = (*(*p)->outline)->box;
      movePatInstance(p, right + 200 - box[0] - (*p)->position.x, 100 - box[1] - (*p)->position.y);
      foldCut = p;
    }
  }
  ASSERT_NE(foldCut, nullptr);
  const int32_t foldedId = (*folded)->id, foldCutId = (*foldCut)->id;
  (*(*doc)->options)->markerLength = right + 400;

  char tmpl[] = "/tmp/vestamo-cutrun-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const Bytes saved = writeMarkerBytes();
  ASSERT_FALSE(saved.empty());
  std::ofstream(dir + "/P.MRK", std::ios::binary)
      .write((const char *)saved.data(), (std::streamsize)saved.size());
  /* The marker as the program reads it, its pieces in the writer's order (by left edge; the
     fixture has no cut order). */
  freshMarker();
  ASSERT_EQ(readMarkerBytes(saved), 1);
  doc = gCurMarker;
  std::vector<PatInstance **> pieces;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (!((*p)->flags & kInstHidden)) pieces.push_back(p);
  }
  /* The garment's files are not beside the marker: opening and cutting warn of it. Before
     the cut the placement check reports that every piece lies well; then the save dialog. */
  std::ofstream(dir + "/script.txt")
      << "click 5 740\nkey w cmd\nwait asleep\n"
      << "key o cmd\ntext \"" << dir << "/P.MRK\"\nkey return\nwait asleep\n"
      << "key return\nwait asleep\n"
      << "menu 1007 10\nwait asleep\nkey return\nwait asleep\nkey return\nwait asleep\n"
      << "text \"" << dir << "/P.ICT\"\nkey return\nwait asleep\n";
  ASSERT_EQ(runMarker(dir, dir + "/script.txt"), 0) << fileText(dir + "/stderr.txt");
  const std::string cut = fileText(dir + "/P.ICT");
  ASSERT_FALSE(cut.empty()) << fileText(dir + "/stderr.txt");

  /* The command part split at the piece number blocks, up to the end block. */
  std::vector<std::string> parts;
  for (size_t i = 0, end; (end = cut.find('*', i)) != std::string::npos; i = end + 1) {
    const std::string b = cut.substr(i, end - i);
    if (b.rfind("QX", 0) == 0) break;
    if (b.size() > 1 && b[0] == 'N' && isdigit((unsigned char)b[1])) parts.emplace_back();
    else if (!parts.empty()) parts.back() += b + "*";
  }
  ASSERT_EQ(parts.size(), pieces.size());
  const double widthUnits = (*(*doc)->params)->fabricWidth / 10.0 * 5.0;
  int special = 0;
  for (size_t k = 0; k < pieces.size(); k++) {
    PatInstance **p = pieces[k];
    SCOPED_TRACE("piece " + std::to_string(k + 1) + " orientation " +
                 std::to_string((*p)->orientation));
    MGarmentRec **g = (*(*p)->entry)->garment;
    const bool bufferBit = ((*g)->pieceFlags[(*(*p)->entry)->pieceIndex] & 0x02) != 0;
    const PiecePolyRec *poly = cutOutlinePoly((*p)->outline, bufferBit, false);
    ASSERT_NE(poly, nullptr);
    const std::vector<DPoint> pts(polyPoints(poly), polyPoints(poly) + poly->count + 1);
    const std::vector<uint8_t> flags(polyMarks(poly), polyMarks(poly) + poly->count + 1);
    const Replay r = replayCut(parts[k], 20.0, widthUnits, (*p)->position);
    Expectation e;
    const bool isFolded = (*p)->id == foldedId;
    special += isFolded || (*p)->id == foldCutId;
    if ((*p)->id == foldCutId) SCOPED_TRACE("the fold-cut piece");
    if (isFolded) e.uncut = {0};
    for (int32_t i = 0, j = 0; i <= poly->count && j < poly->notchCount; i++) {
      if (!(flags[(size_t)i] & kCutFlagNotch)) continue;
      const DPoint tip = polyNotchTips(poly)[j++];
      const bool onFold = isFolded && (i <= 1 || i == poly->count);
      const bool closing = i == poly->count && (flags[0] & kCutFlagNotch);
      if (onFold || closing || dist(pts[(size_t)i], tip) < std::sqrt(0.05)) continue;
      e.slits.push_back({pts[(size_t)i], tip});
    }
    /* The file holds whole tenths of a millimetre (20 to the model unit): a point may lie
       half of one off in each axis, 0.036 units across a slanted edge. */
    EXPECT_EQ(checkCut(r, pts, flags, e, 0.04), "");
  }
  EXPECT_EQ(special, 2) << "the folded and the fold-cut piece were cut";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

/* The save dialog's stand-in: the proposed name in the folder of gAnswerDir. */
int16_t gAnswerVol = 0;
int32_t gAnswerDirID = 0;
int answerInFolder(short, ConstStringPtr defaultName, FileReplyRec *reply, Boolean) {
  reply->good = 1;
  reply->vol = gAnswerVol;
  reply->dirID = gAnswerDirID;
  memcpy(reply->name, defaultName, (size_t)defaultName[0] + 1);
  return 1;
}

TEST_F(CutPathRun, AFoldCutPieceWithoutTwoHalvesLeavesNoCutFileAndIsNamed) {
  MrkDoc **doc = gCurMarker;
  (*(*doc)->params)->fabricWidth = 900.0001;
  (*(*doc)->options)->markerLength = 200.0;
  CopyCStringToPascal("TEST.MRK", (*(*doc)->patDoc)->fileInfo.name);
  /* Piece 1 of the test garment is marked for fold cutting; its outline has no area. */
  MGarmentRec **g = testGarment(doc, 2, 1, false, 0);
  ASSERT_EQ((*g)->pieceByte1[1] & 0x01, 1);
  PatRec **pat = (*g)->piecePats[1];
  DisposePtr((Ptr)(*pat)->name);
  (*pat)->name = newCStrCopy("COLLAR");
  const std::vector<std::vector<DPoint>> outlines = {
      {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}}, {{0, 0}, {20, 20}, {0, 0}}};
  for (int p = 0; p < 2; p++) {
    PieceOutlineRec **o = newEmptyPieceOutline();
    (*o)->main = makeCutTestPoly(outlines[(size_t)p], {}, {});
    polyBounds((*o)->main, &(*o)->box[0], &(*o)->box[1], &(*o)->box[2], &(*o)->box[3]);
    MrkListNode **on = newMrkListNode((Handle)o);
    (*on)->next = (*doc)->outlines;
    (*doc)->outlines = on;
    MPieceRec **e = testEntry(doc, g, p, 0, p + 1, o, nullptr, nullptr);
    PatInstance **inst = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
    (*inst)->entry = e;
    (*inst)->outline = o;
    (*inst)->position = DPoint{10.0 + 60 * p, 20};
    (*inst)->bundle = -1;
    (*inst)->id = p + 1;
    (*doc)->instanceCount++;
    MrkListNode ***tail = &(*doc)->listByLeft;
    while (*tail) tail = &(**tail)->next;
    *tail = newMrkListNode((Handle)inst);
  }
  char tmpl[] = "/tmp/vestamo-cutfold-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  PathToDirID(tmpl, &gAnswerVol, &gAnswerDirID);
  const FileDialogProcPtr keptDialog = gFileDialogProc;
  gFileDialogProc = answerInFolder;
  gQuestionAnswer = 1;
  alertLogClear();
  EXPECT_EQ(cutMarkerCmd(), 0);
  gFileDialogProc = keptDialog;
  gQuestionAnswer = 0;
  EXPECT_TRUE(std::filesystem::is_empty(tmpl)) << "no cut file is left";
  EXPECT_TRUE(errorShownWith(kCutErrCannotUnfold, "COLLAR"));
  std::filesystem::remove_all(tmpl);
}

}  // namespace
