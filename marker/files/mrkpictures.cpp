/*
 * mrkpictures.cpp: the marker's section pictures (see mrkpictures.h).
 */
#include "marker/files/mrkpictures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "geometry/dpoint.h"
#include "geometry/units.h"
#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/app/draw/piecedraw.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/prefs/mrkprefsdlg.h"
#include "marker/app/prefs/prefpages.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "output/draw/drawglobals.h"
#include "output/images/capture.h"
#include "output/plot/plotfile.h"
#include "patmodel/geommove.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "services/ui/osdialogs.h"
#include "services/ui/strutils.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileinfo.h"
#include "storage/files/filenames.h"

// Draws a marker into one recorded picture, cuts it into sections along its length and writes each
// section as a 32-bit BMP file, beside helpers that name and open the marker's output files. The
// command shows the settings page, then the export records the drawing, turns it into a metafile,
// and for each section renders a bitmap, crops it to BMP bytes, blackens it if needed and writes
// it through a temporary file. The section loop keeps the name, volume and folder that section 1
// settles, so sections must be opened in order from 1. Drawing borrows the current marker, view
// scale and option flags and puts them back before it returns.
uint8_t gSectionPictureHighRes = 0;

namespace {

/* The option bits the section drawing sets and clears: filled pieces, size names and numbers
   shown; grain lines, drills, translucency, internal lines, plain colouring and the flagged
   line not. */
constexpr uint32_t kSectionSetBits = kMrkShowFilled | kMrkShowSizeNames | kMrkShowNumbers;
constexpr uint32_t kSectionClearBits = kMrkShowGrain | kMrkShowDrills | kMrkShowTranslucent |
                                       kMrkShowInternal | kMrkShowPlain | kMrkShowFlaggedLine;
constexpr double kSectionTextFactor = 1.3;
constexpr short kMarkerTextSize = 12;

void putLE16(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
// The low half goes first, so 500 (0x01F4) is stored as F4 01 00 00 whatever the byte order of the
// machine.
void putLE32(uint8_t *p, uint32_t v) {
  putLE16(p, v & 0xFFFF);
  putLE16(p + 2, v >> 16);
}

// The colour numbers come from settings, so an index outside the table falls back to black instead
// of reading past its end.
const RGBColor &tableColor(int32_t index) {
  return gMrkColorTable[index >= 0 && index < kMrkColorCount ? index : kMrkBlack];
}

// Appends to a Pascal string, whose length byte can count no further than 255; text beyond that is
// dropped silently, so callers shorten the base first when the tail must survive.
void appendC(StringPtr s, const char *text) {
  for (; *text && s[0] < 255; text++) s[++s[0]] = (unsigned char)*text;
}

}  // namespace

// Strips one known extension at most, then adds the new one: "SHIRT.MRK" becomes "SHIRT" or
// "SHIRT.bmp". Without a marker or its document the base is empty.
void defaultPictureFileName(MrkDoc **marker, StringPtr name, int withExtension) {
  name[0] = 0;
  if (marker && (*marker)->patDoc) getFileInfoName((*(*marker)->patDoc)->fileInfo, name);
  if (hasFileExtension(name, ".PAT") || hasFileExtension(name, ".MRK") ||
      hasFileExtension(name, ".GAR"))
    name[0] = (unsigned char)(name[0] - 4);
  if (withExtension) appendC(name, ".bmp");
}

int openMarkerOutputFile(MrkDoc **marker, const char *tail, const char *prompt, short *ref,
                         short *vol) {
  *ref = 0;
  if (!marker) return 0;
  Str255 name, promptText;
  defaultPictureFileName(marker, name, 0);
  const size_t nTail = std::strlen(tail);
  if (name[0] + nTail > 255) name[0] = (unsigned char)(255 - nTail);  /* the base gives way */
  appendC(name, tail);
  CopyCStringToPascal(prompt, promptText);
  setNextFileDialogPrompt(promptText);
  long dirID = 0;
  if (!openPlotFile(name, ref, vol, &dirID, 0, kFileKindText)) {
    *ref = 0;
    return 0;
  }
  return 1;
}

Ptr cropDibToBmp(Ptr dib, int32_t *size, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t resolution) {
  *size = 0;
  if (!dib || dibBitCount(dib) != 32) return nullptr;
  const int32_t dw = dibWidth(dib), dh = dibHeight(dib);
  if (x < 0 || y < 0 || width <= 0 || height <= 0) return nullptr;
  // The requested part is cut to the bitmap's edges: 2000 columns asked of a 500-column last
  // section give a file 500 wide. A part that starts past an edge is refused just below.
  const int32_t right = x + width < dw ? x + width : dw;
  const int32_t top = y + height < dh ? y + height : dh;
  if (right <= x || top <= y) return nullptr;
  const int32_t w = right - x, h = top - y;
  const int64_t pixelBytes = (int64_t)w * h * 4;
  // The size field and the returned size are 32-bit, so the product is formed in 64 bits and
  // refused if header and pixels together would not fit.
  if (pixelBytes > INT32_MAX - kBmpHeaderBytes) return nullptr;
  const int32_t total = (int32_t)(kBmpHeaderBytes + pixelBytes);
  // The cleared block supplies every header field not written below: the reserved words,
  // compression, image size and colour counts are all 0.
  Ptr out = NewPtrClear(total);
  if (allocFailed(out)) return nullptr;
  uint8_t *b = (uint8_t *)out;
  b[0] = 'B';
  b[1] = 'M';
  putLE32(b + 2, (uint32_t)total);
  putLE32(b + 10, kBmpHeaderBytes);
  uint8_t *info = b + 14;
  putLE32(info, kDibHeaderSize);
  putLE32(info + 4, (uint32_t)w);
  // A positive height declares the rows bottom-up, which matches the stored order they are copied
  // in. At four bytes a pixel each row is already a multiple of four, so no padding is written.
  putLE32(info + 8, (uint32_t)h);
  putLE16(info + 12, 1);
  putLE16(info + 14, 32);
  putLE32(info + 24, (uint32_t)resolution);
  putLE32(info + 28, (uint32_t)resolution);
  uint8_t *dst = b + kBmpHeaderBytes;
  for (int32_t r = y; r < top; r++) {
    const uint8_t *src = dibRow(dib, r) + (size_t)x * 4;
    for (int32_t c = 0; c < w; c++, src += 4, dst += 4) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      // The source's fourth byte is not carried over; every pixel is written as opaque.
      dst[3] = 255;
    }
  }
  *size = total;
  return out;
}

// Puts the number before the extension: "Coat.JPG" with 2 gives "Coat (2).JPG", and "Coat" gives
// "Coat (2).bmp".
void sectionPictureName(ConstStringPtr name, int32_t n, StringPtr out) {
  Str255 base;
  copyPStr(name, base);
  const char *ext = ".bmp";
  std::string tail;
  // A name that is nothing but an extension keeps it as its base, since cutting it would leave the
  // base empty.
  if (base[0] > 4) {
    tail.assign((const char *)base + 1 + base[0] - 4, 4);
    for (char &c : tail) c = (char)tolower((unsigned char)c);
  }
  if (tail == ".bmp" || tail == ".jpg") {
    tail.assign((const char *)base + 1 + base[0] - 4, 4);  /* the extension as it was typed */
    // This points into tail's own storage, so tail must not change again before the extension is
    // appended.
    ext = tail.c_str();
    base[0] = (unsigned char)(base[0] - 4);
  }
  const std::string number = " (" + std::to_string(n) + ")";
  /* The number and extension always fit: the base gives way. */
  const size_t room = 255 - number.size() - std::strlen(ext);
  if (base[0] > room) base[0] = (unsigned char)room;
  copyPStr(base, out);
  appendC(out, number.c_str());
  appendC(out, ext);
}

int openSectionPictureFile(int32_t n, StringPtr name, TempDocFile *file, short *vol, long *dirID) {
  // Only section 1 chooses the folder. Later calls read the volume and folder back through the
  // same pointers, so the caller must pass the same variables each time.
  if (n == 1) {
    if (gPictureUseFile) {
      if (!isPlainFileName(gPictureName) || gPictureName[0] == 0) {
        SysBeep(1);
        return 0;
      }
      if (!canCreateInFolder(gPictureName, gPictureFolder, vol, dirID)) return 0;
    } else {
      setNextFileDialogPrompt((ConstStringPtr) "\x20Save the marker section pictures:");
      if (!askSaveFileName(kFileKindText, name, vol, dirID)) return 0;
    }
  }
  if (gPictureUseFile) copyPStr(gPictureName, name);
  Str255 fileName;
  sectionPictureName(name, n, fileName);
  const OSErr err = beginTempDocFile(fileName, *vol, *dirID, kPictFileKind, kBufNone, file);
  if (err == noErr) return 1;
  reportFileError(err, kFileOpWrite, fileName, *vol, *dirID);
  return 0;
}

// The file is closed before it is placed, and a failed close prevents the placing. The temporary
// file is ended and the buffers are freed on every path, so this must also be called after a
// failed write.
int finishSectionPictureFile(TempDocFile *file, int written, short vol, long dirID) {
  OSErr err = closeTempDocFile(file, vol);
  const bool bShown = err == kCloseFailedErr; /* closeDocFile has said why */
  if (written && err == noErr) err = placeTempDocFile(file, 0);
  // Reports only failures nobody has reported yet: a failed write has had its own message, and so
  // has a close that returned kCloseFailedErr.
  if (written && err != noErr && !bShown)
    reportFileError(err, kFileOpWrite, file->target.name, vol, dirID);
  endTempDocFile(file, vol);
  freeFileBuffers();
  return written && err == noErr;
}

/* The marker's drawing options for a section picture: filled pieces with size names and
   numbers, without grain lines, drill marks, translucency, internal lines, plain colouring or
   the flagged internal line. */
static void setSectionDrawingOptions(MrkDoc **marker) {
  uint32_t &flags = (*(*marker)->options)->flags;
  flags = (flags | kSectionSetBits) & ~kSectionClearBits;
  /* In black and white the pieces are plain outlines: a fill would go black and hide the
     names. */
  if (!sectionPictureInColour()) flags = (flags & ~kMrkShowFilled) | kMrkShowPlain;
}

// Any setting other than exactly 1 counts as black and white.
int sectionPictureInColour(void) { return gPictureFlag == 1; }

void makeBmpBlackAndWhite(Ptr bmp, int32_t size) {
  // A null block is accepted because the export calls this before it checks that the crop
  // succeeded.
  if (!bmp || size < kBmpHeaderBytes) return;
  uint8_t *px = (uint8_t *)bmp + kBmpHeaderBytes;
  /* What is not the white of the paper is ink: light colours and the grey of smoothed edges
     are drawn black, so no line or name fades away. */
  for (int32_t k = 0; k + 4 <= size - kBmpHeaderBytes; k += 4) {
    // All three channels must be near white, so pure yellow, with blue at 0, becomes black. The
    // fourth byte is left alone.
    const bool paper = px[k] >= 0xF0 && px[k + 1] >= 0xF0 && px[k + 2] >= 0xF0;
    px[k] = px[k + 1] = px[k + 2] = paper ? 0xFF : 0x00;
  }
}

PicHandle drawMarkerSectionPicture(MrkDoc **marker, double scale, int32_t sectionWidth) {
  if (!marker || sectionWidth <= 0) return nullptr;
  // Piece drawing works on the current marker, so it is switched for the duration. The early
  // returns below restore only this, because nothing else has been changed by then.
  MrkDoc **keptMarker = gCurMarker;
  gCurMarker = marker;
  MrkOptionRec *o = *(*marker)->options;
  // The right edge is the used marker length, not the fabric rectangle's own right side.
  DRect d = {o->fabricRect.left, o->fabricRect.top, o->markerLength, o->fabricRect.bottom};
  Rect end;
  dRectToRect(d, &end);
  scaleRect(&end, scale, scale);
  Rect frame = end;
  const int32_t width = frame.right - frame.left;
  // Rounds up to whole sections: a width of 4500 with sections of 2000 gives 3, and the frame is
  // widened to 6000.
  const int32_t sections = width > 0 ? (width + sectionWidth - 1) / sectionWidth : 1;
  /* Picture frames are 16-bit rectangles: a marker too long for one is refused. */
  if ((int64_t)frame.left + (int64_t)sections * sectionWidth > INT16_MAX) {
    gCurMarker = keptMarker;
    return nullptr;
  }
  frame.right = (short)(frame.left + sections * sectionWidth);
  PicHandle pic = openOffscreen(&frame, 1);
  if (allocFailed(pic)) {
    gCurMarker = keptMarker;
    return nullptr;
  }
  gDrawingPicture = 1;
  PenSize(2, 2);
  /* The background colours the waste and the room past the marker's end; in black and white
     they are the white of the paper and the frames black. */
  const int colour = sectionPictureInColour();
  RGBForeColor(&tableColor(colour ? gPictureColor3 : kMrkWhite));
  PaintRect(&frame);
  FrameRect(&frame);
  RGBForeColor(&tableColor(colour ? gPictureColor1 : kMrkBlack));
  PenSize(1, 1);
  FrameRect(&frame);
  // The second outline shows where the marker really ends inside the widened frame.
  FrameRect(&end);
  RGBForeColor(&tableColor(kMrkBlack));
  MrkStateRec **state = (*(*marker)->patDoc)->state;
  const double keptScale = (*state)->scale;
  const double keptViewScale = gMarkerViewScale;
  (*state)->scale = scale;
  gMarkerViewScale = scale;
  // Outlines are marked when the scale really changes, here and again after it is restored, so
  // neither drawing relies on outlines from the other scale.
  if (scale != keptScale) markAllOutlines(marker);
  const uint32_t keptFlags = (*(*marker)->options)->flags;
  setSectionDrawingOptions(marker);
  TextFont(gLabelFont);
  // 12 times 1.3 is cut to 15 before the doubling, so the large size is exactly 30, not 31.
  TextSize((short)((short)(kMarkerTextSize * kSectionTextFactor) * (scale > 1.0 ? 2 : 1)));
  MrkCursor cursor = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, marker, &cursor); p;
       p = getNextPatInstance(&cursor)) {
    MPieceRec **e = (*p)->entry;
    MGarmentRec **g = e ? (*e)->garment : nullptr;
    // Pieces of garments flagged kGarmentMarkerMade are left out; a piece without an entry or a
    // garment is still drawn.
    if (g && ((*g)->flags & kGarmentMarkerMade)) continue;
    drawPatInstance(p, marker, 1);
  }
  closeOffscreen();
  gDrawingPicture = 0;
  (*(*marker)->options)->flags = keptFlags;
  (*state)->scale = keptScale;
  gMarkerViewScale = keptViewScale;
  if (scale != keptScale) markAllOutlines(marker);
  gCurMarker = keptMarker;
  return pic;
}

namespace {

/* Section x0 (pixels) of the picture played at width by height pixels, as a 32-bit DIB of at
   most sectionWidth columns. An offscreen world is limited in its row length, so the picture is
   recorded again and played section by section rather than whole. */
Ptr renderSectionToDIB(PicHandle picture, int32_t width, int32_t height, int32_t x0,
                       int32_t sectionWidth) {
  const int32_t w = width - x0 < sectionWidth ? width - x0 : sectionWidth;
  if (w <= 0 || height <= 0) return nullptr;
  const Rect r = {0, 0, (short)height, (short)w};
  PicHandle part = openOffscreen(&r, 1);
  if (!part) return nullptr;
  // The whole picture is shifted left so that column x0 lands on column 0. With a width of 6000
  // and x0 of 2000 it spans -2000 to 4000, and the world shows columns 2000 to 3999. The casts
  // need width and height within 16 bits, which the export checks beforehand.
  const Rect whole = {0, (short)-x0, (short)height, (short)(width - x0)};
  DrawPicture(picture, &whole);
  closeOffscreen();
  Ptr dib = renderMetafileToDIB(part, 0, 0, 1.0, 1.0);
  KillPicture(part);
  return dib;
}

}  // namespace

int exportMarkerPictureSections(MrkDoc **marker) {
  if (!marker || !(*marker)->options) return 0;
  const double xScale = gPictureValue1 / 100.0, yScale = gPictureValue2 / 100.0;
  const double lengthCm = (*(*marker)->options)->markerLength / kModelUnitsPerCm;
  // The scaled length in centimetres decides below when the sections have covered the marker.
  const double coverage = lengthCm * xScale;
  Str255 name;
  defaultPictureFileName(marker, name, 1);
  const double scale = gSectionPictureHighRes ? 2.0 : 1.0;
  // At 5 units per centimetre a section is 2000 pixels, or 4000 in high resolution. The declared
  // resolution doubles along with it, so the physical size stays the same.
  const int32_t sectionWidth = (int32_t)(kModelUnitsPerCm * kSectionCm * scale);
  const int32_t resolution = (int32_t)std::lround(kModelUnitsPerCm * 100 * scale);
  PicHandle pic = drawMarkerSectionPicture(marker, scale, sectionWidth);
  PicHandle meta = pic ? pictToEnhMetafile(pic, 0) : nullptr;
  // The recording is no longer needed once converted and is released even if the conversion
  // failed; from here on only the metafile is owned.
  if (pic) KillPicture(pic);
  int32_t width = 0, height = 0;
  if (meta) {
    Rect frame;
    QDGetPictureBounds(meta, &frame);
    width = (int32_t)((frame.right - frame.left) * xScale);
    height = (int32_t)((frame.bottom - frame.top) * yScale);
  }
  if (!meta || width <= 0 || height <= 0 || width > INT16_MAX || height > INT16_MAX) {
    if (meta) KillPicture(meta);
    SysBeep(1);
    return 0;
  }
  short vol = 0;
  long dirID = 0;
  int ok = 1;
  for (int32_t n = 1, x = 0; ok && x < width; n++, x += sectionWidth) {
    Ptr section = renderSectionToDIB(meta, width, height, x, sectionWidth);
    if (!section) {
      SysBeep(1);
      ok = 0;
      break;
    }
    int32_t size = 0;
    Ptr bytes = cropDibToBmp(section, &size, 0, 0, sectionWidth, dibHeight(section), resolution);
    DisposePtr(section);
    if (!sectionPictureInColour()) makeBmpBlackAndWhite(bytes, size);
    TempDocFile file;
    // The bitmap is tested first, so no save dialog appears for a section that could not be made.
    ok = bytes && openSectionPictureFile(n, name, &file, &vol, &dirID);
    if (ok) {
      long count = size;
      ok = writeDocFile(file.ref, &count, bytes);
      // Runs after a failed write too, so that the temporary file is removed; the write result
      // passed in keeps a partial picture from being placed. Sections already in place stay there.
      ok = finishSectionPictureFile(&file, ok, vol, dirID);
    }
    if (bytes) DisposePtr(bytes);
    // Stops before sections that hold only padding: 100 cm at 200 percent covers 200 cm, yet the
    // widened frame is 4000 pixels, so a second section would lie wholly past the marker's end.
    if (coverage < (double)n * (double)kSectionCm) break;
  }
  KillPicture(meta);
  return ok;
}

long exportSectionPicturesCmd(void) {
  traceCmd("exportMarkerPictureSections", 0, 0, 0, 0);
  if (!gCurMarker) return 0;
  // Cleared before the dialog so that a confirmation left from an earlier run cannot start an
  // export after a cancel.
  gPicturePageConfirmed = 0;
  doMrkPrefsDialog(kMrkPrefsPagePicture);
  if (!gPicturePageConfirmed) return 0;
  return exportMarkerPictureSections(gCurMarker);
}
