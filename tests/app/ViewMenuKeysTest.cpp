#include "app/Extensions.h"
#include "controls/QelRichEdit.h"
#include "widgets/Keystroke.h"
#include "window/AppFixture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <functional>

namespace {

class ViewMenuKeysTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        folder.MakeFile("r.csv", "1,60000,RDG,Ann Lee\r\n");
        Start();
        AttachExtensions(*Form1);
        ASSERT_TRUE(Input::Activate(Form1));
        ChooseFile("r.csv");
        Form1->QelRichEdit1->setFocus();
        QApplication::processEvents();
    }

    // Opens the view's menu as the menu key does (the offscreen platform
    // turns no key into a menu request), and runs
    // `inMenu` on each popup as it comes up (the view's menu, then any
    // submenu it opens); each returns whether another popup is to come.
    static void WithMenu(const std::function<bool(QMenu&)>& inMenu)
    {
        std::function<void()> next = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            if (inMenu(*menu)) {
                QTimer::singleShot(0, next);
                return;
            }
            // A key that chose nothing leaves the menu up: closed, so the test fails rather than waits.
            QTimer::singleShot(100, [] {
                while (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
            });
        };
        QTimer::singleShot(0, next);
        QWidget* viewport = Form1->QelRichEdit1->viewport();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
        QApplication::processEvents();
    }

    // The letter after the "&" of each entry, upper case; a space for an
    // entry without one.
    static QString AccessKeys(const QMenu& menu)
    {
        QString keys;
        for (const QAction* action : menu.actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            const QString text = action->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            keys += amp >= 0 && amp + 1 < text.size() ? text[amp + 1].toUpper() : QLatin1Char(' ');
        }
        return keys;
    }

    static void Type(QMenu& menu, char letter)
    {
        Input::Keystroke(&menu, Qt::Key_A + (letter - 'a'), Qt::NoModifier, QString(QLatin1Char(letter)));
    }
};

// Every entry of the view's menu and of its Encoding submenu has an
// underlined letter of its own, and typing it while the menu is up chooses
// the entry. Standings options and Show chart come up only while standings
// are shown.
TEST_F(ViewMenuKeysTest, EveryEntryHasADistinctAccessKeyThatChoosesIt)
{
    QString keys, encodingKeys;
    WithMenu([&](QMenu& menu) {
        keys = AccessKeys(menu);
        Input::Keystroke(&menu, Qt::Key_Escape);
        return false;
    });
    // Copy, Select All, Find, Export, Print, Reload, Follow changes, Encoding, Show gaps, Season standings.
    EXPECT_EQ(keys.toStdString(), "CAFEPRLNGS");

    // G: Show gaps, turned on.
    WithMenu([&](QMenu& menu) {
        Type(menu, 'g');
        return false;
    });
    EXPECT_TRUE(Form1->ShownResultsOptions.gaps);

    // N opens Encoding; its own keys are distinct too, and 2 chooses Windows-1252.
    int popups = 0;
    WithMenu([&](QMenu& menu) {
        if (++popups == 1) {
            Type(menu, 'n');
            return true;
        }
        encodingKeys = AccessKeys(menu);
        Input::Keystroke(&menu, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
        return false;
    });
    EXPECT_EQ(popups, 2);
    EXPECT_FALSE(encodingKeys.contains(QLatin1Char(' '))) << encodingKeys.toStdString();
    for (const QChar key : encodingKeys)
        EXPECT_EQ(encodingKeys.count(key), 1) << encodingKeys.toStdString();
    EXPECT_EQ(Form1->ShownResultsOptions.encoding, EncodingChoice::Windows1252);
    EXPECT_TRUE(reports.empty());
}

} // namespace
