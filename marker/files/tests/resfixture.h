/*
 * resfixture.h: resource sources of marker (resources/marker) compiled into a resource file
 * of a test's own folder and opened, for the tests whose dialogs or string lists need them.
 */
#ifndef VESTAMO_MARKER_FILES_TESTS_RESFIXTURE_H
#define VESTAMO_MARKER_FILES_TESTS_RESFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/toolbox/resources.h"
#include "tools/rescomp/tests/compileonce.h"

/* The files compiled together into dir/name and opened: its ref, or -1. */
inline short openMarkerResources(const std::filesystem::path &dir,
                                 std::initializer_list<const char *> files, const char *name) {
  std::string source;
  for (const char *file : files) {
    std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + file);
    std::stringstream text;
    text << in.rdbuf();
    source += text.str();
  }
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(rescomptest::compileResourceTextOnce(source.c_str(), "test", bytes, error)) << error;
  const std::string path = (dir / name).string();
  short ref = -1;
  if (!rescomp::saveResourceFile(path, bytes) || OpenResFilePath(path.c_str(), &ref) != noErr)
    return -1;
  return ref;
}

#endif
