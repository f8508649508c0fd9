#pragma once

#include "season/Standings.h"

#include <QByteArray>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QRectF;

// The standings on paper, for print and PDF export: a table, not the
// view's text, so that no row wraps.
// - Landscape when the table is wider than tall, portrait otherwise.
// - Scaled down to the page's width, but never below a readable size; a
//   table still wider goes on across further pages, each with the position,
//   change, name and points columns again.
// - Every page has the caption, the page number, the rules line when the
//   season has one, and the table's header row.
// - After the table: the ties, the notes and the files left out, then the
//   chart when one is given (drawn into the area it is handed, at its own
//   proportions `chartAspect`, height by width).
using StandingsChartPainter = std::function<void(QPainter& painter, const QRectF& area)>;

// Lays the standings out on `device` (its orientation is set here; it must
// not be painted on yet) and paints pages `first` to `last` (from 1; 0: from
// the first, to the last), numbered of the whole. Returns the number of pages.
// Throws Exception when the device can't be painted on.
int PrintStandings(QPagedPaintDevice& device, const Standings& standings, const StandingsChartPainter& chart = {},
    double chartAspect = 0.5, int first = 0, int last = 0);

// The same pages as a PDF document on the reader's paper size, its text
// layer mended as the results' export mends it, so that every name reads
// back as it shows.
QByteArray StandingsPdf(const Standings& standings, const StandingsChartPainter& chart = {}, double chartAspect = 0.5);
