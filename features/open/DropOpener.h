#pragma once

#include <QObject>
#include <optional>
#include <string>

class QMimeData;
class TForm1;

// Opens a file or folder dropped on the window as the command line does. A
// drag is taken only when it carries one local file or folder that the
// window can show; anything else is refused, so the pointer shows at once
// that it can't be dropped. Owned by the form it watches.
class DropOpener final : public QObject {
    Q_OBJECT
public:
    explicit DropOpener(TForm1& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::string> droppablePath(const QMimeData* data) const;

    TForm1& m_form;
    // What the drag over the window would open, decided when it entered.
    std::optional<std::string> m_path;
};
