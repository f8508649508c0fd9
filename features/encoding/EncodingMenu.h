#pragma once

#include "platform/core/TextEncoding.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QActionGroup;
class QMenu;
class TForm1;

// The results view's "Encoding" submenu: how the shown file is read.
// Automatic, the default, decides from the file and says what it decided
// ("Automatic (UTF-8)"), also while another encoding is chosen. Choosing an encoding reads the shown file again with
// it, keeping the user's place. The choice holds while that file stays shown,
// through follow and F5, and returns to Automatic when another file is shown.
//
// Owned by the form; attach it once the form has been created. `rereadShown`
// reads the shown file again keeping the user's place (the file follower
// does that).
class EncodingMenu final : public QObject {
    Q_OBJECT
public:
    EncodingMenu(TForm1& form, std::function<void()> rereadShown);

    // "Encoding" in the view's context menu, and its entries.
    QAction* MenuAction() const { return m_menuAction; }
    QAction* ChoiceAction(EncodingChoice choice) const;
    EncodingChoice Choice() const;

    void Choose(EncodingChoice choice);

private:
    void showFile(const std::string& fileName);
    void refresh();
    // Keeps what reading the shown file automatically decided, while it does.
    void noteDetected();

    TForm1& m_form;
    std::function<void()> m_rereadShown;
    QMenu* m_menu = nullptr;
    QAction* m_menuAction = nullptr;
    QActionGroup* m_group = nullptr;
    std::string m_shown;
    std::optional<TextEncoding> m_detected;
    QString m_automaticLabel;
};
