/*
 * Offers "Print…" for the shown results and prints them. Run makes one printer on first use and
 * keeps it with its settings, names the job, clears the page range and lets AskPrinter confirm.
 * Print then paints through the in-place view's own pages when it has them, or else through
 * PaintResultsPages with the shown picture as a last page. It throws on a printer error, which
 * Guarded reports, and mends the text maps when the output is a PDF file.
 */
#include "features/export/ResultsPrint.h"

#include "controls/QelRichEdit.h"
#include "features/export/ResultsPages.h"
#include "platform/core/Exceptions.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/PdfText.h"
#include "window/Main.h"
#include "window/ShownResults.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrinter>

ResultsPrint::ResultsPrint(TForm1& form)
    : QObject(&form)
    , m_form(form)
{
    m_action = new QAction(QStringLiteral("&Print…"), this);
    m_action->setObjectName(QStringLiteral("PrintAction"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The default asker; tests replace it with their own answer.
    AskPrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, &m_form);
        // The pages are the only part of the results one can pick.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        return dialog.exec() == QDialog::Accepted;
    };
    connect(m_action, &QAction::triggered, this, [this] { Guarded([this] { Run(); }); });

    OfferForShownResults(form, m_action);
}

ResultsPrint::~ResultsPrint() = default;

void ResultsPrint::Run()
{
    if (!m_action->isEnabled())
        return;
    // Made once and kept, so the printer and settings chosen last time are offered again.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    }
    // What a printer's queue shows for the job.
    m_printer->setDocName(ShownResultsName(m_form));
    // 0 to 0 means the whole document, so a range picked for the last print is not kept.
    m_printer->setFromTo(0, 0);
    if (AskPrinter(*m_printer))
        Print(*m_printer);
}

void ResultsPrint::Print(QPrinter& printer)
{
    Guarded([&] {
        // The picture, when there is one, is painted as one page after the text.
        const std::optional<ShownPicture> picture = m_form.PictureOfShown ? m_form.PictureOfShown() : std::nullopt;
        const InPlaceView& inPlace = m_form.InPlace();
        if (inPlace.widget && inPlace.pages)
            inPlace.pages(printer, ShownResultsName(m_form), printer.fromPage(), printer.toPage());
        else
            PaintResultsPages(m_form.ExportedView(), ShownResultsName(m_form), printer, printer.fromPage(),
                printer.toPage(), picture ? picture->paint : ShownPicturePainter {});
        // Checked after painting, since the printer may fail while pages are drawn; the exception
        // leaves the lambda for Guarded.
        if (printer.printerState() == QPrinter::Error)
            throw Exception("The printer reported an error");
        // Printed to a PDF file, whose text a reader can take.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            MendPdfTextMaps(printer.outputFileName());
    });
}
