// The reader on files written by an independent DXF writer (ezdxf, fixtures/make_fixtures.py):
// a plain drawing read back with the values ezdxf put in, an AAMA file of one block per piece
// and size, and every truncated prefix of every fixture read or refused, never a crash.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>

#include "dxfreadertest.h"
#include "platform/toolbox/memory.h"

namespace {

using nlohmann::json;

// The JSON beside the drawing is the expected side and the model the reader built is the actual
// side. Each entity kind has its count asserted first, because ASSERT leaves the test and so keeps
// dxfAt from indexing an empty list.
TEST(DxfFixtures, PlainDrawingReadsBackWhatEzdxfWrote) {
  // A key missing from the JSON yields null here, and get() on null throws, so a fixture that lost
  // a value fails the test instead of comparing against zero.
  json want = json::parse(readFixture("plain_drawing.json"));
  DxfRead r;
  readDxf(r, readFixture("plain_drawing.dxf"), kDxfReadPlain);
  ASSERT_NE(r.model, nullptr);
  // The message after << is evaluated only when the check fails, and then aShown has an element 0
  // to print.
  EXPECT_TRUE(r.aShown.empty()) << r.aShown[0];
  EXPECT_EQ(r.count(kDxfMsgUnknownObject), 0);
  // Block 0 (the first of the BLOCKS section) holds every entity of the drawing on slot 0.
  DxfLayerSet *s = r.block(0)->layers[0];
  // An entity filed under a wrong slot would also be missing from slot 0; this loop catches one
  // that was filed twice.
  for (int slot = 1; slot < kDxfLayerSlots; slot++) {
    DxfLayerSet *other = r.block(0)->layers[slot];
    EXPECT_EQ(other->lines.count + other->polylines.count + other->splines.count, 0) << slot;
  }
  ASSERT_EQ(s->lines.count, 1);
  DxfLine *l = dxfAt<DxfLine>(s->lines, 0);
  // Comparing whole vectors checks length and order too, so the JSON array must be exactly x1, y1,
  // x2, y2.
  EXPECT_EQ(std::vector<double>({l->x1, l->y1, l->x2, l->y2}), want["line"].get<std::vector<double>>());

  ASSERT_EQ(s->polylines.count, 1);
  DxfPolyline *p = dxfAt<DxfPolyline>(s->polylines, 0);
  ASSERT_EQ(p->vertices.count, want["polyline"]["vertices"].get<int>());
  // Closed is bit 0 of the flags, so the other bits are masked off: flags of 129 count as closed,
  // 128 as open.
  EXPECT_EQ((p->flags & 1) != 0, want["polyline"]["closed"].get<bool>());
  for (int i = 0; i < p->vertices.count; i++)
    EXPECT_EQ(dxfAt<DxfVertex>(p->vertices, i)->bulge, want["polyline"]["bulges"][i].get<double>()) << i;

  ASSERT_EQ(s->lwPolylines.count, 1);
  DxfLwPolyline *lw = dxfAt<DxfLwPolyline>(s->lwPolylines, 0);
  const json &pts = want["lwpolyline"]["points"];
  ASSERT_EQ(lw->pointCount, (int)pts.size());
  EXPECT_EQ(lw->pointsRead, lw->pointCount);
  EXPECT_EQ((lw->flags & 1) != 0, want["lwpolyline"]["closed"].get<bool>());
  for (int i = 0; i < lw->pointCount; i++) {
    EXPECT_EQ(lw->points[i].x, pts[i][0].get<double>());
    EXPECT_EQ(lw->points[i].y, pts[i][1].get<double>());
  }

  ASSERT_EQ(s->splines.count, 1);
  DxfSpline *sp = dxfAt<DxfSpline>(s->splines, 0);
  EXPECT_EQ(sp->degree, want["spline"]["degree"].get<int>());
  const json &knots = want["spline"]["knots"], &controls = want["spline"]["controls"];
  ASSERT_EQ(sp->knotCount, (int)knots.size());
  // The loop below runs to knotCount, so the test stops here unless the reader has read just as
  // many knots as it counted.
  ASSERT_EQ(sp->knotsRead, sp->knotCount);
  for (int i = 0; i < sp->knotCount; i++) EXPECT_DOUBLE_EQ(sp->knots[i], knots[i].get<double>());
  ASSERT_EQ(sp->controlCount, (int)controls.size());
  ASSERT_EQ(sp->controlsRead, sp->controlCount);
  for (int i = 0; i < sp->controlCount; i++) {
    EXPECT_DOUBLE_EQ(sp->controls[i].x, controls[i][0].get<double>());
    EXPECT_DOUBLE_EQ(sp->controls[i].y, controls[i][1].get<double>());
  }

  ASSERT_EQ(s->circles.count, 1);
  DxfCircle *c = dxfAt<DxfCircle>(s->circles, 0);
  EXPECT_EQ(std::vector<double>({c->x, c->y, c->radius}), want["circle"].get<std::vector<double>>());
  ASSERT_EQ(s->arcs.count, 1);
  DxfArc *a = dxfAt<DxfArc>(s->arcs, 0);
  EXPECT_EQ(std::vector<double>({a->x, a->y, a->radius, a->startAngle, a->endAngle}),
            want["arc"].get<std::vector<double>>());
  ASSERT_EQ(s->ellipses.count, 1);
  DxfEllipse *e = dxfAt<DxfEllipse>(s->ellipses, 0);
  std::vector<double> wantE = want["ellipse"].get<std::vector<double>>();
  std::vector<double> gotE = {e->x, e->y, e->majorX, e->majorY, e->ratio, e->startParam, e->endParam};
  // wantE must list its values in the order of gotE and hold no more than its seven, since the
  // loop runs to wantE.size() and indexes both.
  for (size_t i = 0; i < wantE.size(); i++) EXPECT_DOUBLE_EQ(gotE[i], wantE[i]) << i;

  // TEXT and INSERT of the drawing go to the model's own lists.
  ASSERT_EQ(r.model->headerTexts.count, 1);
  DxfText *t = dxfAt<DxfText>(r.model->headerTexts, 0);
  EXPECT_EQ(std::string(t->string), want["text"]["string"].get<std::string>());
  EXPECT_EQ(t->height, want["text"]["height"].get<double>());
  EXPECT_EQ(t->rotation, want["text"]["rotation"].get<double>());
  ASSERT_EQ(r.model->inserts.count, 1);
  DxfInsert *ins = dxfAt<DxfInsert>(r.model->inserts, 0);
  EXPECT_EQ(std::string(ins->blockName), want["insert"]["name"].get<std::string>());
  EXPECT_EQ(ins->x, want["insert"]["x"].get<double>());
  EXPECT_EQ(ins->y, want["insert"]["y"].get<double>());
}

TEST(DxfFixtures, BlockPerSizeAamaFileReadsEveryPieceAndSize) {
  DxfRead r;
  readDxf(r, readFixture("aama_sizes.dxf"));
  ASSERT_NE(r.model, nullptr);
  EXPECT_TRUE(r.aShown.empty()) << r.aShown[0];
  // The writer's two layout blocks, then 2 pieces x 3 sizes.
  ASSERT_EQ(r.model->blocks.count, 8);
  EXPECT_EQ(r.model->inserts.count, 6);
  EXPECT_EQ(r.model->headerTexts.count, 5);
  for (int i = 2; i < 8; i++) {
    DxfBlock *b = r.block(i);
    // The checks below don't print their block; the trace adds its name to any failure in this
    // round.
    SCOPED_TRACE(b->name);
    // Only the first five characters are compared, so the size suffix doesn't matter: FRONT_L
    // matches as well.
    bool bFront = strncmp(b->name, "FRONT", 5) == 0;
    EXPECT_EQ(b->layers[0]->polylines.count, bFront ? 1 : 2);  // closed, or two open chained
    EXPECT_EQ(b->layers[1]->points.count, 4);
    ASSERT_EQ(b->layers[3]->points.count, 1);
    // The angle stays as signed degrees; a reader that normalized it to 270 would fail.
    EXPECT_EQ(dxfAt<DxfPoint>(b->layers[3]->points, 0)->angle, -90.0);
    EXPECT_EQ(b->layers[6]->lines.count, 1);
    EXPECT_EQ(b->layers[0]->texts.count, 2);
    EXPECT_EQ(b->layers[0]->gradeLabels.count, 1);
    EXPECT_EQ(b->layers[7]->attdefs.count, 0);  // not a link: dropped
  }
  // Picking the block by index relies on the model keeping the blocks in file order.
  DxfPolyline *p = dxfAt<DxfPolyline>(r.block(4)->layers[0]->polylines, 0);  // FRONT_L
  ASSERT_EQ(p->vertices.count, 4);
  EXPECT_EQ(dxfAt<DxfVertex>(p->vertices, 2)->x, 44.0);
  EXPECT_EQ(dxfAt<DxfVertex>(p->vertices, 2)->y, -64.0);
}

// A crash would end the test program, so reaching the final checks is part of the result.
TEST(DxfFixtures, EveryTruncatedPrefixIsReadOrRefused) {
  struct {
    const char *name;
    long step;  /* every step-th prefix of the large files, all of the small ones */
  } files[] = {{"plain_drawing.dxf", 11}, {"aama_sizes.dxf", 11}};
  std::vector<std::string> aText;
  for (const auto &f : files) aText.push_back(readFixture(f.name));
  // The counts announced here (72 for two knots, 90 for one point) are followed by exactly that
  // many values. Cut at every byte, the text also ends between a count and its values, and between
  // the two characters of a line end.
  std::string small = dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1", "2", "P", "10", "1", "20",
                               "2", "0", "POLYLINE", "8", "1", "66", "1", "0", "VERTEX", "8", "1", "10", "0", "20",
                               "0", "42", "0.5", "0", "SEQEND", "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION",
                               "2", "ENTITIES", "0", "SPLINE", "72", "2", "40", "0", "40", "1", "0", "LWPOLYLINE",
                               "90", "1", "10", "1", "20", "1", "0", "INSERT", "8", "1", "2", "P", "0", "ENDSEC",
                               "0", "EOF"},
                              "\r\n");
  // Taken before the first DxfRead exists and compared after the last is destroyed, so refused
  // reads must release their blocks as well.
  long before = tbMemLiveBlocks();
  long nRead = 0, nRefused = 0;
  // The round past the last fixture takes the small text; files has no entry for it, so its step
  // is always 1.
  for (size_t k = 0; k <= aText.size(); k++) {
    const std::string &text = k < aText.size() ? aText[k] : small;
    /* VESTAMO_LONG_SWEEPS takes every prefix of the large files too. */
    long step = k < aText.size() && !getenv("VESTAMO_LONG_SWEEPS") ? files[k].step : 1;
    for (DxfReadMode mode : {kDxfReadAama, kDxfReadPlain}) {
      // The last step is shortened so that the full text is read too. With 25 bytes and step 11, n
      // goes 0, 11, 22, then 25 by a step of 3; from 25 the normal step ends the loop.
      for (long n = 0; n <= (long)text.size(); n += (n + step > (long)text.size() && n < (long)text.size())
                                                      ? (long)text.size() - n : step) {
        DxfRead r;
        readDxf(r, text.substr(0, (size_t)n), mode);
        (r.model ? nRead : nRefused)++;
      }
    }
  }
  // Both counters must move, or a reader that refused everything, or accepted everything, would
  // pass.
  EXPECT_GT(nRead, 0);
  EXPECT_GT(nRefused, 0);
  EXPECT_EQ(tbMemLiveBlocks(), before);
}

}  // namespace
