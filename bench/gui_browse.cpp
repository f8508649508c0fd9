// Opening a folder of 10,000 files (1,000 of them *.csv) in a folder list
// linked to a file list, as the main window does: the folder list moves the
// file list there (first read), the window's folder handler reads it again,
// selects the first entry and the list is painted with it selected.

#include "GuiBenchmarkMain.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/FileListBox.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>

namespace {

std::string makeFolder(const QTemporaryDir& root, const char* name)
{
    const std::string folder = QFile::encodeName(root.path()).toStdString() + "/" + name;
    QDir().mkpath(QString::fromStdString(folder));
    for (int i = 0; i < 10000; ++i) {
        const std::string file = folder + "/r" + std::to_string(i) + (i % 10 == 0 ? ".csv" : ".txt");
        std::ofstream(file) << "1,1000,x,Ann\r\n";
    }
    return folder;
}

void BM_OpenFolderUntilFirstFileShown(benchmark::State& state)
{
    QTemporaryDir root;
    const std::string folders[2] = {makeFolder(root, "a"), makeFolder(root, "b")};
    TFileListBox files;
    files.SetMask("*.csv");
    TDirectoryListBox dirs;
    dirs.SetFileList(&files);
    int shown = 0;
    files.OnChange = [&](TObject*) {
        if (!files.FileName().empty())
            ++shown;
    };
    dirs.OnChange = [&](TObject*) {
        files.Update();
        if (files.Items().Count() > 0) {
            files.SetItemIndex(0);
            files.OnChange(&files);
        }
    };
    files.resize(217, 237);
    files.show();
    dirs.show();
    QApplication::processEvents();

    int next = 0;
    for (auto _ : state) {
        dirs.SetDirectory(folders[next]);
        const QPixmap painted = files.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        next = 1 - next;
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (shown != static_cast<int>(state.iterations()) || files.Items().Count() != 1000)
        state.SkipWithError("the first file was not shown");
}
BENCHMARK(BM_OpenFolderUntilFirstFileShown)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
