/*
 * These tests drive a TQelRichEdit with real Qt key, focus and mouse events, then check its text,
 * selection, insert or overwrite mode and caret. The fixture swaps in an error reporter that
 * collects every report, and any report makes the test fail in TearDown. Tests call showFocused
 * before sending keys. setText resets the document and the selection between table cases.
 * caretOnScreen decides whether the caret is drawn by reading one pixel of a grab of the viewport.
 */
#include "controls/QelRichEdit.h"

#include "platform/core/Unicode.h"
#include "platform/widgets/ErrorReport.h"
#include "widgets/Input.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QStyleHints>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Sends only a KeyPress, with no release, and sendEvent delivers it at once, so the control has
// reacted when this returns. Rows with key 0 show that the text, not the key code, decides the
// typed character.
void sendKey(
    QWidget& widget, int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(&widget, &press);
}

class QelRichEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A steady caret, so what a grab shows does not depend on the blink phase.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        // The replaced reporter is kept so TearDown can restore it.
        m_previousReporter = SetErrorReporter([this](const std::string& text) { m_reports.push_back(text); });
        m_view.resize(300, 150);
        // A white background means a caret column that is not inked does not read as black.
        m_view.SetColor(clWhite);
    }

    void TearDown() override
    {
        SetErrorReporter(m_previousReporter);
        // Any report gathered during the test fails it here.
        EXPECT_TRUE(m_reports.empty());
    }

    void settle()
    {
        // Several passes let events that were posted while earlier events were handled also run.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void showFocused()
    {
        m_view.show();
        // A failing ASSERT here returns only from this helper, and the test goes on.
        ASSERT_TRUE(Input::Activate(&m_view));
        m_view.setFocus(Qt::OtherFocusReason);
        settle();
    }

    void setText(const std::string& text, int selStart, int selEnd)
    {
        // Each table row starts from the same text and selection, whatever the row before left
        // behind.
        m_view.Clear();
        m_view.SetSelText(text);
        // Equal ends give a bare caret: (1,1) in "abc" puts it between a and b.
        m_view.Document().SetSelection(selStart, selEnd);
    }

    // Whether the caret's column is inked in what the view shows now.
    bool caretOnScreen()
    {
        settle();
        // Reads the caret rectangle's left column at its vertical middle.
        const QImage image = m_view.viewport()->grab().toImage();
        const QRect caret = m_view.CaretRect();
        return image.pixelColor(caret.left(), caret.center().y()) == QColor(Qt::black);
    }

    TQelRichEdit m_view;
    std::vector<std::string> m_reports;
    ErrorReporter m_previousReporter;
};

} // namespace

TEST_F(QelRichEditTest, BothFlagsStartTrue)
{
    // A fresh view rather than the fixture's, so SetUp's calls do not affect the defaults.
    const TQelRichEdit view;
    EXPECT_TRUE(view.CaretVisible());
    EXPECT_TRUE(view.InsertMode());
}

TEST_F(QelRichEditTest, OverwriteTyping)
{
    // Each row gives the start state, the key with its text, and then the expected text and caret,
    // with an empty selection.
    struct Case {
        const char* what;
        std::string text;
        int selStart;
        int selEnd;
        bool insertMode;
        bool readOnly;
        int key;
        QString typed;
        std::string expected;
        int caretAfter;
    };
    // Enter and Backspace carry control characters as text; the rows check that these edit instead
    // of being typed.
    const QString enter = QStringLiteral("\r");
    const QString backspace = QStringLiteral("\b");
    // In overwrite mode typing at a bare caret replaces the next character: "abc" at 1 plus x
    // gives "axc" with the caret at 2. At a line's end the break is kept, so "ab\r\ncd" at 2 gives
    // "abx\r\ncd". A selection is replaced in either mode. Enter at 1 in "abc" leaves the caret at
    // 3, after the two-character break. The emoji row expects caret 1, so the document counts that
    // character as one position.
    const Case cases[] = {
        {"replaces the character after the caret", "abc", 1, 1, false, false, Qt::Key_X, "x", "axc", 2},
        {"at a line's end goes before the break", "ab\r\ncd", 2, 2, false, false, Qt::Key_X, "x", "abx\r\ncd", 3},
        {"at the text's end appends", "abc", 3, 3, false, false, Qt::Key_X, "x", "abcx", 4},
        {"a letter outside ASCII counts as printable", "abc", 0, 0, false, false, 0x0430, QString(QChar(0x0430)),
            "\u0430bc", 1},
        {"a character outside the BMP replaces one character", "abc", 0, 0, false, false, 0,
            QStringLiteral("\U0001F600"), "\U0001F600bc", 1},
        {"a selection is replaced as it is", "abcd", 1, 3, false, false, Qt::Key_X, "x", "axd", 2},
        {"Backspace deletes before the caret", "abc", 2, 2, false, false, Qt::Key_Backspace, backspace, "ac", 1},
        {"Enter inserts a line break", "abc", 1, 1, false, false, Qt::Key_Return, enter, "a\r\nbc", 3},
        {"insert mode inserts", "abc", 1, 1, true, false, Qt::Key_X, "x", "axbc", 2},
        {"a selected CR, insert mode", "ab\r\ncd", 2, 3, true, false, Qt::Key_X, "x", "abx\r\ncd", 3},
        {"a selected CR, overwrite mode", "ab\r\ncd", 2, 3, false, false, Qt::Key_X, "x", "abx\r\ncd", 3},
        {"read-only types nothing", "abc", 1, 1, false, true, Qt::Key_X, "x", "abc", 1},
    };
    showFocused();
    // All rows share one view, so each row sets the text, the mode and read-only itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setText(c.text, c.selStart, c.selEnd);
        m_view.SetInsertMode(c.insertMode);
        m_view.SetReadOnly(c.readOnly);
        sendKey(m_view, c.key, {}, c.typed);
        EXPECT_EQ(ToUtf8(m_view.Document().Text()), c.expected);
        EXPECT_EQ(m_view.Document().SelStart(), c.caretAfter);
        EXPECT_EQ(m_view.Document().SelLength(), 0);
    }
}

TEST_F(QelRichEditTest, CancelledCharacterLeavesTheOverwriteSelection)
{
    // Zeroing the character cancels it.
    m_view.OnKeyPress = [](TObject*, char32_t& key) { key = 0; };
    showFocused();
    setText("abc", 1, 1);
    m_view.SetInsertMode(false);
    sendKey(m_view, Qt::Key_X, {}, QStringLiteral("x"));
    EXPECT_EQ(ToUtf8(m_view.Document().Text()), "abc");
    // Overwrite mode selected "b" before the handler cancelled the character, and that selection
    // stays.
    EXPECT_EQ(ToUtf8(m_view.SelText()), "b");
}

TEST_F(QelRichEditTest, InsertKeyTogglesInsertMode)
{
    showFocused();
    std::vector<bool> modes;
    // Records the mode after each Insert press.
    auto press = [&](Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false) {
        sendKey(m_view, Qt::Key_Insert, modifiers, {}, autoRepeat);
        modes.push_back(m_view.InsertMode());
    };
    // Starting from insert mode on, three presses give off, on, off.
    press();
    press();
    press();
    EXPECT_EQ(modes, std::vector<bool>({false, true, false}));

    modes.clear();
    // Modifiers and auto-repeat still toggle: starting from off, the four presses give on, off,
    // on, off.
    press(Qt::ControlModifier);
    press(Qt::ShiftModifier);
    press({}, true);
    press(Qt::AltModifier);
    EXPECT_EQ(modes, std::vector<bool>({true, false, true, false}));

    // Read-only does not matter for the mode, and typing stays without effect.
    m_view.SetReadOnly(true);
    setText("abc", 1, 1);
    // The mode was off after the last run, so this press turns it on even while read-only.
    press();
    EXPECT_TRUE(m_view.InsertMode());
    sendKey(m_view, Qt::Key_X, {}, QStringLiteral("x"));
    EXPECT_EQ(ToUtf8(m_view.Document().Text()), "abc");

    // No other key toggles.
    sendKey(m_view, Qt::Key_Delete);
    // Delete and a typed "i" leave the mode on.
    sendKey(m_view, Qt::Key_I, {}, QStringLiteral("i"));
    EXPECT_TRUE(m_view.InsertMode());
}

TEST_F(QelRichEditTest, KeyDownHandlerDecidesTheKeyThatToggles)
{
    showFocused();
    // A handler that swallows Insert prevents the toggle; one that turns
    // another key into Insert makes it toggle.
    m_view.OnKeyDown = [](TObject*, std::uint16_t& key, TShiftState) {
        // The handler gets a virtual-key code and may rewrite it; the toggle looks at the code the
        // handler leaves.
        if (key == VK_INSERT)
            key = 0;
        else if (key == VK_DELETE)
            key = VK_INSERT;
    };
    sendKey(m_view, Qt::Key_Insert);
    EXPECT_TRUE(m_view.InsertMode());
    sendKey(m_view, Qt::Key_Delete);
    // Delete, rewritten to Insert, turns the mode off.
    EXPECT_FALSE(m_view.InsertMode());
}

TEST_F(QelRichEditTest, InvisibleCaretIsHiddenAfterFocusPaintAndMouseMovement)
{
    // One line of text gives End and Home somewhere to move the caret.
    m_view.Lines().Add("abc");
    m_view.SetCaretVisible(false);
    showFocused();
    EXPECT_FALSE(m_view.CaretShown()) << "after focus gain";
    EXPECT_FALSE(caretOnScreen());

    // The control shows the caret when it moves; the paint that follows hides it.
    sendKey(m_view, Qt::Key_End);
    EXPECT_FALSE(caretOnScreen());
    EXPECT_FALSE(m_view.CaretShown());

    // Hides are not balanced: making the caret visible again brings it back
    // only with the control's next caret handling.
    m_view.SetCaretVisible(true);
    EXPECT_FALSE(caretOnScreen());
    // Moving the caret makes the control show it again.
    sendKey(m_view, Qt::Key_Home);
    EXPECT_TRUE(caretOnScreen());

    // Focus gained: the control shows the caret, the step after it hides it,
    // before any paint has happened.
    m_view.SetCaretVisible(false);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // The focus-in handling runs synchronously with no settle, so no paint takes part in the hide.
    QApplication::sendEvent(&m_view, &focusIn);
    EXPECT_FALSE(m_view.CaretShown());
}

TEST_F(QelRichEditTest, MouseMovementHidesAnInvisibleCaret)
{
    m_view.Lines().Add("abc");
    showFocused();
    EXPECT_TRUE(caretOnScreen());

    // Writing the flag has no effect of its own; the next hit test consults it.
    m_view.SetCaretVisible(false);
    // The caret is still shown right after the flag is written.
    EXPECT_TRUE(m_view.CaretShown());
    const QPointF at(40, 5);
    QMouseEvent move(QEvent::MouseMove, at, m_view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    // The move goes to the viewport, which gets the scroll area's mouse input.
    QApplication::sendEvent(m_view.viewport(), &move);
    EXPECT_FALSE(m_view.CaretShown());
    EXPECT_FALSE(caretOnScreen());
}
