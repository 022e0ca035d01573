// One file's text into the exchange model: the mode the command chose, the model kept until
// the end of the import, a refused text freed with the reader's and the import's messages.
#include <cstring>

#include "dxftranslatetest.h"
#include "design/exchange/dxfimport.h"
#include "design/exchange/importcmds.h"
#include "platform/toolbox/memory.h"

namespace {

Ptr textBlock(const std::string &text) {
  Ptr p = NewPtr((Size)text.size());
  memcpy(p, text.data(), text.size());
  return p;
}

TEST_F(DxfTranslateTest, TextIsReadInTheCommandsModeAndKeptUntilTheEnd) {
  const std::string drawing = dxfText({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "1", "20", "2",
                                       "11", "3", "21", "4", "0", "ENDSEC", "0", "EOF"});
  long before = tbMemLiveBlocks();
  for (unsigned char plain : {0, 1}) {
    SCOPED_TRACE(plain);
    gDxfPlainImport = plain;
    ASSERT_EQ(importDXFText(textBlock(drawing), (long)drawing.size(), (ConstStringPtr) "\x05" "a.dxf", 0, 0, 1), 1);
    ASSERT_NE(gDxfModel, nullptr);
    // Plain mode takes the LINE into block 0; AAMA mode passes it over.
    EXPECT_EQ(gDxfModel->blocks.count, plain ? 1 : 0);
    endDXFImport();
    EXPECT_EQ(gDxfModel, nullptr);
  }
  gDxfPlainImport = 0;
  // The text was freed, the model disposed; the plain LINE's pattern is the document's.
  disposePatList((*gCurPatDoc)->firstPat, 0);
  (*gCurPatDoc)->firstPat = nullptr;
  EXPECT_EQ(tbMemLiveBlocks(), before);
}

TEST(DxfImport, RefusedTextIsFreedWithItsMessages) {
  long before = tbMemLiveBlocks();
  alertLogClear();
  const std::string nothing = "0\nEOF\n";
  EXPECT_EQ(importDXFText(textBlock(nothing), (long)nothing.size(), (ConstStringPtr) "\x05" "a.dxf", 0, 0, 1), 0);
  EXPECT_EQ(gDxfModel, nullptr);
  ASSERT_EQ(alertLogCount(), 2);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(std::string((const char *)rec.text + 1, rec.text[0]), "All sections are missing");
  ASSERT_TRUE(alertLogGet(1, &rec));
  EXPECT_EQ(std::string((const char *)rec.text + 1, rec.text[0]), "DXF Read Failed!");
  EXPECT_EQ(importDXFText(nullptr, 0, (ConstStringPtr) "\x05" "a.dxf", 0, 0, 1), 0);
  EXPECT_EQ(tbMemLiveBlocks(), before);
}

}  // namespace
