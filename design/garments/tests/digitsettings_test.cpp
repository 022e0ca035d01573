/*
 * digitsettings_test.cpp: the digitizer settings file: byte layout against hand-placed fields,
 * range checks of every field, short files, the older file name taken over, the dialog's
 * pop-up table and the dialog itself on design's templates.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "design/garments/digitmode.h"
#include "design/garments/digitsettings.h"
#include "design/garments/tests/dialogclicks.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"

namespace {

// A file that can't be opened gives an empty vector rather than an error, so tests check the size
// before indexing into the result.
std::vector<uint8_t> readBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void writeBytes(const std::string &path, const std::vector<uint8_t> &b) {
  std::ofstream out(path, std::ios::binary);
  out.write((const char *)b.data(), (std::streamsize)b.size());
}
// A missing fixture comes back empty, so it shows up as a failed comparison, not as a read error.
std::vector<uint8_t> fixture(const char *name) {
  return readBytes(std::string(VESTAMO_SOURCE_DIR) + "/design/garments/tests/fixtures/" + name);
}
// Stores the low byte first and does no bounds check, so at + 4 must lie within b. 4800 is 0x12C0
// and becomes C0 12 00 00.
void put32(std::vector<uint8_t> &b, size_t at, int32_t v) {
  for (int i = 0; i < 4; i++) b[at + (size_t)i] = (uint8_t)((uint32_t)v >> (8 * i));
}

// Must stay in step with digitsettings-tablet.bin, which the layout and rewrite tests compare byte
// for byte with what this record encodes to. Fields not set here come from defaultDigitSettings.
DigitSettingsRec tabletRecord() {
  DigitSettingsRec r;
  defaultDigitSettings(&r);
  r.version = 1000;
  r.inputKind = 2;
  r.model = 2;
  r.port = kDigitPortNone;
  r.dataBits = 7;
  r.baudRate = 19200;
  return r;
}

TEST(DigitSettingsFile, LayoutIsLittleEndianFieldByField) {
  uint8_t out[kDigitSettingsSize];
  DigitSettingsRec r = tabletRecord();
  encodeDigitSettings(&r, out);
  // Comparing whole vectors checks the length as well as each byte, including padding and the
  // unused ends of strings.
  EXPECT_EQ(std::vector<uint8_t>(out, out + kDigitSettingsSize), fixture("digitsettings-tablet.bin"));
  /* The unaligned fields and the strings at their offsets. */
  r.xonXoff = 1;
  r.flowControl = 4;
  r.baudRate = 56000;
  r.resolutionIndex = 11;
  CopyCStringToPascal("27,64", r.initString);
  CopyCStringToPascal("C:\\pen", r.penFolder);
  encodeDigitSettings(&r, out);
  EXPECT_EQ(out[270], 1);
  // xonXoff takes four bytes from 270, so the three high bytes of the value 1 must be written as
  // zero and not left as they were.
  EXPECT_EQ(out[271] | out[272] | out[273], 0);
  EXPECT_EQ(out[279], 4);
  // 56000 is 0xDAC0, stored as C0 DA 00; it needs more than 15 bits, so a signed 16-bit store
  // would lose it.
  EXPECT_EQ(out[282] | (out[283] << 8) | (out[284] << 16), 56000);
  EXPECT_EQ(out[264], 11);
  // Strings are stored Pascal style: the length byte at 8 and the characters from 9. The pen
  // folder's length byte at 286 follows directly on the four baud bytes 282 to 285.
  EXPECT_EQ(out[8], 5);
  EXPECT_EQ(memcmp(out + 9, "27,64", 5), 0);
  EXPECT_EQ(out[286], 6);
  EXPECT_EQ(memcmp(out + 287, "C:\\pen", 6), 0);
  DigitSettingsRec back;
  // The record is filled before decoding because decodeDigitSettings leaves fields beyond the
  // given length untouched.
  defaultDigitSettings(&back);
  decodeDigitSettings(out, kDigitSettingsSize, &back);
  EXPECT_EQ(back.baudRate, 56000);
  EXPECT_EQ(back.xonXoff, 1);
  EXPECT_EQ(back.resolutionIndex, 11);
  // Seven bytes are the length byte and the six characters of the path.
  EXPECT_EQ(memcmp(back.penFolder, r.penFolder, 7), 0);
}

TEST(DigitSettingsFile, OutOfRangeFieldsTakeDefaultsOthersKept) {
  const std::vector<uint8_t> good = fixture("digitsettings-tablet.bin");
  // Each row damages one field: its offset in the file, its width in bytes, the bad value, and the
  // name that picks the expected result below.
  struct Case {
    size_t at;
    int width;
    int32_t value;
    const char *field;
  } cases[] = {
      {2, 2, 0, "kind"}, {2, 2, 5, "kind"}, {4, 2, 0, "model"}, {4, 2, 15, "model"},
      {6, 2, 6, "emulation"}, {6, 2, -1, "emulation"}, {264, 4, 12, "resolution"},
      {264, 4, -1, "resolution"}, {269, 1, 0, "port"}, {269, 1, 17, "port"},
      {278, 1, 9, "data bits"}, {279, 1, 3, "flow"}, {280, 1, 3, "parity"},
      {281, 1, 1, "stop bits"}, {282, 4, 0, "baud"}, {282, 4, 9601, "baud"},
  };
  for (const Case &c : cases) {
    // A fresh copy for each row keeps the damage to one field, so a change in another field would
    // show that decoding let one check affect the next.
    std::vector<uint8_t> b = good;
    // The unsigned cast makes the shift well defined for negative values; -1 at width 2 becomes FF
    // FF and must be refused like the others.
    for (int i = 0; i < c.width; i++) b[c.at + (size_t)i] = (uint8_t)((uint32_t)c.value >> (8 * i));
    DigitSettingsRec r;
    defaultDigitSettings(&r);
    decodeDigitSettings(b.data(), b.size(), &r);
    const std::string f = c.field;
    // The fixture holds kind 2, model 2, 7 data bits and 19200 baud, all different from the
    // defaults, so a field that was kept can be told from one that was reset.
    EXPECT_EQ(r.inputKind, f == "kind" ? 1 : 2) << f << " " << c.value;
    EXPECT_EQ(r.model, f == "model" ? 1 : 2) << f;
    EXPECT_EQ(r.emulation, 0) << f;
    EXPECT_EQ(r.resolutionIndex, 0) << f;
    // A bad port becomes kDigitPortNone, not the 0 that defaultDigitSettings puts there; the
    // short-file test sees that 0 when the port is not read.
    EXPECT_EQ(r.port, kDigitPortNone) << f;
    EXPECT_EQ(r.dataBits, f == "data bits" ? 8 : 7) << f;
    EXPECT_EQ(r.flowControl, 0) << f;
    EXPECT_EQ(r.parity, 0) << f;
    EXPECT_EQ(r.stopBits, 0) << f;
    EXPECT_EQ(r.baudRate, f == "baud" ? 9600 : 19200) << f;
  }
  /* A port in range is kept. */
  std::vector<uint8_t> b = good;
  b[269] = 3;
  DigitSettingsRec r;
  defaultDigitSettings(&r);
  decodeDigitSettings(b.data(), b.size(), &r);
  EXPECT_EQ(r.port, 3);
}

TEST(DigitSettingsFile, ShortFileFillsOnlyItsLength) {
  std::vector<uint8_t> b = fixture("digitsettings-tablet.bin");
  put32(b, 282, 4800);
  /* Up to the model: kind and model come from the file, the rest stays as it was. */
  DigitSettingsRec r;
  defaultDigitSettings(&r);
  // 1200 differs from both the default 9600 and the 4800 in the buffer, so it survives only if the
  // baud rate is left alone.
  r.baudRate = 1200;
  // Six bytes end just after the model, which occupies offsets 4 and 5.
  decodeDigitSettings(b.data(), 6, &r);
  EXPECT_EQ(r.inputKind, 2);
  EXPECT_EQ(r.model, 2);
  EXPECT_EQ(r.baudRate, 1200);
  EXPECT_EQ(r.port, 0);
  /* Half of the baud rate: the bytes read go over the old value, and the mix is checked. */
  defaultDigitSettings(&r);
  // 283 bytes include only the first baud byte. C0 from 4800 (0x12C0) goes over the low byte of
  // 9600 (0x2580) and gives 0x25C0, or 9664, which is no accepted rate, so the field falls back to
  // 9600.
  decodeDigitSettings(b.data(), 283, &r);
  EXPECT_EQ(r.baudRate, 9600);
  EXPECT_EQ(r.port, kDigitPortNone);
  /* Nothing at all. */
  defaultDigitSettings(&r);
  decodeDigitSettings(b.data(), 0, &r);
  EXPECT_EQ(r.inputKind, 1);
}

TEST(DigitSettingsDialogTable, ChoicesStoreTheRecordValues) {
  DigitSettingsRec r;
  defaultDigitSettings(&r);
  /* COM3, 9600, 8, none, one, XON/XOFF, model 5, resolution 3, emulation 2. */
  const short choices[9] = {4, 6, 2, 1, 1, 2, 5, 3, 2};
  // Choices are pop-up entries counted from 1. Port, resolution and emulation are stored as the
  // entry less one (4 gives COM3), the model as the entry itself, and the other fields through a
  // table.
  digitSettingsFromChoices(choices, &r);
  EXPECT_EQ(r.port, 3);
  EXPECT_EQ(r.baudRate, 9600);
  EXPECT_EQ(r.dataBits, 8);
  EXPECT_EQ(r.parity, 0);
  EXPECT_EQ(r.stopBits, 0);
  EXPECT_EQ(r.flowControl, 4);
  EXPECT_EQ(r.xonXoff, 1);
  EXPECT_EQ(r.model, 5);
  EXPECT_EQ(r.resolutionIndex, 2);
  EXPECT_EQ(r.emulation, 1);
  short back[9];
  digitChoicesFromSettings(&r, back);
  // Going back must give the same nine entries, or the dialog would open on something other than
  // what was stored.
  for (int i = 0; i < 9; i++) EXPECT_EQ(back[i], choices[i]) << i;
  /* Even parity, two stop bits, DTR/DSR. */
  const short other[9] = {2, 9, 1, 2, 2, 3, 13, 12, 6};
  // The same record is reused, so xonXoff has to be cleared explicitly when the flow choice is no
  // longer XON/XOFF.
  digitSettingsFromChoices(other, &r);
  EXPECT_EQ(r.port, 1);
  EXPECT_EQ(r.baudRate, 56000);
  EXPECT_EQ(r.dataBits, 7);
  EXPECT_EQ(r.parity, 2);
  EXPECT_EQ(r.stopBits, 2);
  EXPECT_EQ(r.flowControl, 1);
  EXPECT_EQ(r.xonXoff, 0);
  /* Port 0 or above 16 shows no choice; no choice stores 255. */
  for (uint8_t port : {(uint8_t)0, (uint8_t)17, (uint8_t)255}) {
    r.port = port;
    digitChoicesFromSettings(&r, back);
    EXPECT_EQ(back[0], 0) << (int)port;
    digitSettingsFromChoices(back, &r);
    EXPECT_EQ(r.port, 255);
  }
}

/* The settings file in a temporary application-data folder, with design's resources. */
class DigitSettingsFiles : public uitest::UiTest {
 protected:
  // The data folder is redirected before any settings call, so the tests never touch the user's
  // own file. The two globals are reset because they outlive a single test.
  void SetUp() override {
    UiTest::SetUp();
    saved_ = tbCurrentPortSaved();
    char tmpl[] = "/tmp/digitsetXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char *old = getenv("XDG_DATA_HOME");
    oldXdg_ = old ? old : "";
    // Kept apart from the value because an unset variable and an empty one both leave oldXdg_
    // empty, yet TearDown must restore them differently.
    hadXdg_ = old != nullptr;
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    mkdir((dir_ + "/vestamo").c_str(), 0700);
    std::string source = readSource("strings.txt") + readSource("digitizer.txt") + readSource("alerts.txt");
    useResources(source.c_str());
    defaultDigitSettings(&gDigitSettings);
    gDigitizingOn = 0;
    alertLogClear();
  }
  void TearDown() override {
    defaultDigitSettings(&gDigitSettings);
    gDigitizingOn = 0;
    if (hadXdg_) setenv("XDG_DATA_HOME", oldXdg_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
    // The port current before the test is put back before the base class takes its environment
    // down.
    SetPort(saved_);
    UiTest::TearDown();
  }
  static GrafPtr tbCurrentPortSaved() {
    GrafPtr p = nullptr;
    GetPort(&p);
    return p;
  }
  std::string path(const char *name) { return dir_ + "/vestamo/" + name; }
  std::string dir_, oldXdg_;
  bool hadXdg_ = false;
  GrafPtr saved_ = nullptr;
};

TEST_F(DigitSettingsFiles, OlderNameIsTakenOverWithoutItsPenFolder) {
  writeBytes(path("Digipen Settings"), fixture("digitsettings-oldname.bin"));
  DigitSettingsRec r;
  defaultDigitSettings(&r);
  readDigitSettings(&r);
  EXPECT_EQ(r.inputKind, 2);
  EXPECT_EQ(r.penFolder[0], 0);
  // Reading has a side effect here: the settings are written out under the current name, already
  // without the pen folder.
  EXPECT_EQ(readBytes(path("Vestamo Digipen Settings")), fixture("digitsettings-tablet.bin"));
  EXPECT_EQ(alertLogCount(), 0);
  /* Start-up takes the kind and switches digitizing on. */
  initDigitizer();
  // gDigitSettings was still at its defaults, so kind and model can only have come from the file
  // just created.
  EXPECT_EQ(gDigitizingOn, 1);
  EXPECT_EQ(gDigitSettings.model, 2);
}

TEST_F(DigitSettingsFiles, MissingFileKeepsDigitizingOffAndRewriteReplaces) {
  initDigitizer();
  EXPECT_EQ(gDigitizingOn, 0);
  EXPECT_EQ(gDigitSettings.inputKind, 1);
  EXPECT_EQ(alertLogCount(), 0);
  gDigitSettings = tabletRecord();
  // The file still matches a fixture encoded with version 1000, so writeDigitSettings must supply
  // the version itself and not take it from the record.
  gDigitSettings.version = 0;
  ASSERT_EQ(writeDigitSettings(), 1);
  EXPECT_EQ(readBytes(path("Vestamo Digipen Settings")), fixture("digitsettings-tablet.bin"));
  /* An existing file is replaced whole. */
  gDigitSettings.baudRate = 300;
  ASSERT_EQ(writeDigitSettings(), 1);
  std::vector<uint8_t> b = readBytes(path("Vestamo Digipen Settings"));
  ASSERT_EQ(b.size(), 542u);
  // 300 is 0x012C, so 2C lies at 282 and 01 at 283.
  EXPECT_EQ(b[282] | (b[283] << 8), 300);
}

TEST_F(DigitSettingsFiles, DialogOkStoresPortNoneAndKindOff) {
  gDigitSettings = tabletRecord();
  // Port 0 has no entry in the pop-up, so the dialog opens without a port choice and OK turns that
  // into 255.
  gDigitSettings.port = 0;
  gDigitSettings.model = 13;
  ASSERT_EQ(writeDigitSettings(), 1);
  gDigitizingOn = 1;
  /* Input kind "None", then OK. */
  clickItem(kDigitSettingsDialogId, 25);
  clickItem(kDigitSettingsDialogId, 1);
  // The clicks are queued beforehand because the dialog runs its own event loop and returns only
  // once it has been closed.
  doDigitSettingsDialog();
  EXPECT_EQ(gDigitSettings.port, 255);
  EXPECT_EQ(gDigitSettings.inputKind, 1);
  EXPECT_EQ(gDigitizingOn, 0);
  EXPECT_EQ(gDigitSettings.model, 13);
  std::vector<uint8_t> b = readBytes(path("Vestamo Digipen Settings"));
  ASSERT_EQ(b.size(), 542u);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[269], 255);
  /* Cancel keeps the file's values. */
  clickItem(kDigitSettingsDialogId, 26);
  clickItem(kDigitSettingsDialogId, 2);
  doDigitSettingsDialog();
  EXPECT_EQ(gDigitSettings.inputKind, 1);
}

/* A choice in one of the dialog's pop-ups: pressed in its box, released over the entry; the
   menu opens with the current entry over the box, 18 pixels an entry. */
void choosePopup(short item, short current, short entry) {
  Point o = templateOrigin(kDlog, kDigitSettingsDialogId);
  Rect b = itemBox(kDigitSettingsDialogId, item);
  Point in = {(short)(o.v + b.top + 6), (short)(o.h + b.left + 20)};
  // The 9 aims at the middle of an entry. From entry 2 to 13 the release is 11 * 18 + 9 = 207
  // pixels below the box's top; from 13 to 2 it is 189 above it. A wrong current value would pick
  // another entry.
  Point at = {(short)(o.v + b.top + (entry - current) * 18 + 9), in.h};
  uitest::postDown(in);
  uitest::postMove(at);
  uitest::postUp(at);
}

TEST_F(DigitSettingsFiles, TheGenericModelShowsItsInitialisationField) {
  SetFrameSize(1024, 768);
  gDigitSettings = tabletRecord();
  ASSERT_EQ(writeDigitSettings(), 1);
  /* Model 2 to 13: the field shows and takes the typed bytes. */
  choosePopup(9, 2, 13);
  clickItem(kDigitSettingsDialogId, 12);
  type("27,64");
  clickItem(kDigitSettingsDialogId, 1);
  doDigitSettingsDialog();
  EXPECT_EQ(gDigitSettings.model, 13);
  EXPECT_EQ(std::string((const char *)gDigitSettings.initString + 1, gDigitSettings.initString[0]), "27,64");
  /* Back to model 2: the field is hidden and typing does not reach it. */
  choosePopup(9, 13, 2);
  clickItem(kDigitSettingsDialogId, 12);
  type("99");
  clickItem(kDigitSettingsDialogId, 1);
  doDigitSettingsDialog();
  EXPECT_EQ(gDigitSettings.model, 2);
  // The string typed for model 13 outlives the change of model: hiding the field neither clears it
  // nor lets the 99 in.
  EXPECT_EQ(std::string((const char *)gDigitSettings.initString + 1, gDigitSettings.initString[0]), "27,64");
}

}  // namespace
