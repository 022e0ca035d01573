/*
 * pgsrun.cpp: the command-line PGS and EXP import (see pgsrun.h).
 */
#include "design/exchange/pgsrun.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "design/exchange/gerberimport.h"
#include "design/exchange/gerberrun.h"
#include "design/exchange/pgsimport.h"
#include "design/exchange/pgsreader.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"

namespace {

// Parses the import options and runs the menu's import with its dialogs answered from them.
// isPgsImportArgs first decides whether the command line is for this import; runPgsImportArgs then
// fills sArgs, installs the answers for the file, the chooser, the new garment and the questions,
// and calls importPgsExp. Those answers must be in place before that call, and the alerts it
// logged are printed afterwards.
const char kUsage[] = "usage: design --import FILE --kind pgs|exp [--choose all|NAME,...] [--print-summary]\n";

struct PgsArgs {
  const char *file = nullptr;
  const char *kind = nullptr;
  bool summary = false;
  bool chooseSet = false;
  std::vector<std::string> names;  /* empty: all (pieces) or the first (models) */
};

// Nonzero means a usage error. Scanning starts at 2, past --import; a second --kind, --choose or
// file is refused, while a repeated --print-summary changes nothing.
int parse(int argc, char **argv, PgsArgs *a) {
  for (int i = 2; i < argc; i++) {
    const char *z = argv[i];
    if (strcmp(z, "--print-summary") == 0) {
      a->summary = true;
    } else if (strcmp(z, "--kind") == 0) {
      if (++i >= argc || a->kind || (strcmp(argv[i], "pgs") != 0 && strcmp(argv[i], "exp") != 0)) return 1;
      a->kind = argv[i];
    } else if (strcmp(z, "--choose") == 0) {
      if (++i >= argc || a->chooseSet || !parseChooseList(argv[i], &a->names)) return 1;
      a->chooseSet = true;
    } else if (z[0] == '-' && z[1] == '-') {
      return 1;
    } else if (a->file) {
      return 1;
    } else {
      a->file = z;
    }
  }
  return !a->file || !a->file[0];
}

PgsArgs sArgs;

int answerQuestion(const std::string &text) {
  fprintf(stderr, "Question: %s (yes)\n", text.c_str());
  return 1;
}

}  // namespace

int isPgsImportArgs(int argc, char **argv) {
  if (argc < 3 || strcmp(argv[1], "--import") != 0) return 0;
  // A --kind with a value settles the matter, so another kind is turned down even when the file
  // ends in .pgs.
  for (int i = 2; i < argc; i++) {
    if (strcmp(argv[i], "--kind") == 0 && i + 1 < argc)
      return strcmp(argv[i + 1], "pgs") == 0 || strcmp(argv[i + 1], "exp") == 0;
  }
  for (int i = 2; i < argc; i++)
    if (argv[i][0] != '-' && pgsFileKind(argv[i]) >= 0) return 1;
  return 0;
}

int runPgsImportArgs(int argc, char **argv) {
  sArgs = PgsArgs{};
  if (parse(argc, argv, &sArgs)) {
    fputs(kUsage, stderr);
    return 2;
  }
  // An explicit --kind wins over the ending: an .exp file with --kind pgs imports pieces.
  const int model = sArgs.kind ? strcmp(sArgs.kind, "exp") == 0 : pgsFileKind(sArgs.file) == kPgsModeExp;
  alertLogClear();
  if (!setImportFileAnswer(sArgs.file)) {
    fprintf(stderr, "design: %s: no such file\n", sArgs.file);
    return 1;
  }
  setImportChooserAnswer(sArgs.names);
  gPgsNewGarmentHook = answerImportGarment;
  gPgsQuestionHook = answerQuestion;
  gQuestionAnswer = 1;
  const long result = importPgsExp(model);
  // Counted before the flush, so that the plain refusal below is printed just when no alert was
  // shown.
  const bool shown = alertLogCount() > 0;
  flushImportAlerts();
  if (!result) {
    if (!shown) fprintf(stderr, "design: %s was not imported\n", sArgs.file);
    return 1;
  }
  if (sArgs.summary) printf("%s\n", importRunSummary(gPgsGarmentMade != 0, true).c_str());
  fflush(stdout);
  return 0;
}
