/*
 * articlerename.cpp: provisional article renaming after Undo (see articlerename.h).
 */
#include "design/garments/articlerename.h"

#include "services/menubar/cmdtrace.h"

void renameArticlesAfterUndo(void) { notBuiltCmd("renameArticlesAfterUndo"); }
