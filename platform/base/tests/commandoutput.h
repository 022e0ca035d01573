/*
 * commandoutput.h: for tests that read back what they made with an independent tool: the
 * standard output of a shell command, and whether a tool is installed.
 */
#ifndef VESTAMO_PLATFORM_BASE_TESTS_COMMANDOUTPUT_H
#define VESTAMO_PLATFORM_BASE_TESTS_COMMANDOUTPUT_H

#include <stdio.h>

#include <string>

namespace testcmd {

/* What the command wrote to its standard output (empty when it could not be started). */
inline std::string output(const std::string &command) {
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

inline bool installed(const char *tool) { return !output(std::string("command -v ") + tool).empty(); }

}  // namespace testcmd

#endif
