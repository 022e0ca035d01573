/*
 * gerberrun.cpp: the command-line Gerber import (see gerberrun.h).
 */
#include "design/exchange/gerberrun.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "design/exchange/gerberimport.h"
#include "design/exchange/importsummary.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/util/jsontext.h"
#include "services/ui/alerts.h"
#include "services/ui/osdialogs.h"
#include "storage/commands/doccommands.h"
#include "storage/commands/filedialogs.h"

namespace {

// Runs a Gerber import from the program's arguments by putting fixed answers where the dialogs
// would ask. runGerberImportArgs parses the arguments into sArgs, installs the answers and starts
// the import command; afterwards it prints the logged alerts, saves the document and prints the
// summary. The folder and file answers share sVol and sDirID, so these must be set before the
// command that asks, and they are set again for the save once the import is over. The chooser
// answer works from its own copy of the names.
const char kUsage[] =
    "usage: design --import FOLDER --kind gerber [--choose all|NAME,...] [--models|--pieces]\n"
    "                            [--print-summary] [--out DOC.PAT]\n"
    "       design --import FILE.pce [--print-summary] [--out DOC.PAT]\n";

struct GerberArgs {
  const char *target = nullptr;
  const char *out = nullptr;    /* the document is saved there */
  bool gerber = false;
  bool summary = false;
  // Models are the default; kindSet records that an option chose the kind, so a second --models or
  // --pieces is refused even when it repeats the first.
  int32_t kind = kGerberModel;
  bool kindSet = false;
  std::vector<std::string> names;  /* empty: all */
};

// Ignores case, so "a.PcE" passes. The length test comes first because s[n - 4] would otherwise
// lie before the string, and the casts keep toupper from getting a negative char.
bool endsWithPce(const char *s) {
  const size_t n = strlen(s);
  return n >= 4 && s[n - 4] == '.' && toupper((unsigned char)s[n - 3]) == 'P' &&
         toupper((unsigned char)s[n - 2]) == 'C' && toupper((unsigned char)s[n - 1]) == 'E';
}

// Returns 1 for a usage error and 0 when the arguments are good, the reverse of the other int
// functions here. It starts at 2 because argv[1] is "--import".
int parse(int argc, char **argv, GerberArgs *a) {
  for (int i = 2; i < argc; i++) {
    const char *z = argv[i];
    if (strcmp(z, "--print-summary") == 0) a->summary = true;
    else if (strcmp(z, "--out") == 0) {
      // The argument after --out is taken as the file whatever it looks like, even with leading
      // dashes. A second --out is an error.
      if (++i >= argc || a->out) return 1;
      a->out = argv[i];
    } else if (strcmp(z, "--kind") == 0) {
      if (++i >= argc || strcmp(argv[i], "gerber") != 0) return 1;
      a->gerber = true;
    } else if (strcmp(z, "--models") == 0 || strcmp(z, "--pieces") == 0) {
      if (a->kindSet) return 1;
      a->kindSet = true;
      // z[2] is the first letter after the dashes, enough to tell the two options apart.
      a->kind = z[2] == 'm' ? kGerberModel : kGerberPiece;
    } else if (strcmp(z, "--choose") == 0) {
      if (++i >= argc || !a->names.empty() || !parseChooseList(argv[i], &a->names)) return 1;
    } else if (z[0] == '-' && z[1] == '-') return 1;
    else if (a->target) return 1;
    else a->target = z;
  }
  if (!a->target || !a->target[0]) return 1;
  // Without --kind gerber only a single piece file can be meant, so a folder needs the option.
  if (!a->gerber && !endsWithPce(a->target)) return 1;
  return 0;
}

/* What the run's dialogs answer. */
GerberArgs sArgs;
short sVol = 0;
long sDirID = 0;
Str255 sFileName;

int answerFolder(short *vol, long *dirID) {
  *vol = sVol;
  *dirID = sDirID;
  return 1;
}

}  // namespace

// Empty entries are skipped: "A,,B" gives A and B, while "," or an empty argument gives no name
// and returns 0. "all" returns 1 with an empty list, which the chooser reads as every entry.
int parseChooseList(const char *arg, std::vector<std::string> *names) {
  names->clear();
  if (strcmp(arg, "all") == 0) return 1;
  const std::string list = arg;
  size_t from = 0;
  // from may equal the size, after a trailing comma or for an empty argument; that pass adds
  // nothing, moves from past the end and stops the loop.
  while (from <= list.size()) {
    size_t comma = list.find(',', from);
    if (comma == std::string::npos) comma = list.size();
    if (comma > from) names->push_back(list.substr(from, comma - from));
    from = comma + 1;
  }
  return !names->empty();
}

namespace {

std::vector<std::string> sChooseNames;

// Builds the pick list and marks rows as a user would. The caller receives the list; when no row
// was marked it is disposed here and null is returned.
PickList *answerChooser(const GerberCatalog *cat, int several, int32_t, int) {
  PickList *list = buildPickList(cat);
  if (!list) return nullptr;
  int32_t chosen = 0;
  for (int32_t i = 0; i < list->count; i++) {
    bool take = sChooseNames.empty();
    // The whole name must match, letter case included.
    for (const std::string &n : sChooseNames) take |= n == list->items[i].name;
    // When only one row may be chosen, the first match is marked and later ones are passed over.
    if (take && (several || chosen == 0)) {
      list->items[i].chosen = 1;
      chosen++;
    }
  }
  if (chosen == 0) {
    fprintf(stderr, "design: no entry matches --choose\n");
    disposePickList(list);
    return nullptr;
  }
  return list;
}

}  // namespace

// The names are copied, so the caller's vector need not outlive the call. The hook stays installed
// until something replaces it.
void setImportChooserAnswer(const std::vector<std::string> &names) {
  sChooseNames = names;
  gChooseCatalogItemsHook = answerChooser;
}

long answerImportGarment(ConstStringPtr fileName) {
  if (gCurGarment) disposeGarment(gCurGarment);
  gCurGarment = newDefaultGarment();
  if (!gCurGarment) return 0;
  std::string name((const char *)fileName + 1, fileName[0]);
  // Only a capital ".GAR" with something before it is cut: "DRESS.GAR" becomes "DRESS", while
  // ".GAR" stays whole.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".GAR") == 0) name.erase(name.size() - 4);
  char *style = NewPtr((Size)name.size() + 1);
  // If the memory is short, the garment keeps its default style name and the call still succeeds.
  if (style) {
    memcpy(style, name.c_str(), name.size() + 1);
    DisposePtr((*gCurGarment)->styleName);
    (*gCurGarment)->styleName = style;
  }
  installGarmentSizes(gCurGarment);
  return 1;
}

namespace {

/* The model's garment, with --out in its file beside the document, as every import run keeps
   it: the import saves it, and the document's Save As gives its articles the document's name
   and saves it again. */
long answerRunGarment(ConstStringPtr fileName) {
  return answerImportGarment(fileName) && makeRunGarment(sArgs.out);
}

// Answers open and save dialogs alike from the place set by setImportFileAnswer. The extra byte in
// the copy is the Pascal string's length byte.
int answerFile(short, ConstStringPtr, FileReplyRec *reply, Boolean) {
  memcpy(reply->name, sFileName, (size_t)sFileName[0] + 1);
  reply->vol = sVol;
  reply->dirID = (int32_t)sDirID;
  reply->good = 1;
  return 1;
}

}  // namespace

std::string importRunSummary(bool withGarment, bool withQuantities) {
  std::string pieces;
  long patterns = 0;
  std::vector<PatRec **> order;
  if (gCurPatDoc)
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (!((*p)->attrs & kAttrLinkedCopy)) order.insert(order.begin(), p);
  // Each original was inserted at the front, so the pieces come out in the reverse of the
  // document's list: C, B, A is printed as A, B, C.
  for (PatRec **p : order) {
    // A pattern without a current grade rule is counted as having one size.
    GRuleRec **rule = findPatGRule(p, kGRuleSetCurrent);
    // The count is raised after it is tested, so the first piece gets no comma and the total is
    // ready for the line below.
    pieces += std::string(patterns++ ? "," : "") + "{\"name\":" + jsonProgramText((*p)->name ? (*p)->name : "") +
              ",\"sizes\":" + std::to_string(rule ? (*rule)->sizeCount : 1) + "}";
  }
  std::string out = "{\"patterns\":" + std::to_string(patterns) + ",\"pieces\":[" + pieces + "]";
  if (withGarment && gCurGarment) {
    std::string materials, quantities;
    for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) {
      materials += std::string(materials.empty() ? "" : ",") + jsonProgramText((*a)->text2 ? (*a)->text2 : "");
      quantities += std::string(quantities.empty() ? "" : ",") + std::to_string((*a)->quantity);
    }
    out += ",\"garment\":{\"articles\":" + std::to_string((*gCurGarment)->articleCount) +
           ",\"sizes\":" + std::to_string((*gCurGarment)->sizeCount) + ",\"materials\":[" +
           materials + "]";
    if (withQuantities) out += ",\"quantities\":[" + quantities + "]";
    out += "}";
  }
  return out + "}";
}

// Clearing the log lets a second call, after a failed save, print only what was logged since the
// first.
void flushImportAlerts(void) {
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (!alertLogGet(i, &rec)) continue;
    const std::string text((const char *)rec.text + 1, rec.text[0]);
    if (rec.kind == kAlertLogInternal) fprintf(stderr, "Internal Message: %s\n", text.c_str());
    else fprintf(stderr, "Alert %d: %s\n", (int)rec.entry, text.c_str());
  }
  alertLogClear();
}

// Splits the path at its last slash: "a/b.pce" gives folder "a" and leaf "b.pce", "b.pce" uses
// ".", and "/b.pce" uses "/". The file itself is not looked for, since the same answer serves an
// --out file that may not exist yet.
int setImportFileAnswer(const char *path) {
  std::string p = path;
  const size_t slash = p.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  const std::string leaf = slash == std::string::npos ? p : p.substr(slash + 1);
  int16_t v = 0;
  int32_t d = 0;
  // The length byte of sFileName limits the leaf to 255 characters. The statics are changed only
  // after these tests, so a refused path leaves the previous answer in place.
  if (leaf.empty() || leaf.size() > 255 || PathToDirID(folder.c_str(), &v, &d) != noErr) return 0;
  CopyCStringToPascal(leaf.c_str(), sFileName);
  sVol = v;
  sDirID = d;
  gFileDialogProc = answerFile;
  return 1;
}

// Only decides whether this import is meant; mistakes in the options are left for parse, which
// leads to the usage text.
int isGerberImportArgs(int argc, char **argv) {
  if (argc < 3 || strcmp(argv[1], "--import") != 0) return 0;
  for (int i = 2; i < argc; i++) {
    if (strcmp(argv[i], "--kind") == 0 && i + 1 < argc && strcmp(argv[i + 1], "gerber") == 0)
      return 1;
    if (argv[i][0] != '-' && endsWithPce(argv[i])) return 1;
  }
  return 0;
}

int runGerberImportArgs(int argc, char **argv) {
  sArgs = GerberArgs{};
  if (parse(argc, argv, &sArgs)) {
    fputs(kUsage, stderr);
    return 2;
  }
  // Log and failure flag start clean, so the tests after the import see only this run.
  alertLogClear();
  gGerberImport.failed = 0;
  long result = 0;
  // A target ending in ".pce" is read as a piece file even with --kind gerber; the kind and the
  // chosen names then play no part.
  const bool pieceFile = !sArgs.gerber || endsWithPce(sArgs.target);
  if (pieceFile) {
    if (!setImportFileAnswer(sArgs.target)) {
      fprintf(stderr, "design: %s: no such file\n", sArgs.target);
      return 1;
    }
    result = importGerberPieceFileCmd();
  } else {
    int16_t v = 0;
    int32_t d = 0;
    if (PathToDirID(sArgs.target, &v, &d) != noErr) {
      fprintf(stderr, "design: %s: no such folder\n", sArgs.target);
      return 1;
    }
    sVol = v;
    sDirID = d;
    gGerberAskFolderHook = answerFolder;
    setImportChooserAnswer(sArgs.names);
    gGerberNewGarmentHook = answerRunGarment;
    result = importGerberCmd(sArgs.kind);
  }
  // Both are needed: the command may report success while the failed flag says an object was not
  // imported.
  const bool ok = result && gGerberImport.failed == 0;
  // Must be taken before the flush, which empties the log; it keeps the general message from
  // following a specific alert.
  const bool shown = alertLogCount() > 0;
  flushImportAlerts();
  if (!ok) {
    deleteMadeGarmentFile();
    if (!shown) fprintf(stderr, "design: %s was not imported\n", sArgs.target);
    return 1;
  }
  // Reusing the file answer overwrites the import's volume and folder, which is possible only
  // because the import has finished.
  if (sArgs.out) {
    /* The save dialog of Save As answers the --out file. */
    if (!gCurPatWindow || !setImportFileAnswer(sArgs.out) || !saveAsPatternCmd(gCurPatWindow)) {
      deleteMadeGarmentFile();
      flushImportAlerts();
      fprintf(stderr, "design: %s could not be written\n", sArgs.out);
      return 1;
    }
  }
  // The kind stays at models for a piece file too, so pieceFile has to be tested to leave the
  // garment out.
  if (sArgs.summary) printf("%s\n", importRunSummary(!pieceFile && sArgs.kind == kGerberModel, false).c_str());
  fflush(stdout);
  return 0;
}
