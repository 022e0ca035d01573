/*
 * helpgen.cpp: the help sources parsed, their topics resolved, the help file and the manual
 * written (see helpgen.h).
 */
#include "tools/helpgen/helpgen.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "shell/help/help.h"
#include "services/menubar/menubar.h"
#include "services/ui/dialogrunner.h"
#include "shell/windows/furniture.h"

namespace helpgen {

namespace {

// Turns keyed help texts into a binary help file and an HTML manual, in steps that must run in
// order. parseHelpSource appends entries to one shared vector, with parseKey reading each key
// line. resolveTopics then writes a topic and, where the program can supply one, a heading into
// those same entries, asking the loaded menus and the program's own lookups through topicOf.
// buildHelpFile and buildManual only read the result: the first takes the entries whose topic is
// not negative, the second picks them by kind. The first error ends a parse or a resolve, with its
// text left in the error argument.
struct KindName {
  const char *zName;
  Kind kind;
  int nNumbers;
};
// The number count belongs to the kind: parseKey refuses a key with more or fewer, so topicOf can
// rely on a and b being set for the kinds that use them.
const KindName kaKind[] = {
    {"default", Kind::kDefault, 0},   {"menu", Kind::kMenu, 2},       {"part", Kind::kPart, 1},
    {"garment", Kind::kGarment, 0},   {"table", Kind::kTable, 0},     {"area", Kind::kArea, 2},
    {"tool", Kind::kTool, 2},         {"dialog", Kind::kDialog, 1},   {"page", Kind::kPage, 2},
    {"drag", Kind::kDrag, 1},         {"mode", Kind::kMode, 1},       {"toolmode", Kind::kToolMode, 1},
    {"glossary", Kind::kGlossary, 0}, {"procedure", Kind::kProcedure, 0},
    {"usinghelp", Kind::kUsingHelp, 0},
};

// Each pair gives a half-open range: modes run from 41 to 41 + 41 - 1 = 81, dialogs from 400 to
// 457, and drag kinds from 0 to 18. The messages in topicOf spell these bounds out as text, so
// change both together.
constexpr int kDragKinds = 19, kFirstMode = 41, kModeCount = 41, kToolModeCount = 24;
constexpr int kFirstDialog = 400, kDialogCount = 58, kPageCount = 6;

// Stripping the carriage return lets sources with CR LF line ends parse, since getline removes
// only the line feed. A line of blanks alone becomes empty and so ends a paragraph.
std::string trim(std::string s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A tab counts as unprintable too. Callers pass trimmed text, so tabs may indent or end a line but
// not stand inside it.
bool printable(const std::string &s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

/* Parses "KIND n n ["heading"]" into t; false with a message. */
bool parseKey(const std::string &line, HelpText &t, std::string &message) {
  std::string rest = line;
  size_t quote = rest.find('"');
  if (quote != std::string::npos) {
    // The size test catches a lone quote at the very end, which would otherwise serve as both the
    // opening and the closing one. The last character can be tested directly because the caller
    // has trimmed the line.
    if (rest.size() < quote + 2 || rest.back() != '"') {
      message = "a heading is one quoted text at the end of the key";
      return false;
    }
    t.heading = rest.substr(quote + 1, rest.size() - quote - 2);
    if (t.heading.find('"') != std::string::npos || t.heading.empty()) {
      message = "a heading is one quoted text at the end of the key";
      return false;
    }
    // The heading is cut off first so that words and digits inside it are not read as the key's
    // numbers.
    rest = rest.substr(0, quote);
  }
  std::istringstream in(rest);
  std::string word;
  in >> word;
  const KindName *pKind = nullptr;
  for (const KindName &k : kaKind)
    if (word == k.zName) pKind = &k;
  if (!pKind) {
    message = "unknown kind \"" + word + "\"";
    return false;
  }
  t.kind = pKind->kind;
  // Numbers a kind does not take stay 0, so "part 5" gives a = 5 and b = 0.
  int aNumber[2] = {0, 0};
  int n = 0;
  while (in >> word) {
    char *pEnd = nullptr;
    long v = std::strtol(word.c_str(), &pEnd, 10);
    // A word such as "12x" leaves pEnd on the x and is refused. The test n == 2 stops a third
    // number before it is stored past the end of aNumber. The limit of 32767 keeps the later casts
    // to short exact.
    if (*pEnd || word.empty() || v < 0 || v > 32767 || n == 2) {
      message = "expected " + std::to_string(pKind->nNumbers) + " numbers after \"" + pKind->zName + "\"";
      return false;
    }
    aNumber[n++] = static_cast<int>(v);
  }
  if (n != pKind->nNumbers) {
    message = "expected " + std::to_string(pKind->nNumbers) + " numbers after \"" + pKind->zName + "\"";
    return false;
  }
  t.a = aNumber[0];
  t.b = aNumber[1];
  // These two kinds never reach topicOf, which could fill in a heading, so a missing one is caught
  // here.
  if ((t.kind == Kind::kGlossary || t.kind == Kind::kProcedure) && t.heading.empty()) {
    message = std::string("a ") + pKind->zName + " text needs its heading";
    return false;
  }
  return true;
}

// A Pascal string holds its length in byte 0 and its text from byte 1, with no terminator to rely
// on.
std::string cString(ConstStringPtr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

/* The manual's own texts have no topic. */
bool manualOnly(Kind k) { return k == Kind::kGlossary || k == Kind::kProcedure || k == Kind::kUsingHelp; }

// The help hooks take no arguments, so topicOf passes the key's number to them through these
// variables. A page of -1 stands for a dialog keyed without a page.
int32_t gPage = -1, gDrag = 0;
int32_t fixedPage(void) { return gPage; }
int32_t fixedDrag(void) { return gDrag; }

/* The topic the program gives the key and the heading it shows; 0 with message when the key
   names nothing the program has. */
int topicOf(HelpText &t, std::string &message) {
  switch (t.kind) {
    case Kind::kDefault: return 0;
    case Kind::kMenu: {
      MenuHandle m = menuOfId(static_cast<short>(t.a));
      if (!m) {
        message = "the program has no menu " + std::to_string(t.a);
        return 0;
      }
      // Item 0 passes this test and means the menu's title. Negative items cannot occur, as
      // parseKey refuses them.
      if (t.b > CountMItems(m)) {
        message = "menu " + std::to_string(t.a) + " has no item " + std::to_string(t.b);
        return 0;
      }
      Str255 text;
      if (t.b == 0) {
        GetMenuTitle(m, text);
        if (t.heading.empty()) t.heading = cString(text);
        return static_cast<int>(gHelpMenuBase[menuIndexOf(static_cast<short>(t.a))]);
      }
      GetMenuItemText(m, static_cast<short>(t.b), text);
      // A separator is an item whose whole text is a single hyphen.
      if (text[0] == 1 && text[1] == '-') {
        message = "item " + std::to_string(t.b) + " of menu " + std::to_string(t.a) + " is a separator";
        return 0;
      }
      int topic = menuItemHelpTopic(static_cast<short>(t.a), static_cast<short>(t.b));
      // Some menus share one topic among all their items. Keying an item there would give the
      // title's topic again, so only item 0 is accepted.
      if (topic == 0) message = "item " + std::to_string(t.b) + " of menu " + std::to_string(t.a) + " has no topic";
      else if (topic == gHelpMenuBase[menuIndexOf(static_cast<short>(t.a))])
        message = "menu " + std::to_string(t.a) + " has one topic: key it as item 0";
      // This relies on message being empty on entry; resolveTopics passes a fresh string for each
      // text.
      if (!message.empty()) return 0;
      // A heading given in the source wins over the one the program would show.
      if (t.heading.empty()) {
        menuItemHelpTitle(static_cast<short>(t.a), static_cast<short>(t.b), text);
        t.heading = cString(text);
      }
      return topic;
    }
    case Kind::kPart:
      if (t.a < kHelpCloseBox || t.a > kHelpRulers) {
        message = "parts are 1 to 11";
        return 0;
      }
      // Parts past kHelpSystemWindow get no heading here, so resolveTopics refuses them unless the
      // source gives one. List entries are offset by 3: part 1 takes string 4.
      if (t.heading.empty() && t.a <= kHelpSystemWindow) {
        Str255 text;
        GetIndString(text, kHelpStrList, static_cast<short>(t.a + 3));
        t.heading = cString(text);
      }
      return t.a;
    case Kind::kGarment: return static_cast<int>(gHelpGarmentTopic);
    case Kind::kTable: return static_cast<int>(gHelpTableTopic);
    case Kind::kArea: {
      // Area 6 has indexes 0 to 10 and area 9 has 0 to 6; the others have index 0 alone. So "area
      // 9 7" is refused, because 7 >= 7.
      int size = t.a == 6 ? 11 : t.a == 9 ? 7 : 1;
      if (t.a > 10 || t.a == 5 || t.b >= size) {
        message = "area " + std::to_string(t.a) + " has no index " + std::to_string(t.b) +
                  (t.a == 5 ? " (the tools are keyed as tool G V)" : "");
        return 0;
      }
      return paletteHelpTopic(static_cast<short>(t.a), static_cast<short>(t.b));
    }
    case Kind::kTool: {
      int topic = toolVariantHelpTopic(static_cast<short>(t.a), static_cast<short>(t.b));
      if (topic == 0) message = "the palette has no tool " + std::to_string(t.a) + " variant " + std::to_string(t.b);
      return topic;
    }
    case Kind::kDialog:
    case Kind::kPage: {
      if (t.a < kFirstDialog || t.a >= kFirstDialog + kDialogCount) {
        message = "dialogs are 400 to 457";
        return 0;
      }
      if (t.kind == Kind::kPage && ((t.a != 412 && t.a != 418) || t.b >= kPageCount)) {
        message = "only dialogs 412 and 418 have pages, 0 to 5";
        return 0;
      }
      // dialogHelpTopic takes no arguments, so the program's state is set as if this dialog were
      // open, then put back. No return may come between the change and the restoring, or later
      // lookups would see the wrong dialog or hook.
      HelpHooks saved = gHelpHooks;
      gHelpHooks.dialogPage = fixedPage;
      gPage = t.kind == Kind::kPage ? t.b : -1;
      short savedId = gCurDialogId;
      gCurDialogId = static_cast<short>(t.a);
      int topic = dialogHelpTopic();
      // The title must be fetched while gCurDialogId still holds the key's dialog. A page gets no
      // heading here and needs one in its key.
      if (t.heading.empty() && t.kind == Kind::kDialog) {
        Str255 title;
        dialogHelpTitle(title);
        t.heading = cString(title);
      }
      gCurDialogId = savedId;
      gHelpHooks = saved;
      return topic;
    }
    case Kind::kDrag: {
      if (t.a >= kDragKinds) {
        message = "drag kinds are 0 to 18";
        return 0;
      }
      // The same swap as for dialogs: the hook reports the key's drag kind during this one lookup
      // and is then restored.
      HelpHooks saved = gHelpHooks;
      gHelpHooks.dragKind = fixedDrag;
      gDrag = t.a;
      int topic = dragHelpTopic();
      gHelpHooks = saved;
      return topic;
    }
    case Kind::kMode:
      if (t.a < kFirstMode || t.a >= kFirstMode + kModeCount) {
        message = "edit modes with help are 41 to 81";
        return 0;
      }
      // Mode 41 gets the base topic itself and mode 81 the base plus 40.
      return static_cast<int>(gHelpModeBase + t.a - kFirstMode);
    case Kind::kToolMode:
      if (t.a >= kToolModeCount) {
        message = "tool and mode topics are 0 to 23";
        return 0;
      }
      return static_cast<int>(gHelpToolModeBase + t.a);
    // The manual's own kinds end here, but resolveTopics handles them before calling. Were one to
    // arrive, its -1 would fail the 16-bit check.
    default: return -1;
  }
}

// Only the low 16 bits are kept: 0x1234 is written as 0x12, 0x34. Topics fit because resolveTopics
// refuses any above 0xFFFF.
void be16(std::vector<uint8_t> &a, uint32_t v) {
  a.push_back(static_cast<uint8_t>(v >> 8));
  a.push_back(static_cast<uint8_t>(v));
}
void be32(std::vector<uint8_t> &a, uint32_t v) {
  be16(a, v >> 16);
  be16(a, v & 0xFFFF);
}

// One pass over the input means the ampersand of an inserted entity is not escaped again: "A <b>"
// becomes "A &lt;b&gt;".
std::string html(const std::string &s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

void paragraphs(std::string &out, const HelpText &t) {
  for (const std::string &p : t.aParagraph) out += "<p>" + html(p) + "</p>\n";
}

} // namespace

bool parseHelpSource(std::string_view text, const std::string &name, std::vector<HelpText> &aOut,
                     std::string &error) {
  std::istringstream in{std::string(text)};
  std::string line;
  int n = 0;
  // Points into aOut, whose storage may move when it grows, so it is set again after each
  // push_back.
  HelpText *pCur = nullptr;
  bool bParagraphOpen = false;
  // Captures n by reference, so the message carries the line being read at the time of the call.
  auto fail = [&](const std::string &message) {
    error = name + ":" + std::to_string(n) + ": " + message;
    return false;
  };
  while (std::getline(in, line)) {
    n++;
    // The mark counts only in the first column; an indented one is ordinary text. Skipping here
    // leaves an open paragraph open, so a comment between two lines does not split it, and
    // comments may hold non-ASCII characters.
    if (!line.empty() && line[0] == '#') continue;
    if (!printable(trim(line))) return fail("texts are printable ASCII");
    if (!line.empty() && line[0] == '=') {
      HelpText t;
      std::string message;
      if (!parseKey(trim(line.substr(1)), t, message)) return fail(message);
      t.where = name + ":" + std::to_string(n);
      aOut.push_back(t);
      pCur = &aOut.back();
      bParagraphOpen = false;
      continue;
    }
    std::string s = trim(line);
    if (s.empty()) {
      bParagraphOpen = false;
      continue;
    }
    if (!pCur) return fail("text before the first key");
    // The lines "One" and "  two." become "One two." because each is trimmed before the single
    // blank is added.
    if (bParagraphOpen) pCur->aParagraph.back() += " " + s;
    else pCur->aParagraph.push_back(s);
    bParagraphOpen = true;
  }
  // Whether a key has text is known only once its lines have been read, so this runs at the end.
  // The error names the key's line, not the last one read.
  for (const HelpText &t : aOut)
    if (t.aParagraph.empty()) {
      error = t.where + ": the key has no text";
      return false;
    }
  return true;
}

bool resolveTopics(std::vector<HelpText> &aText, std::string &error) {
  // Maps each topic to the place of its key, so that a repeat can name the earlier text.
  std::map<int, std::string> seen;
  bool bUsingHelp = false;
  for (HelpText &t : aText) {
    if (manualOnly(t.kind)) {
      t.topic = -1;
      if (t.kind == Kind::kUsingHelp) {
        if (bUsingHelp) {
          error = t.where + ": help on help is given twice";
          return false;
        }
        bUsingHelp = true;
      }
      continue;
    }
    std::string message;
    int topic = topicOf(t, message);
    // Topic 0 belongs to the default text, so from any other kind it means the lookup found
    // nothing.
    if (!message.empty() || (topic == 0 && t.kind != Kind::kDefault)) {
      error = t.where + ": " + (message.empty() ? "no topic" : message);
      return false;
    }
    if (topic < 0 || topic > 0xFFFF) {
      error = t.where + ": topic " + std::to_string(topic) + " is not a 16-bit number";
      return false;
    }
    auto it = seen.find(topic);
    if (it != seen.end()) {
      error = t.where + ": topic " + std::to_string(topic) + " already has a text (" + it->second + ")";
      return false;
    }
    // Checked after topicOf, which may have filled the heading in. The default text is exempt, as
    // the manual leaves it out.
    if (t.heading.empty() && t.kind != Kind::kDefault) {
      error = t.where + ": the key needs a heading";
      return false;
    }
    seen[topic] = t.where;
    t.topic = topic;
  }
  if (!seen.count(0)) {
    error = "no default text (= default)";
    return false;
  }
  if (!bUsingHelp) {
    error = "no help on help (= usinghelp)";
    return false;
  }
  return true;
}

std::vector<uint8_t> buildHelpFile(const std::vector<HelpText> &aText) {
  // Pointers are sorted rather than texts, leaving aText in source order for the manual. They stay
  // valid because aText is not changed here.
  std::vector<const HelpText *> aTopic;
  for (const HelpText &t : aText)
    if (t.topic >= 0) aTopic.push_back(&t);
  std::sort(aTopic.begin(), aTopic.end(), [](const HelpText *x, const HelpText *y) { return x->topic < y->topic; });
  // Built after the sort, so aBody[i] is the text of aTopic[i].
  std::vector<std::string> aBody;
  for (const HelpText *t : aTopic) {
    std::string body;
    for (size_t i = 0; i < t->aParagraph.size(); i++) {
      if (i) body += "\r\r";
      body += t->aParagraph[i];
    }
    body += '\r';  /* the last byte, which the help window does not show */
    aBody.push_back(body);
  }
  std::vector<uint8_t> a;
  // The count is stored less one. At least one topic must exist or this would wrap; resolveTopics
  // ensures it by requiring the default text.
  be16(a, static_cast<uint32_t>(aTopic.size() - 1));
  // Offsets count from the start of the file, so the first text follows the 2-byte count and the
  // 10-byte entries: at 12 for one topic, at 22 for two.
  uint32_t offset = 2 + 10 * static_cast<uint32_t>(aTopic.size());
  for (size_t i = 0; i < aTopic.size(); i++) {
    be16(a, static_cast<uint32_t>(aTopic[i]->topic));
    be32(a, offset);
    be32(a, static_cast<uint32_t>(aBody[i].size()));
    offset += static_cast<uint32_t>(aBody[i].size());
  }
  for (const std::string &b : aBody) a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string buildManual(const std::vector<HelpText> &aText, const std::string &title) {
  auto is = [](const HelpText &t, std::initializer_list<Kind> aKind) {
    return std::find(aKind.begin(), aKind.end(), t.kind) != aKind.end();
  };
  // Writes the texts of the given kinds in source order. A menu's items therefore come under its
  // h3 title only if the source puts them after it.
  auto section = [&](std::string &out, std::initializer_list<Kind> aKind) {
    for (const HelpText &t : aText) {
      if (!is(t, aKind)) continue;
      bool bMenuTitle = t.kind == Kind::kMenu && t.b == 0;
      std::string tag = bMenuTitle ? "h3" : "h4";
      out += "<" + tag + ">" + html(t.heading.empty() ? "Untitled" : t.heading) + "</" + tag + ">\n";
      paragraphs(out, t);
    }
  };
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                    html(title) + "</title>\n</head>\n<body>\n<h1>" + html(title) + "</h1>\n";
  out += "<p><a href=\"#command\">Commands</a> | <a href=\"#windows\">Windows</a> | "
         "<a href=\"#glossary\">Glossary</a> | <a href=\"#procedures\">Procedures</a> | "
         "<a href=\"#usinghelp\">Using help</a></p>\n";
  out += "<p>The help texts of the program, gathered: the help key shows each of them for what you "
         "point at.</p>\n";
  out += "<h2 id=\"command\">Commands</h2>\n";
  section(out, {Kind::kMenu});
  out += "<h3>Palette tools</h3>\n";
  section(out, {Kind::kTool});
  section(out, {Kind::kToolMode, Kind::kMode, Kind::kDrag});
  out += "<h2 id=\"windows\">Windows</h2>\n";
  section(out, {Kind::kPart, Kind::kGarment, Kind::kTable, Kind::kArea});
  out += "<h3>Dialogs</h3>\n";
  // Both kinds go in one call so that a dialog's pages keep their source position beside it; two
  // calls would put all pages after all dialogs.
  section(out, {Kind::kDialog, Kind::kPage});
  out += "<h2 id=\"glossary\">Glossary</h2>\n";
  section(out, {Kind::kGlossary});
  out += "<h2 id=\"procedures\">Procedures</h2>\n";
  section(out, {Kind::kProcedure});
  out += "<h2 id=\"usinghelp\">Using help</h2>\n";
  // Written without section, since this kind may have no heading and would then be titled
  // "Untitled".
  for (const HelpText &t : aText)
    if (t.kind == Kind::kUsingHelp) paragraphs(out, t);
  out += "</body>\n</html>\n";
  return out;
}

} // namespace helpgen
