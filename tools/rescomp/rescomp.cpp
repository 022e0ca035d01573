/*
 * rescomp.cpp: the resource compiler's parser and file writer.
 *
 * The parser is a small hand-written lexer and one routine per resource type's body; the first
 * error stops it, with the source line, because a resource file that is almost right is worse
 * than none at build time. The writer lays the file out exactly as the reader in
 * platform/toolbox/resources.cpp documents it.
 *
 * The source syntax is described in rescomp.h; the command line is in cli/main.cpp.
 */
#include "tools/rescomp/rescomp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/toolbox/resfilelayout.h"

namespace rescomp {
namespace {

// Every keyword and the bare word hex come out as Word. The lexer knows none of them, so the
// parser compares the token's text, and a new field name needs no change here.
enum class Tok { End, TypeCode, Number, String, Word, LBrace, RBrace };

// One lexical unit. Only the member that suits eKind is filled in; the others keep their defaults.
// iLine is set for every kind, End included, so an error at the end of the source still has a
// line.
struct Token {
  Tok eKind = Tok::End;
  std::string text;     /* the type code's four characters, a string's bytes, a word */
  long long nValue = 0; /* a number's value */
  int iLine = 0;
};

/* Thrown by the lexer and parser with the line it concerns; caught once in parseResourceSource. */
struct SourceError {
  int iLine;
  std::string message;
};

/* The value of one hex digit, or -1. */
int hexValue(char c) {
  // Decimal digits are tested first, since the lower-casing below matters only to letters. The
  // cast to unsigned char is needed because tolower is undefined for negative values other than
  // EOF. For example 'F' becomes 'f' and gives 5 + 10 = 15.
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Turns the text into tokens on demand, counting lines as it goes. It holds a view and not a copy,
// so the text must outlive the lexer.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // The first character after blanks and comments settles the token's kind, and the lex routine it
  // selects starts at that character. At the end of the text the default token, of kind End, is
  // returned, and asking again gives End again.
  Token next() {
    skipBlanks();
    Token tok;
    tok.iLine = iLine_;
    if (iPos_ >= text_.size()) return tok;
    char c = text_[iPos_];
    if (c == '{' || c == '}') {
      iPos_++;
      tok.eKind = c == '{' ? Tok::LBrace : Tok::RBrace;
    } else if (c == '\'') {
      lexTypeCode(tok);
    } else if (c == '"') {
      lexString(tok);
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+') {
      lexNumber(tok);
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      tok.eKind = Tok::Word;
      while (iPos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[iPos_])))
        tok.text += text_[iPos_++];
    } else {
      fail(std::string("unexpected character '") + c + "'");
    }
    return tok;
  }

  // Reports the line the lexer has reached. No token can contain a line break, so this is also the
  // line on which the faulty token begins.
  [[noreturn]] void fail(const std::string &message) const { throw SourceError{iLine_, message}; }

 private:
  // A comment runs up to its newline but leaves it unread, so that the next turn of the loop
  // counts the line. A # inside quotes never gets here, because the string and type code routines
  // consume it; that is why 'STR#' works.
  void skipBlanks() {
    while (iPos_ < text_.size()) {
      char c = text_[iPos_];
      if (c == '\n') {
        iLine_++;
        iPos_++;
      } else if (c == '#') {
        while (iPos_ < text_.size() && text_[iPos_] != '\n') iPos_++;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        iPos_++;
      } else {
        return;
      }
    }
  }

  void lexTypeCode(Token &tok) {
    /* Exactly four characters: a type is a 32-bit code, and a short one would be padded silently
     * by some other convention. */
    if (iPos_ + 5 >= text_.size() || text_[iPos_ + 5] != '\'')
      fail("a type is four characters between single quotes, like 'STR#'");
    tok.eKind = Tok::TypeCode;
    tok.text = std::string(text_.substr(iPos_ + 1, 4));
    // Whether plain char is signed or not, bytes of 0x80 and up are refused: they are either
    // negative, so below 0x20, or above 0x7E. Spaces pass, as 'STR ' needs. With no zero byte
    // possible, no type code can be 0, which parseResource relies on.
    for (char c : tok.text) {
      if (c < 0x20 || c > 0x7E) fail("a type holds printable characters only");
    }
    iPos_ += 6;
  }

  // Takes the sign and the whole run of letters and digits first, then converts it, so that 12ab
  // is one bad number and not a number followed by a word.
  void lexNumber(Token &tok) {
    size_t iStart = iPos_;
    if (text_[iPos_] == '-' || text_[iPos_] == '+') iPos_++;
    while (iPos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[iPos_]))) iPos_++;
    std::string digits(text_.substr(iStart, iPos_ - iStart));
    try {
      /* Decimal or 0x hex only: a leading zero must not turn an entry index into octal. */
      size_t iDigits = digits[0] == '-' || digits[0] == '+' ? 1 : 0;
      // The prefix is looked for after the sign, so -0x10 is read in base 16 and gives -16, while
      // 010 is read in base 10 and gives 10.
      bool bHex = digits.compare(iDigits, 2, "0x") == 0 || digits.compare(iDigits, 2, "0X") == 0;
      size_t nUsed = 0;
      tok.nValue = std::stoll(digits, &nUsed, bHex ? 16 : 10);
      // stoll stops quietly at the first character it can't use, so the count of characters used
      // must match. For 12ab it uses 2 of 4. This throw, and stoll's own for a lone sign or a
      // value too large, end in the same message below.
      if (nUsed != digits.size()) throw std::invalid_argument(digits);
    } catch (const std::exception &) {
      fail("bad number \"" + digits + "\"");
    }
    tok.eKind = Tok::Number;
  }

  // Appends the decoded bytes to the token, without the quotes. The result may hold any byte
  // value, zero included, through \xHH, so users must go by its size and not look for a
  // terminator.
  void lexString(Token &tok) {
    tok.eKind = Tok::String;
    iPos_++;
    for (;;) {
      // A raw newline ends the string as an error, which keeps a forgotten quote from swallowing
      // the lines after it. A line break in the data is written \n.
      if (iPos_ >= text_.size() || text_[iPos_] == '\n') fail("string not closed on its line");
      char c = text_[iPos_++];
      if (c == '"') return;
      if (c != '\\') {
        if (c < 0x20 || c > 0x7E)
          fail("only printable ASCII in strings; write other bytes as \\xHH");
        tok.text += c;
        continue;
      }
      if (iPos_ >= text_.size()) fail("string not closed on its line");
      char e = text_[iPos_++];
      switch (e) {
        case '\\': tok.text += '\\'; break;
        case '"': tok.text += '"'; break;
        case 't': tok.text += '\t'; break;
        case 'n': tok.text += '\n'; break;
        case 'r': tok.text += '\r'; break;
        case 'x': {
          // A digit beyond the end of the text counts as -1, like a wrong character, so one test
          // covers both. Exactly two digits are taken: \x414 is the byte 0x41 followed by the
          // character 4.
          int hi = iPos_ < text_.size() ? hexValue(text_[iPos_]) : -1;
          int lo = iPos_ + 1 < text_.size() ? hexValue(text_[iPos_ + 1]) : -1;
          if (hi < 0 || lo < 0) fail("\\x needs two hex digits");
          tok.text += static_cast<char>(hi * 16 + lo);
          iPos_ += 2;
          break;
        }
        default: fail(std::string("unknown escape \\") + e);
      }
    }
  }

  std::string_view text_;
  size_t iPos_ = 0;
  int iLine_ = 1;
};

// Packs the characters with the first one highest, so comparing codes as numbers sorts types by
// their bytes. 'STR ' gives 0x53545220. It is constexpr so that the results can serve as case
// labels; the argument must have at least four characters.
constexpr uint32_t typeCode(std::string_view four) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(four[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(four[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(four[2])) << 8) |
         static_cast<uint8_t>(four[3]);
}

// Appends the low 16 bits, high byte first, and drops the rest. A negative number thus goes out in
// two's complement: -2 is written FF FE.
void putBE16(std::vector<uint8_t> &a, uint32_t v) {
  a.push_back(static_cast<uint8_t>(v >> 8));
  a.push_back(static_cast<uint8_t>(v));
}

void putBE32(std::vector<uint8_t> &a, uint32_t v) {
  putBE16(a, v >> 16);
  putBE16(a, v & 0xFFFF);
}

// A recursive-descent parser with one token of lookahead. tok_ is the token not yet consumed: each
// routine starts with it at its first token and leaves it at the first one it doesn't use. An
// error is thrown as a SourceError and unwinds the whole parse.
class Parser {
 public:
  // Reading the first token here sets up the lookahead that the other methods count on. A lexical
  // error can therefore be thrown from the constructor, so the object must be created inside the
  // try block.
  Parser(std::string_view text, const std::string &sourceName)
      : lex_(text), sourceName_(sourceName) {
    advance();
  }

  void parseAll(std::vector<Resource> &aOut) {
    while (tok_.eKind != Tok::End) aOut.push_back(parseResource());
  }

 private:
  void advance() { tok_ = lex_.next(); }

  [[noreturn]] void fail(const std::string &message) const {
    throw SourceError{tok_.iLine, message};
  }

  // Returns a copy of the token, because advance() overwrites tok_. Callers that check the value
  // afterwards need that copy for its line, since the lookahead may already be on a later one.
  Token expect(Tok eKind, const char *zWhat) {
    if (tok_.eKind == Tok::End && eKind != Tok::End)
      fail(std::string("unexpected end of source; expected ") + zWhat);
    if (tok_.eKind != eKind) fail(std::string("expected ") + zWhat);
    Token tok = tok_;
    advance();
    return tok;
  }

  // The limits are inclusive. Callers pass the range of the field they fill, and this is what
  // makes their narrowing casts lossless.
  long long expectNumber(long long nMin, long long nMax, const char *zWhat) {
    Token tok = expect(Tok::Number, zWhat);
    if (tok.nValue < nMin || tok.nValue > nMax)
      throw SourceError{tok.iLine, std::string(zWhat) + " out of range " + std::to_string(nMin) +
                                       ".." + std::to_string(nMax)};
    return tok.nValue;
  }

  // The limit comes from putPString and the dialog item records, which store a length in one byte.
  // It counts decoded bytes, so \x41 is one.
  std::string expectText(const char *zWhat) {
    Token tok = expect(Tok::String, zWhat);
    if (tok.text.size() > 255) throw SourceError{tok.iLine, "string longer than 255 bytes"};
    return tok.text;
  }

  static void putPString(std::vector<uint8_t> &a, const std::string &text) {
    a.push_back(static_cast<uint8_t>(text.size()));
    a.insert(a.end(), text.begin(), text.end());
  }

  // Reads the type, number, optional name and braces, and leaves the body to the routine for the
  // type. That routine must stop at the closing brace; anything it doesn't recognise there ends in
  // an error. The line kept in where is that of the type code, and buildResourceFile uses it to
  // report duplicates.
  Resource parseResource() {
    Resource res;
    res.where = sourceName_ + ":" + std::to_string(tok_.iLine);
    Token type = expect(Tok::TypeCode, "a resource type like 'STR#'");
    res.type = typeCode(type.text);
    res.id = static_cast<int16_t>(expectNumber(-32768, 32767, "resource number"));
    if (tok_.eKind == Tok::String) {
      res.bNamed = true;
      res.name = expectText("name");
    }
    expect(Tok::LBrace, "'{'");
    /* Raw bytes are accepted for every type whose layout has no source form of its own, and for
     * the user-interface templates too, so that tests can write damaged ones. */
    bool bRaw = tok_.eKind == Tok::Word && tok_.text == "hex" &&
                (res.type == typeCode("MENU") || res.type == typeCode("WIND") ||
                 res.type == typeCode("DLOG") || res.type == typeCode("ALRT") ||
                 res.type == typeCode("DITL") || res.type == typeCode("CURS"));
    // A raw body is sent to the default case by switching on 0, a value no real type can have.
    // Types without a case of their own take hex lines too, so an unknown type is no error.
    switch (bRaw ? 0u : res.type) {
      case typeCode("STR#"): parseStringList(res.aData); break;
      case typeCode("STR "): putPString(res.aData, expectText("the string")); break;
      case typeCode("vers"): parseVersion(res.aData); break;
      case typeCode("MAPC"):
        parseHex(res.aData);
        if (res.aData.size() != 256)
          fail("'MAPC' needs exactly 256 bytes, has " + std::to_string(res.aData.size()));
        break;
      case typeCode("MENU"): parseMenu(res.id, res.aData); break;
      case typeCode("WIND"): parseWindowTemplate(res.aData, false); break;
      case typeCode("DLOG"): parseWindowTemplate(res.aData, true); break;
      case typeCode("ALRT"): parseAlert(res.aData); break;
      case typeCode("DITL"): parseItemList(res.aData); break;
      case typeCode("CURS"): parseCursor(res.aData); break;
      case typeCode("cicn"): parseColorIcon(res.aData); break;
      case typeCode("PICT"):
        if (atWord("png")) parsePngPicture(res.aData);
        else parseHex(res.aData);
        break;
      default: parseHex(res.aData); break;
    }
    expect(Tok::RBrace, "'}'");
    return res;
  }

  void parsePngPicture(std::vector<uint8_t> &aData) {
    advance();
    int line = tok_.iLine;  /* errors of the image belong to the line that names it */
    std::string file = expectText("the PNG file's name");
    // A relative name is taken from the directory of the source file, not from the current
    // directory: "a.png" in art/icons.txt becomes art/a.png. A source name without a slash leaves
    // the file name as written.
    if (!file.empty() && file[0] != '/') {
      size_t slash = sourceName_.find_last_of('/');
      if (slash != std::string::npos) file = sourceName_.substr(0, slash + 1) + file;
    }
    std::string error;
    if (!pictureFromPNG(file, aData, error)) throw SourceError{line, error};
  }

  // Entries are stored without their indices, so a gap in the numbering is filled with empty
  // strings to keep later entries in place. 1 "A" 3 "C" gives the bytes 00 03, 01 41, 00, 01 43.
  // An empty body gives a count of 0.
  void parseStringList(std::vector<uint8_t> &aData) {
    std::vector<std::string> aEntry;
    while (tok_.eKind == Tok::Number) {
      long long nLast = static_cast<long long>(aEntry.size());
      long long index = expectNumber(1, 32767, "entry index");
      if (index <= nLast)
        fail("entry indices must increase (" + std::to_string(index) + " after " +
             std::to_string(nLast) + ")");
      // Pads up to the entry before this one. The check above has made index greater than the
      // present size, so this never cuts entries off.
      aEntry.resize(static_cast<size_t>(index - 1));
      aEntry.push_back(expectText("the entry's text"));
    }
    putBE16(aData, static_cast<uint32_t>(aEntry.size()));
    for (const std::string &entry : aEntry) putPString(aData, entry);
  }

  // The fields may come in any order but each exactly once, and the bytes are written in a fixed
  // order after all are read. The map is what tells a missing field from one whose value is 0 or
  // an empty string.
  void parseVersion(std::vector<uint8_t> &aData) {
    long long aNumber[3] = {0, 0, 0};
    long long region = 0;
    std::string shortText, longText;
    std::map<std::string, bool> seen;
    while (tok_.eKind == Tok::Word) {
      std::string word = tok_.text;
      if (seen[word]) fail("'" + word + "' given twice");
      seen[word] = true;
      advance();
      if (word == "version") {
        for (long long &n : aNumber) n = expectNumber(0, 255, "version number");
      } else if (word == "region") {
        region = expectNumber(-32768, 32767, "region code");
      } else if (word == "short") {
        shortText = expectText("the short version text");
      } else if (word == "long") {
        longText = expectText("the long version text");
      } else {
        fail("unknown 'vers' field '" + word + "'");
      }
    }
    for (const char *zField : {"version", "region", "short", "long"}) {
      if (!seen[zField]) fail(std::string("'vers' needs its '") + zField + "' field");
    }
    for (long long n : aNumber) aData.push_back(static_cast<uint8_t>(n));
    aData.push_back(0);
    putBE16(aData, static_cast<uint32_t>(region) & 0xFFFF);
    putPString(aData, shortText);
    putPString(aData, longText);
  }

  /* ---- Layouts of the user-interface templates (read by menus.cpp, windows.cpp, dialogs.cpp,
   * cursors.cpp, which document the bytes next to their readers). */

  bool atWord(const char *zWord) const { return tok_.eKind == Tok::Word && tok_.text == zWord; }

  /* A one-character string (command key, mark), or 0 for "". */
  uint8_t expectChar(const char *zWhat) {
    std::string text = expectText(zWhat);
    if (text.size() > 1) fail(std::string(zWhat) + " must be one character");
    return text.empty() ? 0 : static_cast<uint8_t>(text[0]);
  }

  // The edges come as top, left, bottom, right. A rectangle of no height or width passes; only a
  // reversed one is refused. The starting line is saved because the lookahead has moved past the
  // numbers by the time they are compared.
  void putRect(std::vector<uint8_t> &aData) {
    int line = tok_.iLine;
    long long a[4];
    for (long long &n : a) n = expectNumber(-32768, 32767, "rectangle edge");
    if (a[2] < a[0] || a[3] < a[1])
      throw SourceError{line, "rectangle must be given top left bottom right, with bottom >= top "
                              "and right >= left"};
    for (long long n : a) putBE16(aData, static_cast<uint32_t>(n) & 0xFFFF);
  }

  // The items go into a buffer of their own because their count stands before them in the data.
  // The menu's number is written into the data as well as into the resource index.
  void parseMenu(int16_t id, std::vector<uint8_t> &aData) {
    if (!atWord("title")) fail("a 'MENU' begins with its title");
    advance();
    std::string title = expectText("the menu title");
    uint8_t flags = 0;
    // This belongs to the whole menu and must directly follow the title. Once an item has begun,
    // the same word is taken by the loop of item options and disables that item.
    if (atWord("disabled")) { flags = 1; advance(); }
    std::vector<uint8_t> aItems;
    unsigned nItem = 0;
    while (atWord("item")) {
      advance();
      std::string text = expectText("the item text");
      uint8_t key = 0, mark = 0, itemFlags = 0;
      int16_t submenu = 0;
      // Options may follow the text in any order, and a repeated one replaces the earlier value.
      // Those left out stay 0; a submenu number starts at 1, so 0 can stand for none.
      for (;;) {
        if (atWord("key")) { advance(); key = expectChar("the command key"); }
        else if (atWord("mark")) { advance(); mark = expectChar("the mark"); }
        else if (atWord("submenu")) { advance(); submenu = static_cast<int16_t>(expectNumber(1, 32767, "submenu id")); }
        else if (atWord("disabled")) { advance(); itemFlags |= 1; }
        else break;
      }
      if (++nItem > 1000) fail("a menu holds at most 1000 items");
      putPString(aItems, text);
      aItems.push_back(key);
      aItems.push_back(mark);
      putBE16(aItems, static_cast<uint16_t>(submenu));
      aItems.push_back(itemFlags);
    }
    putBE16(aData, static_cast<uint16_t>(id));
    aData.push_back(flags);
    putPString(aData, title);
    putBE16(aData, nItem);
    aData.insert(aData.end(), aItems.begin(), aItems.end());
  }

  // Serves both 'WIND' and 'DLOG', whose data differ only in the item list number that a dialog
  // has before its title. With bDialog false the word items is an unknown field.
  void parseWindowTemplate(std::vector<uint8_t> &aData, bool bDialog) {
    std::vector<uint8_t> aBounds;
    long long procID = -1, refCon = 0, items = 0;
    bool bVisible = false, bGoAway = false, bTitle = false;
    std::string title;
    while (tok_.eKind == Tok::Word) {
      std::string word = tok_.text;
      advance();
      if (word == "bounds") putRect(aBounds);
      else if (word == "proc") procID = expectNumber(0, 32767, "window definition");
      else if (word == "visible") bVisible = true;
      else if (word == "goaway") bGoAway = true;
      else if (word == "refcon") refCon = expectNumber(-2147483648LL, 2147483647LL, "reference constant");
      else if (word == "title") { title = expectText("the title"); bTitle = true; }
      else if (bDialog && word == "items") items = expectNumber(-32768, 32767, "item list id");
      else fail("unknown field '" + word + "'");
    }
    // The starting values show what was not given: proc can't be negative, and an item list number
    // of 0 counts as missing. The title has its own flag because an empty title is allowed.
    if (aBounds.empty() || procID < 0 || !bTitle || (bDialog && items == 0))
      fail(bDialog ? "'DLOG' needs bounds, proc, items and title"
                   : "'WIND' needs bounds, proc and title");
    aData.insert(aData.end(), aBounds.begin(), aBounds.end());
    putBE16(aData, static_cast<uint32_t>(procID));
    aData.push_back(bVisible);
    aData.push_back(bGoAway);
    putBE32(aData, static_cast<uint32_t>(refCon));
    if (bDialog) putBE16(aData, static_cast<uint32_t>(items) & 0xFFFF);
    putPString(aData, title);
  }

  // Follows the pattern of the window templates, but an alert has just its bounds and item list,
  // which come to 10 bytes. Here too an item list number of 0 counts as missing.
  void parseAlert(std::vector<uint8_t> &aData) {
    std::vector<uint8_t> aBounds;
    long long items = 0;
    while (tok_.eKind == Tok::Word) {
      std::string word = tok_.text;
      advance();
      if (word == "bounds") putRect(aBounds);
      else if (word == "items") items = expectNumber(-32768, 32767, "item list id");
      else fail("unknown field '" + word + "'");
    }
    if (aBounds.empty() || items == 0) fail("'ALRT' needs bounds and items");
    aData.insert(aData.end(), aBounds.begin(), aBounds.end());
    putBE16(aData, static_cast<uint32_t>(items) & 0xFFFF);
  }

  // Each item becomes 8 bytes of rectangle, a kind byte, a length byte and that many bytes of
  // data. The order in the source is the order in the data, and the count goes in front once it is
  // known.
  void parseItemList(std::vector<uint8_t> &aData) {
    static const std::map<std::string, uint8_t> kKinds = {
        {"user", 0}, {"button", 4}, {"check", 5}, {"radio", 6}, {"popup", 7},
        {"static", 8}, {"list", 9}, {"edit", 16}, {"picture", 64}};
    std::vector<uint8_t> aItems;
    unsigned nItem = 0;
    while (tok_.eKind == Tok::Word) {
      auto it = kKinds.find(tok_.text);
      if (it == kKinds.end()) fail("unknown item kind '" + tok_.text + "'");
      advance();
      putRect(aItems);
      std::vector<uint8_t> aItemData;
      uint8_t kind = it->second;
      // Of the kinds in the table this leaves button, check, radio, static and edit, whose data is
      // their text. A user item has no data, and the other three each store one 16-bit number.
      if (kind >= 4 && kind != 7 && kind != 9 && kind != 64) {
        std::string text = expectText("the item text");
        aItemData.assign(text.begin(), text.end());
      } else if (kind == 7) {
        if (!atWord("menu")) fail("a pop-up names its menu: menu N");
        advance();
        putBE16(aItemData, static_cast<uint32_t>(expectNumber(1, 32767, "menu id")));
      } else if (kind == 9) {
        putBE16(aItemData, static_cast<uint32_t>(expectNumber(0, 255, "row height")));
      } else if (kind == 64) {
        putBE16(aItemData, static_cast<uint32_t>(expectNumber(-32768, 32767, "picture id")) & 0xFFFF);
      }
      // The kinds in the table are at most 64, so the top bit is free for this flag: a disabled
      // button is 0x84. It must be set after the tests on kind above, which compare the plain
      // value.
      if (atWord("disabled")) { kind |= 0x80; advance(); }
      if (++nItem > 255) fail("an item list holds at most 255 items");
      aItems.push_back(kind);
      aItems.push_back(static_cast<uint8_t>(aItemData.size()));
      aItems.insert(aItems.end(), aItemData.begin(), aItemData.end());
    }
    if (nItem == 0) fail("a 'DITL' needs at least one item");
    putBE16(aData, nItem);
    aData.insert(aData.end(), aItems.begin(), aItems.end());
  }

  /* 16 rows of 16 characters: '.' clear, 'X' black, 'o' white (in the mask only). */
  void parseCursor(std::vector<uint8_t> &aData) {
    // One 16-bit word for each row, with the leftmost pixel in the highest bit. A row that starts
    // "Xo" and is otherwise clear gives 0x8000 in the image and 0xC000 in the mask.
    uint16_t aImage[16] = {}, aMask[16] = {};
    int nRow = 0;
    long long v = -1, h = -1;
    while (tok_.eKind == Tok::Word) {
      std::string word = tok_.text;
      advance();
      if (word == "row") {
        std::string row = expectText("a row of 16 characters");
        // The row count must be tested before the loop below, which uses nRow as an index into
        // arrays of 16.
        if (row.size() != 16 || nRow >= 16) fail("a cursor has 16 rows of 16 characters");
        for (int i = 0; i < 16; i++) {
          uint16_t bit = static_cast<uint16_t>(0x8000u >> i);
          if (row[i] == 'X') { aImage[nRow] |= bit; aMask[nRow] |= bit; }
          else if (row[i] == 'o') aMask[nRow] |= bit;
          else if (row[i] != '.') fail("cursor rows use '.', 'X' and 'o'");
        }
        nRow++;
      } else if (word == "hotspot") {
        v = expectNumber(0, 15, "hot spot row");
        h = expectNumber(0, 15, "hot spot column");
      } else {
        fail("unknown field '" + word + "'");
      }
    }
    // v and h are set together, so testing v is enough to know that a hot spot was given. The data
    // is then 32 bytes of image, 32 of mask and 4 of hot spot, 68 in all.
    if (nRow != 16 || v < 0) fail("a 'CURS' needs 16 rows and its hotspot");
    for (uint16_t w : aImage) putBE16(aData, w);
    for (uint16_t w : aMask) putBE16(aData, w);
    putBE16(aData, static_cast<uint32_t>(v));
    putBE16(aData, static_cast<uint32_t>(h));
  }

  /* A colour icon: size W H, then its colours (color R G B, 16-bit components). Every pixel
     shows colour 0 but the one-pixel border, which shows the last colour when there are two or
     more. The layout is the toolbox's (platform/toolbox/cicons.h). */
  void parseColorIcon(std::vector<uint8_t> &aData) {
    long long width = 0, height = 0;
    std::vector<uint16_t> aColor;
    while (tok_.eKind == Tok::Word) {
      std::string word = tok_.text;
      advance();
      if (word == "size") {
        width = expectNumber(1, 64, "icon width");
        height = expectNumber(1, 64, "icon height");
      } else if (word == "color") {
        for (int i = 0; i < 3; i++) aColor.push_back(static_cast<uint16_t>(expectNumber(0, 65535, "colour component")));
      } else {
        fail("unknown field '" + word + "'");
      }
    }
    if (width == 0 || aColor.empty()) fail("a 'cicn' needs its size and at least one colour");
    size_t nColor = aColor.size() / 3;
    // A pixel is one byte holding a colour's index, so 256 colours, numbered 0 to 255, are the
    // most it can address.
    if (nColor > 256) fail("a 'cicn' has at most 256 colours");
    // Bytes in a mask row: the width rounded up to whole bytes, then to an even count. A width of
    // 20 gives 3 and then 4; a width of 16 gives 2 and stays.
    int maskRow = static_cast<int>((width + 7) / 8);
    maskRow += maskRow % 2;
    // The fixed part starts as zeros and put fills in 16-bit fields at byte offsets from its
    // start. What follows has no offsets of its own, so the order of the appends below matters. A
    // 16 by 16 icon with 2 colours takes 82 + 32 + 8 + 16 + 256 = 394 bytes.
    std::vector<uint8_t> fixed(82, 0);
    auto put = [&](size_t at, uint32_t v) {
      fixed[at] = static_cast<uint8_t>(v >> 8);
      fixed[at + 1] = static_cast<uint8_t>(v);
    };
    put(4, 0x8000u | static_cast<uint32_t>(width));
    put(10, static_cast<uint32_t>(height));
    put(12, static_cast<uint32_t>(width));
    put(32, 8);
    put(54, static_cast<uint32_t>(maskRow));
    put(60, static_cast<uint32_t>(height));
    put(62, static_cast<uint32_t>(width));
    aData.insert(aData.end(), fixed.begin(), fixed.end());
    // Every mask bit is set, the padding at the row ends included.
    aData.insert(aData.end(), static_cast<size_t>(maskRow * height), 0xFF);
    putBE16(aData, 0);
    putBE16(aData, 0);   /* seed */
    putBE16(aData, 0);   /* flags */
    // The table stores the index of its last colour and not the count, so two colours are written
    // as 1.
    putBE16(aData, static_cast<uint32_t>(nColor - 1));
    for (size_t i = 0; i < nColor; i++) {
      putBE16(aData, static_cast<uint32_t>(i));
      for (int k = 0; k < 3; k++) putBE16(aData, aColor[i * 3 + static_cast<size_t>(k)]);
    }
    // With a single colour this is 0, the same index as the inside, so the border needs no special
    // case.
    uint8_t border = static_cast<uint8_t>(nColor - 1);
    for (long long v = 0; v < height; v++)
      for (long long h = 0; h < width; h++)
        aData.push_back(v == 0 || h == 0 || v == height - 1 || h == width - 1 ? border : 0);
  }

  // Joins any number of hex lines into one run of bytes; none at all leaves the data empty. Spaces
  // may separate pairs but not split one: "01 2F" is two bytes and "0 12F" is an error.
  void parseHex(std::vector<uint8_t> &aData) {
    while (tok_.eKind == Tok::Word && tok_.text == "hex") {
      advance();
      Token tok = expect(Tok::String, "a string of hex digits after 'hex'");
      // Holds the first digit of a pair until the second arrives, or -1 between pairs. It starts
      // afresh for each string, so a pair can't continue on the next hex line.
      int hi = -1;
      for (char c : tok.text) {
        if (c == ' ') {
          if (hi >= 0) throw SourceError{tok.iLine, "hex digits come in pairs"};
          continue;
        }
        int v = hexValue(c);
        if (v < 0) throw SourceError{tok.iLine, std::string("not a hex digit: '") + c + "'"};
        if (hi < 0) {
          hi = v;
        } else {
          aData.push_back(static_cast<uint8_t>(hi * 16 + v));
          hi = -1;
        }
      }
      if (hi >= 0) throw SourceError{tok.iLine, "hex digits come in pairs"};
    }
  }

  Lexer lex_;
  std::string sourceName_;
  Token tok_;
};

} // namespace

// Appends to aOut, so several sources can be gathered by calling it once for each. On failure the
// resources completed before the error stay in aOut. The error string is written only on failure.
bool parseResourceSource(std::string_view text, const std::string &sourceName,
                         std::vector<Resource> &aOut, std::string &error) {
  try {
    Parser parser(text, sourceName);
    parser.parseAll(aOut);
  } catch (const SourceError &e) {
    error = sourceName + ":" + std::to_string(e.iLine) + ": " + e.message;
    return false;
  }
  return true;
}

// Takes the list by value because it sorts it. A false return leaves aOut as it was, since it is
// cleared only after the last check.
bool buildResourceFile(std::vector<Resource> aResource, std::vector<uint8_t> &aOut,
                       std::string &error) {
  // Sorting by type and then by signed number puts duplicates side by side, so comparing
  // neighbours finds them. The sort is stable, which keeps equal ones in source order: the message
  // then blames the later definition and points to the earlier.
  std::stable_sort(aResource.begin(), aResource.end(), [](const Resource &a, const Resource &b) {
    return a.type != b.type ? a.type < b.type : a.id < b.id;
  });
  for (size_t i = 1; i < aResource.size(); i++) {
    const Resource &a = aResource[i - 1], &b = aResource[i];
    if (a.type == b.type && a.id == b.id) {
      std::string type;
      for (int shift = 24; shift >= 0; shift -= 8) type += static_cast<char>(b.type >> shift);
      error = b.where + ": '" + type + "' " + std::to_string(b.id) + " is already defined at " +
              a.where;
      return false;
    }
  }
  if (aResource.size() > kResMaxCount) {
    error = "more than " + std::to_string(kResMaxCount) + " resources";
    return false;
  }

  // The three parts are built side by side, so offsets are relative to the start of their own
  // part. An index entry is 20 bytes. If the first resource has 5 bytes of data, the second one's
  // data offset is 5.
  std::vector<uint8_t> aIndex, aNames, aData;
  for (const Resource &res : aResource) {
    putBE32(aIndex, res.type);
    putBE16(aIndex, static_cast<uint16_t>(res.id));
    putBE16(aIndex, 0);
    putBE32(aIndex, static_cast<uint32_t>(aData.size()));
    putBE32(aIndex, static_cast<uint32_t>(res.aData.size()));
    // A name given as "" is still a name and gets an offset to a zero length byte; kResNoName is
    // for a resource without one.
    putBE32(aIndex, res.bNamed ? static_cast<uint32_t>(aNames.size()) : kResNoName);
    aData.insert(aData.end(), res.aData.begin(), res.aData.end());
    if (res.bNamed) {
      aNames.push_back(static_cast<uint8_t>(res.name.size()));
      aNames.insert(aNames.end(), res.name.begin(), res.name.end());
    }
  }
  const uint32_t iIndex = kResFileHeaderSize;
  const uint32_t iNames = iIndex + static_cast<uint32_t>(aIndex.size());
  const uint32_t iData = iNames + static_cast<uint32_t>(aNames.size());
  // The sum is made in 64 bits so that it can't wrap. This check also covers the 32-bit casts of
  // data offsets above: data large enough to cut one short is refused here.
  if (uint64_t{iData} + aData.size() > 0x7FFFFFFFu) {
    error = "resources too large for one file";
    return false;
  }
  aOut.clear();
  // These fields must add up to kResFileHeaderSize bytes, because iIndex places the index right
  // behind them. The parts then have to follow in the order used for the offsets: index, names,
  // data.
  putBE32(aOut, kResFileMagic);
  putBE16(aOut, kResFileVersion);
  putBE16(aOut, 0);
  putBE32(aOut, static_cast<uint32_t>(aResource.size()));
  putBE32(aOut, iIndex);
  putBE32(aOut, iNames);
  putBE32(aOut, static_cast<uint32_t>(aNames.size()));
  putBE32(aOut, iData);
  putBE32(aOut, static_cast<uint32_t>(aData.size()));
  aOut.insert(aOut.end(), aIndex.begin(), aIndex.end());
  aOut.insert(aOut.end(), aNames.begin(), aNames.end());
  aOut.insert(aOut.end(), aData.begin(), aData.end());
  return true;
}

// Parses and builds in one call, for a single source. If parsing fails nothing is built, and error
// holds the message of the step that failed.
bool compileResourceText(std::string_view text, const std::string &sourceName,
                         std::vector<uint8_t> &aOut, std::string &error) {
  std::vector<Resource> aResource;
  return parseResourceSource(text, sourceName, aResource, error) &&
         buildResourceFile(std::move(aResource), aOut, error);
}

bool saveResourceFile(const std::string &path, const std::vector<uint8_t> &aBytes) {
  // The temporary file lies beside the target, so the rename stays within one directory. Until
  // then an existing output file is untouched.
  const std::string tempPath = path + ".tmp";
  std::ofstream out(tempPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(aBytes.data()),
            static_cast<std::streamsize>(aBytes.size()));
  // Closing before the test flushes the last buffered bytes, so a write error at that point still
  // shows in the stream's state. A failed open is caught by the same test, as the stream stays in
  // its failed state.
  out.close();
  if (!out || std::rename(tempPath.c_str(), path.c_str()) != 0) {
    std::remove(tempPath.c_str());
    return false;
  }
  return true;
}

} // namespace rescomp
