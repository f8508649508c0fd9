// Something shown in the results view's place: laid out as the view, the
// view's menu and keys kept, a file chosen bringing the view back; and the
// status bar's text owned by whoever wrote it.

#include "widgets/Keystroke.h"
#include "window/AppFixture.h"

#include <QAction>
#include <QLabel>
#include <utility>

namespace {

class MainWindowInPlaceTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        folder.MakeFile("a.csv", "1,60000,A,Ann\r\n");
        folder.MakeFile("b.csv", "1,60000,B,Bob\r\n");
        Start();
        ChooseFile("a.csv");
        ASSERT_TRUE(WaitFor([] { return Label() == "a.csv"; }));
    }
};

} // namespace

TEST_F(MainWindowInPlaceTest, AWidgetTakesTheViewsPlaceUntilAFileIsChosen)
{
    const std::string fileText = ViewText();
    int showFile = 0;
    std::string lastShown = "none";
    AttachHandler(Form1->OnShowFile, Form1, [&](const std::string& name) {
        ++showFile;
        lastShown = name;
    });
    int changes = 0;
    QObject::connect(Form1, &TForm1::InPlaceChanged, Form1, [&] { ++changes; });
    // A command of the view's with a key that works in the whole window.
    auto* command = new QAction(Form1);
    command->setShortcut(QKeySequence(Qt::Key_F9));
    command->setShortcutContext(Qt::WindowShortcut);
    int commands = 0;
    QObject::connect(command, &QAction::triggered, Form1, [&] { ++commands; });
    Form1->QelRichEdit1->addAction(command);

    auto* label = new QLabel(QStringLiteral("in place"));
    InPlaceView view;
    view.widget = label;
    view.path = "/somewhere/standings";
    Form1->ShowInPlace(std::move(view));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Form1->ShownView(), label);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(Form1->QelRichEdit1->isVisible());
    EXPECT_EQ(label->geometry(), Form1->QelRichEdit1->geometry());
    EXPECT_EQ(Form1->ShownInstead(), "/somewhere/standings");
    // The features learn that no file is shown, and the list has no choice.
    EXPECT_EQ(showFile, 1);
    EXPECT_EQ(lastShown, "");
    EXPECT_EQ(Form1->QelFileListBox1->ItemIndex(), -1);
    EXPECT_EQ(&Form1->ExportedView(), Form1->QelRichEdit1);

    // Laid out as the view is, as the window and a pane below change it.
    Form1->resize(Form1->width() + 60, Form1->height() + 40);
    QApplication::processEvents();
    EXPECT_EQ(label->geometry(), Form1->QelRichEdit1->geometry());
    Form1->SetViewBottomInset(50);
    EXPECT_EQ(label->geometry(), Form1->QelRichEdit1->geometry());
    Form1->SetViewBottomInset(0);

    // The view's keys still work while it is hidden.
    Input::Keystroke(Form1, Qt::Key_F9);
    QApplication::processEvents();
    EXPECT_EQ(commands, 1);

    // Choosing the file shown before brings the view back as it was.
    ChooseFile("a.csv");
    ASSERT_TRUE(WaitFor([&] { return Form1->ShownView() == Form1->QelRichEdit1; }));
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(Form1->QelRichEdit1->isVisible());
    EXPECT_EQ(ViewText(), fileText);
    EXPECT_EQ(Form1->ShownInstead(), "");
    EXPECT_TRUE(reports.empty());
    delete label;
}

TEST_F(MainWindowInPlaceTest, StatusTextComesBackOnlyWhileItIsTheOwnersOwn)
{
    QObject first, second;
    Form1->StatusBar1->SetSimpleText("before");
    Form1->SetStatus(&first, "one");
    Form1->SetStatus(&first, "one again");
    EXPECT_TRUE(Form1->ShowsStatusOf(&first));
    EXPECT_FALSE(Form1->ShowsStatusOf(&second));
    Form1->ClearStatus(&first);
    EXPECT_EQ(Hint(), "before");

    // Someone else wrote the bar since: their text stays.
    Form1->SetStatus(&first, "one");
    Form1->StatusBar1->SetSimpleText("a hint");
    EXPECT_FALSE(Form1->ShowsStatusOf(&first));
    Form1->ClearStatus(&first);
    EXPECT_EQ(Hint(), "a hint");

    // Another owner's clear leaves this owner's text.
    Form1->SetStatus(&first, "one");
    Form1->ClearStatus(&second);
    EXPECT_EQ(Hint(), "one");
}
