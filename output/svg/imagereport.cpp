/*
 * imagereport.cpp: the pages of the image report (see imagereport.h).
 *
 * Every fixed piece of text is written exactly as it stands, without line breaks of its own.
 */
#include "output/svg/imagereport.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "geometry/bound.h"
#include "geometry/dpoint.h"
#include "geometry/lines.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/plot/outtext.h"
#include "output/svg/outfiles.h"
#include "output/svg/svgInt.h"
#include "output/svg/svgwriter.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/gradetosize.h"
#include "patmodel/imageobj.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patjoin.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/chartables.h"
#include "services/util/numbertext.h"
#include "services/util/versioninfo.h"
#include "storage/files/filenames.h"

namespace {

/* The image link's flag that keeps the artwork off the mirrored half of a folded pattern. */
constexpr uint8_t kLinkNoMirror = 0x20;
// Angles nearer to zero than this, in degrees, count as unturned, and figureImage then writes no
// transform attribute.
constexpr double kNoAngle = 0.0001;

/* The figure's frame in pixels and the area the pattern is fitted into. */
constexpr double kFigureFitWidth = 630, kFigureFitHeight = 580;
// The middle is half the 630 fit width and the top is a margin: a drawing that fills the whole
// height runs from y = 10 to y = 590 inside the 600 pixels of the view box.
constexpr double kFigureMiddle = 315, kFigureTop = 10;

/* The page's style sheets. The first keeps a printed page to one sheet; the second places
   every block absolutely. */
const char *const kPrintStyle =
    "<style type=\"text/css\">@media print { html, body { height: 100vh !important; "
    "margin: 0 !important; padding: 0 !important; overflow: hidden; } } "
    "p, h1, h2, h3 { margin: 0px; }</style>";

// One CSS class of the page. width and height go together: layoutStyle tests width alone and then
// appends both. left and top are appended without a test, so every entry must have them.
struct StyleClass {
  const char *name;
  const char *font;    /* nil: none */
  const char *width, *height, *left, *top;
  const char *other;   /* nil: none */
};
// The names must match the class names passed to block() and written out in writeReportPage. The
// rep_ classes sit at 0, 0 of the div around them, so the div_ entries alone place the text. The
// tops and heights are tuned together: the image box starts at 250 and is 620 high, so it ends at
// 870, 10 above the footer.
const StyleClass kClasses[] = {
    {"rep_title", "font-family: Arial; font-weight: bold; font-size: 22px;", nullptr, nullptr,
     "0px", "0px", nullptr},
    {"rep_label", "font-family: Arial; font-weight: normal; font-size: 13px;", nullptr, nullptr,
     "0px", "0px", nullptr},
    {"rep_art", "font-family: Arial; font-weight: normal; font-size: 14px;", nullptr, nullptr,
     "0px", "0px", nullptr},
    {"rep_footer", "font-family: Arial; font-weight: normal; font-style: italic; font-size: 11px;",
     nullptr, nullptr, "0px", "0px", nullptr},
    {"div_title", nullptr, "680px", "25px", "20px", "20px", nullptr},
    {"div_patname", nullptr, "320px", "20px", "20px", "60px", nullptr},
    {"div_sizes", nullptr, "320px", "20px", "20px", "80px", nullptr},
    {"div_garcode", nullptr, "350px", "20px", "350px", "60px", nullptr},
    {"div_patfile", nullptr, "350px", "20px", "350px", "80px", nullptr},
    {"div_artdetails", nullptr, "320px", "20px", "20px", "110px", nullptr},
    {"div_artwidth", nullptr, "320px", "20px", "20px", "140px", nullptr},
    {"div_artheight", nullptr, "320px", "20px", "20px", "160px", nullptr},
    {"div_arttype", nullptr, "350px", "20px", "350px", "140px", nullptr},
    {"div_artref", nullptr, "350px", "20px", "350px", "160px", nullptr},
    {"div_artcommentslabel", nullptr, "200px", "20px", "20px", "180px", nullptr},
    {"div_artcomments", nullptr, "480px", "40px", "40px", "200px", nullptr},
    {"div_theimage", nullptr, "670px", "620px", "20px", "250px",
     "border: 0.5px solid; text-align: center;"},
    {"div_thefooter", nullptr, "670px", "20px", "20px", "880px", nullptr},
};

/* No script of any kind; styles only from the page itself, pictures only from files. */
const char *const kSecurityPolicy =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "script-src 'none'; object-src 'none'; style-src 'unsafe-inline'; img-src 'self' file: "
    "data:\">";

// Turns each table entry into one rule, for example " .div_title { position: absolute; width:
// 680px; height: 25px; left: 20px; top: 20px; }". A nil font, width or other leaves its part out.
void layoutStyle(std::string &out) {
  out += "<style type=\"text/css\">html, body { width: 100%; height: 100%; margin: 5px; } "
         "body { background-color: white; }";
  for (const StyleClass &c : kClasses) {
    out += " .";
    out += c.name;
    out += " { position: absolute;";
    if (c.font) {
      out += " ";
      out += c.font;
    }
    if (c.width) {
      out += " width: ";
      out += c.width;
      out += "; height: ";
      out += c.height;
      out += ";";
    }
    out += " left: ";
    out += c.left;
    out += "; top: ";
    out += c.top;
    out += ";";
    if (c.other) {
      out += " ";
      out += c.other;
    }
    out += " }";
  }
  out += "</style>";
}

// GetIndString fills a Pascal string, so the length comes from s[0] and the text starts one byte
// later. The result is neither converted nor escaped; callers pass it through writeReportText.
std::string listText(short entry) {
  Str255 s;
  GetIndString(s, kReportTextList, entry);
  return std::string((const char *)s + 1, s[0]);
}

/* A fixed label of list 1017 followed, for those that have one, by a blank and the value. */
void block(const char *divClass, const char *pClass, const std::string &content, std::string &out) {
  // content goes out as it stands, so it must already be escaped HTML.
  out += "  <div class=\"";
  out += divClass;
  out += "\">    <p class=\"";
  out += pClass;
  out += "\">";
  out += content;
  out += "</p>  </div>";
}

// Only the label is escaped here. The value must come in escaped already, since a second pass
// would turn "&amp;" into "&amp;amp;" and show the entity on the page. An empty value leaves the
// label and the blank.
std::string labelled(short entry, const std::string &escapedValue) {
  std::string s;
  writeReportText(listText(entry).data(), (long)listText(entry).size(), s);
  return s + " " + escapedValue;
}

// A nil text gives an empty string, so a field that was never filled in leaves just its label on
// the page.
std::string escaped(const char *text) {
  std::string s;
  if (text) writeReportText(text, (long)strlen(text), s);
  return s;
}

std::string pstr(ConstStringPtr p) { return p ? std::string((const char *)p + 1, p[0]) : ""; }

/* A length in centimetres as the document's units show it, with its unit beside it. */
std::string lengthText(double cm) {
  Str255 t;
  inchesToText(cm, t, 52);
  // A document without units of its own (0) falls back to the default units. The suffix depends on
  // the current document, so callers make the pattern's document current before asking for a
  // length.
  const uint8_t units = gCurDocUnits() != 0 ? gCurDocUnits() : gDefUnits;
  return pstr(t) + (units == kUnitsMetric ? " cm" : " in");
}

std::string intText(long v) { return std::to_string(v); }

/* The garment's name without its extension. */
std::string garmentName(void) {
  if (!gCurGarment || !*gCurGarment) return std::string();
  Str255 name;
  copyPStr((*gCurGarment)->fileInfo.name, name);
  // Shortening the length byte drops the four characters of ".GAR". The work is done on a local
  // copy, so the garment's record keeps its full name.
  if (hasFileExtension(name, ".GAR")) name[0] = (unsigned char)(name[0] - 4);
  return pstr(name);
}

/* A model point at the figure's scale s after the offset o: pixels, halves away from zero. */
struct FigurePt {
  long x, y;
};
// Only scales and rounds. The offset is in model units, so callers add it with plus() before the
// call; a width or height is passed without it.
FigurePt figurePt(DPoint p, double s) { return FigurePt{nint(p.x * s), nint(p.y * s)}; }
DPoint plus(DPoint a, DPoint b) { return DPoint{a.x + b.x, a.y + b.y}; }

// Draws anchor k as a gray line with its length written at the middle, or nothing when the image
// has no such anchor.
void figureAnchor(const ImageObjRec *image, int k, DPoint o, double s, std::string &out) {
  DPoint from, to;
  if (!getImageAnchor(image, k, &from, &to)) return;
  const FigurePt a = figurePt(plus(from, o), s), b = figurePt(plus(to, o), s);
  out += "<line stroke-width=\"0.5\" x1=\"" + intText(a.x) + "\" y1=\"" + intText(a.y) +
         "\" x2=\"" + intText(b.x) + "\" y2=\"" + intText(b.y) + "\" stroke=\"gray\" />";
  DPoint mid;
  midDPt(from, to, &mid.x, &mid.y);
  const FigurePt m = figurePt(mid, s), oo = figurePt(o, s);
  // Measured between the model points, not the rounded pixels, so the label gives the real length
  // whatever scale the figure has.
  const double dist =
      sqrt((from.x - to.x) * (from.x - to.x) + (from.y - to.y) * (from.y - to.y));
  out += "<text x=\"" + intText(m.x + oo.x) + "\" y=\"" + intText(m.y + oo.y) +
         "\" class=\"dimlabel\">" + markupEscape(lengthText(dist / kModelUnitsPerCm)) + "</text>";
}

// Draws the image at its current bounds and angle, so writeReportFigure can draw the mirrored
// artwork by changing those two fields and calling this again. The bounds are the box before
// turning; the turn is left to an SVG rotate about the box's centre, in whole degrees.
void figureImage(const ImageObjRec *image, DPoint o, double s, int withFrame, std::string &out) {
  const DRect &b = image->bounds;
  const FigurePt p = figurePt(plus(DPoint{b.x0, b.y0}, o), s);
  const FigurePt size = figurePt(DPoint{b.x1 - b.x0, b.y1 - b.y0}, s);
  const FigurePt c = figurePt(plus(DPoint{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}, o), s);
  std::string transform;
  if (fabs(image->angle) >= kNoAngle)
    transform = "transform = \"rotate ( " + intText(nint(image->angle)) + " " + intText(c.x) +
                " " + intText(c.y) + ")\"";
  if (withFrame) {
    out += "<rect ";
    // The frame gets the same transform as the picture, so the two turn together.
    if (!transform.empty()) out += transform + " ";
    out += "fill=\"none\" stroke = \"gray\" stroke-width=\"0.75\" x=\"" + intText(p.x) +
           "\" y=\"" + intText(p.y) + "\" width=\"" + intText(size.x) + "\" height=\"" +
           intText(size.y) + "\" />";
  }
  out += "<image preserveAspectRatio = \"xMinYMin\"";
  if (!transform.empty()) out += " " + transform;
  out += " x=\"" + intText(p.x) + "\" y=\"" + intText(p.y) + "\" width =\"" + intText(size.x) +
         "\" height =\"" + intText(size.y) + "\" xlink:href=\"" +
         imageLinkText(image->fileName) + "\" />";
}

/* The pattern's size names and whether it shows all of them (graded) or its base alone. */
bool patIsGraded(PatRec **pat) {
  // Either sign is enough: stored graded bounds, or a first grading rule found on the pattern.
  return (*pat)->gradedBounds != nullptr || findFirstGRuleInPat(pat, 0) != nullptr;
}

/* The copy of the figure graded to a size: gradePatCopyToSize, which is gradePatToSize on a
   lone copy. */
void gradePatCopyToSize(PatRec **copy, int32_t size) {
  // The copy is brought up to date only when the grading call returns non-zero.
  if (gradePatToSize(copy, size)) updatePatAfterEdit(copy);
}

}  // namespace

void writeReportText(const char *text, long n, std::string &out) {
  if (!text || n <= 0) return;
  out += markupEscape(programTextToUtf8(text, n));
}

// Garment SHIRT.GAR, pattern FRONT, size 40 and number 2 give "SHIRT-FRONT-40-2". A nil pattern or
// size name leaves its part empty but keeps the hyphens.
std::string reportPageName(PatRec **pat, const char *sizeName, int32_t imageNumber) {
  /* A file name of the file system, so UTF-8 throughout: the garment's name as the file
     system gave it, the pattern's and the size's from the program's set. */
  const char *patName = (*pat)->name ? (*pat)->name : "";
  return fileNameToUtf8(garmentName().data(), (long)garmentName().size()) + "-" +
         programTextToUtf8(patName, (long)strlen(patName)) + "-" +
         programTextToUtf8(sizeName ? sizeName : "", sizeName ? (long)strlen(sizeName) : 0) + "-" +
         std::to_string(imageNumber);
}

int writeReportFigure(PatDoc **doc, PatRec **pat, int32_t size, ImageObjRec *image,
                      std::string &out) {
  PatDoc **savedDoc = gCurPatDoc;
  gCurPatDoc = doc;
  // The mark must be taken before dupPat, because discardNewPats later deletes whatever is not in
  // it.
  const DocPatsMark before = markDocPats(doc);
  int ok = dupPat(pat);
  // The duplicate stands at the head of the document's list, which is how it is found here.
  PatRec **copy = ok ? (*doc)->firstPat : nullptr;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  // The copy starts out in the base size, so grading is needed for the other sizes only.
  if (ok && size != base) gradePatCopyToSize(copy, size);
  if (ok) {
    // From here on copy names the unfolded pattern, so the outline shows both halves. Without it
    // there is no figure, but the clean-up at the end still runs.
    PatRec **unfolded = makeUnfoldedCopy(copy);
    if (unfolded) copy = unfolded;
    else ok = 0;
  }
  // Saved before the image is anchored to the copy, because anchoring and the mirrored drawing
  // below both work on the document's own image record.
  const DRect savedBounds = image->bounds;
  const double savedAngle = image->angle;
  if (ok) {
    // The anchoring comes before the pending offset is applied, the same order svgPatternForSize
    // keeps for its images.
    anchorImageToPat(image, copy);
    applyPatOffset(copy);
    double x0, y0, x1, y1;
    boundCurveExtent((*copy)->outline, &x0, &y0, &x1, &y1);
    DRect ib;
    imageObjBounds(image, &ib);
    // The box takes in the artwork too, so a picture that reaches past the outline still fits into
    // the figure.
    x0 = fmin(x0, ib.x0);
    y0 = fmin(y0, ib.y0);
    x1 = fmax(x1, ib.x1);
    y1 = fmax(y1, ib.y1);
    const double w = x1 - x0, h = y1 - y0;
    // The tighter direction decides the scale: a box 400 wide and 1160 high gives the smaller of
    // 1.575 and 0.5, so 0.5. A box without width or height uses 1 for that direction instead of
    // dividing by zero.
    const double s = fmin(w > 0 ? kFigureFitWidth / w : 1, h > 0 ? kFigureFitHeight / h : 1);
    DPoint o = {-x0, -y0};
    // c is where the middle would fall with the box at the left edge. For x from 100 to 500 at
    // scale 0.5, c is 100, so o.x grows from -100 by 215 / 0.5 to 330, and the edges land on 215
    // and 415, evenly about 315. The shifts are divided by s because o is scaled again later.
    const double c = ((x1 + x0) / 2 + o.x) * s;
    o.x += (kFigureMiddle - c) / s;
    o.y += kFigureTop / s;
    out += "<polyline fill=\"none\" stroke-width=\"0.75\" stroke=\"black\" points=\"";
    VertexRec *first = (*copy)->outline;
    for (VertexRec *v = first; v;) {
      const FigurePt p = figurePt(plus(v->pos, o), s);
      out += intText(p.x) + "," + intText(p.y) + " ";
      // The outline may be a ring or a chain that ends in nil; the loop stops at either.
      if ((v = v->next) == first) break;
    }
    // A polyline does not close itself, so a closed pattern gets its first point once more.
    if (first && !((*copy)->attrs & kAttrOpen)) {
      const FigurePt p = figurePt(plus(first->pos, o), s);
      out += intText(p.x) + "," + intText(p.y) + " ";
    }
    out += "\" />";
    figureAnchor(image, 0, o, s, out);
    figureAnchor(image, 1, o, s, out);
    figureImage(image, o, s, 1, out);
    /* The artwork on the other half of a folded pattern, mirrored about the fold. */
    const AttachLinkRec *link = findImageLink(image);
    VertexRec *m1 = nullptr, *m2 = nullptr;
    // A missing link does not forbid the mirrored artwork; only the flag does. The fold is read
    // from the original pattern, as copy is already unfolded.
    if ((!link || !(link->linkFlags & kLinkNoMirror)) && getPatMirrorLine(pat, &m1, &m2, 0)) {
      // The original still carries its offset as pending, while the copy has had it applied, so
      // the fold's ends are shifted to match the drawing.
      const DPoint off = (*pat)->pendingOffset;
      const DPoint a = plus(m1->pos, off), b = plus(m2->pos, off);
      double la, lb, lc;
      if (normLineFromPts(a, b, &la, &lb, &lc)) {
        double mirrored = 0;
        // Must run before the angle is cleared, as it works from the image's own angle.
        mirroredImageAngle(image, DPoint{la, lb}, &mirrored);
        image->angle = 0;
        const DPoint centre = {(image->bounds.x0 + image->bounds.x1) / 2,
                               (image->bounds.y0 + image->bounds.y1) / 2};
        double mx, my;
        // Only the centre is reflected and the box is moved along with it, keeping its size. With
        // a fold at x = 100, a centre at x = 30 goes to 170, so both x bounds grow by 140. The
        // mirrored angle does the rest.
        reflectPtInLineEq(centre.x, centre.y, la, lb, lc, &mx, &my);
        image->bounds.x0 += mx - centre.x;
        image->bounds.x1 += mx - centre.x;
        image->bounds.y0 += my - centre.y;
        image->bounds.y1 += my - centre.y;
        image->angle = mirrored;
        figureImage(image, o, s, 0, out);
        // The changed bounds and angle were for that one drawing; the record must not keep them.
        image->bounds = savedBounds;
        image->angle = savedAngle;
      }
    }
  }
  // This and the lines below run after a failure as well, so no temporary pattern stays in the
  // document and the caller's current document comes back.
  discardNewPats(doc, before);
  if (image->owner) anchorImageToPat(image, image->owner);
  gCurPatDoc = savedDoc;
  return ok;
}

// Appends the whole page to out from head to footer. The artwork's width and height are read from
// its bounds before writeReportFigure starts moving the image.
void writeReportPage(PatDoc **doc, ImageObjRec *image, PatRec **pat, int32_t size,
                     const char *sizeName, const std::string &pageName,
                     ConstStringPtr patFileName, std::string &out) {
  out += "<!DOCTYPE html><html><head>  <meta charset=\"";
  out += kOutputCharset;
  out += "\">  ";
  // The policy stands ahead of the style sheets because a policy in a meta element governs only
  // what follows it.
  out += kSecurityPolicy;
  out += "  <title>";
  writeReportText(listText(1).data(), (long)listText(1).size(), out);
  out += "-";
  // The page name is UTF-8 already, so it is escaped but not sent through the code table again.
  out += markupEscape(pageName);
  out += "</title>";
  out += kPrintStyle;
  layoutStyle(out);
  out += "</head><body>";
  std::string title;
  writeReportText(listText(2).data(), (long)listText(2).size(), title);
  block("div_title", "rep_title", title, out);
  block("div_patname", "rep_label", labelled(3, escaped((*pat)->name)), out);
  block("div_sizes", "rep_label", labelled(4, escaped(sizeName)), out);
  // Without a garment the code is nil and its label stands alone.
  const char *code = gCurGarment && *gCurGarment ? (*gCurGarment)->styleName : nullptr;
  block("div_garcode", "rep_label", labelled(5, escaped(code)), out);
  block("div_patfile", "rep_label", labelled(6, markupEscape(fileNameToUtf8(patFileName))), out);
  std::string details;
  writeReportText(listText(7).data(), (long)listText(7).size(), details);
  block("div_artdetails", "rep_art", details, out);
  PatDoc **savedDoc = gCurPatDoc;
  gCurPatDoc = doc;  /* the lengths in the pattern document's units */
  const DRect &b = image->bounds;
  block("div_artwidth", "rep_label",
        labelled(8, markupEscape(lengthText((b.x1 - b.x0) / kModelUnitsPerCm))), out);
  block("div_artheight", "rep_label",
        labelled(9, markupEscape(lengthText((b.y1 - b.y0) / kModelUnitsPerCm))), out);
  gCurPatDoc = savedDoc;
  // A file name takes the file system's conversion, not the program text one that escaped() uses.
  block("div_artref", "rep_label", labelled(10, markupEscape(image->fileName ? fileNameToUtf8(image->fileName, (long)strlen(image->fileName)) : std::string())), out);
  block("div_arttype", "rep_label", labelled(11, escaped(image->text1)), out);
  std::string comments;
  writeReportText(listText(12).data(), (long)listText(12).size(), comments);
  block("div_artcommentslabel", "rep_label", comments, out);
  block("div_artcomments", "rep_label", escaped(image->text2), out);
  out += "  <div class=\"div_theimage\"> ";
  out += "<svg viewBox= \"0 0 650 600\"> <style> .dimlabel { font: bold 14px sans-serif; } "
         "</style>";
  // The result is not used: when the pattern cannot be copied, the page still goes out with its
  // texts and an empty figure.
  writeReportFigure(doc, pat, size, image, out);
  out += "</svg> </div>  <div class=\"div_thefooter\">    <p class=\"rep_footer\">Vestamo "
         "Image Spec Report</p>  </div></body></html>";
}

int writeImageReport(PatDoc **doc, ImageObjRec *image, PatRec **pat, int32_t size,
                     const char *sizeName, ConstStringPtr patFileName, int32_t imageNumber) {
  if (!gCurGarment || !*gCurGarment) return 0;
  const std::string pageName = reportPageName(pat, sizeName, imageNumber);
  Str255 name;
  // The file name is settled before the page is built, because the title shows it.
  // "SHIRT-FRONT/L-40-2" becomes "SHIRT-FRONT-L-40-2.html", 23 bytes, and the title takes the
  // first 18, leaving off the five of ".html".
  makeOutputFileName(pageName.data(), (long)pageName.size(), ".html", name);
  std::string page;
  /* The title shows the name the file has. */
  writeReportPage(doc, image, pat, size, sizeName, std::string((const char *)name + 1, name[0] - 5),
                  patFileName, page);
  // The folder is the garment's, not the pattern file's, so the pages of all its patterns lie
  // together.
  const short vol = (short)(*gCurGarment)->fileInfo.vRefNum;
  const long dirID = (*gCurGarment)->fileInfo.dirID;
  if (!writeWholeFile(name, vol, dirID, page)) return 0;
  // The opener's result is ignored: a page that was written counts as 1 even if nothing could open
  // it.
  openOutputFile(name, vol, dirID);
  return 1;
}

int reportImageSizes(PatDoc **doc, ImageObjRec *image, PatRec **pat, ConstStringPtr patFileName,
                     int32_t imageNumber) {
  PatDoc **savedDoc = gCurPatDoc;
  // The pattern's document is current only while its sizes and grading are read; writeReportPage
  // and writeReportFigure each switch to it again themselves.
  gCurPatDoc = doc;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  const bool graded = patIsGraded(pat);
  gCurPatDoc = savedDoc;
  // The sizes are collected with their own copies of the names before the first page, since
  // drawing a page adds patterns to the document and deletes them again.
  std::vector<std::pair<int32_t, std::string>> sizes;
  for (int32_t i = 0; i < count && names; i++) {
    // With five sizes, base index 2 and index 4 switched off, a graded pattern gives pages for 0
    // to 3 and an ungraded one for 2 alone.
    if (!graded && i != base) continue;
    const SizeListRec *own = (*pat)->sizeList;
    // The flags cover the first kMaxSizes sizes; a later index is kept without a look. A flagged
    // base size is skipped too, so an ungraded pattern can end up with no page.
    if (own && i < kMaxSizes && own->sizeFlags[i]) continue;  /* switched off */
    sizes.push_back({i, names[i] ? names[i] : ""});
  }
  // Each page adds 1 or 0, so one that fails lowers the count but does not stop the rest.
  int written = 0;
  for (const auto &s : sizes)
    written += writeImageReport(doc, image, pat, s.first, s.second.c_str(), patFileName,
                                imageNumber);
  return written;
}
