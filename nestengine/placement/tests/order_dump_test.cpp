// The order dump: golden .nst/.dxf files per constraint type and for the edge cases of the
// format, the .err file of a failed request, an independent DXF reader on the .dxf, and the
// safety of the file creation (a folder of the host's, new files only, nothing followed).
// Set VESTAMO_UPDATE_GOLDEN=1 to rewrite the golden files after a deliberate format change.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/nesting_main.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/order_dump.h"
#include "order_reader.h"

namespace {

const std::string kGolden = std::string(VESTAMO_SOURCE_DIR) + "/nestengine/placement/tests/golden/";

std::string read_file(const std::string &zPath) {
  std::ifstream in(zPath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string &zPath) {
  struct stat st;
  return lstat(zPath.c_str(), &st) == 0;
}

// Compares a produced file with its golden copy (or rewrites the copy on request).
void expect_golden(const std::string &zText, const std::string &zGoldenName) {
  std::string zPath = kGolden + zGoldenName;
  if (getenv("VESTAMO_UPDATE_GOLDEN")) {
    std::ofstream(zPath, std::ios::binary) << zText;
    return;
  }
  ASSERT_TRUE(exists(zPath)) << zPath;
  EXPECT_EQ(zText, read_file(zPath)) << zGoldenName;
}

// A fresh folder per test, set as the dump folder.
struct DumpFolder {
  std::string zPath;
  DumpFolder() {
    char zTemplate[] = "/tmp/vestamo_dump_XXXXXX";
    zPath = mkdtemp(zTemplate);
    textile_nesting_set_dump_folder(zPath.c_str());
  }
  ~DumpFolder() {
    textile_nesting_set_dump_folder(nullptr);
    std::string zCommand = "rm -rf '" + zPath + "'";
    if (system(zCommand.c_str()) != 0) ADD_FAILURE() << "cannot remove " << zPath;
  }
  std::string file(const std::string &zName) const { return zPath + "/" + zName; }
};

std::vector<std::string> gReports;
int32_t remember(NestErrorDetails *pDetails);
// Direct dump calls report through the callback slot that a request would set.
struct CallbackSlot {
  CallbackSlot();
};
int32_t remember(NestErrorDetails *pDetails) {
  // The dump reports free texts (code 1): keep the text itself.
  if (pDetails->code == 1 && pDetails->argument_count == 1) {
    gReports.push_back(static_cast<const char *>(pDetails->arguments[0]));
    return 0;
  }
  char zText[NEST_ERROR_TEXT_SIZE];
  textile_nesting_generate_error_message_from_error_details(pDetails, 0, zText);
  gReports.push_back(zText);
  return 0;
}
int32_t never_interrupt(void) { return 0; }
// Requests placed through the interface end at their first interrupt poll, so a test's request
// takes one run, not its allowed time.
int32_t stop_at_once(void) { return 1; }
CallbackSlot::CallbackSlot() { error_message_callback = remember; }

// Two polygons (a unit square, a triangle with fractional coordinates) and every argument.
struct DumpRequestFixture {
  std::vector<double> aSquare{0, 0, 0, 1, 1, 1, 1, 0};
  std::vector<double> aTriangle{2.5, 0.25, 3.0, 2.0, 4.125, 0.0};
  std::vector<const double *> aPolys{aSquare.data(), aTriangle.data()};
  std::vector<int32_t> aCounts{4, 3}, aFlips{0, 3}, aGroups{1, 2};
  std::vector<double> aSteps{90.0, 180.0}, aTols{0.0, 2.5};
  std::vector<double> aHole{10, 10, 10, 20, 20.5, 20};
  std::vector<const double *> aHoles{aHole.data()};
  std::vector<int32_t> aHoleCounts{3};
  std::vector<int32_t> aPlaced{0, 0}, aFlipOut{0, 0};
  std::vector<double> aX{0, 0}, aY{0, 0}, aRot{0, 0};
  double length1 = 0, length2 = 0, yield = 0;
  int32_t polygon_count = 2, surface_pattern = 1, layer_type = 0, product_type = 1;
  int32_t combi = 2, dump = 2, hole_count = 1;
  double surface_width = 150.0, x_rapport = 0.0, y_rapport = 12.5;
  bool bGroups = true;
  std::vector<NestConstraint> aConstraints;

  // The dumps of the golden files are those of a freshly loaded library: no loop has run yet.
  int32_t dump_direct(char **pzName) {
    CallbackSlot slot;
    loop_stop_iteration = -1;
    return api_dump_call_data(
        aPolys.data(), aCounts.data(), aSteps.data(), aFlips.data(), aTols.data(),
        bGroups ? aGroups.data() : nullptr, polygon_count, surface_width, surface_pattern,
        x_rapport, y_rapport, 1.5, 0.0, layer_type, 0, aHoles.data(), aHoleCounts.data(),
        hole_count, product_type, 4, combi, 100000.0, 85.0, never_interrupt, nullptr, remember,
        aConstraints.data(), (int32_t)aConstraints.size(), aPlaced.data(), aX.data(), aY.data(),
        aRot.data(), aFlipOut.data(), &length1, nullptr, &yield, dump, pzName);
  }
  int32_t run_api() {
    loop_stop_iteration = -1;
    return textile_nesting_api(
        aPolys.data(), aCounts.data(), aSteps.data(), aFlips.data(), aTols.data(),
        bGroups ? aGroups.data() : nullptr, polygon_count, surface_width, 0, 0.0, 0.0, 0.0, 0.0,
        layer_type, 0, nullptr, nullptr, 0, 0, 4, 2, 100000.0, 85.0, stop_at_once, nullptr, remember,
        aConstraints.data(), (int32_t)aConstraints.size(), aPlaced.data(), aX.data(), aY.data(),
        aRot.data(), aFlipOut.data(), &length1, &length2, &yield, dump);
  }
};

// Constraint records of every type of the order file, kept alive for the dump.
struct ConstraintSamples {
  int32_t aPolys3[3] = {0, 1, 0};
  int32_t aVariants[2] = {1, 0};
  double aContour[6] = {0, 0, 5, 0, 5, 5};
  double aPoints2[4] = {0.5, 0.5, 3, 1};
  double aCol0[4] = {0, 0, 0, 12.5}, aCol1[4] = {20, 0, 20, 12.5};
  double *aCross[2] = {aCol0, aCol1};
  double aGrain[4] = {0, 0, 100, 1};
  double aYmin[2] = {0, 10}, aYmax[2] = {5, 15}, aAngle[2] = {0, 180};
  int32_t aFlip[2] = {0, 1};
  double aHole0[6] = {0.2, 0.2, 0.4, 0.2, 0.3, 0.4};
  double *aHoles[1] = {aHole0};
  int32_t aHoleCounts[1] = {3};
  double aTolSteps[2] = {2.5, 3.0};
  double aPairs[8] = {0, 0, 0, 0, 0.5, 1e20, 0, 0};  // pair (1, 0) = (0.5, 1e20)
  char zGroupA[8] = "A";
  char *azGroupNames[2] = {zGroupA, nullptr};
  int32_t aMemberCounts[2] = {1, 1};
  int32_t aMembers0[1] = {0}, aMembers1[1] = {1};
  int32_t *aaMembers[2] = {aMembers0, aMembers1};
  char zCotton[8] = "cotton";
  char *azMaterials[1] = {zCotton};
  int32_t aEntryCounts[1] = {1};
  double aEntry0[3] = {150.0, 0.5, 20.0};
  double *aaEntries[1] = {aEntry0};
  int32_t aDemand0[1] = {10}, aDemand1[1] = {20};
  int32_t *aaDemand[2] = {aDemand0, aDemand1};
  int32_t aUnder0[1] = {1}, aUnder1[1] = {2};
  int32_t *aaUnder[2] = {aUnder0, aUnder1};
  int32_t aOver0[1] = {3}, aOver1[1] = {4};
  int32_t *aaOver[2] = {aOver0, aOver1};
  double aCosts[4] = {1.5, 2.0, 3.25, 4.0};
  double aAreas[2] = {10.5, 20.0};
  double aEff[2] = {80.0, 82.5};
  double aRelPoints[4] = {0, 0, 5, 5};
  double aRelAngles[2] = {0, 90}, aRelNx[2] = {1, 1}, aRelPx[2] = {2, 2}, aRelNy[2] = {3, 3},
         aRelPy[2] = {4, 4};
  double aZone[6] = {0, 0, 1.5, 0, 1, 2};
  double aIntervals0[6] = {0, 90, 15, 180, 270, 45};
  double aIntervals1[3] = {0, 360, 90};
  double *aaIntervals[2] = {aIntervals0, aIntervals1};
  int32_t aIntervalCounts[2] = {2, 1};
  int32_t seed = 4711;

  SimultRotationData simult{aPolys3, 2};
  VariantData variant{0, aVariants + 0, 1};
  LeftRightData left_right{0, 1, 1};
  OvlpStencilsData ovlp{aPolys3, 3};
  PatternData pattern{PATTERN_OSU, 0, 1, {0.5, 0.5}, {3, 1}, 90.0};
  FoldData fold{1, 2, 7.5, 1};
  FixedPositionData fixed{0, 10, 20, 1e20, 1, 2, 3};
  StnclBaseContourData base{1, aContour, 3};
  CommonStripData strip{aPolys3, aPoints2, 2, 1.5, 2.5, 1, 0, 1};
  IrregularSurfaceData irregular{aContour, 3};
  PatternPositionData pattern_position{1, {1, 2}, {1e20, 0.5}};
  IrregularPatternData irregular_pattern{aCross, 2, 2};
  GrainLineData grain{aGrain, 2, 1};
  PolygonHoleData polygon_hole{0, aHoles, aHoleCounts, 1};
  SpliceMarksData splice{100, 2.5};
  PolygonDistanceData distance{{0.5, 0.25}};
  FixedStripeData stripe{1, aYmin, aYmax, aFlip, aAngle, 2};
  RotationToleranceData rotation_tolerance{aTolSteps, 2};
  PolygonPairDistanceData pair_distance{{0.5, 0.5}, aPairs};
  PolygonProximityData proximity{aPolys3, 2, {1, 2}, {3, 4}, 0.75};
  CutPlanningData cut{2, azGroupNames, aMemberCounts, aaMembers, 1, azMaterials,
                      aEntryCounts, aaEntries, aaDemand, aaUnder, aaOver, {1.5, 2.0}, aCosts,
                      2, 7.5, 40, aAreas, aEff};
  RemnantSheetData remnant{aContour, 3};
  FixedRelativePositionData relative{aPolys3, aRelPoints, aFlip, aRelAngles, aRelNx, aRelPx,
                                     aRelNy, aRelPy, 2};
  QualityZone zone{aZone, 3, 2, 1};
  QualityZonesData zones{&zone, 1};
  RotationAngleData rotation_angle{2, aIntervalCounts, aaIntervals};
  ContpackData contpack{3, 250.0};

  // Every type of the order file with its golden name, and one unknown type.
  std::vector<std::pair<std::string, NestConstraint>> all() {
    return {{"simult_rotation", {SIMULT_ROTATION, &simult}},
            {"variant", {VARIANT, &variant}},
            {"left_right", {LEFT_RIGHT, &left_right}},
            {"ovlp_stencils", {OVLP_STENCILS, &ovlp}},
            {"pattern", {PATTERN, &pattern}},
            {"fold", {FOLD, &fold}},
            {"fixed_position", {FIXED_POSITION, &fixed}},
            {"stncl_base_contour", {STNCL_BASE_CONTOUR, &base}},
            {"common_strip", {COMMON_STRIP, &strip}},
            {"irregular_surface", {IRREGULAR_SURFACE, &irregular}},
            {"pattern_position", {PATTERN_POSITION, &pattern_position}},
            {"irregular_pattern", {IRREGULAR_PATTERN, &irregular_pattern}},
            {"grain_line", {GRAIN_LINE, &grain}},
            {"polygon_hole", {POLYGON_HOLE, &polygon_hole}},
            {"splice_marks", {SPLICE_MARKS, &splice}},
            {"polygon_distance", {POLYGON_DISTANCE, &distance}},
            {"fixed_stripe_flip_rot_dep", {FIXED_STRIPE_FLIP_ROT_DEP, &stripe}},
            {"rotation_tolerance", {ROTATION_TOLERANCE, &rotation_tolerance}},
            {"polygon_distance_2001", {POLYGON_DISTANCE_2001, &pair_distance}},
            {"polygon_proximity", {POLYGON_PROXIMITY, &proximity}},
            {"cut_planning", {CUT_PLANNING, &cut}},
            {"remnant_sheet", {REMNANT_SHEET, &remnant}},
            {"random_seed", {RANDOM_SEED, &seed}},
            {"fixed_relative_position", {FIXED_RELATIVE_POSITION, &relative}},
            {"stencil_quality_zones", {STENCIL_QUALITY_ZONES, &zones}},
            {"surface_quality_zones", {SURFACE_QUALITY_ZONES, &zones}},
            {"rotation_angle", {ROTATION_ANGLE, &rotation_angle}},
            {"contpack", {CONTPACK, &contpack}},
            {"unknown_type", {777, &seed}}};
  }
};

TEST(OrderDump, GoldenFilesPerConstraintType) {
  ConstraintSamples samples;
  for (auto &[zName, constraint] : samples.all()) {
    SCOPED_TRACE(zName);
    DumpFolder folder;
    DumpRequestFixture req;
    req.aConstraints = {constraint};
    char *zBase = nullptr;
    gReports.clear();
    ASSERT_EQ(req.dump_direct(&zBase), 0);
    ASSERT_STREQ(zBase, "nest0000");
    ne_free(zBase);
    std::string zNst = read_file(folder.file("nest0000.nst"));
    expect_golden(zNst, "constraint_" + zName + ".nst");
    expect_golden(read_file(folder.file("nest0000.dxf")), "two_polygons.dxf");
    EXPECT_EQ(zNst.find("0x"), std::string::npos);
    ASSERT_FALSE(gReports.empty());
    EXPECT_EQ(gReports.back(),
              "Dump files 'nest0000.nst' and 'nest0000.dxf' successfully written.");
    if (zName == "unknown_type")
      EXPECT_EQ(gReports[0], "Constraint type '777' in constraint 0 unknown. Ignoring ...");
    else
      EXPECT_EQ(gReports.size(), 1u) << gReports[0];
  }
}

// Values outside their lists print ERROR and are reported; the dump still completes.
TEST(OrderDump, ValuesOutsideTheirListsAndEdgeCases) {
  ConstraintSamples samples;
  PatternData bad_pattern = samples.pattern;
  bad_pattern.kind = 3;
  FoldData bad_fold{0, 9, 150.0, -1};
  IrregularPatternData no_repeat = samples.irregular_pattern;
  struct Case {
    const char *zGolden;
    void (*adjust)(DumpRequestFixture &);
    std::vector<NestConstraint> aConstraints;
    std::vector<std::string> aExpectedReports;
  } aCases[] = {
      {"bad_values.nst",
       [](DumpRequestFixture &r) {
         r.aFlips = {7, -2};
         r.surface_pattern = 5;
         r.layer_type = 4;
         r.product_type = 14;
         r.combi = 3;
       },
       {{PATTERN, &bad_pattern}, {FOLD, &bad_fold}},
       {"Flip value '7' unknown for polygon '0'.", "Surface pattern type '5' unknown.",
        "Layer type '4' unknown.", "Product type '14' unknown.",
        "Marker combi type '3' unknown.", "Pattern constraint type '3' unknown.",
        "Fold constraint 'where-info' '9' unknown.", "Fold constraint 'when-info' '-1' unknown."}},
      // 0 polygons, no holes, no groups.
      {"no_polygons.nst",
       [](DumpRequestFixture &r) {
         r.polygon_count = 0;
         r.hole_count = 0;
         r.bGroups = false;
       },
       {},
       {}},
      // Without groups the PG column reads " 1 "; no y repeat: the cross points stay empty.
      {"no_groups_no_repeat.nst",
       [](DumpRequestFixture &r) {
         r.bGroups = false;
         r.y_rapport = 0.0;
         r.surface_pattern = 2;
       },
       {{IRREGULAR_PATTERN, &no_repeat}},
       {}},
  };
  for (Case &c : aCases) {
    SCOPED_TRACE(c.zGolden);
    DumpFolder folder;
    DumpRequestFixture req;
    c.adjust(req);
    req.aConstraints = c.aConstraints;
    gReports.clear();
    ASSERT_EQ(req.dump_direct(nullptr), 0);
    expect_golden(read_file(folder.file("nest0000.nst")), c.zGolden);
    c.aExpectedReports.push_back(
        "Dump files 'nest0000.nst' and 'nest0000.dxf' successfully written.");
    EXPECT_EQ(gReports, c.aExpectedReports);
    if (req.polygon_count == 0)
      expect_golden(read_file(folder.file("nest0000.dxf")), "no_polygons.dxf");
  }
}

TEST(OrderDump, FixedWidthAndTrimmedNumbers) {
  DumpFolder folder;
  DumpRequestFixture req;
  ASSERT_EQ(req.dump_direct(nullptr), 0);
  std::string zNst = read_file(folder.file("nest0000.nst"));
  EXPECT_NE(zNst.find("SURFACE WIDTH            : 150.0\n"), std::string::npos);
  // "%10.7f" of 90 is "90.0000000", trimmed to "90.0"; of 0 it is " 0.0000000", trimmed to
  // " 0.0" with the blank of the fixed width; both then padded to ten.
  EXPECT_NE(zNst.find("  0  XX  nest0000.dxf         POLYGON0                1     N   90.0        0.0        1 \n"),
            std::string::npos)
      << zNst;
  EXPECT_NE(zNst.find("# (DEBUG-INFO) MARKER_LENGTH2        : null\n"), std::string::npos);
  EXPECT_NE(zNst.find("# (DEBUG-INFO) ERROR_MESSAGE         : set\n"), std::string::npos);
}

TEST(OrderDump, IterationLineOnlyInRunMode1) {
  for (int32_t mode : {0, 1}) {
    DumpFolder folder;
    DumpRequestFixture req;
    textile_nesting_api_set_mode(mode);
    ASSERT_EQ(req.dump_direct(nullptr), 0);
    textile_nesting_api_set_mode(1);
    std::string zNst = read_file(folder.file("nest0000.nst"));
    bool bHasLine = zNst.find("# (DEBUG-INFO) P001                  : -1\n") != std::string::npos;
    EXPECT_EQ(bHasLine, mode == 1) << mode;
  }
}

// The next free name: a name is taken when any of its three files exists, links included;
// nothing that already exists is opened, followed or changed.
TEST(OrderDump, TakesTheNextFreeNameAndFollowsNothing) {
  struct Case {
    const char *zWhat;
    const char *zOccupied;
    bool bLink;
  } aCases[] = {{"order file present", "nest0000.nst", false},
                {"stale error file", "nest0000.err", false},
                {"link at the DXF name", "nest0000.dxf", true},
                {"dangling link at the order name", "nest0000.nst", true}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.zWhat);
    DumpFolder folder;
    std::string zTarget = folder.file("target.txt");
    std::ofstream(zTarget) << "keep me";
    if (c.bLink) {
      std::string zPointee = std::string(c.zWhat).find("dangling") != std::string::npos
                                 ? folder.file("missing.txt")
                                 : zTarget;
      ASSERT_EQ(symlink(zPointee.c_str(), folder.file(c.zOccupied).c_str()), 0);
    } else {
      std::ofstream(folder.file(c.zOccupied)) << "old";
    }
    DumpRequestFixture req;
    char *zBase = nullptr;
    ASSERT_EQ(req.dump_direct(&zBase), 0);
    EXPECT_STREQ(zBase, "nest0001");
    ne_free(zBase);
    EXPECT_EQ(read_file(zTarget), "keep me");
    EXPECT_FALSE(exists(folder.file("missing.txt")));
    if (!c.bLink) {
      EXPECT_EQ(read_file(folder.file(c.zOccupied)), "old");
    }
    struct stat st;
    ASSERT_EQ(stat(folder.file("nest0001.nst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST(OrderDump, NoFolderOrUnwritableFolderWritesNothing) {
  DumpRequestFixture req;
  textile_nesting_set_dump_folder(nullptr);
  gReports.clear();
  char *zBase = reinterpret_cast<char *>(&req);  // must be overwritten with null
  EXPECT_EQ(req.dump_direct(&zBase), 1);
  EXPECT_EQ(zBase, nullptr);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_NE(gReports[0].find("no dump folder is set"), std::string::npos);
  EXPECT_EQ(error_list.entries[error_list.count - 1]->function_name, std::string("api_dump_call_data"));

  // A folder that cannot take files: read-only for an ordinary user; below a plain file
  // (which no user can write into) when the tests run as root.
  DumpFolder folder;
  std::string zTarget = folder.file("ro");
  if (geteuid() == 0) {
    std::ofstream(zTarget) << "plain file";
    zTarget += "/sub";
  } else {
    ASSERT_EQ(mkdir(zTarget.c_str(), 0500), 0);
  }
  textile_nesting_set_dump_folder(zTarget.c_str());
  gReports.clear();
  EXPECT_EQ(req.dump_direct(&zBase), 1);
  EXPECT_EQ(zBase, nullptr);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_NE(gReports[0].find("cannot be created"), std::string::npos) << gReports[0];
}

// Debian's ezdxf, an independent reader, lists the POLYGONn blocks with their vertices.
TEST(OrderDump, DxfReadByEzdxf) {
  if (system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0) GTEST_SKIP() << "python3-ezdxf missing";
  DumpFolder folder;
  DumpRequestFixture req;
  ASSERT_EQ(req.dump_direct(nullptr), 0);
  std::string zOut = folder.file("blocks.txt");
  std::string zCommand =
      "/usr/bin/python3 -c \"import ezdxf,sys\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "for b in doc.blocks:\n"
      "  if b.name.startswith('POLYGON'):\n"
      "    for e in b:\n"
      "      print(b.name, e.dxftype(), e.is_closed, ';'.join('%g,%g' % (v[0], v[1]) for v in e.points()))\n"
      "\" '" + folder.file("nest0000.dxf") + "' > '" + zOut + "'";
  ASSERT_EQ(system(zCommand.c_str()), 0);
  EXPECT_EQ(read_file(zOut),
            "POLYGON0 POLYLINE True 0,0;0,1;1,1;1,0\n"
            "POLYGON1 POLYLINE True 2.5,0.25;3,2;4.125,0\n");
}

// Through the request export: DUMP 3 dumps and ends, DUMP 2 dumps and runs, DUMP 1 dumps with
// the error file after the failure of the placement.
TEST(OrderDump, RequestExportWritesIntoTheSetFolder) {
  {
    DumpFolder folder;
    DumpRequestFixture req;
    req.dump = 3;
    EXPECT_EQ(req.run_api(), 0);
    EXPECT_TRUE(exists(folder.file("nest0000.nst")));
    EXPECT_TRUE(exists(folder.file("nest0000.dxf")));
    textile_nesting_set_dump_folder(nullptr);
    EXPECT_EQ(req.run_api(), 1);  // nothing written: the dump-only request failed
  }
  {
    DumpFolder folder;
    DumpRequestFixture req;
    req.dump = 2;
    req.run_api();
    EXPECT_TRUE(exists(folder.file("nest0000.nst")));
    EXPECT_TRUE(exists(folder.file("nest0000.dxf")));
    EXPECT_FALSE(exists(folder.file("nest0000.err")));
  }
  {
    DumpFolder folder;
    DumpRequestFixture req;
    req.dump = 1;
    req.surface_width = 1.0;  // no piece fits: the request fails
    // The error file lists the flips in the order the run draws them: a seed of its own keeps
    // that order whatever earlier requests in this process drew.
    int32_t seed = 4711;
    req.aConstraints = {{RANDOM_SEED, &seed}};
    gReports.clear();
    ASSERT_EQ(req.run_api(), 1);
    EXPECT_TRUE(exists(folder.file("nest0000.nst")));
    std::string zErr = read_file(folder.file("nest0000.err"));
    // The count line gives the entries that follow, one per line after "ERROR:".
    std::smatch m;
    ASSERT_TRUE(std::regex_search(zErr, m, std::regex("^ERRORS\n([0-9]+)\nERROR:")));
    int32_t nEntries = 0;
    for (char ch : zErr) nEntries += ch == '#';
    EXPECT_EQ(std::stoi(m[1]), nEntries);
    EXPECT_NE(zErr.find("Dump files 'nest0000.nst' and 'nest0000.dxf' successfully written."),
              std::string::npos);
    std::string zNormal = std::regex_replace(zErr, std::regex("pz=-?[0-9]+"), "pz=N");
    zNormal = std::regex_replace(zNormal, std::regex("dl=-?[0-9]+"), "dl=N");
    expect_golden(zNormal, "failed_request.err");
    EXPECT_EQ(zErr.find("0x"), std::string::npos);

    // A second failure writes only the new entries, into the next free name.
    ASSERT_EQ(req.run_api(), 1);
    std::string zSecond = read_file(folder.file("nest0001.err"));
    ASSERT_TRUE(std::regex_search(zSecond, m, std::regex("^ERRORS\n([0-9]+)\n")));
    nEntries = 0;
    for (char ch : zSecond) nEntries += ch == '#';
    EXPECT_EQ(std::stoi(m[1]), nEntries);
  }
}

// The test-only reader parses each golden order file with its DXF back into a request, which
// dumps to the same order file and the same DXF.
TEST(OrderDump, ReaderRoundTripsTheGoldenFiles) {
  std::vector<std::string> aNames;
  DIR *pDir = opendir(kGolden.c_str());
  ASSERT_NE(pDir, nullptr);
  while (struct dirent *e = readdir(pDir)) {
    std::string z = e->d_name;
    if (z.size() > 4 && z.substr(z.size() - 4) == ".nst") aNames.push_back(z);
  }
  closedir(pDir);
  ASSERT_GE(aNames.size(), 30u);
  std::vector<std::string> aUnread;
  for (const std::string &zName : aNames) {
    SCOPED_TRACE(zName);
    std::string zDxfName = zName == "no_polygons.nst" ? "no_polygons.dxf" : "two_polygons.dxf";
    std::string zNst = read_file(kGolden + zName), zDxf = read_file(kGolden + zDxfName);
    orderreader::ParsedOrder o;
    std::string zWhy;
    ASSERT_TRUE(orderreader::read_order(zNst, zDxf, o, zWhy)) << zWhy;
    if (!o.unread.empty()) {
      aUnread.insert(aUnread.end(), o.unread.begin(), o.unread.end());
      continue;
    }
    DumpFolder folder;
    CallbackSlot slot;
    loop_stop_iteration = o.iteration;
    textile_nesting_api_set_mode(o.bIteration ? 1 : 0);
    EXPECT_EQ(o.dump_again(nullptr), 0);
    textile_nesting_api_set_mode(1);
    EXPECT_EQ(read_file(folder.file("nest0000.nst")), zNst);
    EXPECT_EQ(read_file(folder.file("nest0000.dxf")), zDxf);
  }
  EXPECT_TRUE(aUnread.empty()) << (aUnread.empty() ? "" : aUnread.front());
}

}  // namespace
