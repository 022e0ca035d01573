// The help generator: its sources' syntax and the keys it refuses, the topics of the generated
// help file against the program's help index for the real menus (the item counts taken
// independently from the menu sources), the help file of the build being the one the sources
// give now, and the program's help window showing the generated texts and the default.
#include "tools/helpgen/helpgen.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/backend.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "shell/help/help.h"
#include "services/menubar/menubar.h"
#include "shell/windows/furniture.h"
#include "shell/windows/pwintips.h"

namespace {

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string kBuild = std::string(VESTAMO_BINARY_DIR) + "/design";
const std::string kSources = std::string(VESTAMO_SOURCE_DIR) + "/resources/design";

/* Item lines of every menu of the menu sources, counted from the text itself. */
std::map<int, int> itemCountsOfSource() {
  std::map<int, int> counts;
  std::istringstream in(readFile(kSources + "/menus.txt"));
  std::string line;
  int menu = 0;
  static const std::regex kMenu("^'MENU' (-?[0-9]+) .*"), kItem("^\\s+item \".*");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, kMenu)) {
      menu = std::stoi(m[1]);
      counts[menu] = 0;
    } else if (menu && std::regex_match(line, kItem)) {
      counts[menu]++;
    }
  }
  return counts;
}

struct Entry {
  int topic;
  std::string text;
};

/* The entries of a help file, by topic; false when its index does not hold together. */
bool readHelpFile(const std::string &bytes, std::map<int, std::string> &out) {
  auto u8 = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  auto be16 = [&](size_t i) { return (u8(i) << 8) | u8(i + 1); };
  auto be32 = [&](size_t i) { return (be16(i) << 16) | be16(i + 2); };
  if (bytes.size() < 2) return false;
  uint32_t n = be16(0);
  if (2 + 10 * (n + 1) > bytes.size()) return false;
  for (uint32_t i = 0; i <= n; i++) {
    size_t at = 2 + 10 * i;
    uint32_t offset = be32(at + 2), length = be32(at + 6);
    if (offset + length > bytes.size() || length == 0) return false;
    out[static_cast<int>(be16(at))] = bytes.substr(offset, length);
  }
  return true;
}

class HelpGen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prev_ = displayBackend();
    displayStart();
    backend_ = displayBackend();
  }
  static void TearDownTestSuite() { installDisplayBackend(prev_); }
  static inline const DisplayBackend *prev_ = nullptr, *backend_ = nullptr;
  void SetUp() override {
    installDisplayBackend(backend_);
    headlessReset();
    ASSERT_EQ(OpenResFilePath((kBuild + "/design.rsrc").c_str(), &refNum_), noErr);
    setupMenuBar();
    buildHelpIndex();
  }
  void TearDown() override {
    disposeMenus();
    CloseResFile(refNum_);
  }
  static std::vector<helpgen::HelpText> parse(const std::string &text) {
    std::vector<helpgen::HelpText> a;
    std::string error;
    EXPECT_TRUE(helpgen::parseHelpSource(text, "t", a, error)) << error;
    return a;
  }
  /* The error of resolving the source's texts, "" when they resolve. */
  static std::string resolveError(const std::string &text) {
    std::vector<helpgen::HelpText> a = parse(text);
    std::string error;
    return helpgen::resolveTopics(a, error) ? "" : error;
  }
  short refNum_ = -1;
};

const char kMinimal[] = "= default\nNothing.\n= usinghelp\nPress F1.\n";

TEST_F(HelpGen, SourcesWithFaultsAreRefusedAtTheirLine) {
  struct Case {
    const char *zSource, *zError;
  } aCase[] = {
      {"text first\n", "t:1: text before the first key"},
      {"= menus 1002 1\nx\n", "t:1: unknown kind \"menus\""},
      {"= menu 1002\nx\n", "t:1: expected 2 numbers after \"menu\""},
      {"= tool 1 2 3\nx\n", "t:1: expected 2 numbers after \"tool\""},
      {"= part -1\nx\n", "t:1: expected 1 numbers after \"part\""},
      {"= glossary\nx\n", "t:1: a glossary text needs its heading"},
      {"= area 2 0 \"Zoom\nx\n", "t:1: a heading is one quoted text at the end of the key"},
      {"# fine\n= default\nSee \xC3\xA9.\n", "t:3: texts are printable ASCII"},
      {"= default\n\n= part 1\nx\n", "t:1: the key has no text"},
  };
  for (const Case &c : aCase) {
    std::vector<helpgen::HelpText> a;
    std::string error;
    EXPECT_FALSE(helpgen::parseHelpSource(c.zSource, "t", a, error)) << c.zSource;
    EXPECT_EQ(error, c.zError) << c.zSource;
  }
  /* Lines join into paragraphs; an empty line ends one. */
  std::vector<helpgen::HelpText> a = parse("= default\nOne\n  two.\n\nThree.\n");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].aParagraph, (std::vector<std::string>{"One two.", "Three."}));
}

TEST_F(HelpGen, KeysOfNothingTheProgramHasAreRefused) {
  const std::string base = kMinimal;
  struct Case {
    std::string source, error;
  } aCase[] = {
      {"= menu 1002 3\nx\n", "menu 1002 3: item 3 of menu 1002 is a separator"},
      {"= menu 1002 21\nx\n", "menu 1002 21: menu 1002 has no item 21"},
      {"= menu 21 1\nx\n", "menu 21 1: the program has no menu 21"},
      {"= menu 15 1\nx\n", "menu 15 1: menu 15 has one topic: key it as item 0"},
      {"= menu 1001 3\nx\n", "menu 1001 3: menu 1001 has no item 3"},
      {"= tool 0 3 \"T\"\nx\n", "tool 0 3: the palette has no tool 0 variant 3"},
      {"= area 5 0 \"T\"\nx\n", "area 5 0: area 5 has no index 0 (the tools are keyed as tool G V)"},
      {"= area 9 7 \"T\"\nx\n", "area 9 7: area 9 has no index 7"},
      {"= dialog 458\nx\n", "dialog 458: dialogs are 400 to 457"},
      {"= page 419 0 \"P\"\nx\n", "page 419 0: only dialogs 412 and 418 have pages, 0 to 5"},
      {"= dialog 410\nx\n", "dialog 410: the key needs a heading"},
      {"= part 5\nx\n= part 5 \"Again\"\ny\n", "part 5 \"Again\": topic 5 already has a text"},
  };
  for (const Case &c : aCase) {
    std::string error = resolveError(base + c.source);
    /* "t:N: message": the message names the fault; the line is the key's. */
    EXPECT_NE(error.find(c.error.substr(c.error.find(':') + 2)), std::string::npos) << c.source << "\n" << error;
  }
  EXPECT_EQ(resolveError("= usinghelp\nx\n"), "no default text (= default)");
  EXPECT_EQ(resolveError("= default\nx\n"), "no help on help (= usinghelp)");
  EXPECT_EQ(resolveError(base + "= menu 1002 2\nOpens.\n= page 412 5 \"Page\"\nx\n"), "");
}

TEST_F(HelpGen, TopicsOfTheRealMenusAreThoseOfTheHelpIndex) {
  /* The numbering from the menu sources' item counts, as the index lays it out. */
  std::map<int, int> counts = itemCountsOfSource();
  int32_t expected[kMenuCount];
  expected[0] = 13;
  expected[1] = 16;
  for (int i = 2; i < kMenuCount; i++) {
    ASSERT_TRUE(counts.count(kMenuIds[i - 1])) << kMenuIds[i - 1];
    expected[i] = expected[i - 1] + counts[kMenuIds[i - 1]] + 1;
  }
  for (int i = 0; i < kMenuCount; i++) EXPECT_EQ(gHelpMenuBase[i], expected[i]) << kMenuIds[i];
  const int32_t next = expected[kMenuCount - 1] + counts[kMenuIds[kMenuCount - 1]] + 1;
  EXPECT_EQ(gHelpGarmentTopic, next);
  EXPECT_EQ(gHelpToolBase[0], next + 2);
  EXPECT_EQ(gHelpDialogBase, next + 2 + 8 + 37 + 11 + 7);
  EXPECT_EQ(gHelpToolModeBase, gHelpDialogBase + 64 + 19 + 41);

  /* Every text of the real sources at the topic the program's own lookups give its key. */
  std::vector<helpgen::HelpText> aText = parse(readFile(kSources + "/help/help.txt"));
  std::string error;
  ASSERT_TRUE(helpgen::resolveTopics(aText, error)) << error;
  std::map<int, std::string> file;
  ASSERT_TRUE(readHelpFile(readFile(kBuild + "/Vestamo-Design.HLP"), file));
  int nMenu = 0;
  for (const helpgen::HelpText &t : aText) {
    if (t.topic < 0) continue;
    int want = -1;
    switch (t.kind) {
      case helpgen::Kind::kDefault: want = 0; break;
      case helpgen::Kind::kMenu: {
        int k = menuIndexOf(static_cast<short>(t.a));
        bool bOneTopic = t.a == 15 || (t.a >= 29 && t.a <= 31);
        want = expected[k] + (bOneTopic ? 0 : t.b);
        if (t.b) {
          EXPECT_EQ(menuItemHelpTopic(static_cast<short>(t.a), static_cast<short>(t.b)), want) << t.where;
        }
        nMenu++;
        break;
      }
      case helpgen::Kind::kPart: want = t.a; break;
      case helpgen::Kind::kGarment: want = next; break;
      case helpgen::Kind::kTable: want = next + 1; break;
      case helpgen::Kind::kDialog: want = gHelpDialogBase + t.a - 400; break;
      default: want = t.topic; break;
    }
    EXPECT_EQ(t.topic, want) << t.where;
    ASSERT_TRUE(file.count(t.topic)) << t.where << ": the build's help file has no topic " << t.topic;
    EXPECT_EQ(file[t.topic].substr(0, t.aParagraph[0].size()), t.aParagraph[0]) << t.where;
  }
  EXPECT_GT(nMenu, 200);
  /* The build's file is the one the sources give now, byte for byte. */
  std::vector<uint8_t> now = helpgen::buildHelpFile(aText);
  EXPECT_EQ(readFile(kBuild + "/Vestamo-Design.HLP"), std::string(now.begin(), now.end()));
}

/* Entry n of string list id. */
std::string listEntry(short id, int n) {
  Str255 s;
  GetIndString(s, id, static_cast<short>(n));
  return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

TEST_F(HelpGen, EveryMenuItemToolAndSnapButtonHasItsOwnText) {
  /* Every item the user can point at in the menus of the compiled resources, every tool of the
     palette and every snap button has a text of its own in the help sources; a new command or
     tool cannot come without one. */
  std::vector<helpgen::HelpText> aText = parse(readFile(kSources + "/help/help.txt"));
  std::string error;
  ASSERT_TRUE(helpgen::resolveTopics(aText, error)) << error;
  std::map<int, const helpgen::HelpText *> byTopic;
  for (const helpgen::HelpText &t : aText)
    if (t.topic > 0) byTopic[t.topic] = &t;
  int nItem = 0;
  for (int k = 0; k < kMenuCount; k++) {
    ASSERT_NE(gMenus[k], nullptr) << kMenuIds[k];
    for (short i = 0; i <= CountMItems(gMenus[k]); i++) {
      Str255 text;
      if (i == 0) GetMenuTitle(gMenus[k], text);
      else GetMenuItemText(gMenus[k], i, text);
      const std::string item(reinterpret_cast<const char *>(text + 1), text[0]);
      if (item == "-") continue;
      const int topic = i == 0 ? gHelpMenuBase[k] : menuItemHelpTopic(kMenuIds[k], i);
      EXPECT_TRUE(byTopic.count(topic))
          << "menu " << kMenuIds[k] << " item " << i << " \"" << item << "\" has no help text";
      nItem++;
    }
  }
  EXPECT_GT(nItem, 250);
  /* A tool's text is headed by the name its tip gives it, so that the text and the tip speak
     of the same tool. */
  int tip = 1;
  for (short g = 0; g < kToolGroupCount; g++)
    for (short v = 0; v < gGroupToolCount[g]; v++, tip++) {
      const int topic = toolVariantHelpTopic(g, v);
      ASSERT_TRUE(byTopic.count(topic)) << "tool " << g << " variant " << v << " has no help text";
      EXPECT_EQ(byTopic[topic]->heading, listEntry(kToolTipList, tip)) << byTopic[topic]->where;
    }
  for (short i = 0; i < 11; i++) {
    const int topic = paletteHelpTopic(6, i);
    ASSERT_TRUE(byTopic.count(topic)) << "snap button " << i << " has no help text";
    EXPECT_EQ(byTopic[topic]->heading, listEntry(kSnapTipList, i + 1)) << byTopic[topic]->where;
  }
}

/* Whether text holds name as words of its own, not inside a longer word. */
bool namesAsWords(const std::string &text, const std::string &name) {
  auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || !letter(text[at - 1])) && (end == text.size() || !letter(text[end]))) return true;
  }
  return false;
}

TEST_F(HelpGen, TheManualDescribesEveryMenuItemAndToolOfMarker) {
  /* marker has no help file: the manual's marker section names every item of marker's menus
     (as the compiled resources give them) and every tool of its tool bar by the key its tip
     gives it. */
  const std::string manual = readFile(kBuild + "/Vestamo-Design.html");
  const size_t from = manual.find("<h4>Marker: "), to = manual.find("id=\"usinghelp\"");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string section = manual.substr(from, to - from);
  const size_t tools = section.find("<h4>Marker: the tool bar</h4>");
  ASSERT_NE(tools, std::string::npos);
  const std::string toolBar = section.substr(tools, section.find("<h4>", tools + 4) - tools);

  short refNum = -1;
  ASSERT_EQ(OpenResFilePath((std::string(VESTAMO_BINARY_DIR) + "/marker/marker.rsrc").c_str(), &refNum), noErr);
  int nItem = 0;
  for (short id : kMrkMenuIds) {
    /* marker's own menu, not one of design's of the same number behind it. */
    ASSERT_NE(Get1Resource(FOUR_CC('M', 'E', 'N', 'U'), id), nullptr) << id;
    MenuHandle m = GetMenu(id);
    ASSERT_NE(m, nullptr) << id;
    for (short i = 1; i <= CountMItems(m); i++) {
      Str255 text;
      GetMenuItemText(m, i, text);
      const std::string item(reinterpret_cast<const char *>(text + 1), text[0]);
      if (item == "-") continue;
      EXPECT_TRUE(namesAsWords(section, item)) << "menu " << id << " item " << i << " \"" << item << "\"";
      nItem++;
    }
    DisposeMenu(m);
  }
  EXPECT_GT(nItem, 100);
  int nTool = 0;
  for (int n = 1;; n++) {
    const std::string tip = listEntry(1011, n);
    if (tip.empty()) break;
    /* "Move: select and drag (keypad .)": the first key, as the manual gives it after the tool. */
    const size_t open = tip.rfind(" (");
    ASSERT_NE(open, std::string::npos) << tip;
    const std::string key = tip.substr(open + 1, tip.find_first_of(",)", open) - open - 1);
    EXPECT_NE(toolBar.find(key), std::string::npos) << "tool " << n - 1 << " \"" << tip << "\"";
    nTool++;
  }
  EXPECT_EQ(nTool, 14);
  CloseResFile(refNum);
}

TEST_F(HelpGen, TheHelpWindowShowsGeneratedTextsAndTheDefault) {
  /* The help file of the build, found as the program finds it: by name in its folder. */
  ASSERT_EQ(PathToDirID(kBuild.c_str(), &gHelpVolume, &gHelpDirId), noErr);
  CopyCStringToPascal("Vestamo-Design.HLP", gHelpFileName);
  struct Case {
    short topic;
    const char *zStart;
  } aCase[] = {
      {kHelpScrollBars, "Move the view of the pattern window"},
      {menuItemHelpTopic(1002, 6), "Saves the front pattern document"},
      {static_cast<short>(gHelpDragBase + 3), "There is no help text of its own"},  /* no entry: the default */
  };
  for (const Case &c : aCase) {
    headlessPostEvent(keyDown, ' ', Point{0, 0}, 0);
    long before = gHelpShownCount;
    showHelpTopic(c.topic, 0, nullptr);
    EXPECT_EQ(gHelpShownCount, before + 1) << c.topic;
    EXPECT_EQ(std::string(gHelpShownText).rfind(c.zStart, 0), 0u) << gHelpShownText;
  }
  /* Paragraphs are separated by an empty line; the closing return is not shown. */
  std::vector<helpgen::HelpText> a = parse("= default\nOne.\n\nTwo.\n= usinghelp\nx\n");
  std::string error;
  ASSERT_TRUE(helpgen::resolveTopics(a, error)) << error;
  std::vector<uint8_t> bytes = helpgen::buildHelpFile(a);
  std::map<int, std::string> file;
  ASSERT_TRUE(readHelpFile(std::string(bytes.begin(), bytes.end()), file));
  EXPECT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0], "One.\r\rTwo.\r");
}

TEST_F(HelpGen, TheManualHasTheAnchorsOfTheHelpMenu) {
  const std::string manual = readFile(kBuild + "/Vestamo-Design.html");
  for (const char *zId : {"command", "glossary", "procedures", "windows", "usinghelp"})
    EXPECT_NE(manual.find(std::string("id=\"") + zId + "\""), std::string::npos) << zId;
  EXPECT_NE(manual.find("<h4>Save As...</h4>"), std::string::npos);
  EXPECT_NE(manual.find("<h4>Import  -  DXF File...</h4>"), std::string::npos);
  /* Texts are escaped. */
  std::vector<helpgen::HelpText> a = parse("= default\nx\n= usinghelp\nx\n= glossary \"G\"\nA <b> & \"c\".\n");
  std::string error;
  ASSERT_TRUE(helpgen::resolveTopics(a, error)) << error;
  EXPECT_NE(helpgen::buildManual(a, "T").find("<p>A &lt;b&gt; &amp; &quot;c&quot;.</p>"), std::string::npos);
}

TEST_F(HelpGen, TheManualHoldsTheMarkerSectionAmongTheProcedures) {
  /* marker has no help file of its own: its menus and command lines are procedures of this
     manual, each under its heading between the procedures and the help on help. */
  const std::string manual = readFile(kBuild + "/Vestamo-Design.html");
  const size_t procedures = manual.find("id=\"procedures\""), end = manual.find("id=\"usinghelp\"");
  ASSERT_NE(procedures, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  size_t last = procedures;
  for (const char *zHeading : {"making a first marker", "the tool bar", "File menu", "Edit menu", "Marker menu", "Piece menu",
                               "View menu", "Output menu", "Automatic menu", "command lines"}) {
    const size_t at = manual.find(std::string("<h4>Marker: ") + zHeading + "</h4>");
    ASSERT_NE(at, std::string::npos) << zHeading;
    EXPECT_GT(at, last) << zHeading;
    EXPECT_LT(at, end) << zHeading;
    last = at;
  }
  EXPECT_NE(manual.find("<p>marker --check FILE.MRK prints"), std::string::npos);
}

TEST_F(HelpGen, TheHelpCursorComesFromTheResources) {
  CursHandle h = GetCursor(kHelpCursorId);
  ASSERT_NE(h, nullptr);
  InitCursor();
  showHelpCursor();
  EXPECT_EQ(std::memcmp(tbCurrentCursor(), *h, sizeof(Cursor)), 0);
  EXPECT_EQ((*h)->hotSpot.v, 1);
}

}  // namespace
