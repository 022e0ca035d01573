/*
 * rulfile.cpp: grade-rule table files (see rulfile.h).
 *
 * Sections: the table of an export; writing; the table name and finding the file; parsing the
 * header; parsing the rules; applying them.
 */
#include "design/exchange/rulfile.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "design/exchange/dxfmessages.h"
#include "design/exchange/dxftranslate.h"
#include "design/exchange/importstate.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/grule.h"
#include "patmodel/importnums.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/events.h"
#include "patmodel/pieceinfo.h"
#include "patmodel/sizename.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/util/layerinfo.h"
#include "storage/files/docfiles.h"

// Builds grade-rule tables for export and reads them back on import. On export, numbered copies of
// rules gather in the shared gRulTable, which openRulTable must start with a zero rule before
// numberGRule can add to it; writeRulFile then turns a range of entries into text and
// closeRulTable frees them. On import, readRulForImport finds a table file, readRulFile parses it
// through the shared piece-info cursor into a separate entry array, and applyRulRules matches rule
// numbers to the labels of the selected patterns' points. Each point receives its own copy of a
// rule, so the parsed entries are disposed afterwards.
RulTable gRulTable = {nullptr, 0};
int32_t gRulCount = 0;

/* ---------------------------------------------------------------- the table of an export */

namespace {

/* Room for at least n entries; 0 when memory is short. */
int growRulTable(int32_t n) {
  if (n <= gRulTable.capacity) return 1;
  // The capacity starts at kRulMaxEntries and doubles until n fits. The new block is allocated
  // before the old one is touched, so a failure leaves the table and its count as they were.
  int32_t cap = gRulTable.capacity ? gRulTable.capacity : kRulMaxEntries;
  while (cap < n) cap *= 2;
  RulEntry *grown = (RulEntry *)NewPtrClear((Size)cap * (Size)sizeof(RulEntry));
  if (allocFailed(grown)) return 0;
  if (gRulTable.entries) {
    // Only the gRulCount entries in use are copied. The rule handles move with them and now belong
    // to the new block, so the old block is freed without disposing the rules.
    memcpy(grown, gRulTable.entries, (size_t)gRulCount * sizeof(RulEntry));
    DisposePtr((Ptr)gRulTable.entries);
  }
  gRulTable.entries = grown;
  gRulTable.capacity = cap;
  return 1;
}

}  // namespace

int openRulTable(void) {
  // A table left from an earlier export is freed first, as its rules would otherwise be lost when
  // the count starts again.
  closeRulTable();
  if (!growRulTable(kRulMaxEntries)) return 0;
  PatRec **first = gCurPatDoc ? (*gCurPatDoc)->firstPat : nullptr;
  GRuleRec **zero = newGRuleForPat(first);
  if (!zero) {
    closeRulTable();
    return 0;
  }
  // Entry 0 is the zero rule with number 1. Numbers run one ahead of indices, and rulTableText
  // takes the sizes of the whole table from this entry.
  gRulTable.entries[0] = {1, zero};
  gRulCount = 1;
  return 1;
}

int32_t numberGRule(GRuleRec **rule) {
  // 0 is never a valid rule number, so it serves as the answer for a nil rule, a table that is not
  // open, or short memory.
  if (!rule || !gRulTable.entries) return 0;
  if (!growRulTable(gRulCount + 1)) return 0;
  // The table holds its own copy, so the caller's rule can change or go away later. Equal rules
  // are not looked up: a second call with the same rule gets a new number.
  GRuleRec **copy = newGRule((*rule)->baseSize, (*rule)->sizeCount);
  if (!copy) return 0;
  if (!mergeGRule(rule, copy, kGRuleAxisBoth, kGRuleOpCopy)) {
    disposeGRule(copy);
    return 0;
  }
  // With only the zero rule present the count is 1, so the first added rule is stored at index 1
  // under number 2.
  int32_t number = gRulCount + 1;
  gRulTable.entries[gRulCount++] = {number, copy};
  return number;
}

void truncateRulTable(int32_t count) {
  // Entries go from the end, so the remaining numbers stay without gaps and the dropped ones are
  // given out again. A count of 0 removes the zero rule as well; the block itself stays allocated.
  if (count < 0) count = 0;
  while (gRulCount > count) disposeGRule(gRulTable.entries[--gRulCount].rule);
}

void closeRulTable(void) {
  if (gRulTable.entries) {
    for (int32_t i = 0; i < gRulCount; i++) disposeGRule(gRulTable.entries[i].rule);
    DisposePtr((Ptr)gRulTable.entries);
  }
  // Clearing the pointer and both counts lets the table be closed twice and makes numberGRule
  // refuse rules until the next openRulTable.
  gRulTable = {nullptr, 0};
  gRulCount = 0;
}

/* ---------------------------------------------------------------- writing */

std::string rulTableText(const char *nameWithExt, int32_t first, int32_t end) {
  // Without a current document the table is written as metric.
  bool metric = !gCurPatDoc || (*gCurPatDoc)->units != kUnitsImperial;
  std::string t = "version ANSI/AAMA-292-B\n";
  Str255 version, hotFix, third;
  // Zero length bytes make these empty Pascal strings, so the AUTHOR line has a defined value
  // whatever getVersionInfo fills in.
  version[0] = hotFix[0] = third[0] = 0;
  getVersionInfo(version, hotFix, third);
  t += "AUTHOR: Vestamo " + std::string((const char *)version + 1, version[0]) + "\n";
  t += metric ? "UNITS: METRIC\n" : "UNITS: ENGLISH\n";
  std::string name = nameWithExt ? nameWithExt : "";
  // The last four characters are taken for the extension: "SKIRT.RUL" gives "SKIRT". A name
  // shorter than four characters gives an empty table name.
  t += "GRADE RULE TABLE:" + name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + "\n";
  GRuleRec *r0 = gRulCount ? *gRulTable.entries[0].rule : nullptr;
  int32_t n = r0 ? r0->sizeCount : 0;
  auto sizeName = [&](int32_t i) { return std::string(r0 && r0->sizeNames[i] ? r0->sizeNames[i] : ""); };
  t += "SAMPLE SIZE:" + (r0 ? sizeName(r0->baseSize) : std::string()) + "\n";
  t += "NUMBER OF SIZES:" + std::to_string(n) + "\n";
  t += "SIZE LIST:";
  for (int32_t i = 0; i < n; i++) {
    if (i) t += " ";
    t += sizeName(i);
  }
  t += "\n";
  // first and end are entry indices, not rule numbers, with end excluded. Both are clamped to the
  // table, so a range outside it writes no rules beyond the zero rule.
  if (first < 1) first = 0;
  if (first > gRulCount) first = gRulCount;
  if (end < 0) end = 0;
  if (end > gRulCount) end = gRulCount;
  // Metric tables multiply the stored deltas by 10, English ones divide them by 2.54: a stored
  // 1.27 is written as 12.70 or as 0.5000. readRulFile applies the opposite factors.
  double k = metric ? 10.0 : 1.0 / 2.54;
  const char *fmt = metric ? "%.2f, %.2f " : "%.4f, %.4f ";
  /* A delta as written: rounded to the decimals of the units first, so that a small negative
     one is written 0.00, not -0.00. */
  auto shownDelta = [](double v, int inMm) {
    const double step = inMm ? 100.0 : 10000.0;
    const double r = round(v * step) / step;
    // Negative zero compares equal to zero, so this test catches it: in metric, -0.004 times 100
    // rounds to -0 and is returned as plain 0.
    return r == 0.0 ? 0.0 : r;
  };
  auto writeRule = [&](const RulEntry &e) {
    t += "RULE: DELTA " + std::to_string(e.number) + " ";
    GRuleRec *r = *e.rule;
    for (int32_t i = 0; i < n; i++) {
      char pair[96];
      // Every line must hold as many pairs as NUMBER OF SIZES announces. A rule with fewer sizes
      // than the zero rule is filled up with zero pairs, and sizes beyond n are not written.
      DPoint d = i < r->sizeCount ? r->deltas[i] : DPoint{0, 0};
      snprintf(pair, sizeof pair, fmt, shownDelta(d.x * k, metric), shownDelta(d.y * k, metric));
      t += pair;
    }
    t += "\n";
  };
  // The zero rule heads every table, also when the range starts later. When first is 0 the loop
  // below writes it, so it does not appear twice.
  if (first != 0 && gRulCount) writeRule(gRulTable.entries[0]);
  for (int32_t i = first; i < end; i++) writeRule(gRulTable.entries[i]);
  t += "END\n";
  return t;
}

int writeRulTable(short ref, const char *nameWithExt, int32_t first, int32_t end) {
  /* After a termination request nothing more is written: the file keeps what it held. */
  if (tbTerminationRequested()) return 0;
  std::string text = rulTableText(nameWithExt, first, end);
  long count = (long)text.size();
  if (!writeDocFile(ref, &count, text.data())) return 0;
  long pos = 0;
  if (getDocFilePos(ref, &pos) != noErr) return 0;
  // The file is cut at the end of the new text, or the tail of a longer previous content would
  // follow END.
  return setDocFileEnd(ref, pos);
}

int writeRulFile(StringPtr name, short vol, long dirID, int32_t first, int32_t end) {
  // The extension is added in the caller's own buffer, which must have room for it. Cutting at 251
  // keeps the length within the 255 a Pascal string can count.
  if (name[0] > 251) name[0] = 251;
  memcpy(name + 1 + name[0], ".RUL", 4);
  name[0] = (unsigned char)(name[0] + 4);
  /* Written as a temporary file that takes the name once complete (docfiles.h). */
  struct Table {
    // The callback captures nothing, so the name and the range reach it through the context
    // pointer. The name already carries .RUL, which rulTableText strips again.
    std::string name;
    int32_t first, end;
  } table{std::string((const char *)name + 1, name[0]), first, end};
  auto run = [](short ref, void *ctx) {
    const Table *t = static_cast<Table *>(ctx);
    return writeRulTable(ref, t->name.c_str(), t->first, t->end);
  };
  OSErr err = noErr;
  const int ok = writeFileThroughTemp(name, vol, dirID, kDxfFileKind, kBufNone, run, &table, &err);
  if (err != noErr) internalMessageC("Cannot create RUL file.");
  return ok ? 1 : 0;
}

/* ---------------------------------------------------------------- finding the file */

std::string rulTableBaseName(const char *name, int *changed) {
  std::string s = name ? name : "";
  // Only the part after the last separator is kept, so "rules/A.RUL" becomes "A.RUL" and the
  // search stays with the folder the caller passes. A name ending in a separator, or "..", becomes
  // empty, and an empty name is not tried.
  size_t cut = s.find_last_of("/\\:");
  std::string base = cut == std::string::npos ? s : s.substr(cut + 1);
  if (base == "..") base.clear();
  if (changed) *changed = base != s;
  return base;
}

namespace {

/* The whole file when it opens for reading in the folder; nil otherwise. */
Ptr readRulCandidate(const std::string &name, short vol, long dirID, long *size) {
  if (name.empty() || name.size() > 255) return nullptr;
  Str255 pname;
  CopyCStringToPascal(name.c_str(), pname);
  short ref = 0;
  // Several names are tried and most may not exist, so file error messages are held back for the
  // open alone and the previous setting is put back right after it.
  long quiet = gQuietFileErrors;
  gQuietFileErrors = 1;
  int err = openDocFile(pname, vol, dirID, &ref, kOpenRead, kBufNone);
  gQuietFileErrors = quiet;
  if (err != 0) return nullptr;
  Ptr text = readWholeDocFile(ref, size);
  closeDocFile(ref, vol);
  return text;
}

}  // namespace

int32_t readRulForImport(const char *tableName, short vol, long dirID, int metric) {
  std::string base = rulTableBaseName(tableName, nullptr);
  std::vector<std::string> names;
  // The table named by the drawing comes first, then the import file's own name: "skirt.dxf" adds
  // "skirt.RUL" and "skirt.rul".
  if (!base.empty())
    for (const char *ext : {".RUL", ".rul", ".TXT", ".txt", ""}) names.push_back(base + ext);
  std::string dxf((const char *)gImportFileName + 1, gImportFileName[0]);
  if (!dxf.empty()) {
    std::string stem = dxf;
    if (stem.size() >= 4 && strcasecmp(stem.c_str() + stem.size() - 4, ".DXF") == 0)
      stem.resize(stem.size() - 4);
    names.push_back(stem + ".RUL");
    if (dxf.size() > 4) names.push_back(dxf.substr(0, dxf.size() - 4) + ".rul");
  }
  Ptr text = nullptr;
  long size = 0;
  for (const std::string &n : names)
    if ((text = readRulCandidate(rulTableBaseName(n.c_str(), nullptr), vol, dirID, &size))) break;
  // The first candidate that can be read is the one used. If its contents turn out unusable, the
  // later names are not tried.
  if (!text) return 0;
  RulEntry *entries = (RulEntry *)NewPtrClear((Size)kRulMaxEntries * (Size)sizeof(RulEntry));
  if (allocFailed(entries)) {
    DisposePtr(text);
    return 0;
  }
  // readRulFile takes its input from the shared piece-info cursor, so this block must live until
  // parsing ends, and the cursor is reset below once the block is gone.
  setPieceInfoText(text, size);
  // The caller's metric value is only the default: a UNITS line in the table overrides this local
  // copy.
  int32_t count = readRulFile(entries, &metric);
  int32_t result = count > 0 && applyRulRules(count, entries) ? count : 0;
  // Points were given copies, so the parsed rules are freed whether or not applying them
  // succeeded.
  disposeRulEntries(entries, count);
  DisposePtr((Ptr)entries);
  DisposePtr(text);
  setPieceInfoText(nullptr, 0);
  return result;
}

void disposeRulEntries(RulEntry *entries, int32_t count) {
  // Frees the rules but not the array, which stays with the caller.
  for (int32_t i = 0; entries && i < count; i++) {
    disposeGRule(entries[i].rule);
    entries[i].rule = nullptr;
  }
}

/* ---------------------------------------------------------------- parsing */

namespace {

enum { kRulLineRoom = 1000, kRulRuleRoom = 3000 };

std::string upperKey(const std::string &line) {
  std::string s = line;
  // Only the key up to the colon is raised, as size names after it are compared in their own case.
  // The length does not change, so a position found in the result also fits the original line.
  size_t colon = s.find(':');
  size_t n = colon == std::string::npos ? s.size() : colon + 1;
  for (size_t i = 0; i < n; i++) s[i] = (char)toupper((unsigned char)s[i]);
  return s;
}

std::string trimmed(const std::string &s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool atRuleStart(void) {
  // Looks ahead without moving the cursor, so the rule loop still finds the whole "RULE:". A byte
  // 0xFF within the next five also ends the header.
  const char *p = gPieceInfoCursor;
  long left = gPieceInfoEnd - p;
  for (long i = 0; i < 5 && i < left; i++)
    if ((unsigned char)p[i] == 0xFF) return true;
  if (left < 5) return false;
  char u[6];
  for (int i = 0; i < 5; i++) u[i] = (char)toupper((unsigned char)p[i]);
  u[5] = 0;
  return strcmp(u, "RULE:") == 0;
}

/* The scanner of one rule text in the forms the writers use: "RULE: DELTA" and the number,
   then per size two numbers with the separator between them (blank, comma without or with
   blanks around it, or a point); the count of numbers read after the rule number, -1 when
   the rule number is not there. */
enum RulSep { kSepBlank, kSepComma, kSepCommaBlanks, kSepPoint };

const char *skipBlanks(const char *p) {
  while (*p && isspace((unsigned char)*p)) p++;
  return p;
}

bool scanNumber(const char **p, double *v) {
  const char *s = skipBlanks(*p);
  char *end = nullptr;
  double d = strtod(s, &end);
  // Text without a number, and infinities or NaN, are refused with the caller's position and value
  // left as they were.
  if (end == s || !isfinite(d)) return false;
  *v = d;
  *p = end;
  return true;
}

long scanRule(const char *text, int32_t n, RulSep sep, int32_t *number, std::vector<double> *values) {
  values->clear();
  const char *p = skipBlanks(text);
  const char *lit = "RULE: DELTA";
  for (const char *l = lit; *l; l++) {
    // A blank in the literal stands for any run of white space, including none, so "RULE:DELTA 5"
    // matches too. Letters must already be upper case, which readRulFile sees to.
    if (*l == ' ') {
      p = skipBlanks(p);
      continue;
    }
    if (*p != *l) return -1;
    p++;
  }
  p = skipBlanks(p);
  char *end = nullptr;
  long num = strtol(p, &end, 10);
  if (end == p) return -1;
  *number = (int32_t)num;
  p = end;
  for (int32_t i = 0; i < n; i++) {
    double a = 0, b = 0;
    // A mismatch ends the scan but keeps what was read, so the count may be odd or short. The
    // caller compares it with two per size.
    if (!scanNumber(&p, &a)) break;
    values->push_back(a);
    if (sep == kSepBlank) {
      p = skipBlanks(p);
    } else {
      const char ch = sep == kSepPoint ? '.' : ',';
      if (sep != kSepComma) p = skipBlanks(p);
      if (*p != ch) break;
      p++;
      if (sep != kSepComma) p = skipBlanks(p);
    }
    if (!scanNumber(&p, &b)) break;
    values->push_back(b);
    p = skipBlanks(p);
  }
  return (long)values->size();
}

}  // namespace

int32_t readRulFile(RulEntry *entries, int *metric) {
  if (!gPieceInfoCursor || gPieceInfoCursor >= gPieceInfoEnd) return 0;
  // Must come before the first readTextLine, which splits the text at the line ends found here.
  detectLineEnds();
  long nSizes = -1;
  std::string list, sample;
  bool haveList = false, haveSample = false;
  char line[kRulLineRoom];
  /* The header, up to the first rule. */
  while (gPieceInfoCursor < gPieceInfoEnd && *gPieceInfoCursor && !atRuleStart()) {
    if (readTextLine(line, sizeof line)) return 0;
    std::string l = upperKey(line);
    size_t at;
    if ((at = l.find("NUMBER OF SIZES:")) != std::string::npos) {
      const char *p = line + at + 16;
      while (*p == ' ' || *p == ':' || *p == '\t') p++;
      nSizes = strtol(p, nullptr, 10);
    } else if ((at = l.find("SIZE LIST:")) != std::string::npos) {
      list = std::string(line + at + 10);
      haveList = true;
    } else if ((at = l.find("SAMPLE SIZE:")) != std::string::npos) {
      sample = trimmed(std::string(line + at + 12));
      haveSample = true;
    } else if (l == "UNITS: METRIC") {
      *metric = 1;
    } else if (l == "UNITS: ENGLISH") {
      *metric = 0;
    } else if (l.compare(0, 3, "END") == 0) {
      // An END before any rule means a table without rules; it is left without a warning.
      return 0;
    } else if (!l.empty() && l.find(':') == std::string::npos && haveList) {
      if (list.size() + l.size() > 999) break;
      list += line;
    }
  }
  // The count, the list and the sample size are all required. The units are not, because the
  // caller supplied a default.
  if (nSizes < 1 || !haveList || !haveSample) {
    dxfWarn(nullptr, kRulMsgIncompleteSizes);
    return 0;
  }
  if (nSizes > kRulMaxSizes) {
    dxfWarn(nullptr, kRulMsgTooManySizes);
    return 0;
  }
  int32_t n = (int32_t)nSizes;
  std::vector<std::string> names;
  // Blanks and commas both separate names, and empty fields between them are skipped. Names beyond
  // the announced number are ignored.
  for (size_t i = 0; i < list.size() && (int32_t)names.size() < n;) {
    size_t j = list.find_first_of(" ,\t\r\n", i);
    if (j == std::string::npos) j = list.size();
    if (j > i) names.push_back(list.substr(i, j - i));
    i = j + 1;
  }
  if ((int32_t)names.size() < n) {
    dxfWarn(nullptr, kRulMsgSizeNames);
    return 0;
  }
  int32_t base = -1;
  // The sample size must equal a name exactly, case included; the first match wins. With sizes 34
  // 36 38 and sample 36 the base index is 1.
  for (int32_t i = 0; i < n && base < 0; i++)
    if (names[(size_t)i] == sample) base = i;
  if (base < 0) {
    dxfWarn(nullptr, kRulMsgBaseSize);
    return 0;
  }
  /* The DXF file's own sample size must be one of the table's sizes too, or its pieces are
     graded from another base than the file was drawn in. */
  const char *dxfSample = dxfHeaderValue(kDxfHeaderSampleSize);
  // A mismatch here only warns; the rules are still read and applied.
  if (dxfSample[0] && std::find(names.begin(), names.begin() + n, std::string(dxfSample)) ==
                          names.begin() + n)
    dxfWarn(nullptr, kRulMsgDxfSampleSize);
  // This template carries the base size and the size names; each rule is duplicated from it and
  // only its deltas are filled in, and it is disposed at the end.
  GRuleRec **tmpl = newGRule(base, n);
  if (!tmpl) return 0;
  for (int32_t i = 0; i < n; i++) (*tmpl)->sizeNames[i] = dupSizeName(names[(size_t)i].c_str(), nullptr);

  /* The rules, each from its "R" up to the next "R" or "END". */
  int32_t stored = 0;
  // A metric 12.5 is stored as 1.25, an English 0.5 as 1.27.
  double k = *metric ? 0.1 : 2.54;
  std::vector<double> values;
  bool ended = false;
  while (gPieceInfoCursor < gPieceInfoEnd && *gPieceInfoCursor) {
    const char *start = gPieceInfoCursor;
    // The search starts one character on, since the chunk's own "R" would otherwise end it at once
    // and the cursor would never advance.
    const char *stop = start + 1;
    /* Keys in any case: "rule: delta" and "end" as well as the upper-case forms. */
    while (stop < gPieceInfoEnd && *stop && toupper((unsigned char)*stop) != 'R' &&
           !(gPieceInfoEnd - stop >= 3 && strncasecmp(stop, "END", 3) == 0) && stop - start < kRulRuleRoom - 1)
      stop++;
    std::string chunk(start, (size_t)(stop - start));
    for (char &c : chunk) c = (char)toupper((unsigned char)c);
    gPieceInfoCursor = stop;
    if (trimmed(chunk).empty()) continue;
    if (chunk.find("END") != std::string::npos) {
      // Set on each exit that is an END or has already given its warning, so the check after the
      // loop does not warn a second time. Rules stored before a bad one are kept.
      ended = true;
      break;
    }
    if (chunk.find("RULE:") == std::string::npos) {
      dxfWarn(nullptr, kRulMsgUnexpected);
      ended = true;
      break;
    }
    int32_t number = 0;
    // The forms are tried from the simplest on. In "1.0, 2.0" the blank form stops at the comma
    // with one value, so the comma form gets its turn; "1.0 , 2.0" needs the third form.
    long got = scanRule(chunk.c_str(), n, kSepBlank, &number, &values);
    if (got < 2) got = scanRule(chunk.c_str(), n, kSepComma, &number, &values);
    if (got < 2) got = scanRule(chunk.c_str(), n, kSepCommaBlanks, &number, &values);
    // Commas may be decimal marks here. With several sizes, "1,5, 2,5" makes the comma form take 1
    // and 5 as a pair and stop at the next comma. Turned into "1.5. 2.5", the point form reads
    // 1.5, takes the second point as the separator and reads 2.5.
    if (gDxfOrigin == kDxfOriginDesigncad && got != 2 * n) {
      std::string pointed = chunk;
      for (char &c : pointed)
        if (c == ',') c = '.';
      got = scanRule(pointed.c_str(), n, kSepPoint, &number, &values);
    }
    if (got < 2 * n) {
      dxfWarn(nullptr, kRulMsgDeltas);
      ended = true;
      break;
    }
    // The entry array has a fixed kRulMaxEntries places and does not grow as the export table
    // does.
    if (stored >= kRulMaxEntries) {
      dxfWarn(nullptr, kRulMsgUnexpected);
      ended = true;
      break;
    }
    GRuleRec **rule = dupGRule(tmpl, nullptr, kGRuleAxisBoth);
    if (!rule) break;
    for (int32_t i = 0; i < n; i++) {
      (*rule)->isExplicit[i] = 1;
      (*rule)->deltas[i].x = values[(size_t)(2 * i)] * k;
      (*rule)->deltas[i].y = -values[(size_t)(2 * i + 1)] * k;
    }
    entries[stored++] = {number, rule};
  }
  /* A file that stops without its END keeps the complete rules. */
  if (!ended) dxfWarn(nullptr, kRulMsgUnexpected);
  disposeGRule(tmpl);
  return stored;
}

/* ---------------------------------------------------------------- applying */

namespace {

const RulEntry *findEntry(int32_t count, const RulEntry *entries, int32_t number) {
  // When a number occurs twice in the file, its first rule is used.
  for (int32_t i = 0; i < count; i++)
    if (entries[i].number == number) return &entries[i];
  return nullptr;
}

/* Gives v a copy of rule as its current rule; 0 when memory is short. */
int giveRule(VertexRec *v, GRuleRec **rule) {
  // The copy is made before the old rules are removed, so a point keeps its grading when memory is
  // short.
  GRuleRec **copy = dupGRule(rule, nullptr, kGRuleAxisBoth);
  if (!copy) return 0;
  removeVertexGRules(v);
  v->gRule = copy;
  return 1;
}

template <typename F>
void forEachNode(PatRec **pat, F f) {
  for (VertexRec *first : {(*pat)->outline, (*pat)->innerPoints}) {
    if (!first) continue;
    // Handles both a ring and a list that ends in nil. The next pointer is read after the call, so
    // f must not unlink or free the point.
    VertexRec *v = first;
    do {
      if (v != (*pat)->refPoint) f(v, first == (*pat)->outline);
      v = v->next;
    } while (v && v != first);
  }
}

}  // namespace

int applyRulRules(int32_t count, const RulEntry *entries) {
  // A return of 0 does not undo anything: points graded before memory ran out keep their new
  // rules.
  if (!gCurPatDoc) return 0;
  int32_t none = dxfNoRuleNumber();
  bool originalGraded = false;
  bool ok = true;
  for (PatRec **pat = (*gCurPatDoc)->firstPat; pat && ok; pat = (*pat)->next) {
    if (!((*pat)->status & kStatusSel1)) continue;
    bool graded = false;
    forEachNode(pat, [&](VertexRec *v, bool) {
      int32_t label = vertexRuleLabel(v);
      // Returning leaves only this point; once ok is false the remaining points are passed over
      // the same way.
      if (!ok || label == none) return;
      const RulEntry *e = findEntry(count, entries, label);
      if (!e) {
        dxfWarn(nullptr, kRulMsgLabelNotFound);
        return;
      }
      if (!giveRule(v, e->rule)) ok = false;
      else placeGRuleAsInserted(pat, v->gRule);
      graded = true;
    });
    if (!ok) break;
    // Linked copies do not count as graded here, so a file that grades nothing else still reaches
    // the fallback at the end.
    if (graded && !((*pat)->attrs & kAttrLinkedCopy)) originalGraded = true;
    if (!graded) continue;
    /* The points the authoring system leaves ungraded get a proportional zero rule. */
    int o = gDxfOrigin;
    // Runs after all labels of the pattern have been applied, so a missing rule now means that no
    // table rule reached the point. Which outline points are completed depends on the origin:
    // curve points only, marked curve points only, or all of them.
    forEachNode(pat, [&](VertexRec *v, bool onOutline) {
      if (!ok || !onOutline) return;
      bool complete = false;
      if (o == kDxfOriginInvestr || o == kDxfOriginTesan) {
        complete = v->kind == kVertexCurve && !v->gRule;
        if (complete && o == kDxfOriginTesan) setVertexRuleLabel(v, none);
      } else if (o == kDxfOriginOpti || o == kDxfOriginAssyst) {
        // The mark is read and then cleared on each outline point, also where no rule is added.
        bool marked = (v->flags2 & kVFlag2NotchOnCurve) != 0;
        v->flags2 &= (uint16_t)~kVFlag2NotchOnCurve;
        complete = marked && v->kind == kVertexCurve && vertexHasNoGrading(v);
      } else if (o == kDxfOriginLectra || o == kDxfOriginFk || o == kDxfOriginConsult ||
                 o == kDxfOriginDesigncad || (o == kDxfOriginGerber && gDxfImport.newerAccumark)) {
        complete = !v->gRule;
      }
      if (!complete) return;
      GRuleRec **zero = newGRuleForPat(pat);
      if (!zero) {
        ok = false;
        return;
      }
      (*zero)->kind = kGRuleProportional;
      removeVertexGRules(v);
      v->gRule = zero;
      dxfWarn(nullptr, kRulMsgAutoprop);
    });
  }
  // If no original pattern was graded, the first one that is not a linked copy gets the table's
  // first rule, whatever its number, on its first outline point. The selection is not checked
  // here, and the break limits this to one pattern.
  if (ok && !originalGraded && count > 0) {
    for (PatRec **pat = (*gCurPatDoc)->firstPat; pat; pat = (*pat)->next) {
      if ((*pat)->attrs & kAttrLinkedCopy) continue;
      if ((*pat)->outline && !giveRule((*pat)->outline, entries[0].rule)) ok = false;
      break;
    }
  }
  return ok ? 1 : 0;
}
