/*
 * cutwriter.cpp: the cut file writer (see cutwriter.h): the two commands, the file opener of
 * cut files, header and trailer, piece filter and order, and the section files.
 *
 * Files are opened through the plot-file layer, which writes into a temporary file and puts
 * it in place only when every write and the close succeeded; removing a failed file is
 * therefore discardPlotFile. The section files already in place when a later one fails are
 * deleted by name, so a run leaves all its files or none.
 */
#include "marker/files/cutwriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/cutcmds.h"
#include "marker/files/cutlabels.h"
#include "marker/files/cutpath.h"
#include "marker/files/cutprefs.h"
#include "marker/files/plotmarker.h"
#include "marker/files/plotpages.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/mrkoutput.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "output/plot/plotfile.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "storage/files/docfiles.h"
#include "storage/files/filenames.h"
#include "storage/files/fileinfo.h"

namespace {

constexpr short kMessageList = 1001;
constexpr short kQuestionStyle = 4;
const unsigned char kNoParam[] = {0};

/* The base name of the section files and the files the run has put in place, so that a failed
   later section can take the earlier ones away again. */
Str255 gCutBaseName;
struct WrittenCutFile {
  Str255 name;
  short vol;
  long dirID;
};
std::vector<WrittenCutFile> gWrittenFiles;
Str255 gOpenName;  /* the name of the cut file open now */

MrkDoc **doc() { return gCurMarker; }

MGarmentRec **garmentOf(PatInstance **p) {
  MPieceRec **e = (*p)->entry;
  return e ? (*e)->garment : nullptr;
}

bool isMarkerMade(MGarmentRec **g) { return g && ((*g)->flags & kGarmentMarkerMade); }
bool hasSecondMark(MGarmentRec **g) { return g && ((*g)->flags & kGarmentSecondMark); }
bool hidden(PatInstance **p) { return ((*p)->flags & kInstHidden) != 0; }

/* The name with the section counter and "-" before it, the whole cut to 31 characters. */
void numberedName(ConstStringPtr base, int32_t counter, StringPtr out) {
  std::string s = std::to_string(counter) + "-";
  s.append((const char *)base + 1, base[0]);
  if (s.size() > kCutNameLimit) s.resize(kCutNameLimit);
  out[0] = (unsigned char)s.size();
  std::memcpy(out + 1, s.data(), s.size());
}

/* Opens the cut file named name: a continuation file beside the first without asking; else
   the preset cut folder (question 63 before replacing a file) or the save dialog. */
int openCutOutputFile(StringPtr name) {
  CutWriterState &w = gCutWriter;
  short ref = 0, vol = 0;
  long dirID = 0;
  int ok;
  if (w.continuation) {
    /* The plot-file layer's repeat mode writes into the remembered file without asking. */
    const LastPlotFile keptLast = gLastPlotFile;
    copyPStr(name, gLastPlotFile.name);
    gLastPlotFile.vol = w.vol;
    gLastPlotFile.dirID = w.dirID;
    const uint8_t keptReplot = gPlotRetry;
    gPlotRetry = 1;
    ok = openPlotFile(name, &ref, &vol, &dirID, false, kCutFileDocKind);
    gPlotRetry = keptReplot;
    gLastPlotFile = keptLast;
  } else if (gCutFileUseFolder && gCutFileFolder[0] > 0) {
    /* The named-file mode of the plot-file layer: its folder and name are the cut folder's. */
    Str255 keptName, keptFolder;
    copyPStr(gPlotFileName, keptName);
    copyPStr(gPlotOutFolder, keptFolder);
    const uint8_t keptUse = gUseNamedPlotFile;
    copyPStr(name, gPlotFileName);
    copyPStr(gCutFileFolder, gPlotOutFolder);
    gUseNamedPlotFile = 1;
    ok = openPlotFile(name, &ref, &vol, &dirID, true, kCutFileDocKind);
    gUseNamedPlotFile = keptUse;
    copyPStr(keptName, gPlotFileName);
    copyPStr(keptFolder, gPlotOutFolder);
  } else {
    ok = openPlotFile(name, &ref, &vol, &dirID, false, kCutFileDocKind);
  }
  if (!ok) return 0;
  copyPStr(name, gOpenName);
  w.ref = ref;
  w.vol = vol;
  w.dirID = dirID;
  return 1;
}

/* The file could not be completed: it goes, and so do the section files made before it. */
void dropRunFiles(void) {
  if (gCutWriter.ref) discardPlotFile(gCutWriter.ref);
  gCutWriter.ref = 0;
  for (const WrittenCutFile &f : gWrittenFiles) deleteDocFile(f.name, f.vol, f.dirID);
  gWrittenFiles.clear();
}

/* The piece's left and right edges on the marker. */
void pieceSpan(PatInstance **p, double *left, double *right) {
  PieceOutlineRec **o = (*p)->outline;
  double minX = 0, maxX = 0;
  if (o && outlineHoldsData(o)) {
    minX = (*o)->box[0];
    maxX = (*o)->box[2];
  }
  *left = (*p)->position.x + minX;
  *right = (*p)->position.x + maxX;
}

bool inSection(PatInstance **p, double start, double end) {
  double left, right;
  pieceSpan(p, &left, &right);
  return left + 1 > start && left - 1 < end && right + 1 > start && right - 1 < end;
}

/* The message list's text n with ^0 replaced by param. */
void questionText(short n, const std::string &param, StringPtr out) {
  Str255 t;
  GetIndString(t, kMessageList, n);
  std::string s((const char *)t + 1, t[0]);
  const size_t at = s.find("^0");
  if (at != std::string::npos) s.replace(at, 2, param);
  if (s.size() > 255) s.resize(255);
  out[0] = (unsigned char)s.size();
  std::memcpy(out + 1, s.data(), s.size());
}

/* Pieces that would be cut but lie in no section (they cross a split position) are named in a
   question before anything is written: 1 to go on, 0 to stop. */
int confirmCrossingPieces(int sections, const std::vector<double> &splits) {
  std::string names;
  int count = 0;
  MrkCursor c = nullptr;
  const double used = (*(*doc())->options)->markerLength;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc(), &c); p;
       p = getNextVisPatInstance(&c)) {
    if (!isPieceCut(p)) continue;
    bool found = false;
    double start = 0;
    for (int i = 0; i < sections && !found; i++) {
      const double end = i == sections - 1 ? used + kCutLastSectionSlack : splits[(size_t)i];
      found = inSection(p, start, end);
      start = end;
    }
    if (found) continue;
    Str255 name, style, size;
    pieceLabels(p, name, style, size);
    if (count++ > 0) names += ", ";
    names.append((const char *)name + 1, name[0]);
    if (size[0]) names.append(" ").append((const char *)size + 1, size[0]);
  }
  if (count == 0) return 1;
  Str255 text;
  questionText(kCutAskCrossingPieces, names, text);
  return askText(text, kQuestionStyle);
}

/* Every visible placed piece is in the cut order (a hidden piece is a deleted one and never
   cut, so it need not be there). */
bool cutOrderCoversPieces(MrkDoc **d) {
  std::unordered_set<Handle> inOrder;
  for (MrkListNode **n = (*d)->listPlaced; n; n = (*n)->next) inOrder.insert((*n)->item);
  for (MrkListNode **n = (*d)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (!hidden(p) && !inOrder.count((*n)->item)) return false;
  }
  return true;
}

void markOutlinesForLabel(MrkDoc **d) {
  for (MrkListNode **n = (*d)->outlines; n; n = (*n)->next) {
    PieceOutlineRec **o = (PieceOutlineRec **)(*n)->item;
    if (outlineHoldsData(o)) (*o)->flags |= kOutlineLabelStale;
  }
  for (MrkListNode **n = (*d)->listByLeft; n; n = (*n)->next) {
    PieceOutlineRec **o = (*(PatInstance **)(*n)->item)->outline;
    if (outlineHoldsData(o)) (*o)->flags |= kOutlineLabelStale;
  }
}

/* One file of the run: pieces, end, trailer, close; the file is removed on failure. */
int writeOneCutFile(void) {
  const short ref = gCutWriter.ref;
  if (!cutMarkerPieces() || !endPlotFileHere(ref)) {
    dropRunFiles();
    return 0;
  }
  WrittenCutFile f;
  copyPStr(gOpenName, f.name);
  f.vol = gCutWriter.vol;
  f.dirID = gCutWriter.dirID;
  if (!closeCutFile()) {
    dropRunFiles();
    return 0;
  }
  gWrittenFiles.push_back(f);
  return 1;
}

void showWarning(short n) { doMessage(n); }

}  // namespace

/* ---------------------------------------------------------------- order and filter */

PatInstance **firstCutPiece(void **cursor) {
  MrkDoc **d = doc();
  MrkListNode **n = d ? ((*d)->listPlaced ? (*d)->listPlaced : (*d)->listByLeft) : nullptr;
  *cursor = n;
  return n ? (PatInstance **)(*n)->item : nullptr;
}

PatInstance **nextCutPiece(void **cursor) {
  MrkListNode **n = (MrkListNode **)*cursor;
  if (n) n = (*n)->next;
  *cursor = n;
  return n ? (PatInstance **)(*n)->item : nullptr;
}

Boolean isPieceCut(PatInstance **p) {
  if ((*p)->cutFlags & kInstNoCut) return 0;
  MGarmentRec **g = garmentOf(p);
  const bool made = isMarkerMade(g);
  if (((*p)->flags & kInstSetAside) && !made) return 0;
  if (made && hasSecondMark(g)) return 0;
  if (gCutMarkerMadePieces) {
    if (!made && (*p)->groupNext) {
      /* The first member of a marker-made entry along the group ring decides. */
      for (PatInstance **q = (*p)->groupNext; q && q != p; q = (*q)->groupNext) {
        MGarmentRec **h = garmentOf(q);
        if (!isMarkerMade(h)) continue;
        if (!hasSecondMark(h)) return 0;
        break;
      }
    }
  } else if (made) {
    return 0;
  }
  return 1;
}

Boolean isPieceInCutSection(PatInstance **p) {
  if (!isPieceCut(p)) return 0;
  if (!gCutSplitAtGuides) return 1;
  return inSection(p, gCutWriter.sectionStart, gCutWriter.sectionEnd);
}

/* ---------------------------------------------------------------- names, open and close */

void cutFileBaseName(StringPtr name) {
  name[0] = 0;
  MrkDoc **d = doc();
  if (d && (*d)->patDoc) getFileInfoName((*(*d)->patDoc)->fileInfo, name);
  if (name[0] == 0) markerWindowTitle(name);
  char ext[256];
  CopyPascalStringToC(gCutFileExtension, ext);
  makePlotFileName(name, ext);
}

int openCutFile(void) {
  Str255 name;
  if (gCutWriter.splitMode) {
    if (gCutWriter.continuation)
      gCutWriter.fileCounter += gCutWriter.countDown ? -1 : 1;
    else
      cutFileBaseName(gCutBaseName);
    numberedName(gCutBaseName, gCutWriter.fileCounter, name);
  } else {
    cutFileBaseName(name);
  }
  if (!openCutOutputFile(name)) return 0;
  if (!writeCutBlock("H1*") || !writeCutBlock("ZX0*") || !writeCutBlock("G71*") ||
      !cutCmdPenUp() || !cutCmdKnifeUp() || !writeCutBlock("M42*")) {
    dropRunFiles();
    return 0;
  }
  return 1;
}

int closeCutFile(void) {
  const short ref = gCutWriter.ref;
  char end[32];
  std::snprintf(end, sizeof end, "QX%ldY0*", (long)cutEndBlockValue());
  const int written = cutCmdPenUp() && cutCmdKnifeUp() && writeCutBlock(end) &&
                      cutCmdKnifeUp() && writeCutBlock("M42*") && writeCutBlock("M0*") &&
                      writeLabelBlock();
  if (!written) {
    discardPlotFile(ref);
    gCutWriter.ref = 0;
    return 0;
  }
  gCutWriter.ref = 0;
  return closePlotFile(ref, gCutWriter.vol);
}

/* ---------------------------------------------------------------- sections and pieces */

int collectCutSplits(std::vector<double> &splits) {
  splits.clear();
  for (GuideLineRec **g = doc() ? (*doc())->guides : nullptr; g; g = (*g)->next)
    if (!((*g)->flags & (kGuideAlong | kGuideHidden))) splits.push_back((*g)->position);
  std::sort(splits.begin(), splits.end());
  return (int)splits.size() + 1;
}

int writeSplitCutFiles(int sections, const std::vector<double> &splits) {
  CutWriterState &w = gCutWriter;
  w.sectionOffset = 0;
  w.sectionStart = 0.0;
  const double used = (*(*doc())->options)->markerLength;
  for (int i = 0; i < sections; i++) {
    if (i > 0) {
      w.continuation = 1;
      const int opened = openCutFile();
      w.continuation = 0;
      if (!opened) {
        dropRunFiles();
        return 0;
      }
    }
    w.sectionEnd = i == sections - 1 ? used + kCutLastSectionSlack : splits[(size_t)i];
    if (!writeOneCutFile()) return 0;
    w.sectionStart = w.sectionEnd;
    w.sectionOffset = nint(w.sectionStart * w.xScale);
  }
  return 1;
}

int cutMarkerPieces(void) {
  int status = 1;
  int32_t number = 1;
  void *cursor = nullptr;
  for (PatInstance **p = firstCutPiece(&cursor); p && status == 1; p = nextCutPiece(&cursor)) {
    if (hidden(p) || !isPieceInCutSection(p)) continue;
    status = cutCmdPieceNumber(number);
    if (status && gCutStrokeLabels) status = strokePieceLabel(p, number);
    if (status && gCutTextLabels) status = writeCutterLabelText(p, number);
    if (status) status = cutPlacedPiece(p, &number);
    const int32_t o = (*p)->orientation;
    if (o >= kOrientPair && o <= kOrientPairSecondY) gCutWriter.warnRotated = 1;
  }
  return status;
}

/* ---------------------------------------------------------------- the commands */

long cutMarkerCmd(void) {
  MrkDoc **d = doc();
  if (!d || !(*d)->options || !(*d)->params) return 0;
  if (!checkMarkerPlacement(0)) return 0;
  MrkOutputRec **out = markerOutputRec(d);
  if (!out) {
    errorMessage(kCutErrAlloc, kNoParam);
    return 0;
  }
  PlotConfig **keptConfig = gCurPlotConfig;
  gCurPlotConfig = (PlotConfig **)out;  /* the record begins with its PlotConfig */
  const PlotConfig *cfg = *gCurPlotConfig;
  long result = 0;
  CutWriterState &w = gCutWriter;
  w = CutWriterState{};
  gWrittenFiles.clear();
  if ((std::fabs(cfg->scaleX - 1.0) >= kCutScaleTolerance ||
       std::fabs(cfg->scaleY - 1.0) >= kCutScaleTolerance) &&
      !askByIndex(kCutAskCalibration, kQuestionStyle)) {
    gCurPlotConfig = keptConfig;
    return 0;
  }
  if ((*d)->listPlaced && !cutOrderCoversPieces(d)) {
    doMessage(kCutMsgOrderIncomplete);
    gCurPlotConfig = keptConfig;
    return 0;
  }
  std::vector<double> splits;
  int sections = 1;
  if (gCutSplitAtGuides) {
    sections = collectCutSplits(splits);
    if (sections > 1) {
      w.splitMode = 1;
      w.countDown = gCutCountUp ? 0 : 1;
      w.fileCounter = gCutCountUp ? 1 : sections;
    }
  }
  setupCutTransform();
  if (gCutSplitAtGuides && !confirmCrossingPieces(sections, splits)) {
    w = CutWriterState{};
    gCurPlotConfig = keptConfig;
    return 0;
  }
  if (!openCutFile()) {
    w = CutWriterState{};
    gCurPlotConfig = keptConfig;
    return 0;
  }
  markOutlinesForLabel(d);
  const uint8_t keptReplunge = gCutReplunge;
  if (gCutNotchesFirst) gCutReplunge = 1;
  prepareCutPolys(d);
  if (w.splitMode) {
    result = writeSplitCutFiles(sections, splits);
  } else {
    w.sectionOffset = 0;
    w.sectionStart = 0.0;
    w.sectionEnd = (*(*d)->options)->markerLength;
    result = writeOneCutFile();
  }
  if (result == 1 && !gWrittenFiles.empty())
    noteFilesWritten(true, gWrittenFiles.back().name, (long)gWrittenFiles.size());
  gWrittenFiles.clear();
  w.splitMode = 0;
  w.countDown = 0;
  disposeCutPolys(d);
  if (w.warnRotated) showWarning(kCutMsgRotated);
  if (w.warnSlitEnd) showWarning(kCutMsgSlitEnd);
  if (w.warnAlloc) errorMessage(kCutErrAlloc, kNoParam);
  if (w.warnNotchShape) showWarning(kCutMsgNotchShape);
  w.warnAlloc = 0;
  w.warnNotchShape = 0;
  gCutReplunge = keptReplunge;
  gCurPlotConfig = keptConfig;
  return result;
}

long cutAllMarkersCmd(void) { return runForEachPlacedMarkerWindow(cutMarkerCmd); }
