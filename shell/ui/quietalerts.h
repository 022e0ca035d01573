/*
 * quietalerts.h: the switch that silences error alerts while the program works on its own.
 *
 * Automatic saving, closing and reopening run file operations whose failures must not stop
 * the user with alerts; they set gQuietAlerts around the work and report the outcome
 * themselves. Every reporter of errors (the file layer's reportFileError, errorMessage and
 * errorMessageNote) shows nothing while it is set.
 *
 * Provisional home of the flag until the alert family of alerts.h takes it over; it owns
 * nothing else.
 */
#ifndef VESTAMO_SHELL_UI_QUIETALERTS_H
#define VESTAMO_SHELL_UI_QUIETALERTS_H

extern long gQuietAlerts;  /* nonzero: error alerts are suppressed */

#endif
