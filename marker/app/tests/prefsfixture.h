/*
 * prefsfixture.h: marker preferences files of any layout version, made by a writer of the
 * tests' own: the file's field list written out independently of the program's table, with
 * the factory values for every field a fixture does not name. The unit tests of the file and
 * the whole-program tests of its migration share it.
 */
#ifndef VESTAMO_MARKER_APP_TESTS_PREFSFIXTURE_H
#define VESTAMO_MARKER_APP_TESTS_PREFSFIXTURE_H

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace prefsfixture {

using Bytes = std::vector<unsigned char>;

/* One field of the file: its name, its encoding, the first version holding it and the first
   version no longer holding it (0: still held). b byte, s 16-bit, l 32-bit, d double, p
   length-prefixed string, n name (length, characters, zero). */
struct Row {
  // Key under which Fix::num or Fix::str may override the field. The "in." rows end at version 40,
  // where the "configs" row begins and writes such values once per config.
  const char *name;
  // Besides the letters above, 'c' stands for the list of configs. The letter is the encoding from
  // version 23 on; bytes() swaps it for "units" and "paramChoice" in older versions.
  char type;
  // A half-open range: {23, 40} is written in versions 23 to 39 and absent from 40 on.
  int since, until;
};

// The order of the rows is the order of the bytes in the file, not the order of the since numbers.
// The file carries no field names, so a row put in the wrong place shifts what a reader takes for
// the fields after it.
inline const Row kRows[] = {
    {"units", 's', 1, 0}, {"scrollWithoutPause", 'b', 7, 0}, {"generalFlagB", 'b', 11, 0},
    {"paramValue1", 'd', 1, 0}, {"paramValue2", 'd', 1, 0}, {"paramChoice", 's', 1, 0},
    {"paramValue3", 'd', 1, 0}, {"plotFlagN", 'b', 23, 0}, {"paramValue4", 'd', 23, 0},
    {"plotValueE", 'd', 23, 0}, {"in.outputFlagB", 'b', 23, 40},
    {"warnUngradedGarment", 'b', 23, 0}, {"checkPlacementBeforeOutput", 'b', 23, 0},
    {"warnUnplacedBeforeOutput", 'b', 23, 0}, {"generalFlagD", 'b', 43, 0},
    {"paramPopupIndex", 'b', 23, 0}, {"defaultBuffer", 'd', 24, 0}, {"paramValue5", 'd', 48, 0},
    {"plotFlagO", 'b', 39, 0}, {"plotFlagP", 'b', 41, 0}, {"numberAcrossSizes", 'b', 38, 0},
    {"letterNumbers", 'b', 38, 0}, {"paramValue6", 'd', 10, 0}, {"paramValue7", 'd', 1, 0},
    {"paramValue8", 'd', 1, 0}, {"autoSaveSeconds", 'l', 19, 0}, {"reserved", 'b', 22, 0},
    {"plotUnitsMetric", 'b', 1, 0}, {"in.outputValueA", 'd', 1, 40},
    {"in.outputValueB", 'd', 1, 40}, {"plotValueA", 'd', 1, 0}, {"plotValueB", 'd', 4, 0},
    {"in.scaleFirst", 'd', 1, 40}, {"in.outputScale", 'd', 1, 40},
    {"in.outputValueC", 'd', 1, 40}, {"in.outputValueD", 'd', 1, 40}, {"plotFlagA", 'b', 1, 0},
    {"plotFlagB", 'b', 1, 0}, {"plotFlagC", 'b', 1, 0}, {"plotFlagD", 'b', 1, 0},
    {"plotFlagE", 'b', 1, 0}, {"plotFlagF", 'b', 1, 0}, {"plotFlagG", 'b', 1, 0},
    {"plotFlagH", 'b', 1, 0}, {"plotFlagI", 'b', 1, 0}, {"plotFlagJ", 'b', 1, 0},
    {"plotFlagK", 'b', 1, 0}, {"plotFlagL", 'b', 2, 0}, {"plotFlagM", 'b', 4, 0},
    {"in.deviceType", 'b', 1, 40}, {"plotChoiceA", 'l', 9, 0}, {"plotFlagQ", 'b', 9, 0},
    {"plotChoiceB", 'l', 9, 0}, {"plotValueF", 'd', 9, 0}, {"plotChoiceC", 'l', 9, 0},
    {"plotValueG", 'd', 9, 0}, {"plotFlagR", 'b', 9, 0}, {"in.outputFlagA", 'b', 12, 40},
    {"plotFlagS", 'b', 12, 0}, {"plotFlagT", 'b', 12, 0}, {"plotFlagU", 'b', 16, 0},
    {"in.outputFlagC", 'b', 18, 40}, {"in.outputLongA", 'l', 5, 40},
    {"in.outputLongB", 'l', 5, 40}, {"plotChoiceD", 'l', 5, 0}, {"plotFlagV", 'b', 5, 0},
    {"plotFlagW", 'b', 5, 0}, {"plotFlagX", 'b', 46, 0}, {"plotValueH", 'd', 47, 0},
    {"in.outputExtension", 'p', 33, 40}, {"in.outputFlagE", 'b', 1, 40},
    {"in.outputFolder", 'p', 1, 40}, {"plotTextLine1", 'p', 29, 0},
    {"plotTextLine2", 'p', 29, 0}, {"plotTextLine3", 'p', 29, 0}, {"plotTextLine4", 'p', 29, 0},
    {"dbServerPort", 'l', 45, 0}, {"dbServerAddress", 'p', 45, 0}, {"cutFileFlag1", 'b', 8, 0},
    {"cutFileFlag2", 'b', 13, 0}, {"cutFileFlag3", 'b', 13, 0}, {"cutFileFlag6", 'b', 13, 0},
    {"cutFileFlag7", 'b', 13, 0}, {"cutFileFlag8", 'b', 13, 0}, {"cutFileFlag9", 'b', 13, 0},
    {"cutFileFlag10", 'b', 13, 0}, {"cutFileFlag11", 'b', 50, 0}, {"cutFileFlag12", 'b', 13, 0},
    {"cutFileFlag13", 'b', 13, 0}, {"cutFileFlag14", 'b', 49, 0}, {"cutFileValue1", 'd', 13, 0},
    {"cutFileFlag4", 'b', 15, 0}, {"cutFileFlag5", 'b', 17, 0}, {"cutFileValue2", 'd', 17, 0},
    {"cutFileValue3", 'd', 17, 0}, {"cutFileFlag15", 'b', 21, 0}, {"cutFileValue4", 'd', 21, 0},
    {"cutFileFlag16", 'b', 21, 0}, {"cutFileChoice1", 'b', 36, 0},
    {"cutFileChoice2", 'b', 26, 0}, {"cutFileFlag17", 'b', 27, 0}, {"cutFileValue5", 'd', 27, 0},
    {"cutFileChoice3", 'b', 27, 0}, {"cutFileFlag18", 'b', 28, 0}, {"cutFileFlag19", 'b', 30, 0},
    {"cutFileChoice4", 'b', 32, 0}, {"cutFileUseFolder", 'b', 35, 0},
    {"cutFileFolder", 'p', 35, 0}, {"cutFileExtension", 'p', 49, 0},
    {"cutFileFlag20", 'b', 37, 0}, {"useCostingFolder", 'b', 44, 0},
    {"costingFolder", 'p', 44, 0}, {"pictureColor1", 'l', 31, 0}, {"pictureColor2", 'l', 31, 0},
    {"pictureColor3", 'l', 31, 0}, {"pictureColor4", 'l', 31, 0}, {"pictureFlag", 'b', 31, 0},
    {"pictureSize", 'd', 31, 0}, {"pictureUseFile", 'b', 31, 0}, {"pictureFolder", 'p', 31, 0},
    {"pictureValue1", 'd', 34, 0}, {"pictureValue2", 'd', 34, 0}, {"pictureValue3", 'd', 34, 0},
    {"pictureValue4", 'd', 34, 0}, {"labelFont", 'l', 5, 0}, {"screenFont", 'l', 5, 0},
    {"reportFont", 'l', 5, 0}, {"labelSizeSmall", 'l', 5, 0}, {"labelSizeLarge", 'l', 5, 0},
    {"defaultFabricName", 'n', 1, 0}, {"checkOverlapWhileDragging", 'b', 20, 0},
    {"paletteSize", 'l', 25, 0}, {"paneSize", 'l', 25, 0}, {"configs", 'c', 40, 0},
};

// One entry of the "configs" field, written from version 40 on. The defaults agree with the
// factory values of the older "in." fields, such as 90 and 50 for a and b, 7 for deviceType and
// "PLT" for ext.
struct Config {
  double a = 90, b = 50;
  int flagA = 1, flagB = 1;
  double scale = 1;
  int deviceType = 7;
  double c = 20, d = 0.1;
  int longA = 2, longB = 1;
  std::string ext = "PLT";
  int flagC = 0, flagD = 1;
  std::string name = "Default Device";
  int flagE = 0;
  std::string folder;
};

/* A file's values by field name; a field not named is written as the factory value. */
struct Fix {
  // With 51, each row whose until is 0 is written, since the highest since in the table is 50. A
  // lower number gives the layout of that version.
  int version = 51;
  // Keys are row names. bytes() looks values up by row, so a key that matches no row, or a row
  // outside the chosen version, has no effect and raises no error.
  std::map<std::string, double> num;
  std::map<std::string, std::string> str;
  // Starts with one default config. Below version 40 the list is not written, whatever it holds.
  std::vector<Config> configs{Config{}};
  // Both go into the file unchecked, so a fixture can state a count or an index that does not fit
  // the configs that follow. A stated count of -1 itself cannot be written, as it selects the real
  // number.
  int32_t count = -1, index = 0;  /* count -1: the number of configs */

  // Builds the file in memory in one pass over kRows: the version first, then the fields that this
  // version holds, with no padding between them.
  Bytes bytes() const {
    Bytes o;
    // Appends the low n bytes of v, highest byte first: be(0x1234, 2) gives 12 34. The shifts work
    // on the value, so the result does not depend on the byte order of the machine.
    auto be = [&o](uint64_t v, int n) {
      for (int i = n - 1; i >= 0; i--) o.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // Copies the bit pattern instead of converting the number, so fractions survive exactly; 0.5
    // becomes 3F E0 followed by six zero bytes.
    auto dbl = [&be](double d) {
      uint64_t u;
      memcpy(&u, &d, 8);
      be(u, 8);
    };
    // The length is a single byte, so a string may have at most 255 characters for its length and
    // its text to agree.
    auto pstr = [&o](const std::string &s) {
      o.push_back(static_cast<unsigned char>(s.size()));
      o.insert(o.end(), s.begin(), s.end());
    };
    // The version goes lowest byte first, unlike the numbers after it: 51 is written as 33 00 00
    // 00.
    for (int i = 0; i < 4; i++) o.push_back(static_cast<unsigned char>(version >> (8 * i)));
    for (const Row &r : kRows) {
      // An until of 0 has to be tested on its own; compared as a version it would exclude the
      // field from every file.
      if (version < r.since || (r.until && version >= r.until)) continue;
      std::string n = r.name;
      // Looking up with count() and at() keeps a value of 0 set by the fixture apart from a field
      // it does not name, which gets the factory value.
      double v = num.count(n) ? num.at(n) : factoryNum(n);
      std::string s = str.count(n) ? str.at(n) : factoryStr(n);
      char t = r.type;
      // Two fields changed their width at version 23. Units of 1 is the byte 01 in version 22 and
      // 00 01 in version 23, while paramChoice went from four bytes down to two.
      if (n == "units" && version < 23) t = 'b';
      if (n == "paramChoice" && version < 23) t = 'l';
      switch (t) {
        // Going through int drops the fraction and gives negative values a defined result: -1 is
        // written as FF.
        case 'b': o.push_back(static_cast<unsigned char>(static_cast<int>(v))); break;
        case 's': be(static_cast<uint16_t>(static_cast<int>(v)), 2); break;
        // The signed step in between keeps negative values defined. The factory dbServerPort of -1
        // comes out as FF FF FF FF.
        case 'l': be(static_cast<uint32_t>(static_cast<int32_t>(v)), 4); break;
        case 'd': dbl(v); break;
        case 'p': pstr(s); break;
        case 'n':
          // The closing zero is not part of the length: "Fabric" takes eight bytes, 06, the six
          // letters and 00.
          pstr(s);
          o.push_back(0);
          break;
        case 'c':
          // Only the number stated in the file follows count; the loop below still writes each
          // config in the list, so the two can differ on purpose.
          be(static_cast<uint32_t>(count == -1 ? static_cast<int32_t>(configs.size()) : count), 4);
          be(static_cast<uint32_t>(index), 4);
          for (const Config &c : configs) {
            dbl(c.a);
            dbl(c.b);
            o.push_back(static_cast<unsigned char>(c.flagA));
            o.push_back(static_cast<unsigned char>(c.flagB));
            dbl(c.scale);
            o.push_back(static_cast<unsigned char>(c.deviceType));
            dbl(c.c);
            dbl(c.d);
            be(static_cast<uint32_t>(c.longA), 4);
            be(static_cast<uint32_t>(c.longB), 4);
            pstr(c.ext);
            o.push_back(static_cast<unsigned char>(c.flagC));
            // Configs of versions 40 and 41 lack this byte, so each of them is one byte shorter
            // than from 42 on.
            if (version >= 42) o.push_back(static_cast<unsigned char>(c.flagD));
            pstr(c.name);
            o.push_back(static_cast<unsigned char>(c.flagE));
            pstr(c.folder);
          }
          break;
      }
    }
    return o;
  }

  static double factoryNum(const std::string &n) {
    // Lists only the factory values other than 0. The map is built at the first call and shared by
    // later ones.
    static const std::map<std::string, double> k = {
        {"units", 1}, {"generalFlagB", 1}, {"paramValue1", 900}, {"paramValue2", 20000},
        {"paramValue3", 2}, {"paramValue4", 2}, {"plotValueE", 0.5},
        {"warnUngradedGarment", 1}, {"checkPlacementBeforeOutput", 1},
        {"warnUnplacedBeforeOutput", 1}, {"paramValue5", 50}, {"paramValue6", 1},
        {"paramValue7", 5}, {"paramValue8", 3}, {"autoSaveSeconds", 600},
        {"plotUnitsMetric", 1}, {"plotValueA", 0.5}, {"plotValueB", 1.5}, {"plotFlagA", 1},
        {"plotFlagB", 1}, {"plotFlagC", 1}, {"plotFlagD", 1}, {"plotFlagE", 1},
        {"plotFlagJ", 1}, {"plotFlagL", 1}, {"plotChoiceA", 1}, {"plotChoiceB", 2},
        {"plotValueF", 0.5}, {"plotChoiceC", 2}, {"plotValueG", 0.5}, {"plotFlagR", 1},
        {"plotFlagU", 1}, {"plotChoiceD", 1}, {"plotFlagW", 1}, {"plotFlagX", 1},
        {"dbServerPort", -1}, {"cutFileValue1", 1}, {"cutFileValue2", 1}, {"cutFileValue3", 1},
        {"cutFileValue4", 0.5}, {"cutFileChoice2", 1}, {"cutFileValue5", 5},
        {"cutFileChoice3", 1}, {"cutFileChoice4", 1}, {"pictureColor1", 10},
        {"pictureColor2", 10}, {"pictureColor4", 2}, {"pictureSize", 400},
        {"pictureValue1", 100}, {"pictureValue2", 100}, {"pictureValue3", 100},
        {"pictureValue4", 100}, {"labelFont", 3}, {"screenFont", 4}, {"reportFont", 21},
        {"labelSizeSmall", 10}, {"labelSizeLarge", 12}, {"paletteSize", 80}, {"paneSize", 40},
        {"in.outputFlagB", 1}, {"in.outputValueA", 90}, {"in.outputValueB", 50},
        {"in.scaleFirst", 1}, {"in.outputScale", 1}, {"in.outputValueC", 20},
        {"in.outputValueD", 0.1}, {"in.deviceType", 7}, {"in.outputFlagA", 1},
        {"in.outputLongA", 2}, {"in.outputLongB", 1}};
    // A name not in the map yields 0, which also serves the string rows, whose number is looked up
    // but not written.
    auto it = k.find(n);
    return it == k.end() ? 0 : it->second;
  }
  static std::string factoryStr(const std::string &n) {
    // The three strings that are not empty by default; for any other name, the numeric fields
    // included, the result is an empty string.
    if (n == "cutFileExtension") return "ICT";
    if (n == "in.outputExtension") return "PLT";
    if (n == "defaultFabricName") return "Fabric";
    return "";
  }
};

}  // namespace prefsfixture

#endif
