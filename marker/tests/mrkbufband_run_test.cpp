// The default piece buffer of the preferences reaches a marker made headless: with 1 cm set,
// marker --new-marker gives the shirt's pieces buffered outlines (the file holds them beside
// the cut lines), without it the same command writes the pieces alone.
#include <sys/stat.h>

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
