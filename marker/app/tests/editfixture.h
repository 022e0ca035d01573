/*
 * editfixture.h: fixtures of the marker editing tests: the editing services installed for one
 * test and the hook tables put back after it, and a current marker whose placed pieces are
 * bare records with rectangular boxes (no garment, no stock), made and freed by the fixture.
 */
#ifndef VESTAMO_MARKER_APP_TESTS_EDITFIXTURE_H
#define VESTAMO_MARKER_APP_TESTS_EDITFIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/mrkedit.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

/* installMarkerEdit for the test's life; every table it or the test changes put back. */
struct EditServices {
  EditServices()
      : placed(gPlacedHooks), overlap(gOverlapHooks), edit(gMrkEditHooks), cmd(gMrkCmdHooks),
        select(gMrkSelectHooks), ops(gMrkUndoOps), redraw(gMrkRedrawHooks), menus(gMrkMenuHooks) {
    installMarkerEdit();
  }
  ~EditServices() {
    gPlacedHooks = placed;
    gOverlapHooks = overlap;
    gMrkEditHooks = edit;
    gMrkCmdHooks = cmd;
    gMrkSelectHooks = select;
    gMrkUndoOps = ops;
    gMrkRedrawHooks = redraw;
    gMrkMenuHooks = menus;
  }
  PlacedHooks placed;
  OverlapHooks overlap;
  MrkEditHooks edit;
  MrkCmdHooks cmd;
  MrkSelectHooks select;
  MrkUndoOps ops;
  MrkRedrawHooks redraw;
  MrkMenuHooks menus;
};

/* A current marker of bare pieces: each an outline whose box is (0, 0, w, h), at (x, y). */
struct BareMarker {
  BareMarker() : saved(gCurMarker), doc(newMarkerDoc()) { gCurMarker = doc; }
  ~BareMarker() {
    releaseMarkerUndo(doc);
    gCurMarker = saved;
    disposeMarkerDoc(doc);
    for (PieceOutlineRec **o : outlines) DisposeHandle((Handle)o);
  }
  /* A piece not yet in any list. */
  PatInstance **make(double x, double y, double w, double h) {
    PieceOutlineRec **o = (PieceOutlineRec **)NewHandleClear((Size)sizeof(PieceOutlineRec));
    (*o)->box[0] = 0;
    (*o)->box[1] = 0;
    (*o)->box[2] = w;
    (*o)->box[3] = h;
    outlines.push_back(o);
    PatInstance **p = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
    (*p)->outline = o;
    (*p)->position = makeDPt(x, y);
    (*p)->bundle = -1;
    (*p)->id = (*doc)->nextInstanceId++;
    updatePatInstanceBox(p);
    (*doc)->instanceCount++;
    return p;
  }
  /* A piece in the lists, sorted. */
  PatInstance **add(double x, double y, double w = 10, double h = 10) {
    PatInstance **p = make(x, y, w, h);
    EXPECT_EQ(insertInstanceInLists(p, 1, doc), 1);
    return p;
  }
  MrkStateRec *state() const { return *(*(*doc)->patDoc)->state; }
  MrkOptionRec *options() const { return *(*doc)->options; }
  std::vector<PatInstance **> list(int order) const {
    std::vector<PatInstance **> v;
    for (MrkListNode **n = placedList(order, doc); n; n = (*n)->next)
      v.push_back((PatInstance **)(*n)->item);
    return v;
  }
  MrkDoc **saved, **doc;
  std::vector<PieceOutlineRec **> outlines;
};

#endif
