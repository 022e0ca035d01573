/*
 * mrkcheck.cpp: the --check command (see mrkcheck.h). The file is read whole into memory and
 * handed to the marker file reader through a memory stream, so the reader sees the same bytes
 * and the same error paths as on disk.
 */
#include "marker/files/mrkcheck.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "marker/app/palette/mrkstatus.h"
#include "marker/files/mrkfile.h"
#include "marker/files/mrkkept.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/mrkoutput.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/piecepoly.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/versions.h"
#include "patmodel/garment.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/startsteps.h"
#include "platform/display/display.h"
#include "platform/toolbox/resources.h"
#include "services/util/program.h"
#include "shell/app/init.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"

int (*gMrkCheckLegal)(MrkDoc **doc) = nullptr;

namespace {

std::string jsonText(const char *s) {
  std::string out;
  for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
    if (*p == '"' || *p == '\\') {
      out += '\\';
      out += (char)*p;
    } else if (*p < 0x20 || *p >= 0x7F) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", *p);
      out += buf;
    } else {
      out += (char)*p;
    }
  }
  return out;
}

int refused(int number, const char *text) {
  printf("{\"refused\": %d, \"text\": \"%s\"}\n", number, jsonText(text).c_str());
  return 1;
}

/* Larger than any marker the program writes; a file beyond it is not read at all. */
constexpr long long kMaxMarkerFileBytes = 512LL * 1024 * 1024;

/* The whole of a regular file: a device, a pipe or a folder is refused before anything is
   read, and so is a file above the limit, so that no input can make the check read without
   end. */
bool readFileBytes(const char *path, std::vector<unsigned char> *out) {
  /* Opened without waiting, so that a pipe with no writer does not hold the check up. */
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxMarkerFileBytes) {
    close(fd);
    return false;
  }
  unsigned char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 &&
         (long long)out->size() + n <= kMaxMarkerFileBytes)
    out->insert(out->end(), buf, buf + n);
  close(fd);
  return n == 0;
}

/* One object per piece entry, in the marker's order: its garment's fabric, the piece's name and
   size, the area of its orientation-0 outline in square centimetres and that outline's box
   (the unbuffered outline's when the piece is buffered) in centimetres from its reference
   point, and the number of its inner lines (internal lines, darts: the linked patterns it
   carries). */
std::string entriesText(MrkDoc **doc) {
  std::string out;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    MGarmentRec **g = (*e)->garment;
    const char *piece = "", *size = "", *fabric = "";
    if (g) {
      fabric = (*g)->fabricName ? (*g)->fabricName : "";
      const int32_t i = (*e)->pieceIndex, s = (*e)->sizeIndex;
      if (i >= 0 && i < (*g)->pieceCount && (*g)->piecePats[i] && (*(*g)->piecePats[i])->name)
        piece = (*(*g)->piecePats[i])->name;
      GarmentRec **rec = (*g)->garmentRec;
      if (rec && s >= 0 && s < (*rec)->sizeCount && (*rec)->sizeNames[s]) size = (*rec)->sizeNames[s];
    }
    double box[4] = {0, 0, 0, 0};
    int lines = 0;
    if (PieceOutlineRec **o = (*e)->outline) {
      const PiecePolyRec *poly = (*o)->sew ? (*o)->sew : (*o)->main;
      if (poly) polyBounds(poly, &box[0], &box[1], &box[2], &box[3]);
      for (const AttachLinkRec *l = (*o)->innerLinks; l; l = l->next)
        if (!(l->linkFlags & kInnerLinkCutLine)) lines++;
    }
    char buf[200];
    snprintf(buf, sizeof buf, ", \"area\": %.4f, \"box\": [%.4f, %.4f, %.4f, %.4f], \"lines\": %d}",
             (*e)->area, box[0] / 5, box[1] / 5, box[2] / 5, box[3] / 5, lines);
    out += (out.empty() ? "" : ", ") + std::string("{\"fabric\": \"") + jsonText(fabric) +
           "\", \"piece\": \"" + jsonText(piece) + "\", \"size\": \"" + jsonText(size) + "\"" + buf;
  }
  return out;
}

/* The values of the file that no count above shows: the section gap (cm) and the minimum
   yield of the automatic runs, the run values R11, R12, R16 and R18, the repeat mode, the
   visible placed pieces left out of the cut, the placed-piece values I5 and I7 summed over
   the visible pieces, the minutes of each saved version, and the plot part of the output
   settings (device, page width and length in cm, the two scales). */
std::string fieldsText(MrkDoc **doc) {
  const MrkDoc *d = *doc;
  const MrkRunKept run = mrkRunKept(doc);
  int32_t noCut = 0;
  long long i5 = 0, i7 = 0;
  for (MrkListNode **n = d->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if ((*p)->flags & kInstHidden) continue;
    if ((*p)->cutFlags & kInstNoCut) noCut++;
    const MrkInstanceKept k = mrkInstanceKept(p);
    i5 += k.i5;
    i7 += k.i7;
  }
  std::string minutes;
  for (MrkVersionRec *v = d->versions; v; v = v->next) {
    char buf[32];
    snprintf(buf, sizeof buf, "%s%.2f", minutes.empty() ? "" : ", ",
             mrkVersionKept(v, d->versionPieceCount).minutes);
    minutes += buf;
  }
  char plot[200] = "null";
  if (MrkOutputRec **out = d->patDoc ? (*d->patDoc)->outputRec : nullptr) {
    const PlotConfig &c = (*out)->plot;
    snprintf(plot, sizeof plot,
             "{\"device\": %d, \"pageWidth\": %.2f, \"pageLength\": %.2f, \"scaleX\": %.4f, "
             "\"scaleY\": %.4f}",
             (int)c.deviceType, c.plotWidth, c.plotLength, c.scaleX, c.scaleY);
  }
  char buf[400];
  snprintf(buf, sizeof buf,
           "{\"sectionGap\": %.2f, \"minYield\": %.2f, \"runValues\": [%.2f, %d, %d, %d], "
           "\"repeatMode\": %d, \"noCut\": %d, \"pieceValues\": [%lld, %lld], ",
           d->nestGap, d->nestDouble1, run.r11, (int)run.r12, (int)run.r16, (int)run.r18,
           (int)(*d->options)->repeatMode, (int)noCut, i5, i7);
  return std::string(buf) + "\"versionMinutes\": [" + minutes + "], \"plot\": " + plot + "}";
}

}  // namespace

void startMarkerHeadless(void) {
  /* No window is shown and no input is waited for. */
  setenv("VESTAMO_DISPLAY", "headless", 1);
  gProgram = kProgramMarker;
  displayStart();
  OpenAppResFile("marker.rsrc", nullptr);
  initToolbox();
  initSizeNameBuffers();
}

int runMarkerCheck(int argc, char **argv) {
  if (argc < 2 || strcmp(argv[1], "--check") != 0) return -1;
  if (argc != 3) {
    fprintf(stderr, "usage: marker --check FILE.MRK\n");
    return 2;
  }
  startMarkerHeadless();
  std::vector<unsigned char> bytes;
  if (!readFileBytes(argv[2], &bytes)) return refused(11, "The file could not be found.");
  MrkDoc **doc = newMarkerDoc();
  if (!doc) return refused(kMrkErrMemory, "Out of memory.");
  gCurMarker = doc;
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, bytes.data(), (long)bytes.size());
  int ok = ref ? readMarkerDoc(ref) : 0;
  if (ref) closeDocFile(ref, 0);
  memStreamFree(&mem);
  int rc;
  if (ok) {
    int32_t outlines = 0, sizes = 0;
    for (MrkListNode **n = (*doc)->outlines; n; n = (*n)->next) outlines++;
    for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
      if ((*g)->garmentRec && (*(*g)->garmentRec)->sizeCount > sizes)
        sizes = (*(*g)->garmentRec)->sizeCount;
    int32_t placed = 0, hidden = 0;
    for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next)
      (((*(PatInstance **)(*n)->item)->flags & kInstHidden) ? hidden : placed)++;
    const int32_t stored = (*doc)->storedInstances ? (*doc)->storedCount : 0;
    hidden += stored;  /* stored pieces are hidden */
    std::string yields, locked;
    int32_t index = 0;
    for (MrkVersionRec *v = (*doc)->versions; v; v = v->next, index++) {
      char buf[32];
      snprintf(buf, sizeof buf, "%s%.2f", yields.empty() ? "" : ", ",
               mrkVersionKept(v, (*doc)->versionPieceCount).efficiency);
      yields += buf;
      /* The versions kept when old ones are dropped, by their place in the list. */
      if (v->keep) locked += (locked.empty() ? "" : ", ") + std::to_string(index);
    }
    const std::string entries = ", \"entries\": [" + entriesText(doc) + "]";
    std::string legal;
    if (gMrkCheckLegal) legal = gMrkCheckLegal(doc) ? ", \"legal\": true" : ", \"legal\": false";
    /* The figures of the status strip, by its own routine: used length (cm, or feet in an
       imperial marker), efficiency, and placed out of ordered pieces. */
    double length = 0, efficiency = 0;
    int32_t shownPlaced = 0, ordered = 0;
    Boolean overlap = 0, matching = 0;
    calcMarkerStats(&length, &efficiency, &shownPlaced, &ordered, &overlap, &matching);
    printf("{\"version\": %ld, \"garments\": %d, \"outlines\": %d, \"pieces\": %d, \"sizes\": %d, "
           "\"placed\": %d, \"hidden\": %d, \"stored\": %d, \"versions\": [%s], \"locked\": [%s], "
           "\"length\": %.2f, \"efficiency\": %.2f, \"ordered\": %d, \"ordered_placed\": %d, "
           "\"fields\": %s%s%s}\n",
           gMrkFileVersion, (*doc)->garmentCount, outlines, (*doc)->pieceCount, sizes, placed,
           hidden, stored, yields.c_str(), locked.c_str(), length, efficiency, (int)ordered,
           (int)shownPlaced,
           fieldsText(doc).c_str(), legal.c_str(), entries.c_str());
    rc = 0;
  } else {
    rc = refused(gMrkLastRefusal.number < 0 ? 0 : gMrkLastRefusal.number, gMrkLastRefusal.text);
  }
  disposeMarkerDoc(doc);
  return rc;
}
