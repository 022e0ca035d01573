/*
 * progress.cpp: the progress dialog (see progress.h).
 */
#include "storage/files/progress.h"

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "storage/files/docstream.h"

// Tracks a long piece of work and shows it as a bar that fills in a dialog. Opening fixes the
// total, the bar's rectangle and the pixels per unit; each advance adds to the count and repaints
// only if the filled edge has moved. These globals hold the state of the single display, so
// opening must come before advancing, and closing ends it.
DialogPtr gProgressDlg = nullptr;
Boolean gProgressOpen = 0;
long gProgressTotal = 0;
long gProgressDone = 0;
float gProgressScale = 0;
Rect gProgressBar = {0, 0, 0, 0};
Rect gProgressFilled = {0, 0, 0, 0};
long gProgressDraws = 0;

// With a bar from 20 to 220 and a total of 1000 the scale is 0.2, so 333 units give 66.6, cut to
// 66, and the edge is 86.
short progressRightEdge(const Rect *bar, float scale, long done) {
  long right = bar->left + (long)((float)done * scale);  /* truncated toward zero */
  if (right > bar->right) right = bar->right;            /* more work than announced */
  if (right < bar->left) right = bar->left;
  return (short)right;
}

// Paints into the current port, so callers must set the dialog's port first. An empty part paints
// nothing but still counts as a draw.
static void fillProgress(void) {
  Pattern black;
  GetQDGlobalsBlack(&black);
  if (gProgressFilled.right > gProgressFilled.left) FillRect(&gProgressFilled, &black);
  gProgressDraws++;
}

static void drawProgressBar(DialogPtr, short) {
  fillProgress();
  FrameRect(&gProgressBar);
}

void openProgressDlog(ConstStringPtr text, short ref, long total) {
  if (ref != 0) {
    const DocStreamRec *pStream = docStreamOf(ref);
    long nEOF = 0;
    // When the stream or its length cannot be had, the caller's total stands.
    if (pStream && pStream->xGetEOF(pStream->pCtx, &nEOF) == noErr) total = nEOF;
  }
  if (gProgressDlg) closeProgressDlog();  /* one progress display at a time */
  gProgressTotal = total;
  gProgressDone = 0;
  gProgressDraws = 0;
  // Without a dialog the bar keeps zero width, which makes the scale 0.
  gProgressBar = Rect{0, 0, 0, 0};
  if (alertsCanShow()) {
    positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), kProgressDlogId);
    gProgressDlg = GetNewDialog(kProgressDlogId, nullptr, kWindowInFront);
    if (gProgressDlg == nullptr) {
      fatalErrorAlert(kProgressDlogId);
      return;
    }
    short type = 0;
    Handle h = nullptr;
    GetDialogItem(gProgressDlg, kProgressBarItem, &type, &h, &gProgressBar);
    SetDialogItemText(gProgressDlg, kProgressTextItem, text ? text : (ConstStringPtr) "\0");
    SetDialogItemProc(gProgressDlg, kProgressBarItem, drawProgressBar);
  }
  gProgressOpen = 1;
  gProgressFilled = gProgressBar;
  gProgressFilled.right = gProgressFilled.left;
  /* A total of 0 has no work to show: the scale stays 0 and the bar empty. */
  long width = gProgressBar.right - gProgressBar.left;
  gProgressScale = total > 0 ? (float)width / (float)total : 0.0f;
  if (gProgressDlg) {
    ShowWindow(gProgressDlg);
    GrafPtr old;
    GetPort(&old);
    SetPort(GetWindowPort(gProgressDlg));
    DrawDialog(gProgressDlg);
    SetPort(old);
  }
}

void advanceProgress(long n) {
  if (!gProgressOpen) return;
  // Counted before the early returns, so the figure stays right when nothing is drawn.
  gProgressDone += n;
  if (progressBarFixed()) return;
  short right = progressRightEdge(&gProgressBar, gProgressScale, gProgressDone);
  if (right == gProgressFilled.right) return;
  gProgressFilled.right = right;
  if (gProgressDlg == nullptr) return;
  GrafPtr old;
  GetPort(&old);
  SetPort(GetWindowPort(gProgressDlg));
  fillProgress();
  SetPort(old);
}

void closeProgressDlog(void) {
  // Both are tested because a display can be open without a dialog.
  if (!gProgressOpen && gProgressDlg == nullptr) return;
  gProgressOpen = 0;
  if (gProgressDlg) DisposeDialog(gProgressDlg);
  gProgressDlg = nullptr;
}
