// Resource sources compiled once a test process: most fixtures compile the same large sources
// (a program's strings, alerts, tools and dialogs) for every case, and under the sanitizers
// that took a quarter of some test executables' time.
#ifndef VESTAMO_TOOLS_RESCOMP_TESTS_COMPILEONCE_H
#define VESTAMO_TOOLS_RESCOMP_TESTS_COMPILEONCE_H

#include <stdint.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/rescomp/rescomp.h"

namespace rescomptest {

/* rescomp::compileResourceText, with the bytes of each source text and name kept for the rest
   of the process. The compiler reads nothing but the text and the picture files it names,
   which no test changes; a source that fails is compiled (and fails) again each time. */
inline bool compileResourceTextOnce(std::string_view text, const std::string &sourceName,
                                    std::vector<uint8_t> &aOut, std::string &error) {
  static std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> compiled;
  std::pair<std::string, std::string> key{std::string(text), sourceName};
  auto it = compiled.find(key);
  if (it == compiled.end()) {
    std::vector<uint8_t> aBytes;
    if (!rescomp::compileResourceText(text, sourceName, aBytes, error)) return false;
    it = compiled.emplace(std::move(key), std::move(aBytes)).first;
  }
  aOut = it->second;
  return true;
}

}  // namespace rescomptest

#endif
