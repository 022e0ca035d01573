/*
 * plotdefaults.h: printing and the plot defaults that start-up prepares.
 *
 * PROVISIONAL. Printing and the plot and cut device defaults come with the output subsystem;
 * until then there is nothing to prepare: initPrinting and initPlotDefaults do nothing, and
 * new documents take the page size initPlotConfig gives. Nothing here says anything.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PLOTDEFAULTS_H
#define VESTAMO_OUTPUT_PLOT_PLOTDEFAULTS_H

void initPrinting(short mode);
void initPlotDefaults(void);

#endif
