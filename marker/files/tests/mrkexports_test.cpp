/*
 * mrkexports_test.cpp: the marker's exports read back by readers of their own: the piece list
 * by a TSV splitter, the costing XML by xmllint and pugixml, the DB folder's transfer files
 * field by field (with a stub hand-over program that records how it was started), and the
 * section pictures by a BMP reader written here from the file format.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/prefs/prefpages.h"
#include "marker/files/cutlabels.h"
#include "marker/files/cutprefs.h"
#include "marker/files/mrkcostxml.h"
#include "marker/files/mrkdbfolder.h"
#include "marker/files/mrkpictures.h"
#include "marker/files/mrkpiecelist.h"
#include "marker/files/mrkremove.h"
#include "marker/files/plotsetup.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "mrkfixture.h"
#include "output/images/capture.h"
#include "services/prefs/newdocprefs.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "platform/winsvc/launcher.h"
#include "services/ui/alerts.h"
#include "services/ui/osdialogs.h"
#include "services/util/versioninfo.h"
#include "storage/commands/filedialogs.h"
#include "storage/database/dbhandover.h"
#include "storage/database/dbprefs.h"
#include "storage/database/dbtransferfile.h"
#include "storage/files/fileinfo.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF pairs and picture bytes as they are on disk, which the line-end and BMP
// checks depend on. A file that cannot be opened gives an empty string, not an error, so a missing
// export shows up as a failed comparison in the test that reads it.
std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
std::string source(const char *name) { return readFile(fs::path(VESTAMO_SOURCE_DIR) / "resources/marker" / name); }

// Empty fields are kept: n separators give n + 1 parts, and an empty text gives one empty part. So
// "Size\t" splits into "Size" and "", which is why a list line that ends in a tab has an empty
// last field in the expectations.
std::vector<std::string> split(const std::string &text, char sep) {
  std::vector<std::string> out;
  size_t a = 0;
  for (size_t c; (c = text.find(sep, a)) != std::string::npos; a = c + 1) out.push_back(text.substr(a, c - a));
  out.push_back(text.substr(a));
  return out;
}

/* The texts shown as internal messages since the log was cleared. */
std::vector<std::string> internalMessages() {
  std::vector<std::string> a;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec r;
    // The logged text is a Pascal string: its first byte is the length and the characters follow
    // it. The length is handed over explicitly because nothing here relies on a closing zero byte.
    if (alertLogGet(i, &r) && r.kind == kAlertLogInternal) a.emplace_back((const char *)r.text + 1, r.text[0]);
  }
  return a;
}

fs::path gFolder;
std::string gChosenName;   /* the save dialog's answer; empty: the proposed name */
int gDialogs = 0;
// Takes the place of the save dialog through gFileDialogProc. It counts the call, takes the
// proposed name unless gChosenName holds another, and fills the reply with that name in the test's
// folder, so an export runs through without a user.
int answerInFolder(short, ConstStringPtr proposed, FileReplyRec *reply, Boolean) {
  gDialogs++;
  const std::string name = gChosenName.empty() ? std::string((const char *)proposed + 1, proposed[0]) : gChosenName;
  return pathToFileReply((gFolder / name).c_str(), reply);
}

/* A marker of one garment (three pieces, three sizes), named Shirt.MRK in the test's folder,
   with placed rectangles. */
class MarkerExports : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    /* The names list of the start-up resources, without the splash picture beside it. */
    const std::string startup = source("startup.txt");
    // Cuts one resource out of the start-up text: from its heading to the first closing brace,
    // plus the one character after the brace. If the heading is missing the set-up stops here, as
    // the offset would be useless for the cut below.
    const size_t namesAt = startup.find("'STR#' 1003");
    ASSERT_NE(namesAt, std::string::npos);
    /* Without the alert templates messages are logged, not shown: showing one would leave the
       dialog's blocks behind for the tests that count allocations. */
    const std::string text = source("strings.txt") +
                             startup.substr(namesAt, startup.find('}', namesAt) + 2 - namesAt);
    useResources(text.c_str());
    // The process id and the test's name keep runs going on side by side out of each other's
    // folders. What an earlier run may have left under the same name is removed before the folder
    // is made.
    gFolder = fs::temp_directory_path() / ("vestamo-exports-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(gFolder);
    fs::create_directories(gFolder);
    keptMarker = gCurMarker;
    doc = newMarkerDoc();
    ASSERT_NE(doc, nullptr);
    gCurMarker = doc;
    (*(*doc)->params)->fabricWidth = 1500.0001;
    (*(*doc)->options)->fabricRect = MrkDRect{0, 0, 5000, 750};
    // The marker's file is recorded as a volume number, a directory number and a name, not as a
    // path. The export names (Shirt.TXT, Shirt Costing.xml) and the full path expected in the DB
    // files come from this record.
    int16_t vol = 0;
    int32_t dirID = 0;
    PathToDirID(gFolder.c_str(), &vol, &dirID);
    Str255 name;
    CopyCStringToPascal("Shirt.MRK", name);
    setFileInfoFolderFlags(&(*(*doc)->patDoc)->fileInfo, name, vol, dirID);
    garment = testGarment(doc, 3, 3, false, 0);
    const char *names[3] = {"FRONT", "BACK", "SLEEVE"};
    for (int p = 0; p < 3; p++) {
      PatRec **pat = (*garment)->piecePats[p];
      // The old name is released before the pointer is overwritten; otherwise its block would be
      // left with nothing pointing to it. The same pair of steps is used wherever a test renames
      // something.
      DisposePtr((Ptr)(*pat)->name);
      (*pat)->name = newCStrCopy(names[p]);
    }
    GarmentRec **gar = (*garment)->garmentRec;
    const char *sizes[3] = {"S", "M", "L"};
    for (int s = 0; s < 3; s++) {
      DisposePtr((Ptr)(*gar)->sizeNames[s]);
      (*gar)->sizeNames[s] = newCStrCopy(sizes[s]);
    }
    DisposePtr((Ptr)(*gar)->styleName);
    (*gar)->styleName = newCStrCopy("SHIRT");
    CopyCStringToPascal("SHIRT.GAR", (*gar)->fileInfo.name);
    // The quantities set below leave the middle size without an order on purpose: the costing XML
    // gives it no line, while the DB line must still carry its 0 between the 2 and the 5.
    for (int s = 0; s < kMrkMaxSizes; s++) (*garment)->firstBundle[s] = 0;
    (*garment)->sizeQty[0] = 2;
    (*garment)->sizeQty[1] = 0;
    (*garment)->sizeQty[2] = 5;
    keptDialog = gFileDialogProc;
    gFileDialogProc = answerInFolder;
    gChosenName.clear();
    gDialogs = 0;
    resetCutPrefs();
    // Cleared as the last step, because tests compare the whole list of messages or their number;
    // anything logged during the set-up would be counted with them.
    alertLogClear();
  }
  // The kept marker becomes current again before the test's document is disposed of, so gCurMarker
  // does not point at a freed document. The folder goes after that, and the base class's part runs
  // last, in the reverse order of SetUp.
  void TearDown() override {
    gFileDialogProc = keptDialog;
    gCurMarker = keptMarker;
    disposeMarkerDoc(doc);
    resetCutPrefs();
    fs::remove_all(gFolder);
    UiTest::TearDown();
  }
  /* A placed rectangle w by h of piece p in size s at (x, y), with its bundle. */
  PatInstance **place(int p, int s, double x, double y, int32_t bundle, double w = 40, double h = 30) {
    // The outline is a rectangle with its own origin at 0, 0; where it lies on the fabric is held
    // in the instance. Its box is computed from the polygon, and the outline is also linked into
    // the document's outline list.
    PieceOutlineRec **o = newEmptyPieceOutline();
    (*o)->main = testPoly(0, 0, w, h, 0);
    polyBounds((*o)->main, &(*o)->box[0], &(*o)->box[1], &(*o)->box[2], &(*o)->box[3]);
    MrkListNode **on = newMrkListNode((Handle)o);
    (*on)->next = (*doc)->outlines;
    (*doc)->outlines = on;
    // The number is raised within this call, so the first piece passes 1 here while its instance
    // gets id 2 below. Instance ids within a test therefore differ from one another.
    MPieceRec **e = testEntry(doc, garment, p, s, nextId++, o, nullptr, nullptr);
    // The block starts zeroed, so fields not set below, such as the flags, begin at 0 and the
    // piece counts as visible until a test sets kInstHidden.
    PatInstance **inst = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
    (*inst)->entry = e;
    (*inst)->outline = o;
    (*inst)->position = DPoint{x, y};
    (*inst)->left = (int32_t)x;
    (*inst)->right = (int32_t)(x + w);
    (*inst)->top = (int32_t)y;
    (*inst)->bottom = (int32_t)(y + h);
    (*inst)->bundle = bundle;
    (*inst)->id = nextId;
    (*doc)->instanceCount++;
    MrkListNode **n = newMrkListNode((Handle)inst);
    // Walks the links themselves, not the nodes, so an empty list needs no case of its own: the
    // first link is then the head. The node is put at the end without sorting, so callers must
    // place pieces from left to right to keep listByLeft in order.
    MrkListNode ***tail = &(*doc)->listByLeft;
    while (*tail) tail = &(**tail)->next;
    *tail = n;
    return inst;
  }
  // Names are sorted because a directory is read in no fixed order. Subfolders such as DB and bin
  // are passed over, so a test can compare the result with the list of exports it expects.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (auto &e : fs::directory_iterator(gFolder))
      if (e.is_regular_file()) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  MrkDoc **doc = nullptr, **keptMarker = nullptr;
  MGarmentRec **garment = nullptr;
  FileDialogProcPtr keptDialog = nullptr;
  int nextId = 1;
};

/* ---------------------------------------------------------------- the piece list */

TEST_F(MarkerExports, PieceListColumnsMatchTheirTitlesAndBundlesMatchTheCutLabels) {
  (*(*doc)->params)->fabricLayout = kFabricTubular;
  DisposePtr((Ptr)(*(*doc)->params)->markerCode);
  (*(*doc)->params)->markerCode = newCStrCopy("MK\t7");   /* a tab in a name shifts no column */
  PatInstance **pieces[6];
  // Pieces run FRONT, BACK, SLEEVE while sizes alternate between S and L. For k = 4 that is BACK
  // in size S with bundle 4, so its line reads 5, MK 7, BACK, S <3>, SHIRT, then the empty field
  // after the last tab.
  for (int k = 0; k < 6; k++) pieces[k] = place(k % 3, k % 2 ? 2 : 0, 50.0 * k, 0, k);
  PatInstance **hidden = place(1, 0, 400, 0, 2);
  (*hidden)->flags |= kInstHidden;
  // Six switches give five titles: size and bundle share one column, headed Size, when both are
  // on.
  gLabelNumber = gLabelMarkerCode = gLabelPieceName = gLabelSize = gLabelBundle = gLabelModelName = 1;
  ASSERT_EQ(exportPieceList(), 1);
  ASSERT_EQ(files(), std::vector<std::string>{"Shirt.TXT"});
  const std::string text = readFile(gFolder / "Shirt.TXT");
  ASSERT_EQ(text.back(), '\n');
  // The last line feed is taken off before splitting; with it the split would give an empty eighth
  // line and the count below would be wrong.
  std::vector<std::string> lines = split(text.substr(0, text.size() - 1), '\n');
  ASSERT_EQ(lines.size(), 7u) << "a header and one line per visible piece:\n" << text;
  const std::vector<std::string> titles = split(lines[0], '\t');
  EXPECT_EQ(titles, (std::vector<std::string>{"Count", "MarkerCode", "PatName", "Size", "Garment", ""}));
  for (int k = 0; k < 6; k++) {
    const std::vector<std::string> f = split(lines[k + 1], '\t');
    ASSERT_EQ(f.size(), titles.size()) << lines[k + 1];
    Str255 bundle;
    // The expected bundle comes from the label code itself, which ties the list to the labels. The
    // number is then checked on its own against k / 2 + 1, so the test would also fail if both
    // agreed on a wrong text.
    pieceBundleText(pieces[k], bundle);
    const std::string label((const char *)bundle + 1, bundle[0]);
    EXPECT_EQ(f[0], std::to_string(k + 1));
    EXPECT_EQ(f[1], "MK 7");
    EXPECT_EQ(f[2], k % 3 == 0 ? "FRONT" : k % 3 == 1 ? "BACK" : "SLEEVE");
    /* The plot shows size names by default: a space before the bundle. Folded fabric halves
       the bundle numbers: 0 to 5 become 1, 1, 2, 2, 3, 3. */
    EXPECT_EQ(f[3], std::string(k % 2 ? "L" : "S") + " <" + label + ">");
    EXPECT_EQ(label, std::to_string(k / 2 + 1));
    EXPECT_EQ(f[4], "SHIRT");
  }
}

TEST_F(MarkerExports, PieceListFieldsFollowTheLabelSettings) {
  // Bundle -1 must come out as <-1>, while bundle 3 reads <4>, counted from one and not halved as
  // in the tubular case. With the size switched off the bundle has a column of its own, and the
  // space before it stays.
  place(0, 0, 0, 0, -1);
  place(1, 0, 50, 0, 3);
  const struct Case {
    uint8_t number, code, name, size, bundle, model;
    const char *header, *first, *second;
  } cases[] = {
      {0, 0, 0, 1, 0, 0, "Size\t\n", "S\t\n", "S\t\n"},
      {1, 0, 0, 0, 1, 0, "Count\tBundle\t\n", "1\t <-1>\t\n", "2\t <4>\t\n"},
      {0, 0, 1, 0, 0, 1, "PatName\tGarment\t\n", "FRONT\tSHIRT\t\n", "BACK\tSHIRT\t\n"},
  };
  // Each case sets all six switches, since they are globals and would otherwise carry over from
  // the case before. The export goes to the same Shirt.TXT every time, so comparing the whole file
  // also shows that nothing of the previous content remains.
  for (const Case &c : cases) {
    gLabelNumber = c.number, gLabelMarkerCode = c.code, gLabelPieceName = c.name;
    gLabelSize = c.size, gLabelBundle = c.bundle, gLabelModelName = c.model;
    ASSERT_EQ(exportPieceList(), 1);
    EXPECT_EQ(readFile(gFolder / "Shirt.TXT"), std::string(c.header) + c.first + c.second) << c.header;
  }
  // The switches of the last case still hold, so the same two lines are expected, without PatName
  // and Garment above them. The global is set back to 1 at the end of the test.
  gPieceListHeader = 0;
  ASSERT_EQ(exportPieceList(), 1);
  EXPECT_EQ(readFile(gFolder / "Shirt.TXT"), "FRONT\tSHIRT\t\nBACK\tSHIRT\t\n") << "no header line";
  gPieceListHeader = 1;
}

TEST_F(MarkerExports, CancellingThePieceListWritesNothing) {
  place(0, 0, 0, 0, 0);
  // A dialog that returns 0 and leaves the reply untouched stands for Cancel. TearDown puts the
  // original procedure back, so nothing needs undoing here.
  gFileDialogProc = [](short, ConstStringPtr, FileReplyRec *, Boolean) { return 0; };
  EXPECT_EQ(exportPieceList(), 0);
  EXPECT_TRUE(files().empty());
}

/* ---------------------------------------------------------------- the costing XML */

bool xmllintAccepts(const fs::path &path, std::string *why) {
  // The checker's output goes into the test's folder, where files() would list it. Tests therefore
  // compare the list of exports before they call this.
  const std::string out = (gFolder / "xmllint.txt").string();
  // The quotes are needed because the export's name contains a space. Error output is joined to
  // the normal output, so the reason for a refusal reaches the caller; a missing xmllint also ends
  // in a non-zero status and counts as not accepted.
  const int rc = std::system(("xmllint --noout '" + path.string() + "' > '" + out + "' 2>&1").c_str());
  *why = readFile(out);
  return rc == 0;
}

class CostingXml : public MarkerExports {
 protected:
  void SetUp() override {
    MarkerExports::SetUp();
    // Two pieces 200 long lie end to end from 0 to 400, which matches the marker length set below.
    // They belong to sizes S and L, the two that have orders.
    place(0, 0, 0, 0, 0, 200, 300);
    place(1, 2, 200, 0, 0, 200, 300);
    (*(*doc)->options)->markerLength = 400;
    GarmentRec **gar = (*garment)->garmentRec;
    // The names get the characters XML treats specially. The size name is written as an attribute,
    // where a bare double quote would end the value early; the fabric name is written as element
    // text, where & and < are the ones that break the file.
    DisposePtr((Ptr)(*gar)->sizeNames[0]);
    (*gar)->sizeNames[0] = newCStrCopy("S&<\"small\">");
    DisposePtr((Ptr)(*(*doc)->params)->fabricName);
    (*(*doc)->params)->fabricName = newCStrCopy("Denim & <Twill> \"A\"");
    DisposePtr((Ptr)(*(*doc)->params)->markerCode);
    (*(*doc)->params)->markerCode = newCStrCopy("M'1");
  }
  // The caller owns the document because the returned node refers into it and is of no use once it
  // is gone. If loading fails the node is empty and lookups on it give empty texts, so the checks
  // that follow fail without a crash. The file name is fixed, so a test that renames the marker
  // must load the file itself.
  pugi::xml_node root(pugi::xml_document &xml) {
    const pugi::xml_parse_result r = xml.load_file((gFolder / "Shirt Costing.xml").c_str());
    EXPECT_TRUE(r) << r.description();
    return xml.child("MarkerCostingData");
  }
};

TEST_F(CostingXml, TheFileIsWellFormedWhateverTheNamesHold) {
  (*doc)->costing.costByLength = 0;
  (*doc)->costing.metric = 1;
  ASSERT_EQ(exportMarkerCostingXml(), 1);
  ASSERT_EQ(files(), std::vector<std::string>{"Shirt Costing.xml"});
  const std::string text = readFile(gFolder / "Shirt Costing.xml");
  // Searching backwards from position 0 can match at the very start alone, so this compares the
  // opening of the file byte for byte, with its tabs and CR LF pairs.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MarkerCostingData Units = \"Metric\" Type = \"Weight\">\r\n\t<MarkerId>\r\n\t\t<MarkerFileName>Shirt.MRK</MarkerFileName>\r\n", 0), 0u) << text;
  std::string why;
  EXPECT_TRUE(xmllintAccepts(gFolder / "Shirt Costing.xml", &why)) << why << text;
  pugi::xml_document xml;
  pugi::xml_node r = root(xml);
  EXPECT_STREQ(r.child("MarkerId").child_value("FarbicType"), "Denim & <Twill> \"A\"");
  EXPECT_STREQ(r.child("MarkerId").child_value("MarkerCode"), "M'1");
  EXPECT_STREQ(r.child("MarkerId").child_value("FabricPresentation"), "Open");
  pugi::xml_node model = r.child("CostPerModel");
  EXPECT_STREQ(model.child_value("GarmentCode"), "SHIRT");
  std::vector<std::pair<std::string, std::string>> qty;
  for (pugi::xml_node q : model.children("QtyPerSize"))
    qty.emplace_back(q.attribute("SizeName").value(), q.attribute("Qty").value());
  EXPECT_EQ(qty, (std::vector<std::pair<std::string, std::string>>{{"S&<\"small\">", "2"}, {"L", "5"}}))
      << "sizes not ordered get no line";
  EXPECT_STREQ(model.child_value("PercentOfUsedFabric"), "100.00") << "one model";
  EXPECT_TRUE(model.child("FabricWeight"));
  EXPECT_TRUE(r.child("FabricOrder").child("DyeingWaste"));
  EXPECT_TRUE(r.child("FabricOrder").child("GreigeFabricRequired"));
  EXPECT_STREQ(r.child("MarkerInfo").child_value("NumberOfModels"), "1");
  // A line feed followed at once by a carriage return would mean an empty line or a pair in the
  // wrong order.
  EXPECT_EQ(text.find("\n\r"), std::string::npos);
  for (const std::string &line : split(text.substr(0, text.size() - 1), '\n'))
    EXPECT_EQ(line.back(), '\r') << "every line ends in CR LF: " << line;
}

/* A metric marker whose costing record still says imperial (it is brought up to date only
   when the cost dialog is filled) writes metric figures, as the dialog shows them. */
TEST_F(CostingXml, TheUnitsAreTheMarkersAsTheDialogShowsThem) {
  (*doc)->costing.costByLength = 1;
  (*doc)->costing.metric = 0;
  (*(*doc)->patDoc)->units = kUnitsMetric;
  ASSERT_EQ(exportMarkerCostingXml(), 1);
  pugi::xml_document xml;
  pugi::xml_node r = root(xml);
  EXPECT_STREQ(r.attribute("Units").value(), "Metric");
  // Two scales meet here. The marker length has 5 units to the centimetre, so 400 gives 80.00; the
  // fabric width has 10 to the centimetre, so 1500.0001 gives 150.00 after rounding.
  EXPECT_STREQ(r.child("MarkerInfo").child_value("MarkerLength"), "80.00") << "centimetres";
  EXPECT_STREQ(r.child("MarkerInfo").child_value("MarkerWidth"), "150.00");
}

/* Names beyond ASCII: the program's texts and the marker's file name (UTF-8 as the file system
   gives it) read back through the parser as the declared UTF-8. */
TEST_F(CostingXml, NamesBeyondAsciiReadBackAsUtf8) {
  GarmentRec **gar = (*garment)->garmentRec;
  // The literal is split before the e because e is a hex digit: written together, the escape would
  // take it in and give a different character. The program's texts use one byte per character, so
  // 9A must become C3 B6 and A7 must become C3 9F in the file.
  DisposePtr((Ptr)(*gar)->sizeNames[0]);
  (*gar)->sizeNames[0] = newCStrCopy("Gr\x9A\xA7" "e");
  DisposePtr((Ptr)(*(*doc)->params)->fabricName);
  (*(*doc)->params)->fabricName = newCStrCopy("\x80\x85\x86\x8A\x9A\x9F\xA7\x8E\x8F\x8D");
  // The file name is UTF-8 already and has to pass through unchanged. Converting it like the other
  // texts would encode it twice.
  CopyCStringToPascal("Hemd-M\xC3\xBC\xC3\x9Fig.MRK", (*(*doc)->patDoc)->fileInfo.name);
  ASSERT_EQ(exportMarkerCostingXml(), 1);
  ASSERT_EQ(files(), std::vector<std::string>{"Hemd-M\xC3\xBC\xC3\x9Fig Costing.xml"});
  const fs::path path = gFolder / "Hemd-M\xC3\xBC\xC3\x9Fig Costing.xml";
  std::string why;
  EXPECT_TRUE(xmllintAccepts(path, &why)) << why;
  EXPECT_EQ(readFile(path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  pugi::xml_document xml;
  // The encoding is forced rather than detected, so the bytes are judged as the UTF-8 that the
  // declaration promises.
  ASSERT_TRUE(xml.load_file(path.c_str(), pugi::parse_default, pugi::encoding_utf8));
  pugi::xml_node r = xml.child("MarkerCostingData");
  EXPECT_STREQ(r.child("MarkerId").child_value("MarkerFileName"), "Hemd-M\xC3\xBC\xC3\x9Fig.MRK");
  EXPECT_STREQ(r.child("MarkerId").child_value("FarbicType"),
               "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xA7");
  EXPECT_STREQ(r.child("CostPerModel").child("QtyPerSize").attribute("SizeName").value(),
               "Gr\xC3\xB6\xC3\x9F" "e");
}

TEST_F(CostingXml, ByLengthAndImperialChangeTheFiguresNotTheShape) {
  (*doc)->costing.costByLength = 1;
  (*doc)->costing.metric = 1;
  (*(*doc)->patDoc)->units = kUnitsImperial;  /* the marker shows inches */
  // The costing record says metric and the marker says imperial, the opposite of the previous
  // disagreement. The marker's units must win here too.
  ASSERT_EQ(exportMarkerCostingXml(), 1);
  pugi::xml_document xml;
  pugi::xml_node r = root(xml);
  EXPECT_STREQ(r.attribute("Units").value(), "Inches");
  EXPECT_STREQ(r.attribute("Type").value(), "Length");
  EXPECT_FALSE(r.child("CostPerModel").child("FabricWeight"));
  EXPECT_FALSE(r.child("FabricOrder").child("DyeingWaste"));
  EXPECT_FALSE(r.child("FabricOrder").child("GreigeFabricRequired"));
  const std::string finished = r.child("FabricOrder").child_value("FinishedFabricRequired");
  // The distance from the point to the end counts the point itself, so 5 stands for four decimals.
  EXPECT_EQ(finished.size() - finished.find('.'), 5u) << "four decimals by length: " << finished;
  /* 400 units = 80 cm of marker: 80 / 2.54 / 12 feet; the 150 cm fabric in inches. */
  EXPECT_STREQ(r.child("MarkerInfo").child_value("MarkerLength"), "2.62");
  // 150 / 2.54 is 59.055, which rounds to 59.06. The length above is 31.496 inches, or 2.6247
  // feet, shown as 2.62.
  EXPECT_STREQ(r.child("MarkerInfo").child_value("MarkerWidth"), "59.06");
}

TEST_F(CostingXml, EachModelKeepsItsOwnGarmentAfterTheFirstIsRemoved) {
  MGarmentRec **second = testGarment(doc, 2, 2, false, 1);
  GarmentRec **gar2 = (*second)->garmentRec;
  DisposePtr((Ptr)(*gar2)->styleName);
  (*gar2)->styleName = newCStrCopy("TROUSER");
  MGarmentRec **third = testGarment(doc, 2, 2, false, 2);
  GarmentRec **gar3 = (*third)->garmentRec;
  DisposePtr((Ptr)(*gar3)->styleName);
  (*gar3)->styleName = newCStrCopy("COAT");
  /* The first garment goes; the running indices of the others stay 1 and 2. */
  ASSERT_NE((*second)->index, 0);
  (*doc)->garments = second;
  (*doc)->garmentCount--;
  (*garment)->next = nullptr;
  // The entries made for the first garment are pointed at the second, so that nothing in the
  // document refers to the garment just unlinked. That garment is not freed; it is linked in again
  // at the end, so TearDown finds all three.
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) (*e)->garment = second;
  // The two garments left stand at list positions 0 and 1 but carry the indices 1 and 2. An export
  // that mixed up the two numberings would skip TROUSER or write a wrong code.
  ASSERT_EQ(exportMarkerCostingXml(), 1);
  pugi::xml_document xml;
  std::vector<std::string> codes;
  for (pugi::xml_node m : root(xml).children("CostPerModel")) codes.push_back(m.child_value("GarmentCode"));
  EXPECT_EQ(codes, (std::vector<std::string>{"TROUSER", "COAT"}));
  (*doc)->garments = garment;
  (*garment)->next = second;
  (*doc)->garmentCount++;
}

/* ---------------------------------------------------------------- the DB folder */

uint32_t gPollStart = 0;
// Empty means that there is nothing to take away. The clock step clears it after the removal, so
// the file is removed once.
fs::path gRemoveAfterOneSecond;
// Called between polls while the transfer waits for an old file to go. Moving the test clock on by
// hand lets the waiting time pass without real delay. With gPollStart set just before an export,
// the first step already makes the difference 1 and removes the file.
void stepTestClock(void) {
  tbAdvanceTestClock(1);
  if (!gRemoveAfterOneSecond.empty() && tbTestClockOffset() - gPollStart >= 1) {
    fs::remove(gRemoveAfterOneSecond);
    gRemoveAfterOneSecond.clear();
  }
}

class DbFolder : public MarkerExports {
 protected:
  void SetUp() override {
    MarkerExports::SetUp();
    place(0, 0, 0, 0, 0, 200, 300);
    (*(*doc)->options)->markerLength = 500;
    db = gFolder / "DB";
    fs::create_directories(db);
    CopyCStringToPascal(db.c_str(), gDbFolderPath);
    gDbRootPath[0] = 0;
    keptSettings = gDbInstallSettingsPath;
    // The file is named here but not created. Until installStub writes it there is no hand-over
    // program, which is the state one of the tests needs.
    settings = (gFolder / "install.ini").string();
    // The global keeps a pointer into this string, so the member must not be changed or destroyed
    // before TearDown puts the old pointer back.
    gDbInstallSettingsPath = settings.c_str();
    keptStep = gTransferPollStep;
    gTransferPollStep = stepTestClock;
    gPollStart = tbTestClockOffset();
  }
  void TearDown() override {
    // The hand-over program may still be running and writes its record into the DB folder. It must
    // have ended before the base class deletes that folder.
    launchWaitForChildren();
    gTransferPollStep = keptStep;
    gRemoveAfterOneSecond.clear();
    gDbInstallSettingsPath = keptSettings;
    gDbFolderPath[0] = gDbRootPath[0] = 0;
    freeTransferText();
    MarkerExports::TearDown();
  }
  /* The stub hand-over program of the storage tests, where only its owner can change it. */
  std::string installStub() {
    const fs::path bin = gFolder / "bin";
    fs::create_directories(bin);
    chmod(bin.c_str(), 0700);
    const std::string stub = (bin / "handover").string();
    // The stream is a temporary and closes at the end of the statement, so the script is complete
    // on disk before its mode is set and before it can be started.
    std::ofstream(stub) << readFile(fs::path(VESTAMO_SOURCE_DIR) / "storage/database/tests/handoverstub.sh");
    chmod(stub.c_str(), 0700);
    std::ofstream(settings) << "[Database]\nMarkerHandOver=" << stub << "\n";
    chmod(settings.c_str(), 0600);
    return stub;
  }
  fs::path db;
  std::string settings;
  const char *keptSettings = nullptr;
  void (*keptStep)(void) = nullptr;
};

TEST_F(DbFolder, TheFilesCarryTheirFieldsAndTheHandOverRunsInTheFolder) {
  const std::string stub = installStub();
  DisposePtr((Ptr)(*(*doc)->params)->fabricName);
  (*(*doc)->params)->fabricName = newCStrCopy("Denim");
  EXPECT_EQ(exportMarkerDbFolder(), 0) << "0: written and handed over";
  // The record checked at the end is written by the started program, not by the export, so the
  // test waits for it to finish.
  launchWaitForChildren();
  const std::vector<std::string> f = split(readFile(db / "MarkerData.txt"), '\t');
  ASSERT_EQ(f.size(), 17u);
  const std::string full = (gFolder / "Shirt.MRK").string();
  /* Three sizes ordered 2, 0 and 5, then seven zeros; the marker lies outside any DB root. */
  const std::vector<std::string> expected = {"150.00", "100.00", "", "Open", "2", "0", "5", "0", "0",
                                             "0", "0", "0", "0", "0", full, "1\n"};
  // The expected list begins at the second field, hence k - 1. Field 4, the waste, is left out and
  // checked just for its decimal point. The length of 500 units gives the 100.00 in third place.
  for (size_t k = 1; k < f.size(); k++) {
    if (k == 3) continue;
    EXPECT_EQ(f[k], expected[k - 1]) << "field " << k + 1;
  }
  EXPECT_EQ(f[0], "Denim");
  EXPECT_NE(f[3].find('.'), std::string::npos) << "the waste, two decimals: " << f[3];
  const std::vector<std::string> s = split(readFile(db / "mSearch.txt"), '\t');
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], "SHIRT");
  EXPECT_EQ(s[1].back(), '\n');
  EXPECT_NE(s[1].find("Shirt.MRK"), std::string::npos) << s[1];
  EXPECT_EQ(readFile(db / "handover-record.txt"), stub + "\n" + db.string() + "\n")
      << "the program alone, in the DB folder";
}

TEST_F(DbFolder, AMarkerUnderTheDbRootLosesTheRootAndEndsWithZero) {
  installStub();
  // The root ends in a slash, so taking it off leaves Shirt.MRK and not /Shirt.MRK. The last field
  // changes from 1 to 0 with it.
  CopyCStringToPascal((gFolder.string() + "/").c_str(), gDbRootPath);
  ASSERT_EQ(exportMarkerDbFolder(), 0);
  // No wait is needed here: the export writes both files before it starts the program, and
  // TearDown waits for the program.
  const std::vector<std::string> f = split(readFile(db / "MarkerData.txt"), '\t');
  ASSERT_EQ(f.size(), 17u);
  EXPECT_EQ(f[15], "Shirt.MRK");
  EXPECT_EQ(f[16], "0\n");
  const std::vector<std::string> s = split(readFile(db / "mSearch.txt"), '\t');
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1], "Shirt.MRK\n");
}

TEST_F(DbFolder, ALeftoverFileOrAnUnbuildableLineWritesNothing) {
  installStub();
  std::ofstream(db / "MarkerData.txt") << "older";
  // The old file stays, so the polling moves the test clock on until the transfer gives up. The
  // older text must survive, and the second file must not appear without the first.
  EXPECT_EQ(exportMarkerDbFolder(), 1);
  EXPECT_EQ(internalMessages(), std::vector<std::string>{" File exists, it must be deleted"});
  EXPECT_EQ(readFile(db / "MarkerData.txt"), "older");
  EXPECT_FALSE(fs::exists(db / "mSearch.txt"));
  /* Taken away after one second: the transfer goes on. */
  gPollStart = tbTestClockOffset();
  gRemoveAfterOneSecond = db / "MarkerData.txt";
  EXPECT_EQ(exportMarkerDbFolder(), 0);
  EXPECT_TRUE(fs::exists(db / "mSearch.txt"));
  // The wait comes before the clearing: a program still running could write its record afterwards,
  // and the folder would not be empty at the last check.
  launchWaitForChildren();
  for (const char *n : {"MarkerData.txt", "mSearch.txt", "handover-record.txt"}) fs::remove(db / n);
  /* A fabric name with a line break cannot be carried: nothing is written or started. */
  alertLogClear();
  DisposePtr((Ptr)(*(*doc)->params)->fabricName);
  (*(*doc)->params)->fabricName = newCStrCopy("Denim\nRow");
  EXPECT_EQ(exportMarkerDbFolder(), 1);
  /* Without a garment the search line cannot be built: the same. */
  DisposePtr((Ptr)(*(*doc)->params)->fabricName);
  (*(*doc)->params)->fabricName = newCStrCopy("Denim");
  // The list is only lifted out and put back before the test ends, so that TearDown disposes of
  // the garment together with the document.
  MGarmentRec **g = (*doc)->garments;
  (*doc)->garments = nullptr;
  EXPECT_EQ(exportMarkerDbFolder(), 1);
  (*doc)->garments = g;
  EXPECT_TRUE(fs::is_empty(db)) << "no file written, no hand-over started";
}

TEST_F(DbFolder, WithoutAFolderOrAHandOverTheUserIsTold) {
  gDbFolderPath[0] = 0;
  EXPECT_EQ(exportMarkerDbFolder(), 1);
  EXPECT_EQ(internalMessages(), std::vector<std::string>{"DB Folder location is not set; See Preferences"});
  CopyCStringToPascal(db.c_str(), gDbFolderPath);
  // The folder is valid now, but no settings file exists. The result is 1 although both files were
  // written, because the hand-over comes after the writing.
  EXPECT_EQ(exportMarkerDbFolder(), 1) << "no hand-over program is set";
  EXPECT_TRUE(fs::exists(db / "MarkerData.txt")) << "the files stay written";
  EXPECT_TRUE(fs::exists(db / "mSearch.txt"));
}

/* ---------------------------------------------------------------- the section pictures */

struct Bmp {
  // Starts as not valid: readBmp returns it like this when the header is wrong, and sets ok after
  // the sizes have been compared.
  bool ok = false;
  int32_t width = 0, height = 0, bits = 0, xPerMetre = 0, yPerMetre = 0;
  uint32_t fileSize = 0, offset = 0;
  bool opaque = true;
};
// Each byte passes through uint8_t first, because char may be signed and a byte above 127 would
// then spill ones into the higher bits. The caller must make sure that four bytes exist at this
// position.
uint32_t le32(const std::string &b, size_t at) {
  return (uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 | (uint32_t)(uint8_t)b[at + 2] << 16 |
         (uint32_t)(uint8_t)b[at + 3] << 24;
}
Bmp readBmp(const std::string &b) {
  Bmp r;
  // The size test stands first because the others index into the data. A 14-byte file header and a
  // 40-byte information header put the pixels at 54.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || le32(b, 14) != 40) return r;
  r.fileSize = le32(b, 2);
  r.offset = le32(b, 10);
  r.width = (int32_t)le32(b, 18);
  r.height = (int32_t)le32(b, 22);
  r.bits = (int32_t)((uint8_t)b[28] | (uint8_t)b[29] << 8);
  r.xPerMetre = (int32_t)le32(b, 38);
  r.yPerMetre = (int32_t)le32(b, 42);
  // Pixels of four bytes need no padding at the end of a row, so the size follows directly: 4 by 3
  // pixels give 54 + 48 = 102 bytes. The depth is reported to the caller in bits and not judged
  // here.
  r.ok = r.fileSize == b.size() && r.offset == 54 && le32(b, 30) == 0 &&
         b.size() == 54 + (size_t)r.width * r.height * 4;
  // 57 is the fourth byte of the first pixel, its alpha value; steps of 4 visit the same byte of
  // the pixels after it. One value other than 255 makes the picture count as not opaque.
  for (size_t k = 57; r.ok && k < b.size(); k += 4) r.opaque = r.opaque && (uint8_t)b[k] == 255;
  return r;
}

TEST(SectionPictures, NamesTakeTheNumberBeforeTheirExtension) {
  const struct {
    const char *chosen, *first, *third;
  } cases[] = {{"Cut.jpg", "Cut (1).jpg", "Cut (3).jpg"},
               {"Cut.BMP", "Cut (1).BMP", "Cut (3).BMP"},
               {"Name", "Name (1).bmp", "Name (3).bmp"},
               {".jpg", ".jpg (1).bmp", ".jpg (3).bmp"},
               {"plan.txt", "plan.txt (1).bmp", "plan.txt (3).bmp"}};
  // A known picture extension keeps its spelling and the number goes before it. A name without
  // one, with another one such as .txt, or made of nothing but .jpg is kept whole and gets .bmp
  // after the number.
  for (const auto &c : cases) {
    Str255 chosen, out;
    CopyCStringToPascal(c.chosen, chosen);
    sectionPictureName(chosen, 1, out);
    EXPECT_EQ(std::string((const char *)out + 1, out[0]), c.first);
    sectionPictureName(chosen, 3, out);
    EXPECT_EQ(std::string((const char *)out + 1, out[0]), c.third);
  }
}

TEST(SectionPictures, CroppingCutsToTheBitmapAndRefusesOtherDepths) {
  Ptr dib = newDIB(10, 4, 32);
  ASSERT_NE(dib, nullptr);
  // Each pixel carries its own column and row, so the result shows where it was cut from. The
  // fourth byte is 0 here, so an opaque result proves that the cropping fills it in.
  for (int32_t r = 0; r < 4; r++)
    for (int32_t c = 0; c < 10; c++) {
      uint8_t *p = dibRow(dib, r) + c * 4;
      p[0] = (uint8_t)c, p[1] = (uint8_t)r, p[2] = 7, p[3] = 0;
    }
  int32_t size = 0;
  // Asks for 8 by 9 pixels from column 6, row 1 of a 10 by 4 bitmap. What exists there is 10 - 6 =
  // 4 columns and 4 - 1 = 3 rows.
  Ptr bmp = cropDibToBmp(dib, &size, 6, 1, 8, 9, 500);
  ASSERT_NE(bmp, nullptr);
  const std::string b(bmp, (size_t)size);
  const Bmp r = readBmp(b);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.width, 4) << "cut at the bitmap's right edge";
  EXPECT_EQ(r.height, 3) << "and at its top";
  EXPECT_EQ(r.xPerMetre, 500);
  EXPECT_TRUE(r.opaque);
  EXPECT_EQ((uint8_t)b[54], 6) << "the first pixel is column 6";
  EXPECT_EQ((uint8_t)b[55], 1) << "of row 1";
  DisposePtr(bmp);
  DisposePtr(dib);
  Ptr shallow = newDIB(10, 4, 24);
  EXPECT_EQ(cropDibToBmp(shallow, &size, 0, 0, 10, 4, 500), nullptr);
  DisposePtr(shallow);
}

TEST_F(MarkerExports, ANineMetreMarkerGivesThreeSectionFiles) {
  place(0, 0, 0, 0, 0, 400, 300);
  place(1, 0, 4300, 100, 0, 200, 300);
  (*(*doc)->options)->markerLength = 4500;   /* 900 cm */
  (*(*doc)->options)->fabricRect = MrkDRect{0, 0, 5000, 100};
  gPictureUseFile = 0;
  gPictureValue1 = gPictureValue2 = 100.0;
  for (const uint8_t high : {0, 1}) {
    gSectionPictureHighRes = high;
    // An empty choice accepts the proposed name, so the first round also checks the default. The
    // folder is emptied for each round because the file list is compared as a whole.
    gChosenName = high ? "Cut.jpg" : "";
    fs::remove_all(gFolder);
    fs::create_directories(gFolder);
    gDialogs = 0;
    ASSERT_EQ(exportMarkerPictureSections(doc), 1);
    EXPECT_EQ(gDialogs, 1) << "one dialog for the whole row";
    const std::vector<std::string> expected =
        high ? std::vector<std::string>{"Cut (1).jpg", "Cut (2).jpg", "Cut (3).jpg"}
             : std::vector<std::string>{"Shirt (1).bmp", "Shirt (2).bmp", "Shirt (3).bmp"};
    ASSERT_EQ(files(), expected) << "900 cm is below 3 x 400: the third section is the last";
    for (const std::string &name : expected) {
      // The files named .jpg are read as BMP as well: the chosen extension changes the name, not
      // the format.
      const Bmp b = readBmp(readFile(gFolder / name));
      EXPECT_TRUE(b.ok) << name;
      EXPECT_EQ(b.bits, 32);
      // A section covers 4 metres, which at 500 pixels a metre is 2000 pixels and at 1000 is 4000.
      // The last section has just 1 metre of marker left but keeps the full width.
      EXPECT_EQ(b.width, high ? 4000 : 2000) << name;
      EXPECT_EQ(b.xPerMetre, high ? 1000 : 500);
      EXPECT_EQ(b.yPerMetre, high ? 1000 : 500);
      EXPECT_TRUE(b.opaque);
    }
  }
  gSectionPictureHighRes = 0;
}

// A section picture that cannot be written whole (here its close fails, as on a full disk)
// leaves the picture of that name as it was and nothing beside it; the export stops there and
// says so once.
TEST_F(MarkerExports, AFailedSectionPictureLeavesTheOldPictureAsItWas) {
  place(0, 0, 0, 0, 0, 400, 300);
  (*(*doc)->options)->markerLength = 4500;   /* 900 cm: three sections */
  (*(*doc)->options)->fabricRect = MrkDRect{0, 0, 5000, 100};
  gPictureUseFile = 0;
  gPictureValue1 = gPictureValue2 = 100.0;
  gSectionPictureHighRes = 0;
  // The old content is no picture at all, so even a partly written new one could not be mistaken
  // for it.
  std::ofstream(gFolder / "Shirt (1).bmp") << "the old picture";
  tbFileFailAfter(tbFileOpClose, 1, ioErr, 0);
  EXPECT_EQ(exportMarkerPictureSections(doc), 0);
  // Switched off right after the export, so that the set failure does not reach a later close.
  tbFileFailAfter(tbFileOpClose, 0, noErr, 0);
  // Compared inside EXPECT_TRUE so that a mismatch does not print a whole picture into the test's
  // output.
  EXPECT_TRUE(readFile(gFolder / "Shirt (1).bmp") == "the old picture");
  std::vector<std::string> left;
  for (auto &e : fs::directory_iterator(gFolder)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"Shirt (1).bmp"}) << "no temporary file, no second section";
  EXPECT_EQ(alertLogCount(), 1) << "told once";
}

TEST(MarkerExportNames, TheMarkerExtensionGivesWayToTheExports) {
  MrkDoc **doc = newMarkerDoc();
  const struct {
    const char *file, *plain, *picture;
  } cases[] = {{"Shirt.MRK", "Shirt", "Shirt.bmp"}, {"coat.gar", "coat", "coat.bmp"},
               {"Plan.pat", "Plan", "Plan.bmp"},    {"Plan.txt", "Plan.txt", "Plan.txt.bmp"}};
  for (const auto &c : cases) {
    CopyCStringToPascal(c.file, (*(*doc)->patDoc)->fileInfo.name);
    Str255 out;
    // The last argument decides whether .bmp is added. The endings .MRK, .gar and .pat are dropped
    // first; .txt is not among them and stays, which gives Plan.txt.bmp.
    defaultPictureFileName(doc, out, 0);
    EXPECT_EQ(std::string((const char *)out + 1, out[0]), c.plain);
    defaultPictureFileName(doc, out, 1);
    EXPECT_EQ(std::string((const char *)out + 1, out[0]), c.picture);
  }
  disposeMarkerDoc(doc);
}

}  // namespace
