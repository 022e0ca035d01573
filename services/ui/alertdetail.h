/*
 * alertdetail.h: an error whose parameter is too long for one string, such as a database
 * server's own message.
 *
 * The entry of the error list leads, and the whole detail follows below it with its line
 * breaks, in alert 514 (^0 the entry, ^1 to ^3 the detail in turn). It is logged like
 * errorMessage (alerts.h), with the detail's first 255 characters.
 *
 * Owns nothing; the log and the quiet switch are the alert family's.
 */
#ifndef VESTAMO_SERVICES_UI_ALERTDETAIL_H
#define VESTAMO_SERVICES_UI_ALERTDETAIL_H

enum { kErrorDetailAlertId = 514 };

/* Entry n of the error list with zDetail below it, as a stop alert. */
void errorMessageDetail(short n, const char *zDetail);

#endif
