/*
 * annotfixture.h: annotations for the pattern-model tests.
 */
#ifndef VESTAMO_PATMODEL_TESTS_ANNOTFIXTURE_H
#define VESTAMO_PATMODEL_TESTS_ANNOTFIXTURE_H

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "platform/toolbox/memory.h"

/* An annotation of text in the current style with its top-left at (left, top), its bounds set
   from the text, added to the current document. */
inline AnnotRec *addTestAnnot(const std::string &text, short left, short top) {
  AnnotRec *a = newAnnot();
  EXPECT_NE(a, nullptr);
  a->text = (char *)NewPtr((Size)text.size() + 1);
  memcpy(a->text, text.c_str(), text.size() + 1);
  a->textLen = (int32_t)text.size();
  a->style = gCurTextStyle;
  a->textRect = Rect{top, left, top, left};
  setAnnotBounds(a, 0);
  a->rotRect = a->textRect;
  addAnnotToDoc(gCurPatDoc, a);
  return a;
}

#endif
