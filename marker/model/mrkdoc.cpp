/*
 * mrkdoc.cpp: the marker document, its creation, disposal and scale (see mrkdoc.h).
 */
#include "marker/model/mrkdoc.h"

#include <math.h>
#include <string.h>

#include "geometry/tolerances.h"
#include "geometry/units.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrklist.h"
#include "marker/model/mrkoutput.h"
#include "marker/model/placed.h"
#include "marker/model/versions.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "storage/files/fileinfo.h"

// Creates, frees and scales the marker document, a tree of handles with a header, fabric
// parameters and options at its base. Creation takes its starting values from gMrkNewDocPrefs, and
// when a part cannot be made it frees the earlier ones and returns nil. newMarkerDoc links the
// three base parts before calcMarkerScale reads them. Disposal goes through the tree in a fixed
// order, because entries refer to garments and outlines. gCurMarker names the marker in use;
// creation leaves it as it was, and disposal clears it if it named the freed document.
MrkDoc **gCurMarker = nullptr;

/* A first start's palette: table mode, a band of the pane size 40 + 135 pixels. */
static constexpr uint8_t kPaletteTableMode = 2;

// The values are matched to the fields by position, so a field added in the middle of the record
// needs its value at the same place here.
MrkNewDocPrefs gMrkNewDocPrefs = {
    2, 900.0, 20000.0, "", kFabricOpen, {5.0, 3.0, 2.0, 2.0, 1.0, 50.0}, 1,
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kPaletteTableMode, 40, {40, 80}, 0.0, {30, 15, 0, 100, 1}, 0, 0, 0, 0.0, 0,
    0.0, 10.0, {0, 0, 768, 1024}};

// Entry k is the flag set when optionBytes[k] is not zero: a set byte 3 gives 0x40. Both tables
// must keep the same order and length.
const uint32_t kMrkPrefOptionBits[10] = {0x2,    0x4,     0x8,     0x40,    0x80,
                                          0x1000, 0x8000, 0x10000, 0x20000, 0x80000};

// New parameter records point text1 and text2 at this one static string, so those fields must not
// go to DisposePtr; disposeMarkerParams leaves them out.
static const char kEmptyText[] = "";
// Gives notify a routine that does nothing, so a new state record has no nil there.
static void emptyNotify(void) {}

/* The status line's text settings and its fixed rectangle. */
static constexpr int16_t kStatusFont = 0, kStatusSize = 12;
// Rect lists top, left, bottom, right: the line is 23 high and 200 wide.
static const Rect kStatusRect = {0, 0, 23, 200};
/* statusBase is the status preference plus this. */
static constexpr int32_t kStatusBaseOffset = 135;
/* The pane is the screen less this much at the bottom. */
static constexpr int16_t kPaneBottomMargin = 50;

/* ---------------------------------------------------------------- records */

MrkStateRec **newMrkStateRec(void) {
  MrkStateRec **h = (MrkStateRec **)NewHandleClear((Size)sizeof(MrkStateRec));
  if (allocFailed(h)) return nullptr;
  MrkStateRec *s = *h;
  s->notify = emptyNotify;
  s->scale = 0.5;
  s->unitsPerCm = kModelUnitsPerCm;
  s->textFont = kStatusFont;
  s->textSize = kStatusSize;
  TEHandle te = TENew(&kStatusRect, &kStatusRect);
  if (allocFailed(te)) {
    DisposeHandle((Handle)h);
    return nullptr;
  }
  // TESetStyle acts on the selection, so the whole possible text range is selected first.
  TESetSelect(0, 32767, te);
  TextStyle style{};
  style.tsFont = kStatusFont;
  style.tsSize = kStatusSize;
  TESetStyle(doFont | doSize, &style, 0, te);
  (*h)->status = te;
  return h;
}

void disposeMrkStateRec(MrkStateRec **h) {
  if (!h) return;
  TEDispose((*h)->status);
  DisposeHandle((*h)->workPoints);
  DisposeHandle((Handle)h);
}

static void disposeOutputSettings(MrkOutputSettingsRec **h) {
  if (!h) return;
  for (int k = 0; k < kMrkOutputDevices; k++) DisposeHandle((*h)->device[k]);
  DisposeHandle((Handle)h);
}

MrkPatDoc **newMrkPatDoc(void) {
  MrkPatDoc **h = (MrkPatDoc **)NewHandleClear((Size)sizeof(MrkPatDoc));
  if (allocFailed(h)) return nullptr;
  MrkStateRec **state = newMrkStateRec();
  MrkListHeads **heads = nullptr;
  MrkOutputSettingsRec **out = nullptr;
  if (state) {
    heads = (MrkListHeads **)NewHandleClear((Size)sizeof(MrkListHeads));
    if (allocFailed(heads)) heads = nullptr;
  }
  if (heads) {
    out = (MrkOutputSettingsRec **)NewHandleClear((Size)sizeof(MrkOutputSettingsRec));
    if (allocFailed(out)) out = nullptr;
  }
  // Each allocation is tried only when the one before succeeded, so a nil here stands for a
  // failure at any of the three steps.
  if (!out) {
    disposeMrkStateRec(state);
    DisposeHandle((Handle)heads);
    DisposeHandle((Handle)h);
    return nullptr;
  }
  MrkPatDoc *p = *h;
  p->state = state;
  (*state)->flags |= kMrkStateGuidesShown;
  p->listHeads = heads;
  p->pageWidth = p->pageHeight = 300;
  p->units = gMrkNewDocPrefs.units;
  p->ones[0] = p->ones[1] = p->ones[2] = 1;
  p->minusOne1 = -1;
  p->minusOne2 = -1;
  setFileInfoName(&p->fileInfo, (ConstStringPtr) "");
  p->outputSettings = out;
  // Called last, so the hook receives a header whose other fields are already set.
  gMrkShellHooks.initMarkerOutputSettings(h, out);
  return h;
}

void disposeMrkPatDoc(MrkPatDoc **h) {
  if (!h) return;
  disposeMrkStateRec((*h)->state);
  disposeOutputSettings((*h)->outputSettings);
  disposeMrkOutputRec((*h)->outputRec);
  if ((*h)->patterns) disposePatList((*h)->patterns, 0);
  if ((*h)->filesDoc) {
    // The global must not go on naming a pattern document that is about to be freed.
    if (gCurPatDoc == (*h)->filesDoc) gCurPatDoc = nullptr;
    disposePatDoc((*h)->filesDoc);
  }
  if ((*h)->listHeads) {
    disposeMrkNodeChain((MrkListNode **)(*(*h)->listHeads)->nodes);
    DisposeHandle((Handle)(*h)->listHeads);
  }
  DisposeHandle((Handle)h);
}

MrkParamRec **newMarkerParams(void) {
  MrkParamRec **h = (MrkParamRec **)NewHandleClear((Size)sizeof(MrkParamRec));
  if (allocFailed(h)) return nullptr;
  // The record gets its own copy of the name, which disposeMarkerParams frees, so the preference
  // text is not shared with it.
  char *name = newCStrCopy(gMrkNewDocPrefs.fabricName ? gMrkNewDocPrefs.fabricName : "");
  if (!name) {
    DisposeHandle((Handle)h);
    return nullptr;
  }
  MrkParamRec *p = *h;
  p->mmPerUnit = gMrkNewDocPrefs.mmPerUnit;
  // A width of 900 is stored as 900 plus kGeomTol, and halfWidth is half of that sum, so a change
  // of the width has to set both.
  p->fabricWidth = gMrkNewDocPrefs.fabricWidth + kGeomTol;
  p->maxLength = gMrkNewDocPrefs.maxLength;
  p->halfWidth = p->fabricWidth / 2.0;
  p->text1 = p->text2 = kEmptyText;
  p->fabricName = name;
  p->fabricLayout = gMrkNewDocPrefs.fabricLayout;
  // Taken by position: the starting preferences give gapValueA 5, gapValueB 3, both spacings 2,
  // laneMargin 1 and p11 50.
  const double *d = gMrkNewDocPrefs.paramDoubles;
  p->gapValueA = d[0];
  p->gapValueB = d[1];
  p->spacingA = d[2];
  p->spacingB = d[3];
  p->laneMargin = d[4];
  p->p11 = d[5];
  p->lastWord = 1;
  return h;
}

void disposeMarkerParams(MrkParamRec **h) {
  if (!h) return;
  DisposePtr((*h)->fabricName);
  DisposePtr((*h)->markerCode);
  DisposePtr((*h)->fabricCode);
  DisposePtr((Ptr)(*h)->altTable);
  DisposePtr((*h)->auxPointer);
  DisposeHandle((*h)->auxHandle);
  DisposeHandle((Handle)h);
}

MrkOptionRec **newMarkerOptions(void) {
  MrkOptionRec **h = (MrkOptionRec **)NewHandleClear((Size)sizeof(MrkOptionRec));
  if (allocFailed(h)) return nullptr;
  MrkOptionRec *o = *h;
  o->zoomStep = 0.2;
  Rect screen = gMrkNewDocPrefs.screen;
  GDHandle device = GetMainDevice();
  // A device no taller than the bottom margin would leave an empty pane, so the preference
  // rectangle is kept then.
  if (device && *device && (*device)->gdRect.bottom > (*device)->gdRect.top + kPaneBottomMargin)
    screen = (*device)->gdRect;
  // These go in as left, top, right, bottom, unlike a Rect. The preference screen {0, 0, 768,
  // 1024} becomes 0, 0, 1024, 718.
  o->paneRect = {(double)screen.left, (double)screen.top, (double)screen.right,
                 (double)(screen.bottom - kPaneBottomMargin)};
  o->prefByte = gMrkNewDocPrefs.prefByte;
  o->statusBase = gMrkNewDocPrefs.statusPref + kStatusBaseOffset;
  o->showFlag = 1;
  o->prefWords[0] = gMrkNewDocPrefs.optionWords[0];
  o->prefWords[1] = gMrkNewDocPrefs.optionWords[1];
  return h;
}

void disposeHandleIfSet(Handle h) {
  if (h) DisposeHandle(h);
}

void clearMarkerAux(MrkDoc **doc) {
  if (!doc || !(*doc)->params) return;
  MrkParamRec *p = *(*doc)->params;
  // The handle is forgotten, not disposed, so a later disposeMarkerParams finds nil and leaves
  // that block alone. The pointer block is freed here and cleared, so a second call does no harm.
  p->auxHandle = nullptr;
  DisposePtr(p->auxPointer);
  p->auxPointer = nullptr;
}

/* ---------------------------------------------------------------- the document */

MrkDoc **newMarkerDoc(void) {
  MrkDoc **doc = (MrkDoc **)NewHandleClear((Size)sizeof(MrkDoc));
  if (allocFailed(doc)) return nullptr;
  MrkPatDoc **header = newMrkPatDoc();
  MrkParamRec **params = header ? newMarkerParams() : nullptr;
  MrkOptionRec **options = params ? newMarkerOptions() : nullptr;
  // Each part is made only after the one before it, so nil options cover any failure. The two
  // disposers accept the parts that are still nil.
  if (!options) {
    disposeMarkerParams(params);
    disposeMrkPatDoc(header);
    DisposeHandle((Handle)doc);
    return nullptr;
  }
  MrkDoc *d = *doc;
  d->patDoc = header;
  d->params = params;
  d->options = options;
  d->nestThreadId = -1;
  uint32_t flags = kMrkOptAlways;
  for (int k = 0; k < 10; k++)
    if (gMrkNewDocPrefs.optionBytes[k]) flags |= kMrkPrefOptionBits[k];
  (*options)->flags = flags;
  Str255 title;
  // When the hook supplies no title, the empty name set by newMrkPatDoc stays.
  if (gMrkShellHooks.markerWindowTitle(title))
    setFileInfoFolderFlags(&(*header)->fileInfo, title, 0, 0);
  d->nestRunValue11 = -1.0;
  d->nestRunValue12 = -1;
  d->nestGap = gMrkNewDocPrefs.nestGap;
  d->nestSetting1 = gMrkNewDocPrefs.nestSettings[0];
  d->nestSetting2 = gMrkNewDocPrefs.nestSettings[1];
  d->nestSetting3 = gMrkNewDocPrefs.nestSettings[2];
  d->nestSetting4 = gMrkNewDocPrefs.nestSettings[3];
  d->nestSetting5 = gMrkNewDocPrefs.nestSettings[4];
  d->nestFlag1 = gMrkNewDocPrefs.nestFlag1;
  d->nestFlag2 = 0;
  d->nestFlag3 = gMrkNewDocPrefs.nestFlag3;
  d->nestDouble1 = gMrkNewDocPrefs.nestDouble1;
  d->nestSetting6 = gMrkNewDocPrefs.nestSetting6;
  d->nestFlag4 = gMrkNewDocPrefs.nestFlag4;
  d->nestDouble2 = gMrkNewDocPrefs.nestDouble2;
  d->nestDouble3 = gMrkNewDocPrefs.nestDouble3;
  // Has to come last: it reads the parameters and options through the document and writes the
  // scale into the header's state.
  calcMarkerScale(doc);
  return doc;
}

// Optional: while it is nil, disposeMarkerDoc skips the call. It runs before anything is freed, so
// the routine still sees a whole document.
void (*gForgetMarkerExtras)(MrkDoc **doc) = nullptr;

void disposeMarkerDoc(MrkDoc **doc) {
  if (!doc) return;
  if (gForgetMarkerExtras) gForgetMarkerExtras(doc);
  /* What the undo record owns (a saved cut order, a saved outline) goes first. */
  gMrkEditHooks.releaseMarkerUndo(doc);
  if (gCurMarker == doc) gCurMarker = nullptr;
  disposeMrkPatDoc((*doc)->patDoc);
  // Must precede the disposal of the parameters, which would otherwise dispose auxHandle as well.
  clearMarkerAux(doc);
  disposeMarkerParams((*doc)->params);
  DisposeHandle((Handle)(*doc)->options);
  // Entries go before the garments because freeing one clears its cell in the garment's table.
  disposePieceEntries((*doc)->pieces, doc);
  (*doc)->pieces = nullptr;
  disposeMGarments((*doc)->garments);
  (*doc)->garments = nullptr;
  disposeGuideLines(doc);
  gMrkShellHooks.disposePaletteEntries(doc);
  if ((*doc)->shellRecords) {
    for (int32_t k = 0; k < (*doc)->shellRecordCount; k++) DisposeHandle((*doc)->shellRecords[k]);
    DisposePtr((Ptr)(*doc)->shellRecords);
  }
  /* Every placed piece is in the order-1 list: dispose them there, then only the nodes. */
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next)
    disposePatInstance((PatInstance **)(*n)->item, doc);
  disposeMrkNodeChain((*doc)->listByRight);
  disposeMrkNodeChain((*doc)->listByLeft);
  disposeMrkNodeChain((*doc)->listByTop);
  disposeMrkNodeChain((*doc)->listByBottom);
  disposeMrkNodeChain((*doc)->listPlaced);
  // Freeing the entries released outline data but kept the record handles, which the list still
  // names, so the list has to be freed after them.
  disposeOutlineList((*doc)->outlines, doc);
  disposeMarkerVersions(doc, 0);
  DisposeHandle((Handle)doc);
}

/* ---------------------------------------------------------------- scale */

void calcMarkerScale(MrkDoc **doc) {
  MrkParamRec *p = *(*doc)->params;
  MrkOptionRec *o = *(*doc)->options;
  // A zero here would make the divisions below fail, so it counts as 1.
  const double m = p->mmPerUnit != 0 ? p->mmPerUnit : 1;
  const double w = p->fabricWidth, l = p->maxLength;
  const double h = o->paneRect.bottom - o->paneRect.top;
  // The scale at which the fabric width fills the pane height. With a height of 718, a width of
  // 900 and m of 1 it is about 0.798, and a length of 20000 puts the pane's right edge about 15956
  // from its left.
  const double s1 = h / w * m;
  o->paneRect.right = o->paneRect.left + h / w * l;
  o->fabricRect = {o->paneRect.left, o->paneRect.top, o->paneRect.left + l / m,
                   o->paneRect.top + w / m};
  MrkDoc **saved = gCurMarker;
  // The fit hook takes no argument, so the document is made current for the call and the former
  // marker put back straight after.
  gCurMarker = doc;
  const double s2 = gMrkShellHooks.markerFitScale();
  gCurMarker = saved;
  const double scale = s2 < s1 ? s2 : s1;  /* s1 when equal or not comparable */
  MrkStateRec **state = (*(*doc)->patDoc)->state;
  (*state)->scale = scale;
  gMarkerViewScale = scale;
  gMrkShellHooks.setScrollRangeForScale((*state)->hScroll, scale);
  gMrkShellHooks.setScrollRangeForScale((*state)->vScroll, scale);
}

// Without a current marker the output is left untouched, so the caller has to set it beforehand.
void fabricLayoutCommand(short *out) {
  if (!gCurMarker) return;
  switch ((*(*gCurMarker)->params)->fabricLayout) {
    case kFabricOpen: *out = 25; break;
    case kFabricFolded: *out = 26; break;
    case kFabricTubular: *out = 27; break;
    default: *out = 28; break;
  }
}

void adjustPaneBottom(MrkDoc **doc) {
  MrkOptionRec *o = *(*doc)->options;
  const int32_t now = gMrkNewDocPrefs.statusPref + kStatusBaseOffset;
  if (o->statusBase == now) return;
  // Raising the preference from 40 to 60 moves statusBase from 175 to 195 and the pane bottom up
  // by 20; lowering it moves the bottom down.
  o->paneRect.bottom -= now - o->statusBase;
  /* Taken up once: a second call with the same preference moves nothing. */
  o->statusBase = now;
}

// The document takes over the line, which must not be in a list already, since its link is
// overwritten; disposeGuideLines frees it.
void addGuideLine(GuideLineRec **line, MrkDoc **doc) {
  (*line)->next = (*doc)->guides;
  (*doc)->guides = line;
}

void disposeGuideLines(MrkDoc **doc) {
  for (GuideLineRec **g = (*doc)->guides; g;) {
    // The link is read first because the record is gone after the next call.
    GuideLineRec **next = (*g)->next;
    DisposeHandle((Handle)g);
    g = next;
  }
  (*doc)->guides = nullptr;
}

// Gives 0 when no marker is current or the marker has no header.
uint8_t currentMarkerUnits(void) {
  return gCurMarker && (*gCurMarker)->patDoc ? (*(*gCurMarker)->patDoc)->units : 0;
}
