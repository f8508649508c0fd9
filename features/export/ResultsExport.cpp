#include "features/export/ResultsExport.h"

#include "controls/QelRichEdit.h"
#include "features/export/ResultsPages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileSystem.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/PdfText.h"
#include "platform/widgets/SaveFile.h"
#include "results/RenderFormats.h"
#include "window/Main.h"
#include "window/ShownResults.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>

namespace {

constexpr const char* kHtmlFilter = "HTML page (*.html *.htm)";
constexpr const char* kPdfFilter = "PDF document (*.pdf)";
constexpr const char* kHtmlAllFilter = "HTML page, all tables (*.html)";

const char* extensionOf(ResultsExport::Format format)
{
    return format == ResultsExport::Format::Pdf ? ".pdf" : ".html";
}

QString decoded(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The platform's save dialog. The extension the name is given decides the
// format; a name without one of ours takes the chosen type's. "All tables"
// is offered when what is shown has them (`all`).
std::optional<ResultsExport::Target> askForTarget(QWidget* parent, const ResultsExport::Target& suggested, bool all)
{
    const QString html = QString::fromLatin1(kHtmlFilter);
    const QString pdf = QString::fromLatin1(kPdfFilter);
    const QString htmlAll = QString::fromLatin1(kHtmlAllFilter);
    QString filter = suggested.format == ResultsExport::Format::Pdf ? pdf
        : suggested.format == ResultsExport::Format::HtmlAll && all ? htmlAll
                                                                    : html;
    QString filters = html + QStringLiteral(";;") + pdf;
    if (all)
        filters += QStringLiteral(";;") + htmlAll;
    // The question about an existing file is asked once, by the export itself,
    // also when the extension was added to the typed name.
    const QString chosen = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Export"), decoded(suggested.path), filters, &filter, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return std::nullopt;
    const bool allChosen = all && filter == htmlAll;
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return ResultsExport::Target {encoded(chosen), ResultsExport::Format::Pdf};
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ResultsExport::Target {
            encoded(chosen), allChosen ? ResultsExport::Format::HtmlAll : ResultsExport::Format::Html};
    const ResultsExport::Format format = filter == pdf ? ResultsExport::Format::Pdf
        : allChosen                                    ? ResultsExport::Format::HtmlAll
                                                       : ResultsExport::Format::Html;
    return ResultsExport::Target {encoded(chosen) + extensionOf(format), format};
}

} // namespace

ResultsExport::ResultsExport(TForm1& form)
    : QObject(&form)
    , m_form(form)
{
    m_action = new QAction(QStringLiteral("&Export…"), this);
    m_action->setObjectName(QStringLiteral("ExportAction"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    ChooseTarget = [this](const Target& suggested) {
        return askForTarget(&m_form, suggested, static_cast<bool>(m_form.InPlace().htmlAll));
    };
    connect(m_action, &QAction::triggered, this, [this] { Guarded([this] { Run(); }); });

    OfferForShownResults(form, m_action);
}

ResultsExport::Target ResultsExport::Suggested() const
{
    const std::string file = ShownResultsFile(m_form);
    std::string name = FileSystem::NameOf(file);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return {FileSystem::Join(FileSystem::ParentOf(file), name + extensionOf(m_lastFormat)), m_lastFormat};
}

void ResultsExport::Run()
{
    if (!m_action->isEnabled())
        return;
    std::optional<Target> target = ChooseTarget(Suggested());
    // "No" to replacing a file goes back to the save dialog with the name
    // kept, as the desktop's own save dialogs do: the user picks another
    // name or cancels there.
    while (target && refusedReplacing(*target))
        target = ChooseTarget(*target);
    if (target)
        write(*target);
}

bool ResultsExport::Export(const Target& target)
{
    return !refusedReplacing(target) && write(target);
}

bool ResultsExport::refusedReplacing(const Target& target) const
{
    return RefusedReplacing(target.path);
}

bool ResultsExport::write(const Target& target)
{
    bool written = false;
    Guarded([&] {
        SaveWholeFile(target.path, contents(target.format));
        m_lastFormat = target.format;
        written = true;
    });
    return written;
}

QByteArray ResultsExport::contents(Format format) const
{
    // What is shown in the view's place, in a form of its own (a table).
    const InPlaceView& inPlace = m_form.InPlace();
    const std::string name = FileSystem::NameOf(ShownResultsFile(m_form));
    if (format == Format::HtmlAll && inPlace.widget && inPlace.htmlAll)
        return QByteArray::fromStdString(inPlace.htmlAll(name));
    // Nothing shown has other tables: the page of what is shown.
    if (format == Format::HtmlAll)
        format = Format::Html;
    if (format == Format::Html && inPlace.widget && inPlace.html)
        return QByteArray::fromStdString(inPlace.html(name));
    const RichEditDocument& doc = m_form.ExportedView().Document();
    const std::optional<ShownPicture> picture = m_form.PictureOfShown ? m_form.PictureOfShown() : std::nullopt;
    if (format == Format::Html) {
        // The title as ranqor-render gives it: the file's name, as it is spelled on disk.
        std::string html = RenderHtml(doc, name);
        // A picture of what the view shows goes after its text.
        if (picture) {
            const std::size_t end = html.rfind("</body>");
            html.insert(end == std::string::npos ? html.size() : end, "<figure>" + picture->svg + "</figure>\n");
        }
        return QByteArray::fromStdString(html);
    }
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    const QString title = ShownResultsName(m_form);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Ranqor"));
    // The paper of the reader's country.
    writer.setPageSize(
        QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    if (inPlace.widget && inPlace.pages)
        inPlace.pages(writer, title, 0, 0);
    else
        PaintResultsPages(
            m_form.ExportedView(), title, writer, 0, 0, picture ? picture->paint : ShownPicturePainter {});
    MendPdfTextMaps(pdf);
    return pdf;
}
