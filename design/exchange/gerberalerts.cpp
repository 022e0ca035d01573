/*
 * gerberalerts.cpp: the Gerber messages, the named alert and the warning flags (see
 * gerberalerts.h).
 */
#include "design/exchange/gerberalerts.h"

#include <string.h>

#include <string>

#include "services/ui/alerts.h"

// Builds Gerber messages as one string and hands them to internalMessageC. The variant for
// length-prefixed names converts the name and goes through the C-string one. The warning flags are
// separate state that the alerts neither read nor set.
const char kGerberEmptyCtl[] = "empty ctl file.";
const char kGerberCorruptCtl[] = "corrupt or invalid ctl file.";
const char kGerberNotInFile[] = "Object not in file - ";
const char kGerberNoGradeRules[] = "Warning: could not allocate grade rules.";
const char kGerberMirrorUnexpected[] = "unexpected data for mirror line";
const char kGerberMirrorNotFound[] = "Correct mirror line not found.";
const char kGerberDamagedSizes[] = "damaged piece - more than 80 sizes or grade steps.";
const char kGerberDamagedCount[] = "damaged object - a count or index is out of range.";
const char kGerberNoMemCtl[] = "Not enough memory to read ctl file.";
const char kGerberNoMemDir[] = "Not enough memory to read directory.";
const char kGerberWrongType[] = "Wrong file type -- not a gerber file.";
const char kGerberPastEof[] = "Error - attempt to read beyond the eof.";
const char kGerberNoPointData[] = "Failure to allocate space for point data.";
const char kGerberNoInternals[] = "Error - can't allocate space for internals.";

GerberWarnings gGerberWarnings;

// A null name or text counts as empty but the ": " stays, so null and "x" show as ": x".
void gerberNamedAlert(const char *name, const char *text, const char *tail) {
  std::string s = name ? name : "";
  s += ": ";
  s += text ? text : "";
  // Nothing is put before the tail, so the text must end in its own separator, as kGerberNotInFile
  // does.
  if (tail) s += tail;
  internalMessageC(s.c_str());
}

void gerberNamedAlertP(const unsigned char *name, const char *text, const char *tail) {
  std::string n;
  // Byte 0 is the length: 5 followed by "x.tmp" gives "x.tmp", with no terminator needed.
  if (name) n.assign((const char *)name + 1, name[0]);
  gerberNamedAlert(n.c_str(), text, tail);
}

// Unlike the named alerts, this passes the pointer on without replacing null.
void gerberAlert(const char *text) { internalMessageC(text); }

// Zeroing the whole struct also covers flags added later, provided they stay plain data.
void clearGerberWarnings(void) { memset(&gGerberWarnings, 0, sizeof gGerberWarnings); }
