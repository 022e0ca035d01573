/*
 * dxfmodel.cpp: the exchange model's records and lists (see dxfmodel.h).
 */
#include "design/exchange/dxfmodel.h"

#include <string.h>

#include "platform/toolbox/memory.h"

// Builds, copies, extends and frees the records that hold one DXF file in memory. Ownership is a
// tree: the model owns its blocks, inserts and header texts, a block owns its layer sets, and a
// set or polyline owns the records in its lists, so disposing a parent frees all below it.
// Constructors start from zeroed memory, which lets the same disposers clean up a half-built
// record. A record belongs to its creator until an append succeeds, and to the list from then on.
DxfModel *gDxfModel = nullptr;
// Stays set once raised, as nothing in the model code clears it; readDXFFile resets it before a
// read and discards the model if it is set afterwards.
Boolean gDxfMemFailed = 0;

void dxfOutOfMemory(void) { gDxfMemFailed = 1; }

namespace {

/* ---- Lists ---- */

int initList(DxfList *list, int32_t capacity) {
  // The fields are cleared first and the capacity is set only once the array exists, so a failed
  // list counts as empty and can go through disposeList.
  list->count = 0;
  list->capacity = 0;
  list->array = NewHandle((Size)capacity * (Size)sizeof(void *));
  if (!list->array) return 0;
  list->capacity = capacity;
  return 1;
}

// Grows the array by step only when it is full: with 20 of 20 entries and step 20, the next append
// asks for room for 40 pointers. On failure count and capacity are unchanged and the caller still
// owns the record and must dispose it.
int appendToList(DxfList *list, void *record, int32_t step) {
  if (list->count >= list->capacity) {
    Size bytes = (Size)(list->capacity + step) * (Size)sizeof(void *);
    SetHandleSize(list->array, bytes);
    // The resize is confirmed by the handle's real size as well as by MemError, because the write
    // that follows would otherwise run past the block.
    if (!list->array || MemError() != noErr || GetHandleSize(list->array) < bytes) {
      dxfOutOfMemory();
      return 0;
    }
    list->capacity += step;
  }
  ((void **)*list->array)[list->count++] = record;
  return 1;
}

/* Disposes every record of the list with dispose, then the array. */
template <typename T>
void disposeList(DxfList *list, void (*dispose)(T *)) {
  // The records go before the array, since their pointers are read from it.
  for (int32_t i = 0; i < list->count; i++) dispose(dxfAt<T>(*list, i));
  DisposeHandle(list->array);
  // Leaves a valid empty list, so a later dxfListAt answers nil instead of reading the freed
  // array.
  list->array = nullptr;
  list->count = list->capacity = 0;
}

/* A zeroed record of type T, nil when out of memory. */
template <typename T>
T *newRecord(void) {
  // Zeroing matters beyond tidiness: nil strings, arrays and layer sets tell the disposers and the
  // reader what has not been made yet.
  return (T *)NewPtrClear((Size)sizeof(T));
}

// These strings come from NewPtr (see dupDXFValue), so they must be released with DisposePtr and
// not with free.
void freeString(char *s) { DisposePtr((Ptr)s); }

/* The eleven lists of a layer set with their initial capacities and steps, in order. */
struct LayerListSpec {
  // A pointer to member, so that one loop can set up all the lists. A list added to DxfLayerSet
  // needs an entry here and a line in disposeDxfLayerSet; without the entry its array stays nil
  // and no append to it can succeed.
  DxfList DxfLayerSet::*list;
  int32_t step;
};
constexpr LayerListSpec kaLayerList[] = {
    {&DxfLayerSet::polylines, 2},  {&DxfLayerSet::points, 20},     {&DxfLayerSet::texts, 5},
    {&DxfLayerSet::lines, 10},     {&DxfLayerSet::gradeLabels, 20}, {&DxfLayerSet::attdefs, 20},
    {&DxfLayerSet::circles, 20},   {&DxfLayerSet::splines, 20},    {&DxfLayerSet::arcs, 20},
    {&DxfLayerSet::ellipses, 5},   {&DxfLayerSet::lwPolylines, 20},
};
// Each serves as both first capacity and growth step: a polyline of 45 vertices starts with room
// for 20 and grows to 40, then 60.
constexpr int32_t kModelStep = 10, kVertexStep = 20;

}  // namespace

// The pointer returned stays good when the list grows, because only the array of pointers is
// resized and the records stay where they are.
void *dxfListAt(const DxfList *list, int32_t i) {
  if (!list || !list->array || i < 0 || i >= list->count) return nullptr;
  return ((void **)*list->array)[i];
}

/* ---- Constructors ---- */

DxfModel *newDxfModel(void) {
  DxfModel *model = newRecord<DxfModel>();
  if (!model) return nullptr;
  // Stops at the first list that fails; the ones after it are still zeroed, so disposeDxfModel
  // finds no records in them.
  if (!initList(&model->blocks, kModelStep) || !initList(&model->inserts, kModelStep) ||
      !initList(&model->headerTexts, kModelStep)) {
    disposeDxfModel(model);
    return nullptr;
  }
  return model;
}

DxfLayerSet *newDxfLayerSet(void) {
  DxfLayerSet *set = newRecord<DxfLayerSet>();
  if (!set) return nullptr;
  for (const LayerListSpec &spec : kaLayerList)
    if (!initList(&(set->*spec.list), spec.step)) {
      disposeDxfLayerSet(set);
      return nullptr;
    }
  return set;
}

DxfBlock *newDxfBlock(void) {
  DxfBlock *block = newRecord<DxfBlock>();
  if (!block) return nullptr;
  // Taken by reference so that the new set lands in the block itself. Every slot gets a set, even
  // if it stays empty, which lets the reader index layers by slot without a nil check; that makes
  // 23 sets of 11 lists, 253 arrays, per block.
  for (DxfLayerSet *&set : block->layers)
    if (!(set = newDxfLayerSet())) {
      disposeDxfBlock(block);
      return nullptr;
    }
  return block;
}

DxfPolyline *newDxfPolyline(void) {
  DxfPolyline *polyline = newRecord<DxfPolyline>();
  if (!polyline) return nullptr;
  if (!initList(&polyline->vertices, kVertexStep)) {
    DisposePtr((Ptr)polyline);
    return nullptr;
  }
  return polyline;
}

DxfVertex *newDxfVertex(void) { return newRecord<DxfVertex>(); }
// Angle, elevation and thickness are 0 here; readDXFPoint is what sets them to kDxfNoValue.
DxfPoint *newDxfPoint(void) { return newRecord<DxfPoint>(); }
DxfLine *newDxfLine(void) { return newRecord<DxfLine>(); }
DxfAttdef *newDxfAttdef(void) { return newRecord<DxfAttdef>(); }
DxfCircle *newDxfCircle(void) { return newRecord<DxfCircle>(); }
DxfArc *newDxfArc(void) { return newRecord<DxfArc>(); }
DxfEllipse *newDxfEllipse(void) { return newRecord<DxfEllipse>(); }
// The three arrays must start as nil: the reader makes each when its count is read and refuses a
// count whose array already exists.
DxfSpline *newDxfSpline(void) { return newRecord<DxfSpline>(); }
DxfLwPolyline *newDxfLwPolyline(void) { return newRecord<DxfLwPolyline>(); }

DxfText *newDxfText(void) {
  DxfText *text = newRecord<DxfText>();
  // A zeroed scale would mean a text without width, so the value for a missing group 41 is set
  // here.
  if (text) text->xScale = 1.0;
  return text;
}

DxfInsert *newDxfInsert(void) {
  DxfInsert *insert = newRecord<DxfInsert>();
  if (insert) insert->xScale = insert->yScale = insert->zScale = 1.0;
  return insert;
}

/* ---- Disposers ---- */

void disposeDxfModel(DxfModel *model) {
  // Does not touch gDxfModel; a caller disposing that model must clear the global itself.
  if (!model) return;
  disposeList(&model->blocks, disposeDxfBlock);
  disposeList(&model->inserts, disposeDxfInsert);
  disposeList(&model->headerTexts, disposeDxfText);
  DisposePtr((Ptr)model);
}

void disposeDxfBlock(DxfBlock *block) {
  if (!block) return;
  freeString(block->name);
  freeString(block->secondName);
  // Slots may be nil when newDxfBlock gave up partway; disposeDxfLayerSet passes over those.
  for (DxfLayerSet *set : block->layers) disposeDxfLayerSet(set);
  DisposePtr((Ptr)block);
}

void disposeDxfLayerSet(DxfLayerSet *set) {
  if (!set) return;
  // DxfList does not record its element type, so the compiler cannot notice a list paired with the
  // wrong disposer. Each pair has to match the type noted in DxfLayerSet.
  disposeList(&set->polylines, disposeDxfPolyline);
  disposeList(&set->points, disposeDxfPoint);
  disposeList(&set->texts, disposeDxfText);
  disposeList(&set->lines, disposeDxfLine);
  disposeList(&set->gradeLabels, disposeDxfText);
  disposeList(&set->attdefs, disposeDxfAttdef);
  disposeList(&set->circles, disposeDxfCircle);
  disposeList(&set->splines, disposeDxfSpline);
  disposeList(&set->arcs, disposeDxfArc);
  disposeList(&set->ellipses, disposeDxfEllipse);
  disposeList(&set->lwPolylines, disposeDxfLwPolyline);
  DisposePtr((Ptr)set);
}

void disposeDxfPolyline(DxfPolyline *polyline) {
  if (!polyline) return;
  disposeList(&polyline->vertices, disposeDxfVertex);
  DisposePtr((Ptr)polyline);
}

void disposeDxfVertex(DxfVertex *vertex) { DisposePtr((Ptr)vertex); }
void disposeDxfPoint(DxfPoint *point) { DisposePtr((Ptr)point); }
void disposeDxfLine(DxfLine *line) { DisposePtr((Ptr)line); }
void disposeDxfCircle(DxfCircle *circle) { DisposePtr((Ptr)circle); }
void disposeDxfArc(DxfArc *arc) { DisposePtr((Ptr)arc); }
void disposeDxfEllipse(DxfEllipse *ellipse) { DisposePtr((Ptr)ellipse); }

void disposeDxfText(DxfText *text) {
  if (!text) return;
  freeString(text->string);
  freeString(text->style);
  DisposePtr((Ptr)text);
}

void disposeDxfInsert(DxfInsert *insert) {
  if (!insert) return;
  freeString(insert->blockName);
  DisposePtr((Ptr)insert);
}

void disposeDxfAttdef(DxfAttdef *attdef) {
  if (!attdef) return;
  freeString(attdef->value);
  freeString(attdef->tag);
  freeString(attdef->prompt);
  DisposePtr((Ptr)attdef);
}

void disposeDxfSpline(DxfSpline *spline) {
  if (!spline) return;
  DisposePtr((Ptr)spline->knots);
  DisposePtr((Ptr)spline->controls);
  DisposePtr((Ptr)spline->fits);
  DisposePtr((Ptr)spline);
}

void disposeDxfLwPolyline(DxfLwPolyline *lwPolyline) {
  if (!lwPolyline) return;
  DisposePtr((Ptr)lwPolyline->points);
  DisposePtr((Ptr)lwPolyline->bulges);
  DisposePtr((Ptr)lwPolyline);
}

/* ---- Copies ---- */

DxfVertex *copyDxfVertex(const DxfVertex *vertex) {
  if (!vertex) return nullptr;
  DxfVertex *copy = newDxfVertex();
  // A plain assignment is a full copy because a vertex holds no pointers.
  if (copy) *copy = *vertex;
  return copy;
}

DxfPolyline *copyDxfPolyline(const DxfPolyline *polyline) {
  if (!polyline) return nullptr;
  DxfPolyline *copy = newDxfPolyline();
  if (!copy) return nullptr;
  // The assignment below overwrites the whole record, list included. Without setting the copy's
  // own list aside and putting it back, both polylines would share one array and disposing them
  // would free it twice.
  DxfList vertices = copy->vertices;
  *copy = *polyline;
  copy->vertices = vertices;
  for (int32_t i = 0; i < polyline->vertices.count; i++) {
    DxfVertex *v = copyDxfVertex(dxfAt<DxfVertex>(polyline->vertices, i));
    if (!v || !appendDxfVertex(copy, v)) {
      // This vertex never entered the list, so disposing the copy would not reach it; the vertices
      // appended earlier go with the copy.
      disposeDxfVertex(v);
      disposeDxfPolyline(copy);
      return nullptr;
    }
  }
  return copy;
}

/* ---- Appends ---- */

int appendDxfBlock(DxfModel *m, DxfBlock *r) { return appendToList(&m->blocks, r, kModelStep); }
// These typed wrappers are the only check that a list gets the right kind of record, since
// appendToList takes a void pointer.
int appendDxfInsert(DxfModel *m, DxfInsert *r) { return appendToList(&m->inserts, r, kModelStep); }
int appendDxfHeaderText(DxfModel *m, DxfText *r) { return appendToList(&m->headerTexts, r, kModelStep); }
int appendDxfVertex(DxfPolyline *p, DxfVertex *r) { return appendToList(&p->vertices, r, kVertexStep); }
// The steps written out from here on repeat those in kaLayerList, which sets the first capacities;
// change both together.
int appendDxfPolyline(DxfLayerSet *s, DxfPolyline *r) { return appendToList(&s->polylines, r, 2); }
int appendDxfPoint(DxfLayerSet *s, DxfPoint *r) { return appendToList(&s->points, r, 20); }
int appendDxfText(DxfLayerSet *s, DxfText *r) { return appendToList(&s->texts, r, 5); }
int appendDxfLine(DxfLayerSet *s, DxfLine *r) { return appendToList(&s->lines, r, 10); }
// Takes the same record type as appendDxfText, so the caller must choose the list; the reader does
// so by whether the string begins with "#".
int appendDxfGradeLabel(DxfLayerSet *s, DxfText *r) { return appendToList(&s->gradeLabels, r, 20); }
int appendDxfAttdef(DxfLayerSet *s, DxfAttdef *r) { return appendToList(&s->attdefs, r, 20); }
int appendDxfCircle(DxfLayerSet *s, DxfCircle *r) { return appendToList(&s->circles, r, 20); }
int appendDxfSpline(DxfLayerSet *s, DxfSpline *r) { return appendToList(&s->splines, r, 20); }
int appendDxfArc(DxfLayerSet *s, DxfArc *r) { return appendToList(&s->arcs, r, 20); }
int appendDxfEllipse(DxfLayerSet *s, DxfEllipse *r) { return appendToList(&s->ellipses, r, 5); }
int appendDxfLwPolyline(DxfLayerSet *s, DxfLwPolyline *r) { return appendToList(&s->lwPolylines, r, 20); }
