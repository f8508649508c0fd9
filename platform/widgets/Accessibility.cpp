#include "platform/widgets/Accessibility.h"

#include "platform/widgets/Form.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RichEdit.h"
#include "platform/widgets/RichEditAccessible.h"
#include "platform/widgets/StatusBar.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

AccessibleEventSink g_sink;

// The caption as the label draws it: with accelerator marks on, a single
// "&" underlines the next character and "&&" shows one "&".
QString shownCaption(const TLabel& label)
{
    const QString caption = label.Caption();
    if (!label.ShowAccelChar())
        return caption;
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        shown.append(caption[i]);
    }
    return shown;
}

// A control that reads as the text it shows (unless it was given a name).
class ShownTextAccessible final : public QAccessibleWidget {
public:
    ShownTextAccessible(QWidget* control, QAccessible::Role role, std::function<QString()> shown)
        : QAccessibleWidget(control, role)
        , m_shown(std::move(shown))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return m_shown();
        return QAccessibleWidget::text(t);
    }

private:
    std::function<QString()> m_shown;
};

// A drop-down list named by what it is for. Qt's own description names a
// combo box on this desktop by its current entry (the label beside it would
// say what it is for, and these have none), so it is described here: the
// name is the accessible name, the value the entry shown, the one child the
// drop-down list.
class ComboBoxAccessible final : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || (t == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        return s;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName == showMenuAction() || actionName == pressAction())
            combo()->showPopup();
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// Qt asks once for each class of an object's ancestry, most derived first.
QAccessibleInterface* describe(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("TForm"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("TLabel")) {
        auto* label = static_cast<TLabel*>(object);
        return new ShownTextAccessible(label, QAccessible::StaticText, [label] { return shownCaption(*label); });
    }
    if (className == QLatin1String("TStatusBar")) {
        auto* bar = static_cast<TStatusBar*>(object);
        return new ShownTextAccessible(
            bar, QAccessible::StatusBar, [bar] { return QString::fromStdString(bar->SimpleText()); });
    }
    if (className == QLatin1String("TDriveComboBox") || className == QLatin1String("TFilterComboBox"))
        return new ComboBoxAccessible(static_cast<QComboBox*>(object));
    if (className == QLatin1String("TRichEdit"))
        return new RichEditAccessible(static_cast<TRichEdit*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&describe);
}

AccessibleEventSink SetAccessibleEventSink(AccessibleEventSink sink)
{
    AccessibleEventSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

bool AccessibleEventsWanted()
{
    return g_sink || QAccessible::isActive();
}

void SendAccessibleEvent(QAccessibleEvent& event)
{
    if (g_sink)
        g_sink(event);
    else
        QAccessible::updateAccessibility(&event);
}

void AccessibleNameChanged(QWidget* control)
{
    if (!AccessibleEventsWanted())
        return;
    QAccessibleEvent event(control, QAccessible::NameChanged);
    SendAccessibleEvent(event);
}

void AccessibleTextChanged(TRichEdit* view)
{
    if (!AccessibleEventsWanted())
        return;
    if (auto* text = dynamic_cast<RichEditAccessible*>(QAccessible::queryAccessibleInterface(view)))
        text->NotifyChanges();
}
