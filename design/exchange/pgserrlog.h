/*
 * pgserrlog.h: the error log of the PGS and EXP import.
 *
 * An error of a piece or of the garment set-up is shown as an internal message and appended to
 * "invErrLog.txt" in the program's application-data folder (never the current folder), opened
 * for each entry and closed after it. Texts from the file are only ever arguments of the line's
 * format.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_PGSERRLOG_H
#define VESTAMO_DESIGN_EXCHANGE_PGSERRLOG_H

#include <string>

#include "design/exchange/pgsreader.h"

/* The log's path, "" when the application-data folder cannot be had. */
std::string pgsErrLogPath(void);

/* The piece's stream name (or "Pattern " and its number) followed by the message, shown and
   logged as "FILE: <file>\tPattern: <number>\t\t<text>". */
void logPgsPieceError(const PgsPiece &piece, const std::string &fileName, const std::string &message);
/* Field 0 of the model's piece line followed by the message, shown and logged as
   "FILE: <file>\t\t<text>". */
void logPgsGarmentError(const PgsModel &model, long line, const std::string &fileName, const std::string &message);

#endif
