/*
 * displaycmds.cpp: provisional commands (see displaycmds.h).
 */
#include "shell/menus/displaycmds.h"

#include "shell/menubar/cmdtrace.h"

// Answers each display and drawing-order command by handing its name to notBuiltCmd and returning
// that call's result as a long. The functions share no state and do not call one another, so their
// order does not matter. The name is a plain string, so renaming a function leaves it unchanged
// unless it is edited too.
long togglePathInTitles(void) { return (long)notBuiltCmd("togglePathInTitles"); }
long toggleConstrLines(void) { return (long)notBuiltCmd("toggleConstrLines"); }
long togglePageLayout(void) { return (long)notBuiltCmd("togglePageLayout"); }
long toggleVertexMarks(void) { return (long)notBuiltCmd("toggleVertexMarks"); }
long togglePatNames(void) { return (long)notBuiltCmd("togglePatNames"); }
long toggleGrainLines(void) { return (long)notBuiltCmd("toggleGrainLines"); }
long togglePointIcons(void) { return (long)notBuiltCmd("togglePointIcons"); }
long togglePointTexts(void) { return (long)notBuiltCmd("togglePointTexts"); }
long toggleVertexDetails(void) { return (long)notBuiltCmd("toggleVertexDetails"); }
long toggleLinkedCopies(void) { return (long)notBuiltCmd("toggleLinkedCopies"); }
long togglePatSizes(void) { return (long)notBuiltCmd("togglePatSizes"); }
// The argument is passed on unchecked beside the name, so calls with different values of which can
// be told apart.
long toggleEdgeLengths(int32_t which) { return (long)notBuiltCmd("toggleEdgeLengths", which); }
long togglePatXY(void) { return (long)notBuiltCmd("togglePatXY"); }
long toggleAltSnap(void) { return (long)notBuiltCmd("toggleAltSnap"); }
long togglePatDates(void) { return (long)notBuiltCmd("togglePatDates"); }
long toggleRulers(void) { return (long)notBuiltCmd("toggleRulers"); }
long bringSelToFront(int32_t toFront) { return (long)notBuiltCmd("bringSelToFront", toFront); }
long toggleSelPatLines(int32_t which) { return (long)notBuiltCmd("toggleSelPatLines", which); }
long deleteAllConstrLines(void) { return (long)notBuiltCmd("deleteAllConstrLines"); }
