/*
 * pgserrlog.cpp: the error log of the PGS and EXP import (see pgserrlog.h).
 */
#include "design/exchange/pgserrlog.h"

#include <stdio.h>

#include "platform/winsvc/ossvc.h"

namespace {

// Shows an import error as an internal message and adds the same text, with the file's name before
// it, to a log on disk. Both entry points build the text, show it through pgsMessage and then pass
// the finished line to append. Logging is best effort: without a folder or when the file cannot be
// opened, the line is dropped and the import goes on.
void append(const std::string &line) {
  const std::string path = pgsErrLogPath();
  if (path.empty()) return;
  if (FILE *f = fopen(path.c_str(), "a")) {
    fputs(line.c_str(), f);
    fclose(f);
  }
}

}  // namespace

std::string pgsErrLogPath(void) {
  char folder[1024];
  if (!appDataFolderPath(folder, sizeof folder) || !folder[0]) return "";
  std::string path(folder);
  if (path.back() != '/') path += '/';
  return path + "invErrLog.txt";
}

void logPgsPieceError(const PgsPiece &piece, const std::string &fileName, const std::string &message) {
  const std::string text =
      (piece.streamName.empty() ? "Pattern " + std::to_string(piece.number) : piece.streamName) + message;
  pgsMessage(text, false);
  char head[64];
  snprintf(head, sizeof head, "\tPattern: %ld\t\t", piece.number);
  append("FILE: " + fileName + head + text + "\n");
}

// A line number outside the model, or a line without fields, leaves the name empty, so the message
// stands alone.
void logPgsGarmentError(const PgsModel &model, long line, const std::string &fileName, const std::string &message) {
  std::string name;
  if (line >= 0 && line < (long)model.lines.size() && !model.lines[(size_t)line].empty())
    name = model.lines[(size_t)line][0];
  const std::string text = name + message;
  pgsMessage(text, false);
  append("FILE: " + fileName + "\t\t" + text + "\n");
}
