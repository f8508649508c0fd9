#pragma once

#include <QObject>
#include <functional>

class QAction;
class TForm1;

// "Show gaps" in the results view's context menu: a column after each race
// time saying how far behind the first timed record each record is. Turning
// it on or off reads the shown file again at once, keeping the user's place;
// the choice is saved with the window's settings as the value "Gaps" (off
// when there is none), and export and print show what the view shows.
//
// Owned by the form; attach it once the form has been created. `rereadShown`
// reads the shown file again keeping the user's place (the file follower
// does that).
class ShowGaps final : public QObject {
    Q_OBJECT
public:
    ShowGaps(TForm1& form, std::function<void()> rereadShown);

    QAction* Action() const { return m_action; }
    bool Shown() const;
    void SetShown(bool shown);

    // The value under the window's settings key.
    static constexpr const char* GapsValue = "Gaps";

private:
    TForm1& m_form;
    std::function<void()> m_rereadShown;
    QAction* m_action = nullptr;
};
