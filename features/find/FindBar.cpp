#include "features/find/FindBar.h"

#include "controls/QelRichEdit.h"
#include "platform/core/Unicode.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/IconTheme.h"
#include "platform/widgets/StatusBar.h"
#include "window/Main.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace {

// Long enough for any name or club; it bounds the cost of one search.
constexpr int kMaxQuery = 256;

// What the status bar says while the field has the focus, as it says for
// each of the window's controls.
constexpr const char* kFieldHint = "Find a name in the results";

QToolButton* makeButton(
    QWidget* parent, const char* iconName, const QString& fallback, const QString& name, const QString& tip)
{
    auto* button = new QToolButton(parent);
    // The theme's symbolic shape in the colour of the button's text, as the
    // desktop draws such buttons. The theme has no full-colour arrow this
    // small: the nearest is a pale picture made for larger buttons, which
    // drawn here looked like a disabled button's. Read as the file list
    // reads its icons: Qt's own theme lookup would ask every image format
    // plugin about the picture.
    const QString icon = QString::fromLatin1(iconName);
    QIcon picture = IconTheme::Symbolic(
        {icon + QStringLiteral("-symbolic")}, button->palette().color(QPalette::Active, QPalette::ButtonText));
    if (picture.isNull())
        picture = IconTheme::FromTheme({icon});
    button->setIcon(picture);
    if (picture.isNull())
        button->setText(fallback);
    button->setAccessibleName(name);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // The keys reach every button's command; the focus stays in the field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

FindBar::FindBar(TForm1& form)
    : QWidget(&form)
    , m_form(form)
    , m_view(*form.QelRichEdit1)
    , m_viewport(form.QelRichEdit1->viewport())
{
    setObjectName(QStringLiteral("FindBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    hide();

    m_findAction = new QAction(QStringLiteral("&Find…"), this);
    m_findAction->setObjectName(QStringLiteral("FindAction"));
    m_findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(m_findAction, &QAction::triggered, this, &FindBar::Open);
    m_nextAction = new QAction(QStringLiteral("Find Next"), this);
    m_nextAction->setObjectName(QStringLiteral("FindNextAction"));
    m_nextAction->setShortcut(QKeySequence(Qt::Key_F3));
    connect(m_nextAction, &QAction::triggered, this, &FindBar::FindNext);
    m_previousAction = new QAction(QStringLiteral("Find Previous"), this);
    m_previousAction->setObjectName(QStringLiteral("FindPreviousAction"));
    m_previousAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(m_previousAction, &QAction::triggered, this, &FindBar::FindPrevious);
    form.addActions({m_findAction, m_nextAction, m_previousAction});
    m_view.addAction(m_findAction);

    // The bar follows the view's text area, wherever the window's layout and
    // the view's scroll bars put it.
    m_view.installEventFilter(this);
    m_viewport->installEventFilter(this);
    // What the window shows in the view's place has its own find; the bar
    // closes when that changes, as it leaves the text it searched.
    connect(&form, &TForm1::InPlaceChanged, this, &FindBar::Close);
}

bool FindBar::inPlace() const
{
    return m_form.InPlace().widget && m_form.InPlace().find;
}

// The bar's controls are made when it first opens: a window that is only
// looked at never pays for them (a line edit and three icons read from the
// theme were 8 % of the work of a start).
void FindBar::build()
{
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("FindField"));
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setMaxLength(kMaxQuery);
    m_field->setAccessibleName(QStringLiteral("Find"));
    // Reached with Ctrl+F: the Tab key keeps going round the window's own controls.
    m_field->setFocusPolicy(Qt::ClickFocus);
    m_field->installEventFilter(this);
    m_previousButton = makeButton(this, "go-up", QStringLiteral("\u25b2"), QStringLiteral("Previous match"),
        QStringLiteral("Previous match (Shift+F3)"));
    m_nextButton = makeButton(
        this, "go-down", QStringLiteral("\u25bc"), QStringLiteral("Next match"), QStringLiteral("Next match (F3)"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    m_closeButton = makeButton(
        this, "window-close", QStringLiteral("\u2715"), QStringLiteral("Close"), QStringLiteral("Close (Escape)"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 2, 2);
    row->setSpacing(2);
    row->addWidget(m_field, 3);
    row->addWidget(m_previousButton);
    row->addWidget(m_nextButton);
    row->addSpacing(6);
    row->addWidget(m_status, 4);
    row->addWidget(m_closeButton);

    connect(m_field, &QLineEdit::textChanged, this, [this] { Guarded([this] { find(Step::FromSelection); }); });
    connect(m_previousButton, &QToolButton::clicked, this, &FindBar::FindPrevious);
    connect(m_nextButton, &QToolButton::clicked, this, &FindBar::FindNext);
    connect(m_closeButton, &QToolButton::clicked, this, &FindBar::Close);
    // The style's clear button is read from a picture whose format Qt
    // guesses by asking every image format plugin.
    m_field->setClearButtonEnabled(true);
    // The style's button has a picture and no name a screen reader could say.
    for (QToolButton* clear : m_field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        clear->setAccessibleName(QStringLiteral("Clear"));
        clear->setToolTip(QStringLiteral("Clear"));
    }
}

QString FindBar::Status() const
{
    return m_status ? m_status->text() : QString();
}

void FindBar::Open()
{
    if (!m_field)
        build();
    if (isHidden()) {
        show();
        raise();
        if (!inPlace())
            m_view.SetBottomInset(sizeHint().height());
        place();
        // The highlights of the last search come back with the bar.
        Guarded([this] { find(Step::FromSelection); });
    }
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FindBar::Close()
{
    if (isHidden())
        return;
    hide();
    m_view.SetBottomInset(0);
    m_view.SetHighlights({});
    if (inPlace()) {
        m_form.InPlace().find({}, 0);
        m_form.ShownView()->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_view.setFocus(Qt::OtherFocusReason);
}

void FindBar::FindNext()
{
    if (isHidden())
        Open();
    Guarded([this] { find(Step::Next); });
}

void FindBar::FindPrevious()
{
    if (isHidden())
        Open();
    Guarded([this] { find(Step::Previous); });
}

const std::vector<TextMatch>& FindBar::matches()
{
    const RichEditDocument& doc = m_view.Document();
    const QString query = m_field->text();
    if (query != m_matchesQuery || doc.ContentRevision() != m_matchesRevision) {
        m_matches = FindIgnoringCase(doc.Text(), FromQString(query));
        m_matchesQuery = query;
        m_matchesRevision = doc.ContentRevision();
    }
    return m_matches;
}

int FindBar::currentMatch()
{
    const RichEditDocument& doc = m_view.Document();
    const TextMatch selection {doc.SelStart(), doc.SelEnd()};
    const std::vector<TextMatch>& all = matches();
    const auto it = std::lower_bound(
        all.begin(), all.end(), selection, [](const TextMatch& a, const TextMatch& b) { return a.start < b.start; });
    return it != all.end() && *it == selection ? static_cast<int>(it - all.begin()) : -1;
}

void FindBar::find(Step step)
{
    if (inPlace()) {
        const int delta = step == Step::Next ? 1 : step == Step::Previous ? -1 : 0;
        const auto [current, count] = m_form.InPlace().find(FromQString(m_field->text()), delta);
        m_status->setText(statusText(current, count, {}));
        return;
    }
    const std::vector<TextMatch>& all = matches();
    if (all.empty()) {
        showMatches(-1, {});
        return;
    }
    const RichEditDocument& doc = m_view.Document();
    const int from = doc.SelStart();
    int index = -1;
    QString note;
    if (step == Step::Previous) {
        const auto it
            = std::lower_bound(all.begin(), all.end(), from, [](const TextMatch& m, int pos) { return m.start < pos; });
        if (it == all.begin()) {
            index = static_cast<int>(all.size()) - 1;
            note = QStringLiteral("wrapped to the end");
        } else {
            index = static_cast<int>(it - all.begin()) - 1;
        }
    } else {
        // Typing keeps a match that still stands at the selection; the next
        // match starts after the one selected.
        const bool after = step == Step::Next && doc.SelLength() > 0;
        const auto it = std::find_if(
            all.begin(), all.end(), [&](const TextMatch& m) { return after ? m.start > from : m.start >= from; });
        if (it == all.end()) {
            index = 0;
            note = QStringLiteral("wrapped to the start");
        } else {
            index = static_cast<int>(it - all.begin());
        }
    }
    const TextMatch& match = all[static_cast<std::size_t>(index)];
    m_view.Select(match.start, match.end);
    showMatches(index, note);
}

void FindBar::showMatches(int current, const QString& note)
{
    const std::vector<TextMatch>& all = matches();
    std::vector<TRichEdit::Highlight> highlights;
    highlights.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool isCurrent = static_cast<int>(i) == current;
        highlights.push_back({all[i].start, all[i].end, isCurrent ? CurrentMatchColor : MatchColor});
    }
    m_view.SetHighlights(std::move(highlights));
    m_status->setText(statusText(current, static_cast<int>(all.size()), note));
}

QString FindBar::statusText(int current, int count, const QString& note) const
{
    QString status;
    if (m_field->text().isEmpty())
        status.clear();
    else if (count == 0)
        status = QStringLiteral("no match");
    else if (current >= 0)
        status = QStringLiteral("%1 of %2").arg(current + 1).arg(count);
    else
        status = count == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(count);
    if (!note.isEmpty())
        status += QStringLiteral(", ") + note;
    return status;
}

void FindBar::place()
{
    if (inPlace()) {
        // Laid over the bottom edge of what is shown in the view's place.
        const QWidget* shown = m_form.ShownView();
        const int height = sizeHint().height();
        setGeometry(shown->x(), shown->y() + shown->height() - height, shown->width(), height);
        return;
    }
    const QRect strip = m_view.BottomInsetRect();
    if (strip.isEmpty())
        return;
    setGeometry(QRect(m_view.mapTo(parentWidget(), strip.topLeft()), strip.size()));
}

bool FindBar::fieldKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers().testFlag(Qt::ShiftModifier))
            FindPrevious();
        else
            FindNext();
        return true;
    case Qt::Key_Escape:
        Close();
        return true;
    default:
        break;
    }
    // With nothing selected in the field, Ctrl+C copies the match the view has selected.
    if (event->matches(QKeySequence::Copy) && !m_field->hasSelectedText() && !inPlace()) {
        m_view.CopyToClipboard();
        return true;
    }
    return false;
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the view and its text area send events while they are
    // taken down too, when the view may no longer be asked anything.
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_field)
            return fieldKey(key);
        if (watched == &m_view && !isHidden() && key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
        return false;
    }
    case QEvent::FocusIn:
        if (watched == m_field)
            m_form.StatusBar1->SetSimpleText(kFieldHint);
        return false;
    case QEvent::Paint:
        if (watched == m_viewport && !isHidden() && m_view.Document().ContentRevision() != m_matchesRevision) {
            // The view shows a new text (another file, the same one read
            // again): its matches are highlighted before it is drawn.
            Guarded([this] { showMatches(currentMatch(), {}); });
        }
        return false;
    case QEvent::Resize:
    case QEvent::Move:
        if (!isHidden() && (watched == &m_view || watched == m_viewport))
            place();
        return false;
    default:
        return false;
    }
}
