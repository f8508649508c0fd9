#pragma once

#include <QStatusBar>
#include <string>

class QLabel;

// A status bar showing one line of simple text across its whole width, with
// the size grip in its right-hand corner.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    bool SimplePanel() const { return m_simplePanel; }
    void SetSimplePanel(bool simple);
    const std::string& SimpleText() const { return m_simpleText; }
    void SetSimpleText(const std::string& text);

private:
    QLabel* m_label;
    std::string m_simpleText;
    bool m_simplePanel = true;
};
