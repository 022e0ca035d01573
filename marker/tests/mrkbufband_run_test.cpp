// The default piece buffer of the preferences reaches a marker made headless: with 1 cm set,
// marker --new-marker gives the shirt's pieces buffered outlines (the file holds them beside
// the cut lines), without it the same command writes the pieces alone. A piece of such a
// marker dragged onto the fabric shows, filled, the light-grey band between its cut line and
// its buffer.
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>

#include <fstream>
#include <string>

#include "marker/app/tests/prefsfixture.h"
#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

namespace {

/* The preferences of the run: the factory settings, with the default buffer in cm. */
void putPreferences(RunFolder &run, double bufferCm) {
  prefsfixture::Fix prefs;
  prefs.num["defaultBuffer"] = bufferCm;
  mkdir(run.at("data/vestamo").c_str(), 0755);
  const prefsfixture::Bytes bytes = prefs.bytes();
  std::ofstream out(run.at("data/vestamo/Vestamo Marker Preferences"), std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<long>(bytes.size()));
}

/* The shirt's marker made headless with the preferences' default buffer: its bytes. */
std::string newShirtMarker(const std::string &name, double bufferCm) {
  RunFolder run(name);
  putPreferences(run, bufferCm);
  const std::string shirt = markerrun::sourceRoot() + "/marker/files/tests/fixtures/shirt/";
  for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"}) run.put(f, markerrun::contents(shirt + f));
  pid_t made = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", run.at("N.MRK")});
  EXPECT_EQ(markerrun::exitCode(made), 0) << run.errors(made);
  EXPECT_EQ(run.errors(made), "") << "the preferences read without a question";
  return markerrun::contents(run.at("N.MRK"));
}

}  // namespace

TEST(MarkerBufferRun, TheDefaultBufferOfThePreferencesReachesAMarkerMadeHeadless) {
  const std::string buffered = newShirtMarker("bufnew1", 1.0), plain = newShirtMarker("bufnew0", 0.0);
  ASSERT_FALSE(buffered.empty());
  ASSERT_FALSE(plain.empty());
  EXPECT_GT(buffered.size(), plain.size() + 4000) << "each piece keeps its buffered outline too";
}

namespace {

/* The shirt marker made under a default buffer of bufferCm, its front dragged from the palette
   onto the fabric and the view switched to filled pieces: pixels of the band's light grey in
   the pane. */
int bandPixelsOfPlacedFront(const std::string &name, double bufferCm, const std::string &display = "headless") {
  /* The run's shirt files are dated long ago: the marker made from them warns of nothing. */
  RunFolder run(name);
  putPreferences(run, bufferCm);
  pid_t made = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", run.at("N.MRK")});
  EXPECT_EQ(markerrun::exitCode(made), 0) << run.errors(made);
  /* The front of size M (palette cell 1) dragged into the pane, the selection cleared. */
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + run.at("N.MRK") +
                            "\"\nkey return\nwait asleep\npress 184 131\nmove 300 300\nmove 300 400\n"
                            "release 300 400\nwait asleep\nclick 800 600\nwait asleep\nmenu 1006 13\n"
                            "wait asleep\nshot " + run.at("filled.png") +
                            /* saved, so that ending the program asks nothing */
                            "\nkey s cmd\nwait asleep\nshot " + run.at("saved.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {}, display);
  markerrun::Picture shot;
  if (display == "sdl") {
    /* The SDL run goes on until it is ended. A changed marker would ask whether to save it
       before the program ends, and wait for the answer for ever: the script saves it first. */
    EXPECT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("saved.png"), shot); }));
    kill(pid, SIGTERM);
  }
  EXPECT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  if (!markerrun::loadPicture(run.at("filled.png"), shot)) return -1;
  int n = 0;
  for (int y = 240; y < 618; y++)
    for (int x = 44; x < 846; x++) n += shot(x, y) == 0xE4E4E4u;
  return n;
}

void expectTheBand(const std::string &display = "headless") {
  const int buffered = bandPixelsOfPlacedFront("bufband1" + display, 1.0, display);
  const int plain = bandPixelsOfPlacedFront("bufband0" + display, 0.0, display);
  EXPECT_GT(buffered, 300) << "the light-grey band between the piece's cut line and its buffer";
  EXPECT_EQ(plain, 0) << "without a default buffer the piece has no band";
}

}  // namespace

TEST(MarkerBufferRun, ThePlacedPieceShowsTheBandBetweenItsCutLineAndItsBuffer) {
  expectTheBand();
}

TEST(SdlProgram, ThePlacedPieceShowsItsBufferBandOnTheScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  expectTheBand("sdl");
}
