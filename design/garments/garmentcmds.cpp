/*
 * garmentcmds.cpp: the garment menu's commands (see garmentcmds.h); the ones not built yet are
 * provisional.
 */
#include "design/garments/garmentcmds.h"

#include "design/garments/articlepat.h"
#include "design/garments/articles.h"
#include "design/garments/articletable.h"
#include "design/garments/digitsettings.h"
#include "design/garments/garmentcheck.h"
#include "design/garments/garmentcopy.h"
#include "design/garments/garmentinfo.h"
#include "design/garments/garmentwindow.h"
#include "design/garments/measuretables.h"
#include "design/garments/nameprefix.h"
#include "design/garments/sizerangeapply.h"
#include "patmodel/garment.h"
#include "patmodel/ringutil.h"
#include "services/menubar/cmdtrace.h"

namespace {

/* The area of the article's pattern, opening its file when needed; 0 when it cannot be reached. */
double articlePatArea(ArticleRec **article) {
  // Fetching the pattern may open its file. An unreachable pattern gives area 0, so its article
  // sorts as the smallest possible one.
  WindowPtr window = nullptr;
  int wasOpen = 0;
  PatRec **pat = getArticlePat(article, &window, &wasOpen);
  return pat ? calcPatArea(pat) : 0;
}

} // namespace

// The mode goes to the dialog unchanged and the dialog's result is handed straight back.
long editGarmentSizes(int32_t mode) {
  traceCmd("editGarmentSizes", mode, 0, 0, 0);
  return doGarmentSizesDialog(mode);
}
long editPatSizes(void) {
  traceCmd("editPatSizes", 0, 0, 0, 0);
  return doPatSizesCmd();
}
long garmentDialog404Cmd(void) { return doGarmentInfoDialog(); }
long garmentListDialog(void) { return doArticleTableDialog(); }
long sortArticlesByArea(void) {
  traceCmd("sortArticlesByArea", 0, 0, 0, 0);
  // The sort gets the areas through articlePatArea, so the sorting code need not know how a
  // pattern is reached.
  return sortArticlesByAreaOf(articlePatArea);
}
long renameArticleCmd(void) {
  traceCmd("renameArticleCmd", 0, 0, 0, 0);
  return doRenameArticlePats();
}
long checkGarmentCmd(void) {
  traceCmd("checkGarmentCmd", 0, 0, 0, 0);
  // Answers 1 when the garment passed and 0 otherwise, also for a garment without articles.
  return checkGarment();
}
long openSelArticle(void) {
  traceCmd("openSelArticle", 0, 0, 0, 0);
  short row = getSelGarmentRow();
  // Row 0 is a valid row; a negative one means no article is selected, and then no file is opened
  // and the answer is 0.
  return row >= 0 ? openArticleFile(row) : 0;
}
long saveGarmentCopyCmd(void) {
  traceCmd("saveGarmentCopyCmd", 0, 0, 0, 0);
  return copyGarmentCmd();
}
long selPatsDimsCmd(void) {
  traceCmd("selPatsDimsCmd", 0, 0, 0, 0);
  showSelPatsDimTable();
  return 0;  /* the read-only table changes nothing */
}
// Answers 0 for the same reason as selPatsDimsCmd.
long garmentDimsCmd(void) {
  traceCmd("garmentDimsCmd", 0, 0, 0, 0);
  showGarmentDimTable();
  return 0;
}
void doDigitizerSettings(void) { doDigitSettingsDialog(); }
