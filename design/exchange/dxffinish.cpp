/*
 * dxffinish.cpp: the end of a DXF import command (see dxfimport.h): the size twins of the
 * graded nests hidden behind their visible pattern. The scaling to model units, the layout,
 * the plain-mode joins and the garment's articles are not built yet and say so.
 */
#include "design/exchange/dxfimport.h"

#include "design/exchange/dxftranslate.h"
#include "design/exchange/importcmds.h"
#include "design/tools/hiding.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "services/menubar/cmdtrace.h"
#include "storage/commands/dxfcmds.h"

void finishDXFImport(short, long) {
  if (gCurPatDoc && !gDxfPlainImport) {
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
      DxfPatInfo *info = dxfPatInfo(p, 0);
      if (!info || !(info->marks & kDxfPatSizeTwin)) continue;
      info->marks &= ~(uint32_t)kDxfPatSizeTwin;
      hidePatWithAttachments(p);
      (*(*gCurPatDoc)->state)->dispA |= kDispASomeHidden;
    }
  }
  notBuiltCmd("finishDXFImport");
}
