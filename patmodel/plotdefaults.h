/*
 * plotdefaults.h: printing and the plot defaults that start-up prepares.
 *
 * PROVISIONAL. Printing comes with the printer driver; until then initPrinting does nothing.
 * The plot defaults are the preferences' globals (services/prefs), which a new configuration reads
 * directly (plotconfig.h), so initPlotDefaults has nothing to prepare. Nothing here says
 * anything.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PLOTDEFAULTS_H
#define VESTAMO_OUTPUT_PLOT_PLOTDEFAULTS_H

void initPrinting(short mode);
void initPlotDefaults(void);

#endif
