#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for a points list of one's own ("30,25,21,18"): what is wrong with the
// list is said under it as it is typed, and OK takes only a good one.
class PointsDialog final : public QDialog {
    Q_OBJECT
public:
    PointsDialog(QWidget* parent, const std::string& current);

    std::string Text() const;
    // What is wrong with the list as it stands; empty when it is good.
    QString Problem() const;

    // The dialog run modally; nothing when cancelled.
    static std::optional<std::string> Ask(QWidget* parent, const std::string& current);

private:
    void check();

    QLineEdit* m_edit = nullptr;
    QLabel* m_problem = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
