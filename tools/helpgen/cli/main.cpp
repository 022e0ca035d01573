/*
 * main.cpp: the command line of the help generator.
 *
 *     helpgen RESOURCES HELPFILE MANUAL SOURCE...
 *
 * loads the menus of the compiled resource file RESOURCES as the program does at start-up,
 * numbers the help topics with buildHelpIndex, and writes the help file HELPFILE and the HTML
 * manual MANUAL from the help sources (in the order given), each whole or not at all. Errors go
 * to standard error as "source:line: message"; the exit code is 1 on any error.
 */
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "shell/help/help.h"
#include "services/menubar/menubar.h"
#include "tools/helpgen/helpgen.h"
#include "tools/rescomp/rescomp.h"

int main(int argc, char **argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: helpgen RESOURCES HELPFILE MANUAL SOURCE...\n");
    return 1;
  }
  short refNum = 0;
  if (OpenResFilePath(argv[1], &refNum) != noErr) {
    std::fprintf(stderr, "helpgen: cannot open the resource file %s\n", argv[1]);
    return 1;
  }
  setupMenuBar();
  buildHelpIndex();
  std::vector<helpgen::HelpText> aText;
  std::string error;
  bool bOk = true;
  for (int i = 4; i < argc && bOk; i++) {
    std::ifstream in(argv[i], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "helpgen: cannot read %s\n", argv[i]);
      bOk = false;
    } else if (!helpgen::parseHelpSource(text.str(), argv[i], aText, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      bOk = false;
    }
  }
  if (bOk && !helpgen::resolveTopics(aText, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    bOk = false;
  }
  std::string title;
  if (StringHandle h = GetString(2176)) title.assign(reinterpret_cast<const char *>(*h + 1), (*h)[0]);
  disposeMenus();
  CloseResFile(refNum);
  if (!bOk) return 1;
  std::vector<uint8_t> aHelp = helpgen::buildHelpFile(aText);
  std::string manual = helpgen::buildManual(aText, title.empty() ? "Manual" : title);
  if (!rescomp::saveResourceFile(argv[2], aHelp)) {
    std::fprintf(stderr, "helpgen: cannot write %s\n", argv[2]);
    return 1;
  }
  if (!rescomp::saveResourceFile(argv[3], std::vector<uint8_t>(manual.begin(), manual.end()))) {
    std::fprintf(stderr, "helpgen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
