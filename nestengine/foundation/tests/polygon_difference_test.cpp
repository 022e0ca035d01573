// The difference of a polygon and an inner polygon at their contact points, and the insertion
// of contact points into an outline.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/foundation/polygon_difference.h"

namespace {

using Outline = std::vector<double>;

// Clockwise with y up, like every outline of the engine.
const Outline kSquare = {0, 0, 0, 10, 10, 10, 10, 0};

struct Pieces {
  double **aPieces = nullptr, **aAngles = nullptr, *aAreas = nullptr;
  int32_t *aCounts = nullptr;
  int32_t n = -1, rc = -1;
  Pieces(const Outline &p2, Outline contacts, double area1, double area2) {
    rc = polygon_difference(kSquare.data(), nullptr, 4, area1, p2.data(), nullptr,
                            (int32_t)(p2.size() / 2), area2, contacts.data(),
                            (int32_t)(contacts.size() / 2), &aPieces, &aAngles, &aCounts, &aAreas,
                            &n);
  }
  ~Pieces() {
    for (int32_t t = 0; t < n; t++) {
      free(aPieces[t]);
      free(aAngles[t]);
    }
    free(aPieces);
    free(aAngles);
    free(aCounts);
    free(aAreas);
  }
};

class PolygonDifference : public ::testing::Test {
 protected:
  void SetUp() override { errors.set_aside(); }
  void TearDown() override { errors.give_back(); }
  ErrorListAside errors;
};

// A diamond touching the left and the right wall: an upper and a lower piece of 35 each.
TEST_F(PolygonDifference, TwoContactsGiveTwoPieces) {
  const Outline diamond = {0, 5, 5, 8, 10, 5, 5, 2};
  for (double area1 : {100.0, -1.0}) {
    Pieces p(diamond, {10, 5, 0, 5}, area1, 30.0);
    ASSERT_EQ(p.rc, 0);
    ASSERT_EQ(p.n, 2);
    for (int32_t t = 0; t < 2; t++) {
      double area = 0.0;
      polygon_signed_area(p.aPieces[t], p.aCounts[t], &area);
      EXPECT_NEAR(area, 35.0, 1e-9) << t;
      EXPECT_NEAR(p.aAreas[t], 35.0, 1e-9) << t;
      for (int32_t v = 0; v < p.aCounts[t]; v++) EXPECT_EQ(p.aAngles[t][v], 0.0);
    }
  }
}

// With both areas given, the piece with the most vertices takes what the others leave.
TEST_F(PolygonDifference, MainPieceAreaFollowsTheGivenAreas) {
  const Outline diamond = {0, 5, 5, 8, 10, 5, 5, 2};
  Pieces p(diamond, {0, 5, 10, 5}, 101.0, 30.0);
  ASSERT_EQ(p.rc, 0);
  ASSERT_EQ(p.n, 2);
  EXPECT_NEAR(p.aAreas[0] + p.aAreas[1], 71.0, 1e-9);
}

// One contact point: the full cycle of both outlines, joined at the point.
TEST_F(PolygonDifference, SingleContactGivesTheOnePiece) {
  const Outline triangle = {0, 5, 3, 7, 3, 3};
  Pieces p(triangle, {0, 5}, -1.0, -1.0);
  ASSERT_EQ(p.rc, 0);
  ASSERT_EQ(p.n, 1);
  EXPECT_NEAR(p.aAreas[0], 100.0 - 6.0, 1e-9);
  for (int32_t i = 0; i < error_list.count; i++) {
    EXPECT_STRNE(error_list.entries[i]->function_name, "polygon_difference");
  }
}

// A contact point on neither outline: failure 1, no outputs, the p1 message.
TEST_F(PolygonDifference, MissingContactFails) {
  const Outline diamond = {0, 5, 5, 8, 10, 5, 5, 2};
  Pieces p(diamond, {0, 5, 50, 50}, 100.0, 30.0);
  EXPECT_EQ(p.rc, 1);
  EXPECT_EQ(p.n, 0);
  EXPECT_EQ(p.aPieces, nullptr);
  EXPECT_EQ(p.aCounts, nullptr);
  EXPECT_EQ(p.aAreas, nullptr);
  int32_t nFound = 0;
  for (int32_t i = 0; i < error_list.count; i++) {
    if (strcmp(error_list.entries[i]->function_name, "polygon_difference") != 0) continue;
    nFound++;
    EXPECT_NE(strstr(error_list.entries[i]->text, "polygon_difference():p1:Beruehrpunkte nicht gefunden Dl="),
              nullptr);
  }
  EXPECT_EQ(nFound, 1);
}

// Each contact point is moved onto by the nearest vertex or inserted into its edge, at the
// finest tolerance that places it; one too far from the outline is left out.
TEST_F(PolygonDifference, TouchPointsBecomeVertices) {
  struct Case {
    Outline contact;
    int32_t n;
    int32_t iAt;  // where the contact ends up
  };
  const Case aCases[] = {
      {{0.0005, 10.0005}, 4, 1},  // within 1e-3 of vertex 1, not within 1e-4: moved
      {{5, 10.00005}, 5, 2},      // near the inside of the top edge: inserted
      {{5, 10.5}, 4, -1},         // farther than 0.1: left out
  };
  for (const Case &c : aCases) {
    double *aOut = nullptr;
    int32_t n = 0;
    insert_touch_points(kSquare.data(), 4, c.contact.data(), 1, &aOut, &n, 6);
    ASSERT_NE(aOut, nullptr);
    EXPECT_EQ(n, c.n);
    if (c.iAt >= 0) {
      EXPECT_EQ(aOut[2 * c.iAt], c.contact[0]);
      EXPECT_EQ(aOut[2 * c.iAt + 1], c.contact[1]);
    }
    free(aOut);
  }
}

}  // namespace
