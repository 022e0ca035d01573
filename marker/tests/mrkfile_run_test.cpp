// A marker file's life in the program as a user leads it: File > Open by its command key,
// the same file asked for again (the program says it is open already), File > Save As under
// a new name, Close, and the new file opened again; then the guide lines locked and File >
// Revert. The copy holds the placement piece for piece, the reopened window shows the pieces,
// and Revert takes the saved options back.
#include <signal.h>
#include <stdio.h>
#include <sys/time.h>
#include <unistd.h>

#include <jpeglib.h>

#include <set>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* Pixels of the rectangle in the outline colours the marker draws unselected pieces with
   (red) or their partners (blue): anything that is not the pane, black or white. */
int piecePixels(const Picture &p, int left, int top, int right, int bottom) {
  const uint32_t pane = p(600, 600);
  int n = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++) {
      const uint32_t c = p(x, y);
      if (c != pane && c != 0x000000 && c != 0xFFFFFF) n++;
    }
  return n;
}

}  // namespace

TEST(MarkerFileRun, OpenTwiceSaveAsCloseAndReopenKeepsThePlacement) {
  RunFolder run("filesession");
  const std::string original = markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/placed.MRK");
  ASSERT_FALSE(markerrun::placedSection(original).empty());
  run.put("P.MRK", original);
  auto markerMenu = [&](const char *name) {
    return "press 190 10\nshot " + run.at(name) + "\nrelease 600 700\nwait asleep\n";
  };
  const std::string open = "key o cmd\ntext \"" + run.at("P.MRK") + "\"\nkey return\nwait asleep\n";
  run.put("script.txt",
          /* a click ends the splash; the start's untitled window is closed */
          "click 5 740\nkey w cmd\nwait asleep\n" + open +
              /* asked again: the alert that it is open already, answered */
              open + "wait message 42\nkey return\nwait asleep\n" +
              /* File > Save As (item 7), the new name typed over the proposed one */
              "press 91 10\nmove 120 136\nrelease 120 136\nwait asleep\ntext \"Q.MRK\"\nkey return\n"
              "wait asleep\n" +
              /* closed, then the copy opened */
              "key w cmd\nwait asleep\nshot " + run.at("closed.png") + "\nkey o cmd\ntext \"" +
              run.at("Q.MRK") + "\"\nkey return\nwait asleep\nshot " + run.at("reopened.png") + "\n" +
              /* the guide lines locked (Marker item 29), then File > Revert (item 8) confirmed:
                 the Marker menu is shot before, between and after */
              markerMenu("before.png") + "press 190 10\nmove 230 478\nrelease 230 478\nwait asleep\n" +
              markerMenu("locked.png") + "press 91 10\nmove 120 145\nrelease 120 145\nwait asleep\n"
              "key return\nwait asleep\n" + markerMenu("reverted.png"));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_NE(trace.find("saveMarkerAsCmd"), std::string::npos);
  EXPECT_NE(trace.find("closeMarkerWindow"), std::string::npos);

  const std::string copy = markerrun::contents(run.at("Q.MRK"));
  ASSERT_FALSE(copy.empty()) << "Save As wrote the new file";
  EXPECT_EQ(markerrun::placedSection(copy), markerrun::placedSection(original)) << "the placement, piece for piece";
  EXPECT_EQ(markerrun::contents(run.at("P.MRK")), original) << "the original is left as it was";

  Picture closed, reopened, before, locked, reverted;
  ASSERT_TRUE(markerrun::loadPicture(run.at("closed.png"), closed));
  ASSERT_TRUE(markerrun::loadPicture(run.at("reopened.png"), reopened));
  ASSERT_TRUE(markerrun::loadPicture(run.at("before.png"), before));
  ASSERT_TRUE(markerrun::loadPicture(run.at("locked.png"), locked));
  ASSERT_TRUE(markerrun::loadPicture(run.at("reverted.png"), reverted));
  EXPECT_EQ(piecePixels(closed, 4, 60, 860, 630), 0) << "no window after Close";
  EXPECT_GT(piecePixels(reopened, 4, 60, 860, 630), 500) << "the copy's pieces";
  /* Item 29 names what it will do: Lock Guide Lines, Unlock once locked, Lock again after
     Revert has taken the file's option word back. */
  auto row29 = [](const Picture &p) {
    std::vector<uint32_t> px;
    for (int y = 470; y < 487; y++)
      for (int x = 170; x < 480; x++) px.push_back(p(x, y));
    return px;
  };
  EXPECT_NE(row29(locked), row29(before)) << "the lock changed the item's text";
  EXPECT_EQ(row29(reverted), row29(before)) << "Revert took the saved options back";
  EXPECT_EQ(markerrun::contents(run.at("Q.MRK")), copy) << "Revert leaves the file alone";
}
// The thumbnail of a saved marker file is a JPEG picture of the marker that libjpeg decodes:
// at most 550 pixels a side, in colour, with the pieces drawn on white. It was written with
// length 0.
TEST(MarkerFileRun, ASavedMarkerHoldsAThumbnailThatLibjpegDecodes) {
  RunFolder run("thumbnail");
  const std::string placed = run.placedCopy();
  run.put("script.txt", "drop " + placed + "\nwait asleep\nmenu 1002 7\nwait asleep\ntext \"" + run.at("T.MRK") +
                            "\"\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::string file = markerrun::contents(run.at("T.MRK"));
  ASSERT_GT(file.size(), 13u);
  const uint32_t n = (uint32_t)(uint8_t)file[9] << 24 | (uint32_t)(uint8_t)file[10] << 16 |
                     (uint32_t)(uint8_t)file[11] << 8 | (uint8_t)file[12];
  ASSERT_GT(n, 0u) << "a thumbnail is written";
  ASSERT_LE(13 + (size_t)n, file.size());

  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, (const unsigned char *)file.data() + 13, n);
  ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
  jpeg_start_decompress(&cinfo);
  EXPECT_EQ(cinfo.output_components, 3);
  EXPECT_GT(cinfo.output_width, 100u);
  EXPECT_LE(cinfo.output_width, 550u);
  EXPECT_LE(cinfo.output_height, 550u);
  /* The marker is wider than high: the long side takes the whole 550. */
  EXPECT_EQ(std::max(cinfo.output_width, cinfo.output_height), 550u);
  std::vector<unsigned char> row(cinfo.output_width * 3);
  long white = 0, coloured = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char *p = row.data();
    jpeg_read_scanlines(&cinfo, &p, 1);
    for (size_t x = 0; x < cinfo.output_width; x++) {
      const int r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
      if (r > 240 && g > 240 && b > 240) white++;
      else if (std::max({r, g, b}) - std::min({r, g, b}) > 80) coloured++;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  EXPECT_GT(white, coloured) << "the fabric is white";
  EXPECT_GT(coloured, 500) << "the pieces' outlines are drawn in their colours";
}

// The placed marker on the screen: under a virtual X server the SDL backend shows the window
// with the pieces where they lie.
TEST(SdlProgram, ThePlacedMarkerShowsItsPiecesOnTheScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdlplaced");
  /* A first run headless leaves the preferences file, so that no question about a missing
     one waits for an answer on the screen. */
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  run.put("script.txt", "drop " + run.placedCopy() + "\nwait asleep\nshot " +
                            run.at("screen.png") + "\n" + markerrun::kQuit);
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture screen;
  ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("screen.png"), screen); }));
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_GT(piecePixels(screen, 4, 60, 860, 630), 500);
}

// A termination request ends the program at once with the changed marker kept in its
// autosave file (the marker file itself is not written), which the next open offers back; a
// save question that was up is cancelled, not waited on. An unchanged marker leaves no
// autosave file.
TEST(MarkerFileRun, SigtermKeepsTheChangedMarkerForTheNextOpen) {
  struct Case {
    const char *zName;
    const char *zSteps;  /* script lines between the open and the signal */
    bool bKept;          /* an autosave file is to be left and offered */
  };
  /* With the move tool (keypad ".") a piece dragged along the marker. */
  const std::string drag = "key .\nwait asleep\npress 150 330\nmove 180 330\nmove 230 331\nrelease 230 331\nwait asleep\n";
  const std::string dragAndClose = drag + "key w cmd\n";  /* the save question of Close is up */
  const Case aCase[] = {
      {"question", dragAndClose.c_str(), true},
      {"changed", drag.c_str(), true},
      {"unchanged", "", false},
  };
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.zName);
    RunFolder run(std::string("sigterm_") + c.zName);
    const std::string path = run.placedCopy("P.MRK");
    const std::string original = markerrun::contents(path);
    const std::string autosavePath = run.at("~P.MRK");
    run.put("script1.txt", "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + path +
                               "\"\nkey return\nwait asleep\n" + c.zSteps + "shot " + run.at("ready.png") +
                               "\nwait forever\n");
    pid_t pid = run.start(run.at("script1.txt"), {});
    Picture ready;
    ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("ready.png"), ready); }));
    kill(pid, SIGTERM);
    ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
    EXPECT_EQ(run.errors(pid), "");
    EXPECT_TRUE(markerrun::contents(path) == original) << "the marker file is not written";
    if (!c.bKept) {
      EXPECT_NE(access(autosavePath.c_str(), F_OK), 0) << "nothing was unsaved";
      continue;
    }
    const std::string autosaved = markerrun::contents(autosavePath);
    ASSERT_FALSE(autosaved.empty()) << "no autosave file";
    EXPECT_FALSE(markerrun::placedSection(autosaved) == markerrun::placedSection(original))
        << "the autosave file holds the drag";

    /* Opened again, the kept version is offered (message 72) and Recover takes it. The marker
       file is dated an hour back, as one saved before the session's work would be, so that the
       autosave file is the newer one. */
    struct timeval aTime[2];
    gettimeofday(&aTime[0], nullptr);
    aTime[0].tv_sec -= 3600;
    aTime[1] = aTime[0];
    ASSERT_EQ(utimes(path.c_str(), aTime), 0);
    run.put("script2.txt", "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + path +
                               "\"\nkey return\nwait message 72\nkey return\nwait asleep\n");
    pid = run.start(run.at("script2.txt"), {});
    ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
    EXPECT_EQ(run.errors(pid).find("event script"), std::string::npos) << run.errors(pid);
    EXPECT_TRUE(markerrun::contents(path) == autosaved) << "Recover took the kept version";
  }
}

// An untitled marker has no folder for an autosave file: at a termination request a changed
// one is kept in the Autosave folder of the preferences, and the next start offers it
// (message 98). Later leaves it for another start; Recover opens it as an untitled, changed
// marker (its close asks to save) and the kept file goes; an unchanged untitled marker leaves
// nothing.
TEST(MarkerFileRun, SigtermKeepsAChangedUntitledMarkerForTheNextStart) {
  struct Case {
    const char *zName;
    const char *zSteps;  /* script lines between the start and the signal */
    bool bKept;
  };
  RunFolder run("sigterm_untitled");
  /* Marker > Add Garment... (item 6) with the shirt's garment file: the untitled marker
     changes. */
  const std::string addShirt = "menu 1004 6\nwait asleep\ntext \"" + run.at("SHIRT.GAR") + "\"\nkey return\nwait asleep\n";
  /* The files of the Autosave folder. */
  auto keptFiles = [&] {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(run.at("config/Vestamo/Autosave"), ec))
      names.push_back(e.path().filename().string());
    return names;
  };
  const Case aCase[] = {{"unchanged", "", false}, {"changed", addShirt.c_str(), true}};
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.zName);
    run.put("script1.txt", std::string("click 5 740\nwait asleep\n") + c.zSteps + "shot " + run.at("ready.png") +
                               "\nwait forever\n");
    unlink(run.at("ready.png").c_str());
    pid_t pid = run.start(run.at("script1.txt"), {});
    Picture ready;
    ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("ready.png"), ready); }));
    kill(pid, SIGTERM);
    ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
    EXPECT_EQ(run.errors(pid), "");
    EXPECT_EQ(keptFiles().size(), c.bKept ? 1u : 0u);
  }
  ASSERT_EQ(keptFiles().size(), 1u);
  const std::string kept = run.at("config/Vestamo/Autosave/" + keptFiles()[0]);
  EXPECT_EQ(kept.substr(kept.size() - 4), ".MRK");
  const std::string keptBytes = markerrun::contents(kept);
  ASSERT_NE(keptBytes.find("\x06SLEEVE"), std::string::npos) << "the kept marker holds the garment";

  /* Later: the file stays, and the start's empty marker is there as always. */
  run.put("later.txt", "wait message 98\nkey escape\nwait asleep\n");
  pid_t pid = run.start(run.at("later.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid).find("event script"), std::string::npos) << run.errors(pid);
  EXPECT_TRUE(markerrun::contents(kept) == keptBytes) << "Later leaves the kept file";

  /* Recover: the marker is back, untitled and changed (Close asks to save: message of alert
     501, Save, then the Save As name), and the kept file is gone. */
  run.put("recover.txt", "wait message 98\nkey return\nwait asleep\nkey w cmd\nwait asleep\nkey return\nwait asleep\ntext \"" +
                             run.at("R.MRK") + "\"\nkey return\nwait asleep\n");
  pid = run.start(run.at("recover.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid).find("event script"), std::string::npos) << run.errors(pid);
  EXPECT_NE(access(kept.c_str(), F_OK), 0) << "the recovered file is deleted";
  const std::string saved = markerrun::contents(run.at("R.MRK"));
  EXPECT_NE(saved.find("\x06SLEEVE"), std::string::npos) << "the recovered marker saved";
}
