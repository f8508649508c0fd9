/*
 * Checks the global Application and error reporting. CreateForm must store the new form in the
 * caller's pointer before its constructor runs, and must fire OnCreate afterwards. An exception
 * from OnCreate must reach the reporter while Run still shows and centres the main form. Guarded
 * must report exception text, adding a full stop where the rule traced below calls for one and
 * shortening very long text for the message box. The fixture records reports in place of the
 * current reporter and restores it in TearDown.
 */
#include "platform/widgets/Application.h"

#include "platform/core/Exceptions.h"
#include "platform/widgets/ErrorReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct CreatedForm;
CreatedForm* g_form = nullptr;
bool g_failOnCreate = false;

struct CreatedForm final : TForm {
    bool variableSetInConstructor = false;
    bool constructed = false;
    bool createdAfterConstruction = false;
    CreatedForm()
    {
        // True only if CreateForm wrote this object's address into g_form before the constructor
        // body ran.
        variableSetInConstructor = g_form == this;
        OnCreate = [this](TObject*) {
            // constructed is set last in the constructor, so this holds only when OnCreate fires
            // after construction has finished.
            createdAfterConstruction = constructed && g_form == this;
            if (g_failOnCreate)
                throw EInOutError("File not found", 2);
        };
        SetWidth(300);
        SetHeight(200);
        SetPosition(TPosition::poScreenCenter);
        constructed = true;
    }
};

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = SetErrorReporter([this](const std::string& text) { reports.push_back(text); });
    }
    void TearDown() override
    {
        delete g_form;
        g_form = nullptr;
        g_failOnCreate = false;
        SetErrorReporter(m_previous);
    }
    std::vector<std::string> reports;

private:
    ErrorReporter m_previous;
};

} // namespace

TEST_F(ApplicationTest, CreateFormSetsTheVariableBeforeConstructionAndRunsOnCreateAfter)
{
    Application.Initialize();
    Application.SetTitle("Ranqor");
    EXPECT_EQ(QApplication::applicationDisplayName(), "Ranqor");
    Application.CreateForm(g_form);
    ASSERT_NE(g_form, nullptr);
    EXPECT_TRUE(g_form->variableSetInConstructor);
    EXPECT_TRUE(g_form->createdAfterConstruction);
    EXPECT_EQ(Application.MainForm(), g_form);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ApplicationTest, ErrorFromOnCreateIsReportedAndRunStillShowsTheWindow)
{
    g_failOnCreate = true;
    Application.CreateForm(g_form);
    EXPECT_EQ(reports, (std::vector<std::string> {"File not found."}));
    // TearDown deleted any earlier form, so the main form must be this new one even though its
    // OnCreate threw.
    ASSERT_EQ(Application.MainForm(), g_form) << "the previous main form is gone";

    bool shownWhileRunning = false;
    QRect placed;
    // The zero-delay timer fires only once Run's event loop is going, and closing the main form
    // there is what lets Run return.
    QTimer::singleShot(0, g_form, [&] {
        shownWhileRunning = g_form->isVisible();
        placed = QRect(g_form->Left(), g_form->Top(), g_form->Width(), g_form->Height());
        g_form->close();
    });
    Application.Run();
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_FALSE(g_form->isVisible()) << "Run returns once the main form has closed";
    const QRect screen = g_form->screen()->geometry();
    // Centred for the 300-pixel width: on a 1920-wide screen at x 0 that gives (1920 - 300) / 2 =
    // 810, and on a screen narrower than 300 the form sits at the screen's left edge.
    EXPECT_EQ(placed.x(), screen.x() + std::max(0, (screen.width() - 300) / 2));
}

TEST(ErrorReport, FullStopIsAddedWhenTheLastCharacterSortsAfterIt)
{
    std::vector<std::string> reports;
    const ErrorReporter previous = SetErrorReporter([&](const std::string& t) { reports.push_back(t); });
    // A stop follows only when the last character sorts after '.': 'd', '5' and '?' do, so "Why?"
    // becomes "Why?.". ')' and ',' sort before it, "Done." already ends in '.', and the empty text
    // has no last character.
    for (const char* message : {"File not found", "I/O error 5", "Done.", "Why?", "(x)", "a,", ""})
        Guarded([&] { throw Exception(message); });
    Guarded([] { throw std::runtime_error("plain"); });
    EXPECT_EQ(reports,
        (std::vector<std::string> {"File not found.", "I/O error 5.", "Done.", "Why?.", "(x)", "a,", "", "plain."}));
    SetErrorReporter(previous);
}

// A message as long as a line of the view (an invalid time quoted whole) is
// shown with its middle left out; a short one whole, any script included.
TEST(ErrorReport, TheBoxShowsAVeryLongMessageWithoutItsMiddle)
{
    // The cut at the end falls inside the runner, which is then left out whole.
    const std::string head = "'" + std::string(600, '9');
    const std::string end = std::string(447, '8') + "\u00EB' is not a valid integer value."; // 479 units
    // The checks below require the first 400 units of the head, the ellipsis and all 479 of the
    // end, which is 880 units within the 1000 limit.
    const QString shown = ShownReportText(head + std::string(64000, '7') + "\U0001F3C3" + end);
    EXPECT_LE(shown.size(), 1000);
    EXPECT_TRUE(shown.startsWith(QString::fromStdString(head.substr(0, 400))));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026) + QString::fromStdString(end))) << shown.right(500).toStdString();
    EXPECT_TRUE(shown.isValidUtf16());
    EXPECT_EQ(ShownReportText("Cannot save \"Zo\u00EB.html\"."), QStringLiteral("Cannot save \"Zo\u00EB.html\"."));

    // The real box, answered as it opens.
    QString boxText;
    // With no recording reporter installed, Guarded opens a modal box; this timer reads its text
    // and accepts it so that Guarded returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        boxText = box->text();
        box->accept();
    });
    Guarded([&] { throw Exception(head + std::string(64000, '7') + "\U0001F3C3" + end); });
    EXPECT_EQ(boxText, shown);
}
