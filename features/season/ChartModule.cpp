#include "features/season/ChartModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

struct ModuleState {
    std::optional<QStringList> folders; // as set; the default otherwise
    bool tried = false;
    SeasonChartModule* module = nullptr;
};

ModuleState& state()
{
    static ModuleState instance;
    return instance;
}

} // namespace

QStringList ChartModuleFolders()
{
    if (state().folders)
        return *state().folders;
    const QString beside = QCoreApplication::applicationDirPath();
    return {beside, QDir::cleanPath(beside + QStringLiteral("/" RANQOR_MODULE_FROM_BIN))};
}

void SetChartModuleFolders(const QStringList& folders)
{
    ModuleState& s = state();
    s.folders = folders;
    // Looked for again at the next use; a module once loaded stays mapped, as
    // charts made from it may still be shown.
    s.tried = false;
    s.module = nullptr;
}

SeasonChartModule* ChartModule()
{
    ModuleState& s = state();
    if (s.tried)
        return s.module;
    s.tried = true;
    for (const QString& folder : ChartModuleFolders()) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(kChartModuleName));
        if (folder.isEmpty() || !QFileInfo(path).isFile())
            continue;
        QPluginLoader loader(path);
        // The module is never unloaded: its charts live as long as the window.
        if (auto* module = qobject_cast<SeasonChartModule*>(loader.instance())) {
            s.module = module;
            break;
        }
        qWarning(
            "Ranqor: the chart module %s could not be loaded: %s", qPrintable(path), qPrintable(loader.errorString()));
    }
    return s.module;
}
