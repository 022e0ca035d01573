/*
 * markerlink_test.cpp: the built marker loads libquarlex2.so from the build tree.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

// Asks ldd how the loader resolves the engine, so a copy found in another folder fails the test.
TEST(MarkerLink, LddNamesTheBuiltEngine) {
  // Quotes keep a path with spaces whole; ldd's errors join the text printed on failure.
  const std::string command = std::string("ldd '") + MARKER_PROGRAM_PATH + "' 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) out += buf;
  pclose(pipe);
  const std::string expected = std::string("libquarlex2.so => ") + QUARLEX2_LIBRARY_PATH;
  EXPECT_NE(out.find(expected), std::string::npos) << out;
}
