#pragma once

#include "platform/core/TextSearch.h"

#include <QWidget>
#include <cstdint>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;
class TForm1;
class TRichEdit;

// Finding text in the results view (or in what the window shows in its
// place, through that view's own find): a slim bar laid over the bottom edge of
// the view while it is open, so the window's layout stays as stored. Ctrl+F
// (and "Find…" in the view's context menu) opens it; typing finds as you
// type; Enter and F3 go to the next match, Shift+Enter and Shift+F3 to the
// previous one, wrapping round at either end; Escape closes it and gives the
// focus back to the view. Letter case is ignored, Cyrillic included.
//
// Every match is highlighted and the current one is the view's selection, so
// Ctrl+C copies it. Searching moves only the selection: the text, the view's
// read-only state and its colour stay as they are. Owned by the form.
class FindBar final : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(TForm1& form);

    QAction* FindAction() const { return m_findAction; }
    QAction* NextAction() const { return m_nextAction; }
    QAction* PreviousAction() const { return m_previousAction; }
    QLineEdit* Field() const { return m_field; } // made when the bar first opens
    // What the bar says about the search: "2 of 7", "no match", ...
    QString Status() const;

    // Opens the bar (if closed) with the focus in the field, its text selected.
    void Open();
    // Closes the bar, drops the highlights and gives the focus to the view.
    void Close();
    void FindNext();
    void FindPrevious();

    static inline const QColor MatchColor {0xff, 0xee, 0x70};
    static inline const QColor CurrentMatchColor {0xff, 0x99, 0x33};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Step { FromSelection, Next, Previous };

    void build();
    void find(Step step);
    // The matches of the field's text in the view's text, found anew when
    // either changed.
    const std::vector<TextMatch>& matches();
    int currentMatch(); // the match that is the selection, or -1
    void showMatches(int current, const QString& note);
    void place();
    // What the window shows in the view's place has a find of its own.
    bool inPlace() const;
    QString statusText(int current, int count, const QString& note) const;
    bool fieldKey(QKeyEvent* event);

    TForm1& m_form;
    TRichEdit& m_view;
    QWidget* m_viewport; // the view's text area
    QLineEdit* m_field = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_previousButton = nullptr;
    QToolButton* m_nextButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QAction* m_findAction = nullptr;
    QAction* m_nextAction = nullptr;
    QAction* m_previousAction = nullptr;

    std::vector<TextMatch> m_matches;
    QString m_matchesQuery;
    std::uint64_t m_matchesRevision = ~std::uint64_t {0};
};
