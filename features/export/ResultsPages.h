#pragma once

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QRectF;
class TRichEdit;

// The results view's text laid out on pages, as the view shows it: its
// fixed-pitch font, the colours and styles of every run, on white paper.
// At the top of every page a header names the file and the page ("Page 2 of
// 5"). A line wider than the paper, which the view would never wrap, goes
// on in the next row, so nothing is cut off. Exporting a PDF and printing
// draw these same pages.
//
// Draws pages `first` to `last` (counted from 1; 0 for either end means the
// document's first or last page) on `device`, which must not be painted on
// yet, and returns how many pages the whole document takes. Throws
// Exception when the device can't be painted on. `lastPage`, when given,
// draws one more page after the text, below its header, into the area given.
int PaintResultsPages(const TRichEdit& view, const QString& title, QPagedPaintDevice& device, int first = 0,
    int last = 0, const std::function<void(QPainter& painter, const QRectF& area)>& lastPage = {});
