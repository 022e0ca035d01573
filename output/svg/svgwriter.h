/*
 * svgwriter.h: the SVG element writers of the export, each appending its fixed text to the
 * output given last, and the text conversions they use.
 *
 * Points go through svgPoint (svgexport.h) unless a writer says otherwise. Texts from
 * documents are in the program's character set and go to UTF-8 as outtext.h maps them; the
 * XML writers then escape & < > " and '.
 *
 * Owns these writers and the escaping of markup texts.
 */
#ifndef VESTAMO_OUTPUT_SVG_SVGWRITER_H
#define VESTAMO_OUTPUT_SVG_SVGWRITER_H

#include <stdint.h>

#include <string>

#include "geometry/dpoint.h"

struct VertexRec;
struct ImageObjRec;
struct AnnotRec;

/* ---- Texts ---- */
/* & < > " ' as entities; every other byte as it is. */
std::string markupEscape(const std::string &text);
/* Appends the text as escaped UTF-8: translate, program text; else a file name (outtext.h). */
void writeUtf8Text(const char *text, long n, int translate, std::string &out);
/* A stored image name as an attribute value: percent-encoded UTF-8 when it is a plain file
   name as the image library takes it (no folder part, no leading dot), else empty. */
std::string imageLinkText(const char *fileName);

/* ---- Numbers ---- */
void svgNum1(double v, std::string &out);  /* "%2.1f" */
void svgNum8(double v, std::string &out);  /* "%8.2f" */

/* ---- Elements ---- */
void svgHeader(double widthMm, double heightMm, std::string &out);
/* The same with the view box starting at (x0, y0). */
void svgHeaderBox(double x0Mm, double y0Mm, double widthMm, double heightMm, std::string &out);
void svgFooter(std::string &out);
/* A ring from its first vertex (a closed one repeats it at the end); with notches, a line
   from every slit notch to its depth point. */
void svgOutline(VertexRec *ring, int open, double width, int notches, int32_t notchStyle,
                int dashed, std::string &out);
void svgRingPoint(VertexRec *v, std::string &out);
/* count points; transform: through svgPoint, else written as they are; extra: attributes
   placed before the points (empty: none). */
void svgPoly(const DPoint *points, int open, long count, double width, int dashed,
             const std::string &extra, int transform, std::string &out);
void svgImage(const ImageObjRec *image, int withFrame, std::string &out);
void svgAnchorDimension(const ImageObjRec *image, int k, std::string &out);
/* A text of n bytes in the program's set; size in centimetres, angle in degrees about centre. */
void svgText(const char *text, long n, double size, DPoint pos, DPoint centre, double angle,
             std::string &out);
void svgCross(DPoint p, double r, std::string &out);
void svgPlus(DPoint p, double r, std::string &out);
void svgSquare(DPoint p, double r, std::string &out);
void svgCircle(DPoint p, double r, std::string &out);
void svgRotateAttr(double angle, DPoint centre, std::string &out);
void svgMatrixAttr(double c, double s, double w, double h, DPoint p, std::string &out);
/* The mark of an inner point by shape (2 cross, 3 plus, else circle), with the square of a
   boxed point; points marked "no mark" write nothing. */
void svgPointMark(const VertexRec *v, int32_t shape, double r, std::string &out);
/* An attached annotation. */
void svgAnnot(const AnnotRec *annot, std::string &out);

#endif
