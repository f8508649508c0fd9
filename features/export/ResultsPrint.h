#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QPrinter;
class TForm1;

// "Print…" (Ctrl+P, and in the results view's context menu): the shown
// results printed through the platform's print dialog, on the pages an
// export to PDF writes. Offered while a results file is chosen; the printer
// and its settings are kept for the rest of the run. Owned by the form.
class ResultsPrint final : public QObject {
    Q_OBJECT
public:
    explicit ResultsPrint(TForm1& form);
    ~ResultsPrint() override;

    QAction* Action() const { return m_action; }

    // Lets the user choose the printer, the pages and the copies: the
    // platform's print dialog unless replaced (tests answer it). True to print.
    std::function<bool(QPrinter& printer)> AskPrinter;

    // Prints the shown results on `printer`, the pages it asks for. A
    // printer that fails is reported.
    void Print(QPrinter& printer);

    // The whole print as the action runs it: ask, then print.
    void Run();

private:
    TForm1& m_form;
    QAction* m_action = nullptr;
    std::unique_ptr<QPrinter> m_printer; // made at the first print: finding printers takes time
};
