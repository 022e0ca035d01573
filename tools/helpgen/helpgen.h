/*
 * helpgen.h: the help generator, which turns the readable help texts under resources/<program>/
 * help/ into the program's help file (read by shell/help) and its HTML manual.
 *
 * Source syntax. '#' at the start of a line is a comment. A text begins with a key line,
 *
 *     = KIND NUMBERS... ["heading"]
 *
 * and runs to the next key line; its lines are joined with blanks into paragraphs, an empty line
 * ends a paragraph. Texts are printable ASCII. The kinds and what they key:
 *
 *     default                 topic 0: shown for every topic without a text of its own
 *     menu M I                item I of menu M (I = 0: the menu's title)
 *     part P                  the fixed topics 1 to 11 (window parts, back window, scroll bars,
 *                             drawing area, rulers)
 *     garment, table          the garment window, the table editor
 *     area G I                index I of area G of a pattern window (0 to 10: 6 the snap
 *                             mode buttons 0 to 10, 9 the read-out fields 0 to 6, the others
 *                             index 0; the tools of area 5 have keys of their own)
 *     tool G V                variant V of palette tool group G (0 the group's main tool)
 *     dialog D                dialog D (400 to 457)
 *     page D P                page P of the paged dialogs 412 and 418
 *     drag K, mode E, toolmode K
 *                             drag kind K, edit mode E (41 and above), tool and mode topic K
 *     glossary, procedure     manual only: a term or a procedure, named by the heading
 *     usinghelp               manual only: help on help
 *
 * Topics are those the program gives: the menus' item counts are read from the program's
 * compiled resource file and numbered by buildHelpIndex, and every key is turned into its topic by
 * the same lookups the program uses when the user asks for help. A key of no existing item, tool
 * or dialog, a separator line, a repeated topic or a missing default text is an error, so a help
 * file never falls behind the menus unnoticed.
 *
 * Help file (big-endian): N (16 bits), then N + 1 entries of topic (16), offset (32) and length
 * (32) in topic order, then the texts: paragraphs separated by an empty line (carriage returns),
 * each text followed by one carriage return that the help window does not show.
 *
 * The manual is one HTML page (the default text left out) with the sections "command" (menus, tools, modes, drags),
 * "windows" (windows, their parts, the pattern window's areas, dialogs), "glossary",
 * "procedures" and "usinghelp", each an anchor the Help menu opens.
 */
#ifndef VESTAMO_TOOLS_HELPGEN_H
#define VESTAMO_TOOLS_HELPGEN_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace helpgen {

enum class Kind {
  kDefault, kMenu, kPart, kGarment, kTable, kArea, kTool, kDialog, kPage,
  kDrag, kMode, kToolMode, kGlossary, kProcedure, kUsingHelp
};

struct HelpText {
  Kind kind = Kind::kDefault;
  int a = 0, b = 0;              /* the key's numbers */
  std::string heading;           /* as given; menus and dialogs fill it from the resources */
  std::vector<std::string> aParagraph;
  int topic = -1;                /* -1 for the manual's own texts */
  std::string where;             /* "file:line" of the key */
};

/* Parses one source, appending its texts. false with error "name:line: message". */
bool parseHelpSource(std::string_view text, const std::string &name, std::vector<HelpText> &aOut,
                     std::string &error);

/* Gives every text its topic and the heading the program shows, from the menus and resources the
   program has loaded (setupMenuBar and buildHelpIndex have run). false with error. */
bool resolveTopics(std::vector<HelpText> &aText, std::string &error);

/* The help file of the resolved texts. */
std::vector<uint8_t> buildHelpFile(const std::vector<HelpText> &aText);

/* The HTML manual of the resolved texts; title is the program's name. */
std::string buildManual(const std::vector<HelpText> &aText, const std::string &title);

} // namespace helpgen

#endif
