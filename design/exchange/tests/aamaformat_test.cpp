// The AAMA conventions: header and attribute keys with their values, authoring systems, ASTM
// version, units and scale.
#include <gtest/gtest.h>

#include <string>

#include "design/exchange/aamaformat.h"

namespace {

// Each row gives a text, the key expected for it and the value expected after the colon. Matching
// ignores case, as "sample size: M" shows, and the value begins after any further colons and
// blanks, so "AUTHOR:: :Gerber" gives "Gerber". A colon inside the value stays: "CREATION TIME:
// 12:30" gives "12:30".
TEST(AamaFormat, HeaderKeysAndTheirValues) {
  struct {
    const char *text;
    DxfHeaderKey key;
    const char *value;
  } cases[] = {
      {"Style Name: JACKET 12", kDxfHeaderStyleName, "JACKET 12"},
      {"AUTHOR:: :Gerber", kDxfHeaderAuthor, "Gerber"},
      {"sample size: M", kDxfHeaderSampleSize, "M"},
      {"CREATION DATE: 1/2/2003", kDxfHeaderCreationDate, "1/2/2003"},
      {"CREATION TIME: 12:30", kDxfHeaderCreationTime, "12:30"},
      {"GRADE RULE TABLE: jacket", kDxfHeaderRuleTable, "jacket"},
      {"Units: English", kDxfHeaderUnits, "English"},
      {"VERSION: 8.2", kDxfHeaderVersion, "8.2"},
      {"ASTM/D6673/VERSION: D 6673 - 04", kDxfHeaderAstm, "D 6673 - 04"},
      {"ASTM: x", kDxfHeaderAstm, "x"},
      {"Tolerance: 0.1", kDxfHeaderTolerance, "0.1"},
      {"PRODUCT: y", kDxfHeaderProduct, "y"},
      // The first key found wins, in the table's order, anywhere before the colon.
      {"AUTHOR STYLE NAME: z", kDxfHeaderStyleName, "z"},
      {"THE UNITS USED: mm", kDxfHeaderUnits, "mm"},
      // The key is looked for only before the first colon; no colon, no header text.
      {"FREE: UNITS", kDxfHeaderNone, nullptr},
      {"UNITS METRIC", kDxfHeaderNone, nullptr},
      {"", kDxfHeaderNone, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const char *value = nullptr;
    EXPECT_EQ(dxfHeaderKey(c.text, &value), c.key);
    // Rows without a header key have no expected value, so only the returned key is compared for
    // them.
    if (c.value) {
      EXPECT_STREQ(value, c.value);
    }
  }
  // A null text is a valid call even with no place to store the value.
  EXPECT_EQ(dxfHeaderKey(nullptr, nullptr), kDxfHeaderNone);
}

// The words of a key may stand apart or in another order: two blanks in "PIECE  NAME" and the
// turned "NAME OF PIECE" still give the piece name. "PIECE SIZE NAME" contains the words of two
// keys, and size wins. As with header texts, a key without a colon counts for nothing.
TEST(AamaFormat, PieceAttributeKeys) {
  struct {
    const char *text;
    DxfPieceAttrKey key;
  } cases[] = {
      {"Quantity: 2,1", kDxfAttrQuantity}, {"Piece Name: FRONT", kDxfAttrPieceName},
      {"PIECE  NAME: x", kDxfAttrPieceName}, {"NAME OF PIECE: x", kDxfAttrPieceName},
      {"Annotation: sew here", kDxfAttrAnnotation}, {"Category: TOP", kDxfAttrCategory},
      {"SIZE: M", kDxfAttrSize}, {"PIECE SIZE NAME: x", kDxfAttrSize},
      {"Material: wool", kDxfAttrMaterial}, {"ROTATION: 90", kDxfAttrRotation}, {"FLIP: Y", kDxfAttrFlip},
      {"Tilt: 2", kDxfAttrTilt}, {"FOLD: N", kDxfAttrFold}, {"COLOUR: red", kDxfAttrNone},
      {"ANNOTATION", kDxfAttrNone},
  };
  for (const auto &c : cases) EXPECT_EQ(dxfPieceAttrKey(c.text, nullptr), c.key) << c.text;
}

// The limit counts characters from the start of the value. "1234 LECTRA" is 5 + 6 = 11 characters
// long, so the word just fits, while in "12345678 LECTRA" it starts at the tenth character and
// runs past the eleventh. Case is ignored, and text after the word does not matter.
TEST(AamaFormat, AuthoringSystemFromTheFirstElevenCharacters) {
  struct {
    const char *value;
    DxfAuthor author;
  } cases[] = {
      {"Vestamo", kDxfAuthorVestamo},     {"gerber technology", kDxfAuthorGerber},
      {"PAD System", kDxfAuthorPad},      {"Investronica", kDxfAuthorInvestr},
      {"Browzwear", kDxfAuthorBrowzwear}, {"TRAVENIX 2", kDxfAuthorTravenix},
      {"Lectra", kDxfAuthorLectra},       {"Assyst", kDxfAuthorAssyst},
      {"Optitex", kDxfAuthorOpti},        {"SGS", kDxfAuthorOpti},
      {"F.K. Soft", kDxfAuthorFk},        {"FK", kDxfAuthorFk},
      {"consult", kDxfAuthorConsult},     {"Tesan", kDxfAuthorTesan},
      {"DesignCAD", kDxfAuthorDesigncad}, {"Vetigraph", kDxfAuthorVetigraph},
      // Earlier words of the table win over later ones found in the same characters.
      {"PAD/LECTRA", kDxfAuthorPad},
      // The word must begin within the first eleven characters and end there too.
      {"Exported by Lectra", kDxfAuthorUnknown}, {"12345678 LECTRA", kDxfAuthorUnknown},
      {"1234 LECTRA", kDxfAuthorLectra}, {"", kDxfAuthorUnknown},
  };
  for (const auto &c : cases) EXPECT_EQ(dxfAuthorSystem(c.value), c.author) << c.value;
  EXPECT_EQ(dxfAuthorSystem(nullptr), kDxfAuthorUnknown);
}

TEST(AamaFormat, VersionsUnitsAndScale) {
  // The number after the dash is the version, read as a decimal, so "04" gives 4. The blanks
  // around the dash matter: "D 6673-04" yields 0, the same result as a null text.
  EXPECT_EQ(dxfAstmVersion("D 6673 - 04"), 4);
  EXPECT_EQ(dxfAstmVersion("ASTM D6673 - 10"), 10);
  EXPECT_EQ(dxfAstmVersion("D 6673-04"), 0);
  EXPECT_EQ(dxfAstmVersion(nullptr), 0);
  // Only these whole words, in any case, select imperial units. The value is compared in full and
  // not searched, so "english inches" falls to metric, as do an empty text, a null and the short
  // form "in".
  for (const char *z : {"english", "ENGLISH", "Imperial", "iMPERIAL", "inch", "INCH", "Inches", "INCHES"})
    EXPECT_EQ(dxfUnitsMetric(z), 0) << z;
  for (const char *z : {"metric", "mm", "english inches", "", "in", "inchs", "inch es"})
    EXPECT_EQ(dxfUnitsMetric(z), 1) << z;
  EXPECT_EQ(dxfUnitsMetric(nullptr), 1);
  // The scale turns file units into model units, of which there are 5 to a centimetre: a
  // millimetre is 0.5 and an inch is 2.54 * 5 = 12.7. Travenix metric files get 5.0, the factor of
  // a whole centimetre.
  EXPECT_DOUBLE_EQ(dxfImportScale(0, kDxfAuthorGerber), 12.7);
  EXPECT_DOUBLE_EQ(dxfImportScale(1, kDxfAuthorUnknown), 0.5);
  EXPECT_DOUBLE_EQ(dxfImportScale(1, kDxfAuthorTravenix), 5.0);
  // The version may stand in the author text or come separately as the second argument. In the
  // author text 9.0 counts as newer and 8.5 does not; as a separate value "10.2" counts, but "10"
  // without a fraction does not.
  EXPECT_EQ(dxfNewerAccumark("GERBER TECHNOLOGY ; ACCUMARK ; 9.0", nullptr), 1);
  EXPECT_EQ(dxfNewerAccumark("GERBER TECHNOLOGY ; ACCUMARK ; 8.5", nullptr), 0);
  EXPECT_EQ(dxfNewerAccumark("GERBER", "10.2"), 1);
  EXPECT_EQ(dxfNewerAccumark("GERBER", "10"), 0);
  EXPECT_EQ(dxfNewerAccumark(nullptr, nullptr), 0);
}

}  // namespace
