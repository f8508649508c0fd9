#include "features/gaps/ShowGaps.h"

#include "controls/QelRichEdit.h"
#include "platform/core/Registry.h"
#include "window/Main.h"
#include "window/ShownResults.h"

#include <QAction>

ShowGaps::ShowGaps(TForm1& form, std::function<void()> rereadShown)
    : QObject(&form)
    , m_form(form)
    , m_rereadShown(std::move(rereadShown))
{
    // The choice saved at the last close; none, or a value of another type, is off.
    bool shown = false;
    ReadSavedSettings([&shown](TRegistry& registry) { shown = registry.ReadBool(GapsValue); });

    m_action = new QAction(QStringLiteral("Show &gaps"), this);
    m_action->setCheckable(true);
    m_action->setChecked(shown);
    connect(m_action, &QAction::toggled, this, &ShowGaps::SetShown);
    form.QelRichEdit1->addAction(m_action);

    AttachHandler(form.OnSaveSettings, this, [this](TRegistry& registry) { registry.WriteBool(GapsValue, Shown()); });

    // The file restored with the window was read before this was attached.
    form.ShownResultsOptions.gaps = shown;
    const std::string file = ShownResultsFile(form);
    if (shown && !file.empty()) {
        try {
            form.WritelnResults(file);
        } catch (...) {
            // As when the window restored it: the lines read stay, no box.
        }
    }
}

bool ShowGaps::Shown() const
{
    return m_form.ShownResultsOptions.gaps;
}

void ShowGaps::SetShown(bool shown)
{
    m_action->setChecked(shown);
    if (shown == Shown())
        return;
    m_form.ShownResultsOptions.gaps = shown;
    m_rereadShown();
}
