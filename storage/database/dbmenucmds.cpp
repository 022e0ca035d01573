/*
 * dbmenucmds.cpp: provisional commands (see dbmenucmds.h).
 */
#include "storage/database/dbmenucmds.h"

#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/prefsglobals.h"
#include "storage/database/dbodbc.h"
#include "storage/database/dbrest.h"

// Both export commands return what notBuiltCmd gives; the style export first tries a connection,
// whose outcome does not alter that result.
long exportPatternDataFile(void) { return (long)notBuiltCmd("exportPatternDataFile"); }

/* Opens and closes the connection the export will use; failures show their messages. */
static void dbTryConnection(void) {
  // A host with a port of 1 or more selects REST; ODBC is then not tried, even when REST fails.
  if (gDbServerHost[0] && gDbServerPort >= 1) {
    HttpSession *pSession = nullptr;
    HttpConnection *pConn = nullptr;
    long error = 0;
    if (restOpenConnection(&pSession, &pConn, &error)) {
      char *pCookie = nullptr, *pSessionId = nullptr;
      if (restLogin(pConn, &pCookie, &pSessionId, &error)) {
        // Needs both strings and the open connection, so it precedes the frees and the close.
        postFinishedSession(pConn, "/rest/StPATPCS/REST_FinishedSession", pCookie, pSessionId);
        DisposePtr(pCookie);
        DisposePtr(pSessionId);
      }
      restCloseConnection(pSession, pConn);
    }
    showRestError(error);
    return;
  }
  int32_t connected = 0;
  // dbConnect sets connected to 1 on success, which makes dbDisconnect run its cleanup query
  // before closing.
  if (dbConnect(&connected)) dbDisconnect(&connected);
}

long exportStyleToDatabase(GarmentRec **) {
  dbTryConnection();
  return (long)notBuiltCmd("exportStyleToDatabase");
}
