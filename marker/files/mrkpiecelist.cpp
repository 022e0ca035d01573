/*
 * mrkpiecelist.cpp: the piece list text of a marker (see mrkpiecelist.h).
 */
#include "marker/files/mrkpiecelist.h"

#include <string>

#include "marker/files/cutlabels.h"
#include "marker/files/cutprefs.h"
#include "marker/files/mrkpictures.h"
#include "marker/files/plotsetup.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "output/plot/plotfile.h"
#include "patmodel/plotconfig.h"
#include "services/menubar/cmdtrace.h"

uint8_t gPieceListHeader = 1;

namespace {

short sRef = 0;    /* the open piece list file, 0 when none */
short sVol = 0;

/* A field as the file carries it: tabs and line ends become spaces. */
std::string fieldText(ConstStringPtr s) {
  std::string t((const char *)s + 1, s[0]);
  for (char &c : t)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return t;
}

std::string fieldText(const char *s) {
  Str255 p;
  const std::string t = s ? s : "";
  p[0] = (unsigned char)(t.size() > 255 ? 255 : t.size());
  t.copy((char *)p + 1, p[0]);
  return fieldText(p);
}

}  // namespace

int openPieceListFile(void) {
  return openMarkerOutputFile(gCurMarker, ".TXT", "Save the piece list as:", &sRef, &sVol);
}

int writePieceListHeader(void) {
  std::string line;
  if (gLabelNumber) line += "Count\t";
  /* The marker code has its own column, so it has its own title; the bundle shares the size
     column. */
  if (gLabelMarkerCode) line += "MarkerCode\t";
  if (gLabelPieceName) line += "PatName\t";
  if (gLabelSize) line += "Size\t";
  else if (gLabelBundle) line += "Bundle\t";
  if (gLabelModelName) line += "Garment\t";
  line += "\n";
  return writePlotCStr(line.c_str(), sRef);
}

int writePieceListRow(PatInstance **piece, int32_t *number) {
  Str255 name, model, size;
  pieceLabels(piece, name, model, size);
  std::string line;
  if (gLabelNumber) line += std::to_string(*number) + "\t";
  if (gLabelMarkerCode) {
    MrkDoc **doc = gCurMarker;
    line += fieldText(doc && (*doc)->params ? (*(*doc)->params)->markerCode : nullptr) + "\t";
  }
  if (gLabelPieceName) line += fieldText(name) + "\t";
  if (gLabelSize) line += fieldText(size);
  if (gLabelBundle) {
    const MrkPlotOptions *o = curPlotOptions();
    if (o && o->plotSizeName) line += " ";
    Str255 bundle;
    pieceBundleText(piece, bundle);
    line += "<";
    line += fieldText(bundle) + ">";
  }
  if (gLabelSize || gLabelBundle) line += "\t";
  if (gLabelModelName) line += fieldText(model) + "\t";
  line += "\n";
  if (!writePlotCStr(line.c_str(), sRef)) return 0;
  (*number)++;
  return 1;
}

int closePieceListFile(void) {
  const short ref = sRef;
  sRef = 0;
  /* A failed write or cut marks the file, and the close then keeps nothing of it. */
  endPlotFileHere(ref);
  return closePlotFile(ref, sVol);
}

int exportPieceList(void) {
  traceCmd("exportPieceList", 0, 0, 0, 0);
  MrkDoc **doc = gCurMarker;
  if (!doc || !openPieceListFile()) return 0;
  PlotConfig **saved = gCurPlotConfig;
  if (PlotConfig **own = mrkPlotConfig(doc)) gCurPlotConfig = own;
  int ok = !gPieceListHeader || writePieceListHeader();
  int32_t number = 1;
  MrkCursor cursor = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &cursor); ok && p;
       p = getNextPatInstance(&cursor)) {
    if ((*p)->flags & kInstHidden) continue;
    ok = writePieceListRow(p, &number);
  }
  /* After a failed write the close keeps nothing: an older file of the name stays as it was. */
  ok = closePieceListFile() && ok;
  gCurPlotConfig = saved;
  return ok;
}
