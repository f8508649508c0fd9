/*
 * Tests of the accessibility interface of TRichEdit. The fixture fills a read-only view with two
 * lines, one red italic word among them, and fetches the view's accessible interface and its text
 * interface. The tests then query text, offsets, selection, screen geometry and attributes through
 * that interface. Exposed offsets count a line break as one \n and count UTF-16 units, while the
 * document counts CR LF as two positions and a non-BMP character as one. Several tests check this
 * mapping in both directions. The last test makes record the accessible event sink through Listen,
 * and TearDown restores the previous sink.
 */
#include "platform/core/Colors.h"
#include "platform/core/Unicode.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/RichEdit.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Keeps what an assistive technology would be told.
struct Told {
    // A field that a given event kind does not carry keeps its default here: InvalidEvent, -1, or
    // an empty text.
    QAccessible::Event type = QAccessible::InvalidEvent;
    int position = -1; // caret, or where the text changed
    int selectionStart = -1;
    int selectionEnd = -1;
    QString removed;
    QString inserted;
};
// record is a plain function, so it collects into this global. Listen and the tests clear it.
std::vector<Told> g_told;

// Copies the type of every event. For the caret, selection and text-update kinds it also copies
// their positions and texts.
void record(QAccessibleEvent& e)
{
    QAccessibleEvent* event = &e;
    Told t;
    t.type = event->type();
    // The downcast relies on Qt's event type matching the event's class.
    if (event->type() == QAccessible::TextCaretMoved)
        t.position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
    if (event->type() == QAccessible::TextSelectionChanged) {
        const auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
        t.position = e->cursorPosition();
        t.selectionStart = e->selectionStart();
        t.selectionEnd = e->selectionEnd();
    }
    if (event->type() == QAccessible::TextUpdated) {
        const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        t.position = e->changePosition();
        t.removed = e->textRemoved();
        t.inserted = e->textInserted();
    }
    g_told.push_back(t);
}

// A read-only view holding two lines, one red italic word on the second,
// and a Cyrillic letter.
class RichEditAccessibleTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Accessibility is installed before the interface is queried at the end of SetUp.
        InstallAccessibility();
        view.SetReadOnly(true);
        view.resize(300, 120);
        view.show();
        RichEditDocument& doc = view.Document();
        // The document becomes "Line one\r\nLine А red". The exposed text counts one unit fewer
        // from the second line on: document 10 is exposed 9.
        doc.Lines().Add("Line one");
        doc.SetSelText("Line \u0410 ");
        // The colour 0x0000FF is expected to show as red, rgb(255,0,0), in
        // AttributesGiveTheColourAndStyleOfTheRun.
        doc.SelAttributes().SetColor(0x0000FF);
        doc.SelAttributes().SetStyle(TFontStyles {TFontStyle::fsItalic});
        doc.SetSelText("red");
        // Pending updates are delivered before the interface is looked at.
        QCoreApplication::processEvents();
        iface = QAccessible::queryAccessibleInterface(&view);
        ASSERT_NE(iface, nullptr);
        text = iface->textInterface();
        ASSERT_NE(text, nullptr);
    }

    void TearDown() override
    {
        // The sink is restored only if Listen replaced it.
        if (m_listening)
            SetAccessibleEventSink(m_previousSink);
    }

    // From here on, what assistive technologies are told is recorded.
    void Listen()
    {
        g_told.clear();
        // The previous sink is kept so that TearDown can put it back.
        m_previousSink = SetAccessibleEventSink(&record);
        m_listening = true;
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(&view, &release);
        // Queued accessibility notifications are delivered before the test inspects g_told.
        QCoreApplication::processEvents();
    }

    TRichEdit view;
    QAccessibleInterface* iface = nullptr;
    QAccessibleTextInterface* text = nullptr;

private:
    AccessibleEventSink m_previousSink;
    bool m_listening = false;
};

// The text is 19 units: 8 for "Line one", 1 for \n and 10 for the second line.
const QString kText = QStringLiteral("Line one\nLine \u0410 red");

TEST_F(RichEditAccessibleTest, IsReadOnlyMultiLineTextExposingItsWholeText)
{
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_FALSE(iface->state().editable);
    EXPECT_TRUE(iface->state().multiLine);
    EXPECT_TRUE(iface->state().focusable);
    EXPECT_EQ(text->characterCount(), kText.size());
    EXPECT_EQ(text->text(0, -1), kText) << "a line break is one \\n";
    EXPECT_EQ(text->text(9, 13), QStringLiteral("Line"));

    view.SetReadOnly(false);
    EXPECT_TRUE(iface->state().editable);
    EXPECT_FALSE(iface->state().readOnly);
}

TEST_F(RichEditAccessibleTest, LinesAndWordsAreFoundAtAnOffset)
{
    int start = -1;
    int end = -1;
    // Offset 12 falls in the second line, which spans 9 to 19, the text's end.
    EXPECT_EQ(text->textAtOffset(12, QAccessible::LineBoundary, &start, &end), QStringLiteral("Line \u0410 red"));
    EXPECT_EQ(start, 9);
    EXPECT_EQ(end, kText.size());
    // The first line is returned with its \n.
    EXPECT_EQ(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end), QStringLiteral("Line one\n"));
    // Offset 17 falls in "red", which spans 16 to 18.
    EXPECT_EQ(text->textAtOffset(17, QAccessible::WordBoundary, &start, &end), QStringLiteral("red"));
}

// Offsets count the text as exposed; the document counts CR LF as two.
TEST_F(RichEditAccessibleTest, CaretAndSelectionMapAcrossLineBreaks)
{
    view.Document().SetSelection(10, 14); // "Line" of the second line
    int start = -1;
    int end = -1;
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 9);
    EXPECT_EQ(end, 13);
    EXPECT_EQ(text->cursorPosition(), 13);

    // Exposed 5..12 maps to document 5..13, because 12 lies after the break and gains the LF's
    // extra position.
    text->setSelection(0, 5, 12);
    EXPECT_EQ(view.Document().SelStart(), 5);
    EXPECT_EQ(view.Document().SelEnd(), 13);
    EXPECT_EQ(ToUtf8(view.Document().SelText()), "one\r\nLin");

    // Exposed 8 is the \n, which maps to document 8, the CR. A caret set there clears the
    // selection.
    text->setCursorPosition(8); // the line break itself
    EXPECT_EQ(view.Document().SelStart(), 8);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(text->cursorPosition(), 8);
    text->setCursorPosition(9);
    EXPECT_EQ(view.Document().SelStart(), 10) << "after the break: the start of the next line";
    EXPECT_EQ(text->cursorPosition(), 9);
}

// Qt counts UTF-16 units: a character outside the Basic Multilingual Plane
// is one position of the document and two units here.
TEST_F(RichEditAccessibleTest, CharactersOutsideTheBmpAreTwoUnits)
{
    RichEditDocument& doc = view.Document();
    doc.Clear();
    // The document is 😀 a CR LF b 🏁 c, positions 0 to 6. The exposed text is 😀(0-1) a(2) \n(3)
    // b(4) 🏁(5-6) c(7), and its end is 8.
    doc.Lines().Add("\U0001F600a");
    doc.SetSelText("b\U0001F3C1c");
    EXPECT_EQ(text->text(0, -1), QStringLiteral("\U0001F600a\nb\U0001F3C1c"));
    doc.SetSelection(1, 2); // "a"
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 3);
    text->setSelection(0, 5, 8); // "🏁c"
    EXPECT_EQ(ToUtf8(doc.SelText()), "\U0001F3C1c");
    text->setCursorPosition(8);
    EXPECT_EQ(doc.SelStart(), doc.Length());
}

TEST_F(RichEditAccessibleTest, EachCharacterHasItsPlaceOnScreen)
{
    const QRect first = text->characterRect(0);
    const QRect second = text->characterRect(1);
    const QRect nextLine = text->characterRect(9);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(second.left(), first.right() + 1) << "side by side";
    EXPECT_GT(nextLine.top(), first.top());
    EXPECT_EQ(nextLine.left(), first.left());
    for (int offset : {0, 1, 9, 15})
        EXPECT_EQ(text->offsetAtPoint(text->characterRect(offset).center()), offset) << offset;
    // A point above and left of the viewport is expected to map to no offset.
    EXPECT_EQ(text->offsetAtPoint(view.viewport()->mapToGlobal(QPoint(-5, -5))), -1);
}

TEST_F(RichEditAccessibleTest, AttributesGiveTheColourAndStyleOfTheRun)
{
    int start = -1;
    int end = -1;
    // The red run covers exposed offsets 16 to 19. The plain run before it spans 0 to 16, across
    // the line break.
    const QString red = text->attributes(17, &start, &end);
    EXPECT_EQ(start, 16);
    EXPECT_EQ(end, 19);
    EXPECT_TRUE(red.contains(QStringLiteral("color:rgb(255,0,0);"))) << red.toStdString();
    EXPECT_TRUE(red.contains(QStringLiteral("font-style:italic;"))) << red.toStdString();
    EXPECT_TRUE(red.contains(QStringLiteral("background-color:rgb(255,255,255);"))) << red.toStdString();

    const QString plain = text->attributes(2, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 16);
    EXPECT_TRUE(plain.contains(QStringLiteral("font-style:normal;"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("color:rgb(0,0,0);"))) << plain.toStdString();
}

TEST_F(RichEditAccessibleTest, AssistiveTechnologiesAreToldOfCaretSelectionAndText)
{
    // Told of what changed since they were last told: start from a told state.
    Listen();
    view.setFocus();
    view.Document().SetSelection(0, 0);
    QCoreApplication::processEvents();
    g_told.clear();

    // Down from the start of the text moves the caret to exposed 9, the start of the second line.
    Key(Qt::Key_Down);
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_EQ(g_told[0].type, QAccessible::TextCaretMoved);
    EXPECT_EQ(g_told[0].position, 9);

    // Shift+Right is reported as a selection of 9..10 with the caret at 10, not as a separate
    // caret move.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(g_told.size(), 2u);
    EXPECT_EQ(g_told[1].type, QAccessible::TextSelectionChanged);
    EXPECT_EQ(g_told[1].selectionStart, 9);
    EXPECT_EQ(g_told[1].selectionEnd, 10);
    EXPECT_EQ(g_told[1].position, 10);

    // A new file: the view cleared and written again in one go.
    g_told.clear();
    // The old text and the new one share "Line one\nLine ", which is 14 units. The expected first
    // update therefore starts at 14 and swaps only "А red" for "two".
    view.Clear();
    view.Document().Lines().Add("Line one");
    view.Document().SetSelText("Line two");
    QCoreApplication::processEvents();
    ASSERT_FALSE(g_told.empty());
    EXPECT_EQ(g_told[0].type, QAccessible::TextUpdated);
    EXPECT_EQ(g_told[0].position, 14) << "only what changed";
    EXPECT_EQ(g_told[0].removed, QStringLiteral("\u0410 red"));
    EXPECT_EQ(g_told[0].inserted, QStringLiteral("two"));
}

} // namespace
