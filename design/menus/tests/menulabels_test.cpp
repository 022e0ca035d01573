// The labels of design's menus against what each item runs: every item of the 26 menus and
// every item text the enabling writes, walked and compared with one table. A label names the
// command the dispatcher gives its place, so a moved or renamed item shows here.
#include "menustate.h"

#include <algorithm>
#include <map>
#include <regex>
#include <utility>

#include "platform/toolbox/resources.h"

namespace {

// One expected menu item. The test looks rows up by menu and item together, so a row says what
// must stand at a place in a menu, and the label alone identifies nothing.
struct ItemLabel {
  // The menu's ID and the item's number counted from 1. Separators take a number as well, which is
  // why menu 1002 goes from item 2 to item 4.
  short menu, item;
  // The full text, closing dots included. It is compared exactly, except that the shortcut shown
  // in menu 26 is cut off the menu's side first.
  const char *label;
  // Printed when the label doesn't match and compared with nothing, so it has to be kept in step
  // with the dispatcher by hand. Two items may name the same function: Bring to Front and Send to
  // Back both run bringSelToFront, with a different argument.
  const char *runs;  /* what the dispatcher runs for the item */
};

// Every item that is no separator needs a row here, and every row needs an item, so adding, moving
// or removing a menu item means changing this table too. The order of the rows is free, since they
// are looked up through a map. Items whose text depends on the state, such as item 4 of menu 1004,
// stand here with the text they have before the enabling rewrites it.
const ItemLabel kaItemLabel[] = {
    {1001, 1, "About Vestamo Design...", "doAboutBox"},
    {1001, 2, "Why Did It Beep?", "doBeepMessage"},
    {1002, 1, "New Pattern", "newUntitledPWindow"},
    {1002, 2, "Open Pattern...", "openPatternCmd"},
    {1002, 4, "Close", "closeDocWindow"},
    {1002, 5, "Close All Patterns", "closeAllPatWindows"},
    {1002, 6, "Save", "savePatternCmd"},
    {1002, 7, "Save As...", "saveAsPatternCmd"},
    {1002, 8, "Export DXF...", "exportDXFCmd"},
    {1002, 9, "Revert to Saved", "revertPatternCmd"},
    {1002, 11, "Place on Page", "edit mode 55 or resetPagePlacement"},
    {1002, 12, "Output Settings...", "doOutputSettingsCmd"},
    {1002, 13, "Print Setup...", "doPageSetup (the text of string 1281)"},
    {1002, 14, "Plot...", "cutPatDocCmd"},
    {1002, 15, "Print...", "plotPatDocCmd"},
    {1002, 17, "Export SVG...", "exportSvgCmd"},
    {1002, 18, "Import", "submenu 24"},
    {1002, 20, "Exit Vestamo Design", "doQuit (the text of string 1283)"},
    {1003, 1, "Undo", "undoCmd"},
    {1003, 2, "Redo", "redoCmd"},
    {1003, 4, "Cut", "code 24"},
    {1003, 5, "Copy", "copySelection"},
    {1003, 6, "Paste", "code 25"},
    {1003, 7, "Clear", "doDeleteSelection"},
    {1003, 9, "Select All", "selectAllByTool"},
    {1003, 10, "Duplicate", "doDuplicateSelection"},
    {1003, 12, "Select All Annotations", "selectAllAnnots"},
    {1003, 13, "Annotation Style...", "code 21"},
    {1003, 15, "Hide Selection", "code 26"},
    {1003, 16, "Show by Rectangle", "edit mode 78: show hidden objects in a rectangle"},
    {1003, 17, "Show All Hidden", "reselectHiddenObjs"},
    {1003, 19, "Preferences", "submenu 22"},
    {1004, 1, "Pattern Information...", "doPatInfoCmd"},
    {1004, 2, "Pattern Properties...", "patDialog449Cmd"},
    {1004, 4, "Corner / Notch", "code 28"},
    {1004, 5, "Edit Notch Direction", "edit mode 52: curve point direction"},
    {1004, 6, "Notch Settings...", "curvePointSettingsCmd"},
    {1004, 7, "Reverse Notch Direction", "code 118: reverse curve point directions"},
    {1004, 8, "Round Corner...", "code 22"},
    {1004, 10, "Lines to Spline", "doSplineToLinesCmd"},
    {1004, 11, "Reduce Spline Nodes", "code 104: reduce spline nodes"},
    {1004, 12, "Edit Spline", "editSelSpline"},
    {1004, 14, "Move Edges by Distance...", "dialog 418 mode 4, code 56: move edges"},
    {1004, 15, "Collapse Edge", "edit mode 71: collapse an edge, code 36"},
    {1004, 17, "Set Mirror Line", "code 110: set mirror line"},
    {1004, 18, "Clear Mirror Line", "code 111: clear mirror lines"},
    {1004, 20, "Make Reference Line", "code 37"},
    {1004, 21, "Delete All Construction Lines", "deleteAllConstrLines"},
    {1004, 22, "Construction Line...", "constrLineDialogCmd"},
    {1004, 24, "Join Open Patterns", "code 121"},
    {1004, 25, "Delete Split Line", "reversePatBoundCmd"},
    {1004, 26, "Reverse Split Line", "reversePatBoundCmd"},
    {1004, 27, "Split Pattern", "splitPatCmd"},
    {1005, 1, "Restack Pattern Windows", "restackPWindows"},
    {1005, 2, "Windows", "submenu 15"},
    {1005, 3, "Show Paths in Titles", "togglePathInTitles"},
    {1005, 5, "Zoom to Fit", "zoomToFit"},
    {1005, 6, "Zoom to Selection", "zoomToFit"},
    {1005, 7, "Arrange Patterns", "arrangePatsCmd"},
    {1005, 8, "Reset View", "resetViewCmd"},
    {1005, 10, "Construction Lines", "toggleConstrLines"},
    {1005, 11, "Page Layout", "togglePageLayout"},
    {1005, 12, "Vertex Marks", "toggleVertexMarks"},
    {1005, 13, "Pattern Names", "togglePatNames"},
    {1005, 14, "Grain Lines", "toggleGrainLines"},
    {1005, 15, "Point Icons", "togglePointIcons"},
    {1005, 16, "Point Texts", "togglePointTexts"},
    {1005, 17, "Vertex Details", "toggleVertexDetails"},
    {1005, 18, "Linked Copies", "toggleLinkedCopies"},
    {1005, 19, "Pattern Sizes", "togglePatSizes"},
    {1005, 20, "Edge Lengths", "toggleEdgeLengths"},
    {1005, 21, "Pattern X/Y Values", "togglePatXY"},
    {1005, 22, "Marked Edge Lengths", "toggleEdgeLengths"},
    {1005, 24, "Alternative Snap", "toggleAltSnap"},
    {1005, 26, "Pattern Dates", "togglePatDates"},
    {1005, 27, "Date Filter...", "dateFilterDialog"},
    {1005, 29, "Rulers", "toggleRulers"},
    {1005, 30, "Page Size...", "doPageSizeDialog"},
    {1006, 1, "Show Graded Outlines", "doToggleGradedDisplayCmd"},
    {1006, 2, "Anchor Grading at Selected Point", "doAnchorGradingCmd"},
    {1006, 3, "Anchor Grading at Reference Points", "doAnchorAtRefPointCmd"},
    {1006, 4, "Grading Table...", "gradingDialog412Cmd"},
    {1006, 5, "Reset Reference Point Grading", "code 40: doClearRefPointGradingCmd"},
    {1006, 7, "Grade Point...", "doGradePointCmd"},
    {1006, 8, "Grade Notch...", "code 41"},
    {1006, 9, "Load Grade Rules...", "code 42"},
    {1006, 10, "Copy Grading", "edit mode 42, both"},
    {1006, 11, "Copy X Grading", "edit mode 42, x"},
    {1006, 12, "Copy Y Grading", "edit mode 42, y"},
    {1006, 13, "Copy Grading of a Run", "edit mode 60: copy the grading of a run"},
    {1006, 14, "Add Grading", "submenu 23"},
    {1006, 15, "Grade Between Two Points", "edit mode 43: grade between two points"},
    {1006, 16, "Clear Grade Rules", "code 46: remove grade rules"},
    {1006, 18, "Grade from Size Patterns", "edit mode 72: grade from size patterns"},
    {1006, 19, "Pattern Sizes...", "patSizesDialogCmd"},
    {1006, 20, "Grade by Distance Ratio", "edit mode 70: grade by distance ratio"},
    {1006, 21, "Align Sizes on a Line", "code 49: align sizes"},
    {1006, 22, "Dart Point", "submenu 20"},
    {1006, 24, "Rotate Grade Rules", "submenu 17"},
    {1006, 25, "Mirror Grade Rule X", "code 52, axis 1"},
    {1006, 26, "Mirror Grade Rule Y", "code 52, axis 2"},
    {1006, 28, "Grading Display", "submenu 26"},
    {1006, 29, "Grade Sets", "submenu 27"},
    {1006, 30, "Edit Pattern Sizes...", "editPatSizes"},
    {1007, 1, "Bring to Front", "bringSelToFront"},
    {1007, 2, "Send to Back", "bringSelToFront"},
    {1007, 3, "Group", "doGroupSelectedPats"},
    {1007, 4, "Ungroup", "doUngroupSelectedPats"},
    {1007, 5, "Rotate", "submenu 16"},
    {1007, 7, "Restore Orientation", "code 54"},
    {1007, 8, "Reset Orientation", "code 55"},
    {1007, 9, "Edit Grain Line", "startGrainEdit"},
    {1007, 11, "Split Line Parallel to Edges...", "dialog 418 mode 0, code 56: offset split line"},
    {1007, 12, "Extract Split Part", "code 57"},
    {1007, 13, "Extend by Mirrored Strip...", "code 58: fold out or mirrored strip"},
    {1007, 15, "Edge Seam Width...", "dialog 411, code 59: edge seam width"},
    {1007, 16, "Seam Corners...", "dialogs 448 and 447, code 96: seam corners"},
    {1007, 17, "Apply Seam Allowance", "code 60"},
    {1007, 18, "Cut Line as Outline", "code 97: cut line as outline"},
    {1007, 19, "Show Graded Cut Lines", "toggleSelPatLines"},
    {1007, 20, "Pattern Seam Settings...", "dialog 431, code 61: pattern seam settings"},
    {1007, 21, "Remove Seam Allowance", "code 62"},
    {1007, 22, "Show Cut Line", "toggleSelPatLines"},
    {1007, 24, "Link to Picked Pattern", "edit mode 68, code 78: link to a picked pattern"},
    {1007, 25, "Unlink", "code 79: unlink"},
    {1007, 26, "Link Options...", "dialog 438, code 81: link options"},
    {1007, 28, "Scale...", "scaleDialogCmd"},
    {1007, 29, "Clear Shrinkage", "code 120: clear shrinkage"},
    {1007, 30, "Scale Unlinked...", "scaleDialogCmd"},
    {1008, 1, "Fold at Split Line", "code 64: fold at the split line"},
    {1008, 2, "Fold Line Through Two Vertices", "edit mode 76"},
    {1008, 3, "Fold Line Between Two Points", "edit mode 77"},
    {1008, 4, "Walk Along Pattern", "edit mode 67: walk along the outline"},
    {1008, 5, "Spiral Pattern...", "edit mode 75: spiral pattern"},
    {1008, 7, "Hidden Copy", "code 67"},
    {1008, 8, "Delete Hidden Patterns", "code 68: delete hidden patterns"},
    {1008, 10, "Spread at Split Line...", "dialog 418 mode 2, code 69: spread"},
    {1008, 11, "Close Spread at Split Line", "code 70: close the spread"},
    {1008, 12, "Pivot Spread at Split Line...", "dialog 418 mode 3, code 71: pivot spread"},
    {1008, 13, "Close Pivot Spread", "code 72: close the pivot spread"},
    {1008, 14, "Slash and Spread", "edit mode 74"},
    {1008, 15, "Darts", "submenu 19"},
    {1008, 17, "Images", "submenu 28"},
    {1008, 19, "Linked Copy of Split Line", "code 80: split line to linked copy"},
    {1008, 20, "Linked Copy of Cut Line", "code 99: cut line to linked copy"},
    {1008, 21, "Linked Copy to Cut Line", "code 100: linked copy back to a cut line"},
    {1008, 23, "Add Dimensions", "edit mode 56"},
    {1008, 24, "Remove Dimensions", "code 83"},
    {1008, 25, "Dimensions...", "code 84"},
    {1008, 26, "Garment Dimensions...", "garmentDimsCmd"},
    {1008, 28, "New Point Information...", "code 85: new point information, dialog 432"},
    {1008, 29, "Edit Point Information...", "code 86: edit point information, dialog 432"},
    {1008, 30, "Copy Point Information from Point", "edit mode 69"},
    {1008, 31, "Remove Point Information", "code 88"},
    {1009, 1, "Point Type...", "dialog 452, code 112: point type"},
    {1009, 3, "Set Outline Start", "code 125: outline start"},
    {1009, 4, "Mark Second Point", "code 116: second point"},
    {1009, 5, "Clear Second Point", "code 117: clear second points"},
    {1009, 7, "Mark Edge", "code 124: edge mark"},
    {1010, 1, "Save State...", "saveStateCmd"},
    {1010, 2, "View State", "submenu 29"},
    {1010, 4, "Import State...", "importFileAsState"},
    {1010, 6, "Pick Objects of State", "edit mode 81"},
    {1010, 7, "Take from State", "submenu 30"},
    {1010, 9, "Restore State", "submenu 31"},
    {1010, 10, "States...", "editStatesCmd"},
    {1011, 1, "New Garment...", "saveGarmentCmd"},
    {1011, 2, "Open Garment...", "openGarmentCmd"},
    {1011, 3, "Save Garment Copy...", "saveGarmentCopyCmd"},
    {1011, 4, "Close Garment", "closeGarment"},
    {1011, 6, "Garment Sizes...", "editGarmentSizes"},
    {1011, 7, "Article List...", "garmentListDialog"},
    {1011, 8, "Sort Articles by Name", "sortGarmentArticles"},
    {1011, 9, "Sort Articles by Area", "sortArticlesByArea"},
    {1011, 10, "Pattern Name Prefix...", "dialog 450: name prefix"},
    {1011, 11, "Garment Information...", "garmentDialog404Cmd"},
    {1011, 12, "Check Garment", "checkGarmentCmd"},
    {1011, 14, "Open Article", "openSelArticle"},
    {1011, 15, "Add Selected Patterns", "addSelPatsToGarment"},
    {1011, 16, "Remove Article", "removeSelGarmentRow"},
    {1011, 17, "Add Pattern File...", "addPatFileToGarment"},
    {1011, 18, "Add Garment File...", "addGarmentFileCmd"},
    {1011, 20, "Export Pattern Data", "exportPatternDataFile"},
    {1011, 21, "Export Style to Database", "exportStyleToDatabase"},
    {15, 1, "Garment Window", "the garment window"},
    {16, 1, "30 Degrees", "code 8, 30 degrees"},
    {16, 2, "45 Degrees", "code 8, 45 degrees"},
    {16, 3, "60 Degrees", "code 8, 60 degrees"},
    {16, 4, "90 Degrees", "code 8, 90 degrees"},
    {16, 5, "180 Degrees", "code 8, 180 degrees"},
    {16, 7, "By Angle...", "rotateByDialogAngle"},
    {17, 1, "30 Degrees", "code 51, 30 degrees"},
    {17, 2, "45 Degrees", "code 51, 45 degrees"},
    {17, 3, "60 Degrees", "code 51, 60 degrees"},
    {17, 4, "90 Degrees", "code 51, 90 degrees"},
    {17, 5, "180 Degrees", "code 51, 180 degrees"},
    {17, 7, "By Angle...", "rotateByDialogAngle"},
    {18, 1, "Corner Point", "nothing"},
    {18, 2, "Notch", "nothing"},
    {19, 1, "New Dart", "edit mode 57"},
    {19, 2, "Dart Depth...", "dartCmd"},
    {19, 3, "Rotate Dart", "setupRotateDart"},
    {19, 4, "Close Dart", "setupCloseDart"},
    {19, 5, "Dart Shape...", "dartCmd"},
    {19, 6, "Dart Cap...", "dartCmd"},
    {19, 7, "Insert Dart", "edit mode 64"},
    {20, 1, "Grade as Dart Point", "dartPointCmd(1)"},
    {20, 2, "Grade as Plain Point", "dartPointCmd(0)"},
    {22, 1, "General...", "doPrefsDialog: general"},
    {22, 2, "Undo Depth...", "doPrefsDialog: undo depth"},
    {22, 3, "Output Defaults...", "doPrefsDialog: output defaults"},
    {22, 4, "Server Address...", "doPrefsDialog: server address"},
    {22, 5, "Exchange Options...", "doPrefsDialog: exchange options"},
    {22, 6, "Digitizer...", "doPrefsDialog: digitizer"},
    {22, 7, "Default Sizes...", "doPrefsDialog: default sizes"},
    {22, 8, "Second Default Sizes...", "doPrefsDialog: second default sizes"},
    {22, 9, "Display...", "doPrefsDialog: display"},
    {23, 1, "X and Y", "edit mode 59, both"},
    {23, 2, "X Only", "edit mode 59, x"},
    {23, 3, "Y Only", "edit mode 59, y"},
    {24, 1, "DXF File...", "importDxfFileCmd"},
    {24, 2, "DXF Files or Folder...", "importDxfBatchCmd"},
    {24, 3, "Plain DXF File...", "importDxfFileCmd"},
    {24, 4, "Plain DXF Folder, Arranged...", "importDxfBatchCmd"},
    {24, 6, "Gerber Model Catalog...", "importGerberCmd"},
    {24, 7, "Gerber Piece Catalog...", "importGerberCmd"},
    {24, 8, "Gerber Alteration Catalog...", "importGerberCmd"},
    {24, 9, "Gerber Piece File...", "importGerberPieceFileCmd"},
    {24, 11, "EXP Model...", "importPgsExp"},
    {24, 12, "PGS or EXP Pieces...", "importPgsExp"},
    {24, 14, "VET List as Garment...", "importVetCmd"},
    {24, 15, "VET Pattern...", "importIbaFileCmd"},
    {24, 16, "IBA File or Folder...", "importIbaFolderCmd"},
    {24, 18, "HP-GL Plot File...", "importHpglCmd"},
    {26, 1, "Base Grade Rules", "grading display mode 0"},
    {26, 2, "First Alternate Set", "grading display mode 1"},
    {26, 3, "Second Alternate Set", "grading display mode 2"},
    {27, 1, "Alternate Grading On", "code 94: alternate grading on for the selected patterns"},
    {27, 2, "Alternate Grading Off", "code 95: alternate grading off"},
    {28, 1, "Insert Image...", "insertImageCmd"},
    {28, 2, "Image Settings...", "imageDialogCmd"},
    {28, 3, "Image Spec Report...", "imageSpecReportCmd"},
};

/* The texts of string list 1002 that the enabling puts on items, by entry. */
struct EntryLabel {
  // The position in string list 1002, counted from 1 as GetIndString does. The list's number is a
  // resource ID and has nothing to do with menu 1002.
  short entry;
  // Compared exactly with the string of the list, including closing dots.
  const char *label;
  // Shown in the failure message alone. The test doesn't put the program into the state described
  // here, so a wrong remark would go unnoticed.
  const char *item;  /* the item that shows it, and when */
};
// Unlike the table above, this one isn't checked for completeness: the numbers jump, from 2 to 25
// for instance, and an entry without a row is simply not compared. A new text for an item needs
// its row added by hand.
const EntryLabel kaEntryLabel[] = {
    {2, "Undo", "Edit 1 with a desk accessory in front"},
    {25, "Edit Spline Points", "Pattern 12, one spline edge selected"},
    {26, "Show Graded Outlines", "Grading 1, one pattern without graded outlines"},
    {27, "Hide Graded Outlines", "Grading 1, one pattern with graded outlines"},
    {28, "Show or Hide Graded Outlines", "Grading 1, several patterns"},
    {31, "Lines to Spline", "Pattern 10, a run of straight edges"},
    {32, "Spline to Lines", "Pattern 10, one spline edge"},
    {36, "Show Cut Line", "Arrange 22, the cut line hidden"},
    {37, "Hide Cut Line", "Arrange 22, the cut line shown"},
    {38, "Show or Hide Cut Lines", "Arrange 22, several patterns"},
    {39, "Reset View", "View 8"},
    {40, "Reset Digitizing View", "View 8 while digitizing"},
    {41, "Place on Page", "File 11, not placed"},
    {42, "Remove Page Placement", "File 11, placed"},
    {45, "Fold Out at Split Line", "Arrange 13, a pattern with a split line: code 58 at once"},
    {46, "Extend by Mirrored Strip...", "Arrange 13, no split line: dialog 418 mode 1"},
    {57, "Make Notch", "Pattern 4, one corner selected"},
    {58, "Make Corner Point", "Pattern 4, one curve point selected"},
    {59, "Corner / Notch", "Pattern 4 otherwise"},
    {62, "Use Cut Line as Outline", "Arrange 18, the outline is the sew line"},
    {63, "Use Sew Line as Outline", "Arrange 18, the outline is the cut line"},
    {64, "Switch Outline and Cut Line", "Arrange 18, several patterns"},
    {68, "Hide Graded Cut Lines", "Arrange 19, graded cut lines shown"},
    {69, "Show Graded Cut Lines", "Arrange 19, graded cut lines hidden"},
    {70, "Show or Hide Graded Cut Lines", "Arrange 19, several patterns"},
    {71, "Reduce Spline Nodes", "Pattern 11"},
    {72, "Reduce Spline Nodes Further", "Pattern 11 again at once: a wider tolerance"},
    {73, "Mark Edge", "Points 7, an unmarked edge"},
    {74, "Unmark Edge", "Points 7, a marked edge"},
    {75, "Mark or Unmark Edges", "Points 7, several edges"},
};

// Adds nothing to the base fixture, because these tests read the menus, the string list and two
// source texts and open no document of their own.
class MenuLabels : public menutest::MenuTest {};

// Checks both directions: an item without a row fails inside the loop, and a row without an item
// shows in the count at the end. The test doesn't call adjustMenus, so the labels are compared as
// the fixture's setup leaves them.
TEST_F(MenuLabels, EveryItemNamesTheCommandItRuns) {
  std::map<std::pair<short, short>, const ItemLabel *> want;
  // The map holds pointers into the constant table, which outlives it. Two rows for the same place
  // would leave just the later one in the map, and the earlier would not be compared.
  for (const ItemLabel &l : kaItemLabel) want[{l.menu, l.item}] = &l;
  // Counts the items that found their row, to be held against the number of rows.
  size_t seen = 0;
  for (MenuHandle m : gMenus) {
    const short id = GetMenuID(m);
    // Item numbers run from 1 up to and including the count.
    for (short i = 1; i <= CountMItems(m); i++) {
      // A copy of its own, so cutting the shortcut off below leaves the menu's text as it is.
      std::string text = menutest::itemText(m, i);
      // Separators run nothing and have no row. They are skipped here but still use up a number,
      // so the items after them keep the places the table gives.
      if (text == "-") continue;
      /* The grading display items carry their Alt+Ctrl shortcut behind three spaces. */
      if (id == 26 && text.find("   Alt+Ctrl+") != std::string::npos) text.erase(text.find("   Alt+Ctrl+"));
      auto it = want.find({id, i});
      // A missing row is reported without ending the test, so one run lists every item that lacks
      // one. The continue is needed because the end iterator must not be dereferenced below.
      if (it == want.end()) {
        ADD_FAILURE() << "menu " << id << " item " << i << " \"" << text << "\" has no entry";
        continue;
      }
      // Counted before the text is compared: an item with a wrong label has still found its row,
      // and gives one failure instead of a second one in the final count.
      seen++;
      // After the cut, an item of menu 26 that reads "Base Grade Rules", three spaces and its
      // shortcut is compared as "Base Grade Rules".
      EXPECT_EQ(text, it->second->label) << "menu " << id << " item " << i << " runs " << it->second->runs;
    }
  }
  // A smaller count means that rows were left over, for example after an item was removed from the
  // end of a menu. The numbers tell how many; which ones has to be found by comparing the table
  // with the menu.
  EXPECT_EQ(seen, want.size()) << "items of the table that no menu has";
}

TEST_F(MenuLabels, EveryItemTextOfTheEnablingNamesItsCommand) {
  // Reads each text straight from the string list, so a shifted list shows here for every row
  // behind the shift, without the states that put the texts on items.
  for (const EntryLabel &l : kaEntryLabel) {
    Str255 text;
    GetIndString(text, 1002, l.entry);
    // The string has its length in byte 0 and its characters from byte 1 on: "Undo" is a 4
    // followed by four characters. The length is passed along because the text isn't ended by a
    // zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(text + 1), text[0]), l.label)
        << "entry " << l.entry << ", " << l.item;
  }
}

/* Every "Menu > Item" the help file names (Grading > Show Graded Outlines) begins with the text
   of an item of that menu of the bar: the help sent users to "Grading > Build Graded Outlines"
   and "Pattern > Seam Allowance...", which no menu has. */
TEST_F(MenuLabels, EveryMenuPathOfTheHelpNamesAnItem) {
  // From a menu's title, as the help writes it, to its handle. The titles come from the menu
  // source and the handles from gMenus, joined by the menu ID.
  std::map<std::string, MenuHandle> titled;
  // Kept in a named string because the match iterator below reads from it for as long as the loop
  // runs.
  const std::string menus = menutest::readSource("menus.txt");
  // Group 1 is the menu's ID and group 2 its title. For the menu called Grading they are "1006"
  // and "Grading". The title has to be the first thing inside the braces, with nothing but white
  // space before it, line breaks included. The iterator keeps a pointer to this object, so it must
  // not be a temporary.
  const std::regex title("'MENU' (\\d+) \"[^\"]*\" \\{\\s*title \"([^\"]*)\"");
  // The default-constructed iterator marks the end of the matches.
  for (std::sregex_iterator it(menus.begin(), menus.end(), title), end; it != end; ++it) {
    const int id = std::stoi((*it)[1]);
    // The menus of the bar have the IDs 1001 to 1011. The submenus have lower ones and are passed
    // over, so a path that leads with a submenu's title isn't checked.
    if (id < 1001 || id > 1011) continue;
    for (MenuHandle m : gMenus)
      if (GetMenuID(m) == id) titled[(*it)[2]] = m;
  }
  // Ends the test at once if a title wasn't read, a handle wasn't found or two menus share a
  // title, since the paths of the lost menu would otherwise go unchecked without a word. Eleven is
  // 1001 to 1011.
  ASSERT_EQ(titled.size(), 11u);
  std::string help = menutest::readSource("help/help.txt");
  // A path may be broken over two lines of the help. With the break turned into a space, "Grading
  // >" at a line's end and "Show Graded Outlines" on the next are found as one path.
  std::replace(help.begin(), help.end(), '\n', ' ');
  // Counts the paths met in the help, whether or not an item was found for them.
  int paths = 0;
  for (const auto &[name, m] : titled) {
    const std::string lead = name + " > ";
    // The search goes on one character after the last hit, so every place where the title and the
    // arrow stand together is looked at.
    for (size_t at = help.find(lead); at != std::string::npos; at = help.find(lead, at + 1)) {
      // A letter right before the title means that it is the tail of a longer word and no menu
      // name. The test for 0 protects the look at the character before, and the cast is needed
      // because isalpha is undefined for negative values.
      if (at > 0 && isalpha((unsigned char)help[at - 1])) continue;
      // The help doesn't mark where an item's name ends, so a stretch of text is taken and
      // compared from its start. Eighty characters leave ample room: "Anchor Grading at Reference
      // Points" has 34. Near the end of the help substr returns what is left.
      const std::string rest = help.substr(at + lead.size(), 80);
      bool found = false;
      // Stops at the first item that fits; which one it was doesn't matter.
      for (short i = 1; i <= CountMItems(m) && !found; i++) {
        // The closing dots are dropped from this copy because the help may leave them out:
        // "Grading Table..." is looked for as "Grading Table", which also fits when the help does
        // write the dots.
        std::string item = menutest::itemText(m, i);
        while (!item.empty() && item.back() == '.') item.pop_back();
        // The item's text has to stand at the start of the stretch, and what follows it is free:
        // "Show Graded Outlines to compare" passes, "Build Graded Outlines" doesn't. An empty text
        // must be kept out because it would fit everything, and a separator because it names no
        // command.
        found = item != "-" && !item.empty() && rest.compare(0, item.size(), item) == 0;
      }
      // The message quotes the help up to the next comma or semicolon, or the whole stretch if
      // there is none.
      EXPECT_TRUE(found) << "the help names \"" << lead << rest.substr(0, rest.find_first_of(",;\n")) << "\"";
      paths++;
    }
  }
  // Without this the test would pass on a help text in which no path was found at all, say after
  // the arrow was written differently. The 8 applies to the eleven menus together, so a single
  // menu may have no path.
  EXPECT_GE(paths, 8) << "the help names menu paths";
}

}  // namespace
