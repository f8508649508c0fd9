/*
 * Drives a DropOpener attached to the main window by sending synthetic drag-enter and drop events
 * to the window handle, as the platform would. Qt then routes each event to the widget under the
 * pointer. A single local results file or folder, offered with a copy or link action, is accepted
 * and opened. The opening is posted, so it only happens once posted events are run. Other drags
 * are refused both on entering and on dropping, and leave the shown file as it was.
 */
#include "features/open/DropOpener.h"

#include "window/AppFixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWindow>
#include <memory>

namespace {

// A file manager's drag: a text/uri-list of URLs, CR LF after each.
std::unique_ptr<QMimeData> UriList(const std::vector<QUrl>& urls)
{
    QByteArray list;
    for (const QUrl& url : urls)
        list += url.toEncoded() + "\r\n";
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), list);
    return data;
}

QUrl Local(const std::string& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

// A drag over the results view, delivered to the window as the platform
// delivers it: Qt finds the control under the pointer and hands the drag to
// the nearest one that takes drops.
class DropOpenerTest : public AppFixture {
protected:
    void StartWithDrops()
    {
        // Made before Start, so the first listing already holds a file to show.
        folder.MakeFile("first.csv", "1,1000,x,First Runner\r\n");
        Start();
        new DropOpener(*Form1);
    }

    // The centre of the results view, in the form's coordinates, because the events go to the
    // form's window and not to the view.
    static QPoint OverTheView() { return Form1->QelRichEdit1->mapTo(Form1, Form1->QelRichEdit1->rect().center()); }

    // Enters with the drag; true when the window takes it, with the action it chose.
    static bool Enter(const QMimeData& data, Qt::DropActions actions, Qt::DropAction* chosen = nullptr)
    {
        // Sent to the window handle rather than the view, so Qt's own hit-testing decides which
        // control takes the drag.
        QDragEnterEvent enter(OverTheView(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form1->windowHandle(), &enter);
        if (chosen)
            *chosen = enter.dropAction();
        return enter.isAccepted();
    }

    static bool Drop(const QMimeData& data, Qt::DropActions actions)
    {
        QDropEvent drop(QPointF(OverTheView()), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form1->windowHandle(), &drop);
        return drop.isAccepted();
    }

    // What a file manager offers: copy, move and link together, leaving the choice to the target.
    static constexpr Qt::DropActions kFileManager = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
};

TEST_F(DropOpenerTest, ADroppedFileIsOpenedAsTheCommandLineOpensIt)
{
    const std::string path = folder.MakeFile("my races/season 1.csv", "1,1000,x,Season Runner\r\n");
    StartWithDrops();
    const auto data = UriList({Local(path)});

    Qt::DropAction chosen = Qt::IgnoreAction;
    ASSERT_TRUE(Enter(*data, kFileManager, &chosen));
    // Of the three offered actions, copy is the one expected to be chosen.
    EXPECT_EQ(chosen, Qt::CopyAction) << "a move would tell the file manager to delete its copy";
    ASSERT_TRUE(Drop(*data, kFileManager));
    // The drop event returns before the file is read, so the label only changes once
    // sendPostedEvents runs the posted opening.
    EXPECT_EQ(Label(), "") << "the drop is answered before the file is opened";

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Label(), "season 1.csv");
    EXPECT_NE(ViewText().find("Season Runner"), std::string::npos);
    // Opening also moves the file list to the dropped file's folder, here one whose name has a
    // space in it.
    EXPECT_EQ(Form1->QelFileListBox1->Directory(), folder.Path("my races"));
    EXPECT_TRUE(reports.empty());
}

TEST_F(DropOpenerTest, ADroppedFolderShowsItsFirstFile)
{
    folder.MakeFile("races/b.csv", "1,1000,x,Bee Runner\r\n");
    folder.MakeFile("races/a.csv", "1,1000,x,Ay Runner\r\n");
    StartWithDrops();
    const auto data = UriList({Local(folder.Path("races"))});

    // A folder offered with only the link action is still accepted, unlike the OnlyAMoveOffered
    // case, where move is the only action.
    ASSERT_TRUE(Enter(*data, Qt::LinkAction));
    ASSERT_TRUE(Drop(*data, Qt::LinkAction));
    QCoreApplication::sendPostedEvents();
    // a.csv is shown although it was made after b.csv, so the first file here is the first by
    // name.
    EXPECT_EQ(Label(), "a.csv");
    EXPECT_NE(ViewText().find("Ay Runner"), std::string::npos);
}

struct Refused {
    const char* name;
    std::function<std::unique_ptr<QMimeData>(const TempFolder&)> data;
    // Most refused drags offer copy and move; OnlyAMoveOffered overrides this with move alone.
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
};

class DropRefused : public DropOpenerTest, public testing::WithParamInterface<Refused> { };

// The pointer shows the refusal while dragging, and a drop that comes all
// the same opens nothing.
TEST_P(DropRefused, IsRefusedAndOpensNothing)
{
    StartWithDrops();
    // Something is shown beforehand, so the label check below proves the refused drop replaced
    // nothing.
    Form1->QelFileListBox1->SetFileName(folder.Path("first.csv"));
    const auto data = GetParam().data(folder);

    EXPECT_FALSE(Enter(*data, GetParam().actions));
    EXPECT_FALSE(Drop(*data, GetParam().actions));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Label(), "first.csv");
    // gtest evaluates the streamed message only when the check fails, so reports.front() is
    // reached only when reports is not empty.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

INSTANTIATE_TEST_SUITE_P(Drags, DropRefused,
    testing::Values(Refused {"PlainText",
                        [](const TempFolder& f) {
                            auto data = std::make_unique<QMimeData>();
                            // Plain text holding a path, with no uri-list, is refused.
                            data->setText(QString::fromStdString(f.MakeFile("r.csv")));
                            return data;
                        }},
        Refused {"TwoFiles",
            [](const TempFolder& f) {
                // Two files in one drag are refused, though each alone would be accepted.
                return UriList({Local(f.MakeFile("a.csv")), Local(f.MakeFile("b.csv"))});
            }},
        Refused {"RemoteFile", [](const TempFolder&) { return UriList({QUrl("https://example.org/r.csv")}); }},
        Refused {"NotAResultsFile", [](const TempFolder& f) { return UriList({Local(f.MakeFile("notes.txt"))}); }},
        Refused {"MissingFile", [](const TempFolder& f) { return UriList({Local(f.Path("gone.csv"))}); }},
        Refused {"OnlyAMoveOffered", [](const TempFolder& f) { return UriList({Local(f.MakeFile("r.csv"))}); },
            Qt::MoveAction}),
    [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

} // namespace
