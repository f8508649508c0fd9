#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QByteArray;
class TForm1;

// "Export…" (Ctrl+E, and in the results view's context menu): the shown
// results saved as an HTML page, the very page `ranqor-render --format html`
// writes for the file, or as a PDF document of the pages "Print…" prints;
// for season standings also as one HTML page of all its tables.
// Offered while a results file is chosen. Owned by the form it serves.
class ResultsExport final : public QObject {
    Q_OBJECT
public:
    // HtmlAll: what is shown with whatever goes with it (a season's other
    // tables) in one page, when InPlaceView::htmlAll offers it.
    enum class Format { Html, Pdf, HtmlAll };
    struct Target {
        std::string path;
        Format format = Format::Html;
    };

    explicit ResultsExport(TForm1& form);

    QAction* Action() const { return m_action; }

    // Asks where to save, starting from `suggested`: the platform's save
    // dialog unless replaced (tests answer it). Nothing when cancelled.
    std::function<std::optional<Target>(const Target& suggested)> ChooseTarget;

    // Where the export is suggested: the results file's folder and name with
    // the extension of the format last exported in this run (HTML at first).
    Target Suggested() const;

    // Saves the shown results at `target`. An existing file is replaced only
    // after a yes; a save that fails is reported with its reason and leaves
    // no file behind (the data goes to a temporary file that is renamed over
    // the target once complete). True when the file was written.
    bool Export(const Target& target);

    // The whole export as the action runs it: suggest, choose, save. A no to
    // replacing a file asks for the place again, starting from the one chosen.
    void Run();

private:
    // True when `target` is a file that exists and the user said no to
    // replacing it.
    bool refusedReplacing(const Target& target) const;
    // Saves without asking; a failure is reported. True when written.
    bool write(const Target& target);
    // The file's whole contents, made before anything is written: the
    // document is at most the view's capacity.
    QByteArray contents(Format format) const;

    TForm1& m_form;
    QAction* m_action = nullptr;
    Format m_lastFormat = Format::Html;
};
