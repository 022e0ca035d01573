/*
 * mrkdbfolder.cpp: the marker's transfer files of the DB folder (see mrkdbfolder.h).
 */
#include "marker/files/mrkdbfolder.h"

#include <stdio.h>

#include <string>

#include "marker/app/draw/mrkpicture.h"
#include "marker/files/mrkcost.h"
#include "marker/files/mrkfabrics.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "patmodel/garment.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/util/chartables.h"
#include "services/util/ospaths.h"
#include "storage/database/dbhandover.h"
#include "storage/database/dbprefs.h"
#include "storage/database/dbtransferfile.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "storage/files/filenames.h"

namespace {

// Hands a marker to the database server as two one-line text files and a clipboard picture, then
// starts the hand-over program. exportMarkerDbFolder checks the folder, has each line built, makes
// the picture, writes the files and runs the program, stopping at the first step that fails. Both
// line builders leave their result in the one shared transfer text, so a line must be copied out
// and freed before the next is built.
const unsigned char kMarkerDataName[] = "\x0EMarkerData.txt";
// The escape in front is the Pascal length byte: 0x0B is 11, the characters of mSearch.txt. It has
// to change with the name.
const unsigned char kSearchName[] = "\x0BmSearch.txt";

enum { kErrDbFolderMissing = 2555 };   /* error list entry: ^0 the DB folder's path */

std::string pText(ConstStringPtr p) { return std::string((const char *)p + 1, p[0]); }

/* Shows that a text of the marker cannot be carried by a transfer file. */
void refuseField(const std::string &what) {
  Str255 quoted;
  // A Pascal string holds at most 255 characters, so a long name is cut before the conversion.
  CopyCStringToPascal(("The " + what).substr(0, 255).c_str(), quoted);
  errorMessage(kErrTransferFieldUnsafe, quoted);
}

/* The text becomes the whole transfer text: 0, or 1 after freeing it when it cannot. */
int putLine(const std::string &line) {
  // On success the text stays allocated for the caller to read and free; a failed append leaves
  // nothing behind.
  if (!newTransferText()) return 1;
  if (!appendTransferText(line.data(), (long)line.size())) {
    freeTransferText();
    return 1;
  }
  return 0;
}

/* The marker file's folder and name in colon form. */
void markerColonPath(MrkDoc **marker, StringPtr out) {
  getFileInfoPathName((*(*marker)->patDoc)->fileInfo, out);
}

// Five is a minimum width, filled with blanks on the left: 7.5 gives " 7.50", while 150 gives
// "150.00".
std::string fixed52(double value) {
  char z[64];
  snprintf(z, sizeof z, "%5.2f", value);
  return z;
}

}  // namespace

void presentationText(int32_t fabricLayout, StringPtr out) {
  // Open and step across are tested by name; every other layout value falls to the middle entry,
  // 7.
  const short entry = fabricLayout == kFabricOpen        ? kPresentationOpen
                      : fabricLayout == kFabricStepAcross ? kPresentationOpen + 2
                                                          : kPresentationOpen + 1;
  GetIndString(out, kPresentationList, entry);
}

int buildMarkerDataLine(MrkDoc **marker) {
  if (!marker || !(*marker)->params || !(*marker)->patDoc) return 1;
  MrkParamRec *params = *(*marker)->params;
  char zFabric[256];
  zFabric[0] = 0;
  fabricDisplayCStr(params->fabricName, zFabric, sizeof zFabric);
  Str255 fabric;
  CopyCStringToPascal(zFabric, fabric);
  translateChars(fabric[0], fabric + 1, kToFileChars);
  // A tab or line end inside the name would shift the fields after it, so the line is refused
  // before any transfer text is allocated.
  if (!transferFieldIsClean(zFabric)) {
    refuseField("marker's fabric '" + pText(fabric) + "'");
    return 1;
  }
  /* The figures of the cost calculation, on a copy so that the marker keeps its own. */
  MarkerCostRec costs = {};
  MrkDoc **kept = gCurMarker;
  // The cost calculation reads its widths and areas from gCurMarker, not from a parameter, so the
  // marker is made current for the call and the former one put back straight after.
  gCurMarker = marker;
  copyMarkerCostRec(&(*marker)->costing, &costs);
  computeMarkerFabricStats(&costs);
  gCurMarker = kept;
  // Millimetres and metres both become centimetres: a width of 1500 gives 150.00 and a length of
  // 3.2 gives 320.00.
  std::string line = pText(fabric) + "\t" + fixed52((*(*marker)->params)->fabricWidth / 10.0) +
                     "\t" + fixed52(costs.markerLength * 100.0) + "\t" +
                     fixed52(costs.wastePercentMarker) + "\t";
  disposeCostModels(&costs);
  Str255 presentation;
  presentationText((*(*marker)->params)->fabricLayout, presentation);
  line += pText(presentation) + "\t";
  MGarmentRec **entry = (*marker)->garments;
  if (entry) {
    GarmentRec **garment = (*entry)->garmentRec;
    const int32_t nSizes = garment ? (*garment)->sizeCount : 0;
    // Ten quantities are written whatever the garment has, which keeps the later fields in place:
    // three sizes give three quantities and seven zeros.
    for (int s = 0; s < kMarkerDataSizes; s++)
      line += std::to_string(s < nSizes ? (*entry)->sizeQty[s] : 0) + "\t";
    Str255 path;
    markerColonPath(marker, path);
    // The path takes host form first, because the DB root it is compared with is kept in that
    // form. The file character set comes last, after the comparison.
    macPathToWinPath(path[0], path + 1);
    const int notStripped = stripDbRootFolder(path);
    translateChars(path[0], path + 1, kToFileChars);
    if (!transferFieldIsClean(pText(path).c_str())) {
      refuseField("marker file's path '" + pText(path) + "'");
      return 1;
    }
    line += pText(path) + "\t" + (notStripped ? "1" : "0") + "\n";
  }
  return putLine(line);
}

int buildMarkerSearchLine(MrkDoc **marker) {
  MGarmentRec **entry = marker ? (*marker)->garments : nullptr;
  GarmentRec **garment = entry ? (*entry)->garmentRec : nullptr;
  if (!garment || !(*marker)->patDoc) {
    internalMessageC("The marker holds no garment to look it up by.");
    return 1;
  }
  Str255 name, path, root;
  copyPStr((*garment)->fileInfo.name, name);
  // Shortening the length byte is enough to drop the ending: SHIRT.GAR goes from 9 to 5. It is
  // done on a copy, so the garment keeps its file name.
  if (hasFileExtension(name, ".GAR")) name[0] = (unsigned char)(name[0] - 4);
  markerColonPath(marker, path);
  /* The DB root is kept in host form; the line carries the colon form. */
  copyPStr(gDbRootPath, root);
  // The root is converted on a copy too, leaving the global in host form for its other users.
  winPathToMacPath(root[0], root + 1);
  stripPrefix(path, root, root[0]);
  if (!transferFieldIsClean(pText(name).c_str()) || !transferFieldIsClean(pText(path).c_str())) {
    refuseField("garment '" + pText(name) + "'");
    return 1;
  }
  return putLine(pText(name) + "\t" + pText(path) + "\n");
}

long exportMarkerDbFolder(void) {
  traceCmd("exportMarkerDbFolder", 0, 0, 0, 0);
  MrkDoc **marker = gCurMarker;
  if (!marker) return 1;
  if (!gDbFolderPath[0]) {
    internalMessageC("DB Folder location is not set; See Preferences");
    return 1;
  }
  char zFolder[1024];
  if (!findDbFolder(zFolder, sizeof zFolder)) {
    errorMessage(kErrDbFolderMissing, gDbFolderPath);
    return 1;
  }
  if (!waitForTransferFileGone(kMarkerDataName, gTransferVol, gTransferDir)) {
    internalMessageC(" File exists, it must be deleted");
    return 1;
  }
  /* Both lines are built before either file is written, so a line that cannot be built
     leaves the folder as it was. */
  std::string dataLine, searchLine;
  if (buildMarkerDataLine(marker) != 0) return 1;
  // The transfer text has a length and no promised terminator, so it is copied by gTransferLen,
  // and before it is freed.
  dataLine.assign(*gTransferText, (size_t)gTransferLen);
  freeTransferText();
  if (buildMarkerSearchLine(marker) != 0) return 1;
  searchLine.assign(*gTransferText, (size_t)gTransferLen);
  freeTransferText();
  if (!copyMarkerPictureToClipboard(marker, kDbPictureScale, kDbPictureMargin)) {
    internalMessageC("The picture of the marker could not be made.");
    return 1;
  }
  // The pairs hold references to the two lines. MarkerData.txt is written first, then mSearch.txt.
  for (const auto &[name, line] : {std::pair<ConstStringPtr, const std::string &>{kMarkerDataName, dataLine},
                                   {kSearchName, searchLine}}) {
    const int written = putLine(line) == 0 &&
                        writeDbTransferFile(kTextFileKind, name, gTransferVol, gTransferDir);
    // Freed before the result is tested, so a failed write does not leave the text allocated.
    freeTransferText();
    if (!written) return 1;
  }
  // Reached only with both files written, so the program never starts on half a transfer.
  return dbRunHandOver(kMarkerHandOverKey, zFolder) == kDbHandOverRan ? 0 : 1;
}
