/*
 * dxfwriter.cpp: the DXF text of an exchange model, group by group (see dxfwriter.h). The
 * building of the model is the export's (dxfexport.cpp), the file itself the file layer's.
 */
#include "design/exchange/dxfwriter.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "platform/toolbox/codetables.h"
#include "platform/toolbox/events.h"
#include "services/util/progtext.h"
#include "storage/files/docfiles.h"

short gDxfOutFile = 0;

namespace {

/* Program text in the declared code page (1252); a character that page lacks is written as
   the escape \U+XXXX of its code point, as DXF readers expect, rather than lost as '?'. */
std::string inDxfCodePage(const char *value) {
  std::string out;
  for (const char *p = value; *p; p++) {
    if ((unsigned char)*p < 0x80) {
      out += *p;
      continue;
    }
    const std::string one = programTextToCharset(std::string(1, *p), "CP1252");
    const std::string utf8 = programTextToUtf8(p, 1);
    uint32_t u = 0xFFFD;
    tbUtf8CodePoint(utf8.data(), (long)utf8.size(), &u);
    if (one != "?" || u > 0xFFFF) {
      out += one;
      continue;
    }
    char esc[8];
    snprintf(esc, sizeof esc, "\\U+%04X", (unsigned)u);
    out += esc;
  }
  return out;
}

/* Cleared by any failed write of the file being written. */
bool sAllWritten = true;

enum { kLabelSlot = 12, kNotchSlot = 3, kPlainSlot = 0, kPointSlot = 1 };
/* Layers 80 to 83: T, castle, check and U notches, which carry depth, width and angle too. */
enum { kNotchKindFirst = 15, kNotchKindLast = 18 };
constexpr double kSmall = 0.0001;

int putLine(const char *line, size_t size) {
  /* A termination request ends the writing as a failed write does: the export then keeps
     nothing of it, and the file it would replace stays as it was. */
  if (tbTerminationRequested()) {
    sAllWritten = false;
    return 0;
  }
  long count = (long)size;
  if (writeDocFile(gDxfOutFile, &count, line)) return 1;
  sAllWritten = false;
  return 0;
}

/* One group from its code and the formatted value; the value is cut at a character boundary
   when the group would not fit the line buffer, and a line break inside it becomes a blank so
   that the value stays one line. */
int putGroup(int code, const char *value) {
  char line[kDxfLineBytes];
  int head = snprintf(line, sizeof line, "%3d\n", code);
  if (head < 0 || head >= (int)sizeof line) return 0;
  size_t room = sizeof line - (size_t)head - 2;  /* the closing line feed and the zero */
  size_t n = strlen(value);
  if (n > room) {
    n = room;
    while (n > 0 && ((unsigned char)value[n] & 0xC0) == 0x80) n--;  /* not inside a character */
    /* nor inside a \U+XXXX escape, which would be read as its broken letters */
    for (size_t k = n > 6 ? n - 6 : 0; k < n; k++)
      if (value[k] == '\\' && value[k + 1] == 'U' && value[k + 2] == '+') {
        n = k;
        break;
      }
  }
  char *out = line + head;
  for (size_t i = 0; i < n; i++) out[i] = (value[i] == '\n' || value[i] == '\r') ? ' ' : value[i];
  out[n] = '\n';
  out[n + 1] = 0;
  return putLine(line, (size_t)head + n + 1);
}

/* A real with three decimals; an exact negative zero is written as 0.000. */
void formatReal(char *buf, size_t size, double value) { snprintf(buf, size, "%.3f", value + 0.0); }

bool isLabel(const DxfText *t) { return t && t->string && t->string[0] == '#'; }

void clampRange(int32_t count, int32_t *first, int32_t *end) {
  if (*first < 1) *first = 0;
  if (*end < 1) *end = 0;
  if (*first > count) *first = count;
  if (*end > count) *end = count;
}

/* A drill-hole point written with its label at the same spot. */
bool pointOfLabel(const DxfLayerSet *set, const DxfPoint *p) {
  for (int32_t i = 0; i < set->gradeLabels.count; i++) {
    const DxfText *t = dxfAt<DxfText>(set->gradeLabels, i);
    if (t && fabs(t->x - p->x) < kSmall && fabs(t->y - p->y) < kSmall) return true;
  }
  return false;
}

int writeLayerSet(const DxfLayerSet *set, int slot) {
  int ok = 1;
  for (int32_t i = 0; i < set->texts.count; i++)
    if (const DxfText *t = dxfAt<DxfText>(set->texts, i)) ok &= writeDXFText(t, slot);
  for (int32_t i = 0; i < set->polylines.count; i++)
    if (const DxfPolyline *p = dxfAt<DxfPolyline>(set->polylines, i)) ok &= writeDXFPolyline(p, slot);
  for (int32_t i = 0; i < set->gradeLabels.count; i++) {
    const DxfText *t = dxfAt<DxfText>(set->gradeLabels, i);
    if (!isLabel(t)) continue;
    ok &= writeDXFText(t, slot);
    if (slot != kLabelSlot) continue;
    DxfPoint at{};
    at.x = t->x;
    at.y = t->y;
    ok &= writeDXFPoint(&at, slot);
    ok &= writeDXFText(t, kPointSlot);
    ok &= writeDXFPoint(&at, kPointSlot);
  }
  for (int32_t i = 0; i < set->lines.count; i++)
    if (const DxfLine *l = dxfAt<DxfLine>(set->lines, i)) ok &= writeDXFLine(l, slot);
  for (int32_t i = 0; i < set->points.count; i++) {
    const DxfPoint *p = dxfAt<DxfPoint>(set->points, i);
    if (!p || (slot == kLabelSlot && pointOfLabel(set, p))) continue;
    ok &= writeDXFPoint(p, slot);
  }
  return ok;
}

int beginFile(short file) {
  gDxfOutFile = file;
  sAllWritten = true;
  int ok = writeDXFHeaderSection();
  ok &= writeDXFTablesSection();
  return ok;
}

int endFile(void) {
  writeGroupStr(0, "EOF");
  return sAllWritten ? 1 : 0;
}
}  // namespace

int dxfLayerNumber(int layer) { return layer < 15 ? layer + 1 : layer + 65; }

int writeGroupStr(int code, const char *value) {
  if (!value) return 0;
  /* Names and texts beyond ASCII in the code page the header declares. */
  for (const char *p = value; *p; p++)
    if ((unsigned char)*p >= 0x80) return putGroup(code, inDxfCodePage(value).c_str());
  return putGroup(code, value);
}

int writeGroupInt(int code, int32_t value) {
  char buf[16];
  snprintf(buf, sizeof buf, "%d", value);
  return putGroup(code, buf);
}

int writeGroupReal(int code, double value) {
  char buf[kDxfLineBytes];
  formatReal(buf, sizeof buf, value);
  return putGroup(code, buf);
}

int writeGroupXY(int code, double x, double y) {
  return writeGroupReal(code, x) && writeGroupReal(code + 10, y);
}

int writeGroupRealNonZero(int code, double value) {
  if (fabs(value) < kSmall) return 1;
  return writeGroupReal(code, value);
}

int writeGroupLayer(int layer) { return writeGroupInt(8, dxfLayerNumber(layer)); }

int writeDXFText(const DxfText *text, int layer) {
  int ok = writeGroupStr(0, "TEXT");
  ok &= writeGroupLayer(layer);
  ok &= writeGroupXY(10, text->x, text->y);
  ok &= writeGroupReal(40, text->height);
  ok &= writeGroupRealNonZero(50, text->rotation);
  if (text->string) ok &= writeGroupStr(1, text->string);
  return ok;
}

int writeDXFPoint(const DxfPoint *point, int layer) {
  int ok = writeGroupStr(0, "POINT");
  ok &= writeGroupLayer(layer);
  ok &= writeGroupXY(10, point->x, point->y);
  if (layer == kNotchSlot || (layer >= kNotchKindFirst && layer <= kNotchKindLast)) {
    ok &= writeGroupReal(30, point->z);
    if (point->elevation != 0.0) ok &= writeGroupReal(38, point->elevation);
    if (point->thickness != 0.0) ok &= writeGroupReal(39, point->thickness);
    ok &= writeGroupReal(50, point->angle);
  }
  return ok;
}

int writeDXFLine(const DxfLine *line, int layer) {
  int ok = writeGroupStr(0, "LINE");
  ok &= writeGroupLayer(layer);
  ok &= writeGroupXY(10, line->x1, line->y1);
  ok &= writeGroupXY(11, line->x2, line->y2);
  return ok;
}

int writeDXFVertex(const DxfVertex *vertex, int layer) {
  int ok = writeGroupStr(0, "VERTEX");
  ok &= writeGroupLayer(layer);
  ok &= writeGroupXY(10, vertex->x, vertex->y);
  if (vertex->bulge != 0.0) ok &= writeGroupReal(42, vertex->bulge);
  return ok;
}

int writeDXFPolyline(const DxfPolyline *polyline, int layer) {
  int ok = writeGroupStr(0, "POLYLINE");
  ok &= writeGroupLayer(layer);
  ok &= writeGroupInt(66, polyline->verticesFollow);
  ok &= writeGroupInt(70, polyline->flags);
  for (int32_t i = 0; i < polyline->vertices.count; i++)
    if (const DxfVertex *v = dxfAt<DxfVertex>(polyline->vertices, i)) ok &= writeDXFVertex(v, layer);
  ok &= writeGroupStr(0, "SEQEND");
  return ok;
}

int writeDXFInsert(const DxfInsert *insert, int layer) {
  int ok = writeGroupStr(0, "INSERT");
  ok &= writeGroupLayer(layer);
  if (insert->blockName) ok &= writeGroupStr(2, insert->blockName);
  ok &= writeGroupXY(10, insert->x, insert->y);
  /* The turn that places the block as the piece lies (the block holds it unturned). */
  ok &= writeGroupRealNonZero(50, insert->rotation);
  return ok;
}

int writeDXFBlock(const DxfBlock *block) {
  int ok = writeGroupStr(0, "BLOCK");
  ok &= writeGroupLayer(kPlainSlot);
  if (block->name) ok &= writeGroupStr(2, block->name);
  ok &= writeGroupInt(70, block->flags);
  ok &= writeGroupXY(10, block->x, block->y);
  for (int slot = 0; slot < kDxfLayerSlots; slot++)
    if (block->layers[slot]) ok &= writeLayerSet(block->layers[slot], slot);
  ok &= writeGroupStr(0, "ENDBLK");
  return ok;
}

int writeDXFHeaderSection(void) {
  int ok = writeGroupStr(0, "SECTION");
  ok &= writeGroupStr(2, "HEADER");
  ok &= writeGroupStr(9, "$DWGCODEPAGE");
  ok &= writeGroupStr(3, "ANSI_1252");
  ok &= writeGroupStr(0, "ENDSEC");
  return ok;
}

int writeDXFTablesSection(void) {
  int ok = writeGroupStr(0, "SECTION");
  ok &= writeGroupStr(2, "TABLES");
  ok &= writeGroupStr(0, "ENDSEC");
  return ok;
}

int writeDXFBlocksSection(const DxfModel *model, int32_t first, int32_t end) {
  int ok = writeGroupStr(0, "SECTION");
  ok &= writeGroupStr(2, "BLOCKS");
  clampRange(model->blocks.count, &first, &end);
  for (int32_t i = first; i < end; i++)
    if (const DxfBlock *b = dxfAt<DxfBlock>(model->blocks, i)) ok &= writeDXFBlock(b);
  ok &= writeGroupStr(0, "ENDSEC");
  return ok;
}

int writeDXFEntitiesSection(const DxfModel *model, int32_t first, int32_t end) {
  int ok = writeGroupStr(0, "SECTION");
  ok &= writeGroupStr(2, "ENTITIES");
  clampRange(model->inserts.count, &first, &end);
  for (int32_t i = first; i < end; i++)
    if (const DxfInsert *n = dxfAt<DxfInsert>(model->inserts, i)) ok &= writeDXFInsert(n, kPlainSlot);
  for (int32_t i = 0; i < model->headerTexts.count; i++)
    if (const DxfText *t = dxfAt<DxfText>(model->headerTexts, i)) ok &= writeDXFText(t, kPlainSlot);
  ok &= writeGroupStr(0, "ENDSEC");
  return ok;
}

int writeDXFModel(short file, const DxfModel *model, int32_t first, int32_t end) {
  beginFile(file);
  writeDXFBlocksSection(model, first, end);
  writeDXFEntitiesSection(model, first, end);
  return endFile();
}

int writeDXFModelPerSize(short file, const DxfModel *model, int32_t first, int32_t end,
                         int32_t step) {
  beginFile(file);
  if (step < 1) step = 1;
  if (first < 1) first = 0;
  int32_t most = model->blocks.count > model->inserts.count ? model->blocks.count
                                                            : model->inserts.count;
  if (end > most) end = most;  /* no records past the model, no endless count */
  /* One BLOCKS and one ENTITIES section holding every step-th block and insert: a reader
     keeps one section of each kind, so repeated sections would lose all but the last size. */
  int ok = writeGroupStr(0, "SECTION");
  ok &= writeGroupStr(2, "BLOCKS");
  for (int32_t i = first; i < end; i += step)
    if (i < model->blocks.count)
      if (const DxfBlock *b = dxfAt<DxfBlock>(model->blocks, i)) ok &= writeDXFBlock(b);
  ok &= writeGroupStr(0, "ENDSEC");
  ok &= writeGroupStr(0, "SECTION");
  ok &= writeGroupStr(2, "ENTITIES");
  for (int32_t i = first; i < end; i += step)
    if (i < model->inserts.count)
      if (const DxfInsert *n = dxfAt<DxfInsert>(model->inserts, i)) ok &= writeDXFInsert(n, kPlainSlot);
  for (int32_t i = 0; i < model->headerTexts.count; i++)
    if (const DxfText *t = dxfAt<DxfText>(model->headerTexts, i)) ok &= writeDXFText(t, kPlainSlot);
  ok &= writeGroupStr(0, "ENDSEC");
  (void)ok;  /* a failed write is counted by the file layer and answered by endFile */
  return endFile();
}
