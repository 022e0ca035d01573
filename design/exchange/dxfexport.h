/*
 * dxfexport.h: the DXF export of the current garment: the size choice of the per-size format,
 * and the pieces of the exchange model the export builds from its temporary pattern copies:
 * block names, cleaned texts, notch points, annotation rotation, header texts and the rule
 * table's name text. The writing of the model is dxfwriter.h's, the RUL table rulfile.h's.
 *
 * Lengths handed in are those of the copy after it was scaled into file units (k: 2.0 per
 * model unit in metric files, 1 / 12.7 in imperial ones); notch depths are centimetres.
 *
 * Owns gDxfStylePrefix (block names start with the garment's style name; off).
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_DXFEXPORT_H
#define VESTAMO_DESIGN_EXCHANGE_DXFEXPORT_H

#include <stddef.h>
#include <stdint.h>

#include "design/exchange/dxfmodel.h"
#include "geometry/dpoint.h"
#include "geometry/vertex.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/types.h"

struct AnnotRec;

extern uint8_t gDxfStylePrefix;
/* The rotation (degrees, counter-clockwise in the file) the inserts of the blocks being built
   carry: the turn the export took out of the piece, which places it back as it lay. 0 between
   pieces. */
extern double gDxfInsertRotation;

/* The unit factor of a unit system: model units to file units. */
double dxfExportUnitFactor(int metric);

/* 1 when two names make the same block name (blanks and line breaks made "_"). */
int sameBlockName(const char *a, const char *b);
/* The block name of article index's pattern name in garment (nil: no garment): the name (with
   gDxfStylePrefix the style name + "_" first), blanks and line breaks made "_", and "_" + d
   when d earlier articles carry a pattern name of the same block name, so that no two blocks
   share a name. */
void makeBlockName(GarmentRec **garment, int32_t index, const char *patName, char *out,
                   size_t size);
/* The piece name of the same: as makeBlockName, with the blanks and line breaks kept. */
void makePieceName(GarmentRec **garment, int32_t index, const char *patName, char *out,
                   size_t size);
/* Line breaks made blanks, trailing blanks removed. */
void cleanExportText(const char *in, char *out, size_t size);

/* The notch point of a vertex at pos whose notch points at dirPt (file units): position, the
   direction in degrees [0, 360), the length as z, and for notch kinds 2 and 3 the depth (cm)
   in file units as the group-39 value. */
void makeNotchPoint(DPoint pos, DPoint dirPt, int kind, double depthCm, int metric,
                    DxfPoint *out);
/* The rotation an annotation text is written with, from its rotation's cosine and sine; a
   quarter turn keeps 90 and moves *x by the text height. */
double annotExportRotation(double cosine, double sine, double height, double *x);
/* The line spacing of a free annotation of line height h pixels, in model units. */
int32_t annotLineSpacing(int32_t h);

/* Layer slots of the block elements. */
enum {
  kDxfExportSlotBoundary = 0, kDxfExportSlotTurn = 1, kDxfExportSlotCurve = 2,
  kDxfExportSlotNotch = 3, kDxfExportSlotNotch81 = 16
};

/* The layer slot of a notch vertex's point: the T, check and U notches the file gave on
   theirs, a box notch on layer 81, every other on layer 4. */
int notchExportSlot(const VertexRec *v);

/* The ring (file units) as a polyline on the set: its corners and the evaluated points of its
   spline edges, the first point again at the end unless open; z and bulge 0. 1, or 0 when
   memory ran out (gDxfMemFailed set, the set as it was). */
int addRingPolyline(DxfLayerSet *set, const VertexRec *first, int open);
/* The ring's notches (slot 3, box notches on slot 16, T, check and U notches on their own,
   slits the file drew as lines as layer-4 lines), the inner points of its spline edges (slot 2)
   and every vertex as a turn point (slot 1) into the block: the three below. Same result. */
int addRingPoints(DxfBlock *block, const VertexRec *first, int metric);
int addNotchPoints(DxfBlock *block, const VertexRec *first, int metric);
int addCurvePoints(DxfBlock *block, const VertexRec *first);
int addTurnPoints(DxfBlock *block, const VertexRec *first);

/* The other elements of a pattern's block (the copy in file units and orientation): the grain
   line (layer 7), the mirror line when it has one (layer 6), the inner points inside frame as
   drill holes (layer 13), the piece texts (name, size, and the quantity and material of the
   garment's article of the pattern's name) at the frame's centre, and in mode 3 the rule
   labels of every vertex (layer 2, notches also on their notch layer) and inner point but the
   reference point (layer 13). 1, or 0 when memory ran out. */
int addGrainLine(DxfBlock *b, PatRec **pat);
int addMirrorLine(DxfBlock *b, PatRec **pat);
int addDrillHoles(DxfBlock *b, PatRec **pat, const Rect &frame);
int addPieceInfoTexts(DxfBlock *b, PatRec **pat, const Rect &frame, const char *pieceName,
                      const char *sizeName, GarmentRec **garment);
int addPatRuleLabels(DxfBlock *b, PatRec **pat);
/* The insert of the block: its name, at the pattern's pending offset in file units; nil when
   memory is short. */
DxfInsert *addPatInsert(PatRec **pat, const char *blockName, int metric);

/* One block of a pattern copy already in file units and orientation, appended to the model:
   boundary, grain and mirror lines, notch, curve, drill-hole and turn points, the piece texts
   (name, size, and quantity and material of the garment's article of the pattern's name),
   the insert at the pattern's pending offset times k, and with ruleLabels the grade-rule
   labels. The block is named by the piece name with blanks and line breaks made "_" (with
   sizeNaming + "_" + size); its piece-name text keeps the blanks. frame is the copy's
   box (file units). 1, or 0 with nothing added: a block without name (warning 14) or memory
   running out (gDxfMemFailed). The pattern's linked outlines and attached annotations go into
   the block too (addLinkedOutlines). */
int buildPatBlock(DxfModel *model, PatRec **pat, const Rect &frame, const char *pieceName,
                  const char *sizeName, GarmentRec **garment, int metric, int sizeNaming,
                  int ruleLabels);

/* The linked outlines of pat (layer 8, 11 for a copy whose seam byte has 0x10, 14 for a link
   with bit 0 of its flags) with their notch, curve and turn points, and the annotations
   attached to pat (layer 15; a text of the internal lines' layer on layer 8, a text of the
   boundary's layer on layer 1, an ANNOTATION or CATEGORY value there with its key). With ruleLabels also the rule labels of the linked outlines'
   vertices on their layer and on layer 2. 1, or 0 when memory ran out. */
int addLinkedOutlines(DxfBlock *block, PatRec **pat, int metric, int ruleLabels);
/* One attached annotation as a text on the slot: its anchor, cleaned text (after key when one
   is given), height 10 and the rotation of annotExportRotation. */
int addAnnotText(DxfBlock *block, int slot, const AnnotRec *annot, const char *key = nullptr);

/* One file per picked size (flags[i] set) in the folder: base + "-" + size name + ".DXF",
   holding blocks and inserts i, i + count, i + 2 count, ... (one per pattern). 1, or 0 when a
   file could not be made or opened (the file layer said so) or a write failed ("DXF Write
   Failed!" shown). */
int writeDxfSizeFiles(const DxfModel *model, const char *baseName, short vol, long dirID,
                      int32_t count, char *const *names, const uint8_t *flags);
/* One file per exported pattern i (of patCount): base for the first, base + "_" + i after it;
   blocks from blockStart[i] to the next pattern's start (the model's end for the last). With a
   rule table also the RUL file of the same name with rules ruleStart[i] up to the next
   pattern's (the last number for the last), and the model's rule table text names the file.
   Same result as writeDxfSizeFiles. */
int writeDxfPatternFiles(DxfModel *model, const char *baseName, short vol, long dirID,
                         int32_t patCount, const int32_t *blockStart, const int32_t *ruleStart,
                         int withRuleTable);

/* The header texts of the model in order: author, in mode 3 the rule table's name, units,
   the sample size and the style name without ".GAR". 1, or 0 when memory ran out. */
int addExportHeaderTexts(DxfModel *model, const char *baseName, int metric, int withRuleTable,
                         const char *sampleSize, const char *styleName);
/* The model text naming the rule table made "GRADE RULE TABLE:" + name. */
void setModelRuleTableText(DxfModel *model, const char *name);

#endif
