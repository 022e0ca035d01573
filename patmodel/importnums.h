/*
 * importnums.h: the two numbers an importer writes on the vertices of a pattern it makes, kept
 * in the vertex's spare fields so that they travel with the vertex through copies and edits:
 *
 *   point number       auxShort  the running number of an outline vertex in its ring
 *                                (1, 2, 3 ...), by which the sizes of a graded nest are paired
 *                                and which the piece polygon of the marker carries; stored in
 *                                the pattern files
 *   rule-label number  auxLong   the grade-rule number a grade label of the file gave the
 *                                point (the number the rule table holds the deltas under); the
 *                                value for none is the importer's (0, or -1 for files of some
 *                                systems)
 *
 * and the two marks the DXF import leaves on vertices for the grading that follows it:
 *
 *   kVFlagGradedCurvePt   flags   a curve point of the file that carries a grade rule and so
 *                                 stays a vertex
 *   kVFlag2NotchOnCurve   flags2  a notch that is a curve point of the file too
 *
 * Owns only these accessors and marks; the vertex record is geometry/vertex.h's.
 */
#ifndef VESTAMO_PATMODEL_IMPORTNUMS_H
#define VESTAMO_PATMODEL_IMPORTNUMS_H

#include <stdint.h>

#include "geometry/vertex.h"

enum { kVFlagGradedCurvePt = 0x2000 };
enum { kVFlag2NotchOnCurve = 0x0200 };

inline int32_t vertexPointNumber(const VertexRec *v) { return v->auxShort; }
inline void setVertexPointNumber(VertexRec *v, int32_t n) { v->auxShort = (int16_t)n; }
inline int32_t vertexRuleLabel(const VertexRec *v) { return v->auxLong; }
inline void setVertexRuleLabel(VertexRec *v, int32_t n) { v->auxLong = n; }

#endif
