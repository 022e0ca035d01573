/*
 * main.cpp: the command line of the resource compiler.
 *
 *     rescomp -o OUTPUT SOURCE...
 *
 * compiles every SOURCE (in the order given) into the one resource file OUTPUT, written whole or
 * not at all (saveResourceFile). Errors go to standard error as "source:line: message"; the exit
 * code is 1 on any error.
 *
 * The parser and the file layout are in rescomp.cpp.
 */
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/rescomp/rescomp.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: rescomp -o OUTPUT SOURCE...\n");
  return 1;
}

bool readSource(const std::string &path, std::string &text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 4 || std::string(argv[1]) != "-o") return usage();
  const std::string outPath = argv[2];
  std::vector<rescomp::Resource> aResource;
  std::string error;
  for (int i = 3; i < argc; i++) {
    std::string text;
    if (!readSource(argv[i], text)) {
      std::fprintf(stderr, "rescomp: cannot read %s\n", argv[i]);
      return 1;
    }
    if (!rescomp::parseResourceSource(text, argv[i], aResource, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  std::vector<uint8_t> aBytes;
  if (!rescomp::buildResourceFile(std::move(aResource), aBytes, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!rescomp::saveResourceFile(outPath, aBytes)) {
    std::fprintf(stderr, "rescomp: cannot write %s\n", outPath.c_str());
    return 1;
  }
  return 0;
}
