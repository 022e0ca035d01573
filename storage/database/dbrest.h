/*
 * dbrest.h: the HTTP side of the client of the database server: a login that opens a session,
 * the session cookie carried on every later request, JSON bodies of the server's entity format
 * and the few answers the programs read.
 *
 * Wire forms. The login is a POST to "/rest/$directory/login" with the header lines
 * "Connection: keep-alive", "username-4D:" and the REST user, "password-4D:" and the REST
 * password, and no body; the answer says true and sets the cookie WASID4D. Later requests carry
 * the cookie header line "Cookie:WASID4D=<value>"; the session id is the cookie's value. JSON
 * bodies are labelled with "Content-Type:charset=" and the server's character set, chosen by
 * the region:
 *
 *   REGION CODES   CHARACTER SET
 *   3              iso-8859-2
 *   4, 8, 10       iso-8859-1
 *   20             iso-8859-7
 *   24             iso-8859-9
 *   25             Windows-1250   (the Central European tables that start-up installs)
 *   49, 72         Windows-1251
 *   any other      iso-8859-1
 *
 * Safety. Bodies are written as UTF-8 by a JSON writer (every string escaped as JSON requires)
 * and only then converted to the server's character set; a bare value must be a JSON number or
 * Boolean. Answers are parsed as JSON whole: "true" inside some text is no success. The cookie's
 * value is checked (cookie characters only) before it becomes a header line. HTTPS is used
 * unless the server's host is written "http://"; then the login sends no password and says so
 * (error 139), unless the host is this machine's loopback interface (localhost, 127.0.0.0/8,
 * ::1), where it warns once per run that it goes unencrypted. Passwords go only into the login's header lines and are never shown or logged.
 *
 * Names callers from the marker side use: restRequest (httpRequest), charsetHeader
 * (contentTypeHeader), sessionIdFromCookie (cookieValue), readRestSuccess (responseSaysTrue),
 * readRestIds (readUpdateResult), reportRestError (showRestError), finishRestSession
 * (postFinishedSession).
 *
 * Owns gHttpStatus; texts these routines return are pointer blocks the caller disposes of.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBREST_H
#define VESTAMO_STORAGE_DATABASE_DBREST_H

#include <stddef.h>
#include <stdint.h>

#include "platform/http/http.h"

/* The status of the last request whose status was not 200, 0 otherwise; cleared by every
   request. */
extern int32_t gHttpStatus;

enum {
  kRestErrStyleNotFound = -10001,   /* an update answer without its two ids */
  kRestErrLoginFailed = -10000,     /* a login answer that did not say true */
  kRestPairQuoted = 1,              /* jsonPair kinds */
  kRestPairBare = 2,
  kRestPairBareOther = 3,
  kRestPairNumbers = 4,             /* a JSON array of numbers, as written */
  kRestContentTypeSize = 512
};

/* ---- Session ---- */

/* Opens the internet session (agent "Vestamo") and a connection to gDbServerHost at
   gDbServerPort. 1, or 0 with the error for showRestError in *error and nothing left open. */
int restOpenConnection(HttpSession **session, HttpConnection **connection, long *error);
void restCloseConnection(HttpSession *session, HttpConnection *connection);
/* Logs in (asking for the login first when no REST password is known). 1 with the cookie header
   line and the session id (pointer blocks); 0 with *error for showRestError, 0 when the answer
   had no usable cookie (the exchange ends without a message). A login refused with status 401
   forgets the REST password of this run, so that the next login asks for it. */
int restLogin(HttpConnection *connection, char **cookieLine, char **sessionId, long *error);

/* ---- Requests ---- */

/* Sends method path with the header lines and the body. Status 200 sets *success; any other
   status goes to gHttpStatus. The request (nil when it could not be opened) is the caller's to
   read and close; a request that could not be sent leaves *success clear and gHttpStatus 0 (the
   error is then httpLastError). */
HttpRequest *httpRequest(HttpConnection *connection, const char *method, const char *path,
                         const char *headers, long headerLength, const char *body,
                         long bodyLength, uint8_t *success);
/* "Cookie:" and the WASID4D cookie of the answer's Set-Cookie headers, without its attributes;
   nil with *found clear when there is none or its value holds characters a cookie may not. */
char *getSessionCookie(HttpRequest *request, uint8_t *found);
/* A copy of the text after the first '=' of the cookie header line; nil when none. */
char *cookieValue(const char *cookieLine);
/* Writes "Content-Type:charset=", the server's character set and a line feed into buffer
   (kRestContentTypeSize bytes); returns buffer. */
char *contentTypeHeader(char *buffer);
/* The server's character set for gRegionCode (the table above). */
const char *restCharsetName(void);

/* ---- JSON ---- */

/* Writes the pair "name":value at destination (size bytes), followed by a comma when comma is
   set. name and value are texts of the program's character set; kind 1 writes value as a JSON
   string, kinds 2 and 3 bare as written, which only a JSON number, true or false may be, kind 4
   bare as written, which only a JSON array of numbers may be. Returns
   destination, or nil (destination "") when the value cannot be written or does not fit. */
char *jsonPair(const char *name, const char *value, int kind, char *destination, size_t size,
               int comma);
/* The opening of an entity body for the data class ("StPATPCS", or "StPLACEMENTS" for the
   marker): [{"__DATACLASS":"<class>","__ENTITY":true, */
void restEntityOpening(const char *dataClass, char *destination, size_t size);
/* Converts a UTF-8 body in place to the server's character set; the new length, or -1 when a
   character has no place in it (the body is then unchanged). */
long restBodyToServerChars(char *body, long length);
/* True when the answer, parsed as JSON, says true: it is true, or an object with a member that
   is true (or the text "true", "TRUE" or "True"); a bare answer of one of those words counts. */
int responseSaysTrue(HttpRequest *request);
/* True when text, parsed as JSON, has an integer member name (at its top level, or in its first
   element when it is a list); *value receives it. */
int jsonIntField(const char *text, const char *name, long *value);
/* Both values start at 0; true only when the answer says true and has both integer fields. */
int readUpdateResult(HttpRequest *request, const char *first, const char *second, long *value1,
                     long *value2);
/* POSTs the entity body (of the data class the path names after "/rest/") with the single pair
   SessionID to path with the header text; the answer is not read. True when the request was
   sent. */
int postFinishedSession(HttpConnection *connection, const char *path, const char *header,
                        const char *sessionId);

/* ---- Messages ---- */

/* The message for a failed exchange: by gHttpStatus when set (401, 402, other), else by error
   (-10001, -10000, 12029, other); error 0 shows nothing. */
void showRestError(long error);

#endif
