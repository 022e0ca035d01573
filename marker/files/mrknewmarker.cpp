/*
 * mrknewmarker.cpp: the --new-marker command (see mrknewmarker.h). The garment goes through
 * the same addition as Marker > Add Garment..., so it is refused for the same reasons; a
 * message shown on the way is printed as the refusal.
 */
#include "marker/files/mrknewmarker.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "marker/app/prefs/mrkprefs.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkcheck.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/mrkfile.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/refresh.h"
#include "patmodel/garment.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "storage/files/grulerec.h"

namespace fs = std::filesystem;

namespace {

/* The folder and name of a path, for the file layer. */
bool locate(const fs::path &path, Str255 name, short *vol, long *dirID) {
  /* The file's folder must exist; the file itself need not yet. */
  FSSpec spec;
  const OSErr err = PathToFSSpec(path.c_str(), &spec);
  if (err != noErr && err != fnfErr) return false;
  memcpy(name, spec.name, (size_t)spec.name[0] + 1);
  *vol = spec.vRefNum;
  *dirID = spec.parID;
  return true;
}

/* The last message shown, as its list's text with the parameter. */
std::string lastMessage() {
  const long n = alertLogCount();
  AlertLogRec rec;
  if (n <= 0 || !alertLogGet(n - 1, &rec)) return "The garment could not be added.";
  std::string param((const char *)rec.text + 1, rec.text[0]);
  if (rec.kind != kAlertLogError && rec.kind != kAlertLogNote) return param;
  Str255 text;
  GetIndString(text, 1000, rec.entry);
  std::string s((const char *)text + 1, text[0]);
  const size_t at = s.find("^0");
  if (at != std::string::npos) s.replace(at, 2, param);
  else if (!param.empty()) s += " " + param;
  return s;
}

/* The fabric asked for on the command line, and the fabrics the garment offered when it has
   several: the fabric chooser answers with the named one, or is cancelled without a name. */
const char *sFabric = nullptr;
std::vector<std::string> sOffered;

short answerNamedFabric(short, const Str255 *names, short count, short, const char *) {
  sOffered.clear();
  /* The last entry is the wildcard, every fabric at once. */
  for (short i = 0; i + 1 < count; i++) sOffered.emplace_back((const char *)names[i] + 1, names[i][0]);
  if (!sFabric) return -1;
  for (short i = 0; i + 1 < count; i++)
    if (sOffered[(size_t)i] == sFabric) return i;
  if (strcmp(sFabric, kVariousFabrics) == 0) return (short)(count - 1);
  return -1;
}

int refuse(const std::string &text) {
  fprintf(stderr, "marker --new-marker: %s\n", text.c_str());
  return 1;
}

}  // namespace

int runNewMarker(int argc, char **argv) {
  if (argc < 2 || strcmp(argv[1], "--new-marker") != 0) return -1;
  const char *garment = nullptr, *out = nullptr;
  double widthCm = 150.0;
  for (int i = 2; i < argc; i++) {
    if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else if (strcmp(argv[i], "--width") == 0 && i + 1 < argc) {
      char *end = nullptr;
      widthCm = strtod(argv[++i], &end);
      if (!end || *end || !(widthCm > 0) || widthCm > 100000) garment = nullptr, out = nullptr, i = argc;
    } else if (strcmp(argv[i], "--fabric") == 0 && i + 1 < argc) {
      sFabric = argv[++i];
    } else if (!garment && argv[i][0] != '-') {
      garment = argv[i];
    } else {
      out = nullptr;
      break;
    }
  }
  if (!garment || !out) {
    fprintf(stderr, "usage: marker --new-marker GARMENT.GAR [--width CM] [--fabric NAME] --out FILE.MRK\n");
    return 2;
  }
  /* Headless: no input can come, so every question answers no. */
  startMarkerHeadless();
  /* The user's settings make the marker as in a window: its pieces take the default buffer,
     the fabric its default name. */
  loadMrkPrefs();
  gMarkerGRuleNames = 1;
  Str255 garName, outName;
  short gvol = 0, ovol = 0;
  long gdir = 0, odir = 0;
  std::error_code ec;
  if (!fs::is_regular_file(garment, ec) || !locate(garment, garName, &gvol, &gdir))
    return refuse(std::string("the garment file ") + garment + " could not be found.");
  if (!locate(out, outName, &ovol, &odir))
    return refuse(std::string("the folder of ") + out + " could not be found.");
  MrkDoc **doc = newMarkerDoc();
  if (!doc) return refuse("there is not enough memory for a new marker.");
  gCurMarker = doc;
  MrkParamRec **params = (*doc)->params;
  (*params)->fabricWidth = widthCm * 10.0 + 0.0001;
  (*params)->halfWidth = (*params)->fabricWidth / 2.0;
  calcMarkerScale(doc);
  setFileInfo(&(*(*doc)->patDoc)->fileInfo, outName, ovol, odir);
  alertLogClear();
  int rc = 0;
  /* A garment of several fabrics is laid in the one chosen: the chooser takes --fabric. */
  const NameListDialogProc chooser = gNameListDialog;
  gNameListDialog = answerNamedFabric;
  sOffered.clear();
  MGarmentRec **g = addGarmentFile(garName, gvol, gdir, 0);
  gNameListDialog = chooser;
  if (!g && !sOffered.empty()) {
    std::string names;
    for (const std::string &n : sOffered) names += (names.empty() ? "" : ", ") + n;
    rc = refuse(std::string(sFabric ? "the garment has no fabric " + std::string(sFabric) + "; its fabrics are "
                                    : "the garment has several fabrics; choose one with --fabric: ") +
                names + ".");
  } else if (!g) {
    rc = refuse(lastMessage());
  } else {
    const int32_t sizes = (*(*g)->garmentRec)->sizeCount;
    for (int32_t s = 0; s < sizes && s < kMrkMaxSizes; s++) (*g)->sizeQty[s] = 1;
    if (!refreshMarkerPieces()) {
      rc = refuse(lastMessage());
    } else {
      gQuietFileErrors = 1;
      const int exists = fileExists(outName, ovol, odir) == noErr;
      gQuietFileErrors = 0;
      const bool made = !exists && createDocFile(kMarkerFileKind, outName, ovol, odir);
      if ((!exists && !made) || !saveMarkerFile(outName, ovol, odir)) {
        rc = refuse(std::string(out) + " could not be written: " + lastMessage());
        /* A file made for this marker and not written (a full disk) does not stay behind
           empty. */
        if (made) {
          gQuietDeleteErrors = 1;
          deleteDocFile(outName, ovol, odir);
          gQuietDeleteErrors = 0;
        }
      }
    }
  }
  gCurMarker = nullptr;
  disposeMarkerDoc(doc);
  return rc;
}
