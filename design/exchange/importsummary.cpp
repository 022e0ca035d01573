/*
 * importsummary.cpp: the command line import (see importsummary.h).
 */
#include "design/exchange/importsummary.h"

#include <stdio.h>
#include <stdlib.h>
#include <errno.h>
#include <string.h>
#include <strings.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design/exchange/aamaformat.h"
#include "design/exchange/dxfmessages.h"
#include "design/exchange/dxffinish.h"
#include "design/exchange/dxfmodel.h"
#include "design/exchange/dxfimport.h"
#include "design/exchange/dxfexportrun.h"
#include "design/garments/articlepat.h"
#include "design/garments/sizepick.h"
#include "patmodel/nodegrules.h"
#include "services/ui/strutils.h"
#include "services/util/progtext.h"
#include "design/exchange/dxftranslate.h"
#include "design/exchange/gerberrun.h"
#include "design/exchange/pgsrun.h"
#include "design/exchange/importcmds.h"
#include "design/exchange/importstate.h"
#include "design/exchange/rulfile.h"
#include "exchange/hpgl/hpglsummary.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "patmodel/patlinks.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/util/jsontext.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/osdialogs.h"
#include "shell/app/init.h"
#include "shell/app/startup.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/doccommands.h"
#include "storage/commands/dxfcmds.h"
#include "storage/commands/filedialogs.h"
#include "storage/commands/garmentcmds.h"
#include "patmodel/mirrorline.h"
#include "platform/toolbox/memory.h"
#include "storage/files/docfiles.h"
#include "design/exchange/ibafile.h"
#include "design/exchange/ibaimport.h"
#include "design/exchange/vetimport.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileinfo.h"

namespace {

const char kUsage[] =
    "usage: design --import FILE [--kind hpgl|dxf|iba|vet] [--plain] [--print-summary] [--out DOC.PAT]\n"
    "                            [--units-per-cm U] [--no-cleanup] [--sew-lines internal|outline|off]\n"
    "                            [--export-dxf OUT.DXF [--format 1|2|3] [--sizes A,B]\n"
    "                             [--cut-line boundary|layer]]\n";

struct ImportArgs {
  const char *file = nullptr;
  const char *out = nullptr;
  bool plain = false;
  bool summary = false;
  bool hpgl = false;        /* the file is a plot: --kind hpgl or a plot file name */
  const char *kind = nullptr;
  double unitsPerCm = 0;    /* the plot's scale; 0 the standard one */
  bool noCleanup = false;
  bool iba = false;         /* an IBA file, or a folder of them */
  bool vet = false;         /* a VET garment file */
  const char *exportDxf = nullptr;  /* the garment exported as DXF afterwards */
  int format = 3;           /* the export format of dialog 454 */
  const char *sizes = nullptr;      /* format 1: the sizes picked, comma-separated */
  int sewLines = -1;        /* gImportSewLines for the run; -1 the preference's */
  int cutLine = 0;          /* the options of dialog 454: 1 cut line as boundary, 2 as a layer */
};

/* 0 when the arguments after --import are sound. */
int parseArgs(int argc, char **argv, ImportArgs *a) {
  for (int i = 2; i < argc; i++) {
    const char *z = argv[i];
    if (strcmp(z, "--plain") == 0) a->plain = true;
    else if (strcmp(z, "--print-summary") == 0) a->summary = true;
    else if (strcmp(z, "--no-cleanup") == 0) a->noCleanup = true;
    else if (strcmp(z, "--out") == 0) {
      if (++i >= argc || a->out) return 1;
      a->out = argv[i];
    } else if (strcmp(z, "--kind") == 0) {
      if (++i >= argc || a->kind) return 1;
      a->kind = argv[i];
      if (strcmp(a->kind, "hpgl") != 0 && strcmp(a->kind, "dxf") != 0 &&
          strcmp(a->kind, "iba") != 0 && strcmp(a->kind, "vet") != 0)
        return 1;
    } else if (strcmp(z, "--units-per-cm") == 0) {
      if (++i >= argc) return 1;
      char *end = nullptr;
      a->unitsPerCm = strtod(argv[i], &end);
      if (end == argv[i] || *end || !(a->unitsPerCm > 0) || a->unitsPerCm > 1e6) return 1;
    } else if (strcmp(z, "--export-dxf") == 0) {
      if (++i >= argc || a->exportDxf) return 1;
      a->exportDxf = argv[i];
    } else if (strcmp(z, "--format") == 0) {
      if (++i >= argc || strlen(argv[i]) != 1 || argv[i][0] < '1' || argv[i][0] > '3') return 1;
      a->format = argv[i][0] - '0';
    } else if (strcmp(z, "--sew-lines") == 0) {
      if (++i >= argc || a->sewLines >= 0) return 1;
      if (strcmp(argv[i], "internal") == 0) a->sewLines = kImportSewLinesAsInternals;
      else if (strcmp(argv[i], "outline") == 0) a->sewLines = kImportSewLinesAsOutline;
      else if (strcmp(argv[i], "off") == 0) a->sewLines = kImportSewLinesOff;
      else return 1;
    } else if (strcmp(z, "--cut-line") == 0) {
      if (++i >= argc || a->cutLine) return 1;
      if (strcmp(argv[i], "boundary") == 0) a->cutLine = 1;
      else if (strcmp(argv[i], "layer") == 0) a->cutLine = 2;
      else return 1;
    } else if (strcmp(z, "--sizes") == 0) {
      if (++i >= argc || a->sizes || !argv[i][0]) return 1;
      a->sizes = argv[i];
    } else if (z[0] == '-' && z[1] == '-') return 1;
    else if (a->file) return 1;
    else a->file = z;
  }
  if (!a->file || !a->file[0]) return 1;
  if (!a->exportDxf && (a->sizes || a->format != 3 || a->cutLine)) return 1;
  if (a->sizes && a->format != 1) return 1;
  a->hpgl = a->kind ? strcmp(a->kind, "hpgl") == 0 : isHpglPlotName(a->file) != 0;
  /* IBA pieces and VET garments: by --kind, else by the name's extension. */
  const size_t n = strlen(a->file);
  auto endsWith = [&](const char *ext) { return n > 4 && strcasecmp(a->file + n - 4, ext) == 0; };
  if (a->kind ? strcmp(a->kind, "iba") == 0 : endsWith(".iba")) a->iba = true;
  if (a->kind ? strcmp(a->kind, "vet") == 0 : endsWith(".vet")) a->vet = true;
  return 0;
}

/* A file path as the file layer's name, volume and directory; 0 when its folder is not there
   (or the name is too long for the file layer). */
OSErr splitPath(const char *path, Str255 name, short *vol, long *dirID) {
  std::string p = path;
  size_t slash = p.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  std::string leaf = slash == std::string::npos ? p : p.substr(slash + 1);
  if (leaf.empty() || leaf.size() > 255) return bdNamErr;
  CopyCStringToPascal(leaf.c_str(), name);
  int16_t v = 0;
  int32_t d = 0;
  OSErr err = PathToDirID(folder.c_str(), &v, &d);
  *vol = v;
  *dirID = d;
  return err;
}

/* What the save dialog of the run answers: the --out file. */
const char *sOutPath = nullptr;
int answerOutPath(short, ConstStringPtr, FileReplyRec *reply, Boolean) {
  short vol = 0;
  long dirID = 0;
  if (!sOutPath || splitPath(sOutPath, reply->name, &vol, &dirID) != noErr) return 0;
  reply->vol = vol;
  reply->dirID = (int32_t)dirID;
  reply->good = 1;
  return 1;
}

std::string pstr(const unsigned char *s) { return std::string((const char *)s + 1, s[0]); }

}  // namespace

namespace {

/* A garment's style name made from a file system name (UTF-8) in the program's text; nil
   when memory is short. */
char *styleFromFileName(const char *name) {
  Str255 title;
  CopyCStringToPascal(name, title);
  fileNameToTitle(title, title);
  return newCStrCopy(pstr(title).c_str());
}

/* The whole text of a message of the log, as the alert showed it. */
std::string messageText(const AlertLogRec &rec) {
  std::string param = pstr(rec.text);
  if (rec.kind == kAlertLogInternal) return param;
  Str255 entry;
  entry[0] = 0;
  if (rec.entry > 0) GetIndString(entry, kErrorStrList, rec.entry);
  std::string text = pstr(entry);
  size_t at = text.find("^0");
  if (at != std::string::npos) return text.replace(at, 2, param);
  if (text.empty()) return param;
  return param.empty() ? text : text + " " + param;
}

/* The value of the last UNITS header text: "metric", "english", or "" when there is none. */
const char *modelUnits(const DxfModel *model) {
  const char *units = nullptr;
  for (int32_t i = 0; i < model->headerTexts.count; i++) {
    const char *value = nullptr;
    const DxfText *t = dxfAt<DxfText>(model->headerTexts, i);
    if (t->string && dxfHeaderKey(t->string, &value) == kDxfHeaderUnits) units = value;
  }
  if (!units) return "";
  return dxfUnitsMetric(units) ? "metric" : "english";
}

/* The outline's box in centimetres: the vertices and the points of its curves, in file units
   while the import has not scaled its patterns yet. */
void outlineBoxCm(PatRec **pat, double *w, double *h) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  auto add = [&](DPoint p) {
    if (!any) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
    }
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  };
  VertexRec *first = (*pat)->outline;
  for (VertexRec *v = first; v;) {
    add(v->pos);
    if (v->outEdge && v->outEdge->curveType == kCurveSpline && v->outEdge->spline &&
        v->outEdge->spline->pts) {
      const SplineRec *sp = v->outEdge->spline;
      const DPoint *pts = (const DPoint *)*sp->pts;
      for (long i = 0, n = splinePtCount(sp); i < n; i++) add(pts[i]);
    }
    if ((v = v->next) == first) break;
  }
  /* A half piece: its box with the other half, mirrored about the mirror line, as the
     pattern's own outline bounds give it. */
  double a = 0, b = 0, c = 0;
  if (any && getPatMirrorLineEq(pat, &a, &b, &c, 0)) {
    const DPoint corners[4] = {makeDPt(x0, y0), makeDPt(x1, y0), makeDPt(x0, y1), makeDPt(x1, y1)};
    for (DPoint p : corners) {
      const double d = a * p.x + b * p.y + c;
      add(makeDPt(p.x - 2 * d * a, p.y - 2 * d * b));
    }
  }
  double k = (gDxfImport.inFileUnits ? gDxfImport.scale : 1.0) / kModelUnitsPerCm;
  *w = (x1 - x0) * k;
  *h = (y1 - y0) * k;
}

/* The notches of the piece; a half piece counts those of both halves, the ends of its mirror
   line once. */
long countNotches(PatRec **pat) {
  long n = 0;
  VertexRec *m1 = nullptr, *m2 = nullptr;
  const bool half = getPatMirrorLine(pat, &m1, &m2, 0) != 0;
  VertexRec *first = (*pat)->outline;
  for (VertexRec *v = first; v;) {
    if (v->kind == kVertexCurve) n += half && v != m1 && v != m2 ? 2 : 1;
    if ((v = v->next) == first) break;
  }
  return n;
}

/* The SIZE attribute of each pattern, kept before the finishing frees the import information. */
std::vector<std::pair<PatRec **, std::string>> sSizeTexts;

void keepSizeTexts(void) {
  sSizeTexts.clear();
  if (!gCurPatDoc) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    sSizeTexts.emplace_back(p, dxfPatText(p, kDxfInfoSize));
}

std::string sizeTextOf(PatRec **pat) {
  for (const auto &k : sSizeTexts)
    if (k.first == pat) return k.second;
  return dxfPatText(pat, kDxfInfoSize);
}

/* The garment the import filled: its articles and sizes. */
std::string garmentSummary(void) {
  if (!gCurGarment) return "";
  return ",\"garment\":{\"articles\":" + std::to_string((*gCurGarment)->articleCount) +
         ",\"sizes\":" + std::to_string((*gCurGarment)->sizeCount) + "}";
}

}  // namespace

/* The garment file the run made (there was none of that name before), removed again when the
   run ends without its document (deleteMadeGarmentFile): a failed import leaves nothing. */
static struct MadeGarmentFile {
  bool made = false;
  Str255 name;
  short vol = 0;
  long dirID = 0;
} sMadeGarment;

void deleteMadeGarmentFile(void) {
  if (!sMadeGarment.made) return;
  sMadeGarment.made = false;
  /* The garment saved during the run keeps its file open, and an open file is not removed. */
  if (gCurGarment && (*gCurGarment)->fileInfo.fileRef != 0) {
    closeDocFile((short)(*gCurGarment)->fileInfo.fileRef, (short)(*gCurGarment)->fileInfo.vRefNum);
    (*gCurGarment)->fileInfo.fileRef = 0;
  }
  deleteDocFile(sMadeGarment.name, sMadeGarment.vol, sMadeGarment.dirID);
}

/* The run's garment: in memory, or with --out in the file beside the document (its name with
   ".GAR" for the document's extension), which the import then saves. */
int makeRunGarment(const char *out) {
  if (!gCurGarment) {
    gCurGarment = newDefaultGarment();
    if (!gCurGarment) return 0;
    installGarmentSizes(gCurGarment);
  }
  if (!out) return 1;
  std::string path = out;
  const size_t slash = path.rfind('/'), dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  path += ".GAR";
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (splitPath(path.c_str(), name, &vol, &dirID) != noErr) return 0;
  const bool existed = fileExists(name, vol, dirID) == noErr;
  if (!createDocFile(kGarFileKind, name, vol, dirID)) return 0;
  if (!existed) {
    sMadeGarment.made = true;
    memcpy(sMadeGarment.name, name, (size_t)name[0] + 1);
    sMadeGarment.vol = vol;
    sMadeGarment.dirID = dirID;
  }
  setFileInfoFolderFlags(&(*gCurGarment)->fileInfo, name, vol, dirID);
  return 1;
}

namespace {

/* The sizes the pattern's grade rules carry; 1 for an ungraded pattern. */
long gradedSizes(PatRec **pat) {
  GRuleRec **rule = findPatGRule(pat, kGRuleSetCurrent);
  return rule ? (*rule)->sizeCount : 1;
}

/* The counts and pieces of the document: "patterns" the visible originals, "linked" the linked
   copies, "hidden" the hidden patterns (removed or hidden by the hide command, as the size
   twins of a graded nest are), "pieces" one entry per visible original with its size count. */
std::string documentSummary(void) {
  long patterns = 0, linked = 0, hidden = 0;
  std::string pieces;
  if (!gCurPatDoc) return "\"patterns\":0,\"linked\":0,\"hidden\":0,\"pieces\":[]";
  std::vector<PatRec **> order;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) order.insert(order.begin(), p);
  for (PatRec **p : order) {
    if (!isPatVisible(p) || ((*p)->attrs & kAttrLocked)) {
      hidden++;
      continue;
    }
    if ((*p)->attrs & kAttrLinkedCopy) {
      linked++;
      continue;
    }
    patterns++;
    long internals = 0;
    for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next) internals++;
    double w = 0, h = 0;
    outlineBoxCm(p, &w, &h);
    char box[96];
    snprintf(box, sizeof box, "\"w\":%.2f,\"h\":%.2f", w, h);
    pieces += std::string(pieces.empty() ? "" : ",") + "{\"name\":" +
              jsonProgramText((*p)->name ? (*p)->name : "") + ",\"size\":" +
              jsonProgramText(sizeTextOf(p)) + ",\"sizes\":" + std::to_string(gradedSizes(p)) +
              ",\"internals\":" + std::to_string(internals) +
              "," + box + ",\"notches\":" + std::to_string(countNotches(p)) +
              ",\"mirror\":" + (getPatMirrorLine(p, nullptr, nullptr, 0) ? "true" : "false") + "}";
  }
  return "\"patterns\":" + std::to_string(patterns) + ",\"linked\":" + std::to_string(linked) +
         ",\"hidden\":" + std::to_string(hidden) + ",\"pieces\":[" + pieces + "]";
}

/* The grade-rule table the file names: only its base name is ever looked for, in the DXF file's
   folder; a name that points elsewhere is reported. "" without a table. */
std::string ruleTableSummary(void) {
  const char *table = dxfHeaderValue(kDxfHeaderRuleTable);
  if (!table[0]) return "";
  int changed = 0;
  std::string base = rulTableBaseName(table, &changed);
  if (changed)
    fprintf(stderr,
            "design: the grade-rule table \"%s\" lies outside the DXF file's folder; only \"%s\" "
            "in that folder is looked for\n",
            table, base.c_str());
  return ",\"ruleTable\":{\"name\":" + jsonString(table) + ",\"lookedFor\":" + jsonString(base) + "}";
}

/* An IBA file or folder into a new window, or a VET file into its own window and the run's
   garment; 1 when patterns were made. */
int runIbaOrVet(const char *path, bool vet, const char *out) {
  struct stat st;
  if (!vet && stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
    int16_t v = 0;
    int32_t d = 0;
    if (PathToDirID(path, &v, &d) != noErr) return 0;
    return importIbaFolder(v, d);
  }
  Str255 name;
  short vol = 0;
  long dirID = 0;
  OSErr err = splitPath(path, name, &vol, &dirID);
  if (err != noErr) {
    Str255 param;
    CopyCStringToPascal(path, param);
    fileErrorMessage(err == bdNamErr ? kErrFileNotFound : kErrFolderNotFound, param);
    return 0;
  }
  if (vet) {
    if (!makeRunGarment(out)) return 0;
    /* The garment takes the VET file's name without its extension. */
    std::string base = pstr(name);
    if (base.size() > 4) base.erase(base.size() - 4);
    DisposePtr((*gCurGarment)->styleName);
    (*gCurGarment)->styleName = styleFromFileName(base.c_str());
    return readVetFile(name, vol, dirID);
  }
  if (!newUntitledPWindow() || !gCurPatDoc) return 0;
  (*gCurPatDoc)->grainDir = 1;
  return readIbaFile(name, vol, dirID);
}

/* The picks of the size dialog for format 1: the sizes of the garment's first article pattern,
   the named ones picked (the base alone without names). 0 when a name is not one of them. */
int pickExportSizes(const char *list) {
  ArticleRec **a = gCurGarment ? (*gCurGarment)->articles : nullptr;
  WindowPtr window = nullptr;
  int wasOpen = 0;
  PatRec **pat = a ? getArticlePat(a, &window, &wasOpen) : nullptr;
  GRuleRec **rule = pat ? newGRuleForPat(pat) : nullptr;
  if (!rule) return 0;
  for (char *&n : gSizePickNames) {
    DisposePtr(n);
    n = nullptr;
  }
  gSizePickCount = (*rule)->sizeCount;
  gSizePickBase = (*rule)->baseSize;
  for (int32_t i = 0; i < gSizePickCount; i++) {
    gSizePickNames[i] = newCStrCopy((*rule)->sizeNames[i] ? (*rule)->sizeNames[i] : "");
    gSizePickFlags[i] = list ? 0 : i == gSizePickBase;
  }
  disposeGRule(rule);
  std::string rest = list ? list : "";
  while (list) {
    const size_t comma = rest.find(',');
    const std::string name = rest.substr(0, comma);
    int32_t found = -1;
    for (int32_t i = 0; i < gSizePickCount && found < 0; i++)
      if (gSizePickNames[i] && name == gSizePickNames[i]) found = i;
    if (found < 0) {
      fprintf(stderr, "design: the garment has no size \"%s\"\n", name.c_str());
      return 0;
    }
    gSizePickFlags[found] = 1;
    if (comma == std::string::npos) break;
    rest.erase(0, comma + 1);
  }
  gDxfPerSizeFiles = 0;
  for (int32_t i = 0; i < gSizePickCount; i++)
    if (gSizePickFlags[i] && i != gSizePickBase) gDxfPerSizeFiles = 1;
  return 1;
}

/* The garment exported as File > Export DXF does with dialog 454 answered by format (and the
   sizes of format 1): the files are written into a new folder beside out and moved over the
   files of the same names only when the whole export went well, so a failed export leaves
   what was there. *written lists the files made, as JSON strings. 1 when written; else *why
   says which write failed and for what reason. */
int exportRunGarment(const char *out, int format, const char *sizes, int cutLine,
                     std::string *written, std::string *why) {
  std::string path = out;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = folder + "/.design-export-XXXXXX";
  if (leaf.empty() || !mkdtemp(&temp[0])) {
    *why = std::string("cannot write beside \"") + out + "\": " +
           (leaf.empty() ? "no file name is given" : strerror(errno));
    fprintf(stderr, "design: %s\n", why->c_str());
    return 0;
  }
  gDxfExportMode = format;
  gDxfCutLineBoundary = cutLine == 1;
  gDxfCutLineInternal = cutLine == 2;
  gDxfPerSizeFiles = 0;
  gDxfRulTable = format == 3;
  gDxfGradedNest = format == 2;
  int ok = format != 1 || pickExportSizes(sizes);
  if (ok) {
    const std::string target = temp + "/" + leaf;
    sOutPath = target.c_str();
    gFileDialogProc = answerOutPath;
    gDxfLastExportOk = 0;
    ok = exportDxfFile() && gDxfLastExportOk;
    sOutPath = nullptr;
  }
  std::vector<std::string> made;
  if (DIR *d = opendir(temp.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') made.push_back(e->d_name);
    closedir(d);
  }
  std::sort(made.begin(), made.end());
  for (const std::string &f : made) {
    const std::string from = temp + "/" + f, to = folder + "/" + f;
    if (ok && rename(from.c_str(), to.c_str()) == 0) {
      *written += std::string(written->empty() ? "" : ",") + jsonString(to);
      continue;
    }
    if (ok) {
      *why = "cannot replace \"" + to + "\": " + strerror(errno);
      fprintf(stderr, "design: %s\n", why->c_str());
    }
    ok = 0;
    unlink(from.c_str());
  }
  rmdir(temp.c_str());
  if (ok && made.empty()) ok = 0;
  if (!ok && why->empty()) *why = std::string("the export to \"") + out + "\" wrote nothing";
  return ok;
}

/* The headless start-up of the program, without the event loop and without the single
   instance: the resource file, the frame, the toolbox and the application. */
int startHeadless(void) {
  if (!getcwd(gStartDir, sizeof gStartDir)) gStartDir[0] = 0;
  OpenAppResFile("design.rsrc", nullptr);
  if (!registerWindowClasses(0x1000) || !initInstance()) return 0;
  initToolbox();
  if (!initApplication()) return 0;
  dismissSplash();
  return 1;
}

}  // namespace

int beginImportCommandLine(int argc, char **argv) {
  if (argc < 2 || strcmp(argv[1], "--import") != 0) return 0;
  setenv("VESTAMO_DISPLAY", "headless", 1);
  unsetenv("VESTAMO_EVENT_SCRIPT");
  return 1;
}

int runImportCommandLine(int argc, char **argv) {
  if (isGerberImportArgs(argc, argv)) {
    if (!startHeadless()) {
      fputs("design: the program could not start\n", stderr);
      return 1;
    }
    return runGerberImportArgs(argc, argv);
  }
  if (isPgsImportArgs(argc, argv)) {
    if (!startHeadless()) {
      fputs("design: the program could not start\n", stderr);
      return 1;
    }
    return runPgsImportArgs(argc, argv);
  }
  ImportArgs args;
  if (parseArgs(argc, argv, &args)) {
    fputs(kUsage, stderr);
    return 2;
  }
  if (!startHeadless()) {
    fputs("design: the program could not start\n", stderr);
    return 1;
  }
  if (args.sewLines >= 0) gImportSewLines = (uint8_t)args.sewLines;
  alertLogClear();
  long nShown = 0;
  auto flushAlerts = [&nShown](void) {
    for (; nShown < alertLogCount(); nShown++) {
      AlertLogRec rec;
      if (alertLogGet(nShown, &rec))
        fprintf(stderr, "%s%s\n", rec.kind == kAlertLogInternal ? "Internal Message: " : "",
                programTextToUtf8(messageText(rec).data(), (long)messageText(rec).size()).c_str());
    }
  };
  auto refuse = [&](const std::string &extra = std::string()) {
    flushAlerts();
    AlertLogRec first;
    std::string text = "The file was not imported.";
    short entry = 0;
    if (alertLogCount() > 0 && alertLogGet(0, &first)) {
      text = messageText(first);
      entry = first.kind == kAlertLogInternal ? 0 : first.entry;
    }
    if (args.summary)
      printf("{\"refused\":%d,\"text\":%s%s%s}\n", (int)entry, jsonProgramText(text).c_str(), extra.empty() ? "" : ",",
             extra.c_str());
    fflush(stdout);
    return 1;
  };
  /* The export after an import that went well: a failure is refused naming the export and
     the write that failed, with the export's own message when it showed one. */
  auto exportGarment = [&](std::string *written) {
    std::string why;
    const long before = alertLogCount();
    if (exportRunGarment(args.exportDxf, args.format, args.sizes, args.cutLine, written, &why))
      return true;
    AlertLogRec rec;
    if (alertLogCount() > before && alertLogGet(before, &rec)) why = messageText(rec);
    flushAlerts();
    if (args.summary)
      printf("{\"refused\":0,\"text\":%s}\n", jsonProgramText("The DXF file was not written: " + why + ".").c_str());
    fflush(stdout);
    return false;
  };

  if (args.hpgl) {
    std::string s;
    if (!importHpglForSummary(args.file, args.unitsPerCm, !args.noCleanup, &s)) return refuse(s);
    /* --out: the imported document is saved there as Save As does, or the run fails. */
    if (args.out) {
      flushAlerts();
      alertLogClear();
      nShown = 0;
      sOutPath = args.out;
      gFileDialogProc = answerOutPath;
      if (!gCurPatWindow || !saveAsPatternCmd(gCurPatWindow)) return refuse();
    }
    flushAlerts();
    if (args.summary) printf("%s\n", s.c_str());
    fflush(stdout);
    return 0;
  }
  if (args.iba || args.vet) {
    if (!runIbaOrVet(args.file, args.vet, args.out)) return refuse();
    std::string summary = "{";
    summary += documentSummary();
    if (args.vet) summary += garmentSummary();
    if (args.exportDxf) {
      /* IBA files bring pieces without a garment; the DXF export writes a garment's articles. */
      if (!args.vet || !gCurGarment || !(*gCurGarment)->articles) {
        flushAlerts();
        fprintf(stderr, "design: %s gives no garment to export as DXF; nothing was written\n",
                args.vet ? "the VET file" : "an IBA import");
        return 1;
      }
      std::string written;
      if (!exportGarment(&written)) return 1;
      summary += ",\"exported\":[";
      summary += written;
      summary += "]";
    }
    summary += "}";
    if (args.out) {
      flushAlerts();
      alertLogClear();
      nShown = 0;
      sOutPath = args.out;
      gFileDialogProc = answerOutPath;
      if (!saveAsPatternCmd(gCurPatWindow)) return refuse();
      if (args.vet) saveGarmentFile();
    }
    flushAlerts();
    if (args.summary) printf("%s\n", summary.c_str());
    fflush(stdout);
    return 0;
  }
  if (!newUntitledPWindow()) return refuse();
  Str255 name;
  short vol = 0;
  long dirID = 0;
  OSErr err = splitPath(args.file, name, &vol, &dirID);
  if (err != noErr) {
    /* The file layer's messages for a name it cannot take or a folder that is not there. */
    Str255 param;
    CopyCStringToPascal(args.file, param);
    fileErrorMessage(err == bdNamErr ? kErrFileNotFound : kErrFolderNotFound, param);
    return refuse();
  }
  gDxfPlainImport = args.plain ? 1 : 0;
  gDxfNewGarment = 0;  /* the run's document takes the patterns; no one names a garment */
  if (!makeRunGarment(args.out)) return refuse();
  if (!importDxfFile(name, vol, dirID, 1)) {
    reportMemFailure(0);
    deleteMadeGarmentFile();
    return refuse();
  }
  /* What the reader found, before the finishing releases the model. */
  const DxfModel *model = gDxfModel;
  std::string summary = std::string("{\"mode\":\"") + (args.plain ? "plain" : "aama") +
                        "\",\"units\":\"" + (model ? modelUnits(model) : "") + "\",\"blocks\":" +
                        std::to_string(model ? model->blocks.count : 0) + ",\"inserts\":" +
                        std::to_string(model ? model->inserts.count : 0) + ",\"messages\":[";
  /* Each code once, in the order first met, with the number of times it was recorded. */
  std::vector<std::pair<int32_t, long>> seen;
  for (long i = 0; i < dxfMessageCodeCount(); i++) {
    const int32_t code = dxfMessageCodeAt(i);
    auto it = std::find_if(seen.begin(), seen.end(), [&](const auto &p) { return p.first == code; });
    if (it == seen.end()) seen.emplace_back(code, 1);
    else it->second++;
  }
  for (size_t i = 0; i < seen.size(); i++) {
    if (i) summary += ",";
    summary += "{\"code\":";
    summary += std::to_string(seen[i].first);
    summary += ",\"count\":";
    summary += std::to_string(seen[i].second);
    summary += "}";
  }
  summary += "]";
  summary += ruleTableSummary();
  /* The garment takes the import's name, as File > Import names the garment it makes: the
     file system's name in the program's text. */
  if (gCurGarment && (!(*gCurGarment)->styleName || !(*gCurGarment)->styleName[0])) {
    DisposePtr((*gCurGarment)->styleName);
    (*gCurGarment)->styleName = styleFromFileName(gDxfImport.importName);
  }
  gDxfLastInfoHook = keepSizeTexts;  /* the texts as the finishing leaves them */
  finishDxfImportRun(vol, dirID);
  summary += ",";
  summary += documentSummary();
  summary += garmentSummary();
  if (args.exportDxf) {
    std::string written;
    if (!exportGarment(&written)) return 1;
    summary += ",\"exported\":[" + written + "]";
  }
  summary += "}";
  if (args.out) {
    /* The import's messages are said before the log starts over for the save's own. */
    flushAlerts();
    alertLogClear();
    nShown = 0;
    sOutPath = args.out;
    gFileDialogProc = answerOutPath;
    if (!saveAsPatternCmd(gCurPatWindow)) {
      deleteMadeGarmentFile();
      return refuse();
    }
  }
  flushAlerts();
  if (args.summary) printf("%s\n", summary.c_str());
  fflush(stdout);
  return 0;
}
