#pragma once

#include <QWidget>
#include <string>

class QLabel;
class QSizeGrip;

// A status bar showing one line of simple text across its whole width, with
// the size grip in its right-hand corner. Its height is whatever the layout
// gives it (QStatusBar insists on its own minimum, taller than the layouts'
// 19 pixels, hence a plain widget).
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    bool SimplePanel() const { return m_simplePanel; }
    void SetSimplePanel(bool simple);
    const std::string& SimpleText() const { return m_simpleText; }
    void SetSimpleText(const std::string& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_label;
    QSizeGrip* m_grip;
    std::string m_simpleText;
    bool m_simplePanel = true;
};
