#include "window/Main.h"

#include "controls/QelDirectoryListBox.h"
#include "controls/QelDriveComboBox.h"
#include "controls/QelFileListBox.h"
#include "controls/QelLabel.h"
#include "controls/QelRichEdit.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Registry.h"
#include "platform/widgets/DrawText.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/StatusBar.h"
#include "results/ResultsDisplay.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

TForm1* Form1 = nullptr;

namespace {

// The colour is a 32-bit value stepped as a whole, wrapping like the
// platform's integer arithmetic rather than overflowing.
TColor stepColor(TColor color, int delta)
{
    return static_cast<TColor>(static_cast<std::uint32_t>(color) + static_cast<std::uint32_t>(delta));
}

// The smallest stored size worth restoring, in layout pixels: at 400 the
// selectors and lists (369 pixels of the client area) fit beside an edge of
// the view, and at 200 the lists still show seven rows of 16 pixels. Below
// it a window is of no use until it is resized by hand.
constexpr int usableWidth = 400;
constexpr int usableHeight = 200;

// Says in the status bar that the settings file was refused. The window's
// first activation puts the focused control's hint there, so the text is
// put back once after it, for the user to see.
class StatusNotice final : public QObject {
public:
    StatusNotice(TForm1& form, std::string text)
        : QObject(&form)
        , m_form(form)
        , m_text(std::move(text))
    {
        m_form.StatusBar1->SetSimpleText(m_text);
        m_form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            m_form.removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_form.StatusBar1->SetSimpleText(m_text);
                deleteLater();
            });
        }
        return false;
    }

private:
    TForm1& m_form;
    std::string m_text;
};

// The window's own values as large as they can be, and room for what the
// features save beside them (a choice each). A path is at most PATH_MAX bytes
// with its zero, and a control character takes four in the store's text
// ("\x01"), more than any other.
const std::vector<SettingsValue>& ownValuesAtTheirLargest()
{
    static const std::vector<SettingsValue> values = [] {
        constexpr int featureValues = 16;
        constexpr std::size_t featureValueSize = 256;
        const std::string longestPath = std::string(PATH_MAX - 1, '\x01') + '\0';
        const std::string largestInteger(4, '\xFF');
        std::vector<SettingsValue> all {{"File", REG_SZ, longestPath}, {"Dir", REG_SZ, longestPath},
            {"Color", REG_DWORD, largestInteger}, {"Width", REG_DWORD, largestInteger},
            {"Height", REG_DWORD, largestInteger}};
        for (int i = 0; i < featureValues; ++i)
            all.push_back({"Feature " + std::to_string(i), REG_SZ, std::string(featureValueSize - 1, '\x01') + '\0'});
        return all;
    }();
    return values;
}

// Opens the window's key when the store holds it and leaves room for the
// program's own values at their largest, so a close never fails on a bound.
// A store without that room is refused as one beyond its bounds is.
bool openOwnKey(TRegistry& registry)
{
    registry.SetRootKey(HKEY_CURRENT_USER);
    const bool opened = registry.OpenKey(TForm1::SettingsKey, false);
    return registry.HasRoomFor(TForm1::SettingsKey, ownValuesAtTheirLargest()) && opened;
}

} // namespace

bool ChooseFileOfShownFolder(TForm1& form, const std::string& file)
{
    TQelFileListBox& files = *form.QelFileListBox1;
    const std::string path = FileSystem::Normalize(file, files.Directory());
    if (FileSystem::ParentOf(path) != files.Directory())
        return false;
    const QString name = QFile::decodeName(QByteArray::fromStdString(FileSystem::NameOf(path)));
    const auto items = files.Items();
    for (int i = 0; i < items.Count(); ++i) {
        if (items.Text(i).compare(name, Qt::CaseInsensitive) == 0) {
            if (i == files.ItemIndex())
                return false;
            files.SetItemIndex(i);
            form.QelFileListBox1Change(&files);
            return true;
        }
    }
    return false;
}

TForm1::TForm1()
{
    setObjectName(QStringLiteral("Form1"));
    SetLeft(199);
    SetTop(193);
    SetWidth(806);
    SetHeight(320);
    SetCaption("Race results (Brevanta. Quessel software developer)");
    SetColor(clBtnFace);
    TFont font;
    font.Name = "MS Sans Serif";
    font.Height = -11;
    font.Color = clWindowText;
    SetFont(font);
    SetPosition(TPosition::poScreenCenter);

    const TAnchors leftTop {TAnchorKind::akLeft, TAnchorKind::akTop};
    const TAnchors leftTopBottom {TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akBottom};

    QelLabel1 = new TQelLabel(this);
    QelLabel1->setObjectName(QStringLiteral("QelLabel1"));
    QelLabel1->SetAutoSize(false);
    Place(QelLabel1, 376, 8, 417, 13, {TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight});
    QelLabel1->SetCaption("Choise file results...");

    QelDriveComboBox1 = new TQelDriveComboBox(this);
    QelDriveComboBox1->setObjectName(QStringLiteral("QelDriveComboBox1"));
    Place(QelDriveComboBox1, 4, 4, 145, 22, leftTop, 0);
    QelDriveComboBox1->OnEnter = [this](TObject* s) { QelDriveComboBox1Enter(s); };

    QelDirectoryListBox1 = new TQelDirectoryListBox(this);
    QelDirectoryListBox1->setObjectName(QStringLiteral("QelDirectoryListBox1"));
    Place(QelDirectoryListBox1, 4, 28, 145, 237, leftTopBottom, 1);
    QelDirectoryListBox1->SetItemHeight(16);
    QelDirectoryListBox1->OnChange = [this](TObject* s) { QelDirectoryListBox1Change(s); };
    QelDirectoryListBox1->OnEnter = [this](TObject* s) { QelDirectoryListBox1Enter(s); };

    QelFileListBox1 = new TQelFileListBox(this);
    QelFileListBox1->setObjectName(QStringLiteral("QelFileListBox1"));
    Place(QelFileListBox1, 152, 28, 217, 237, leftTopBottom, 2);
    QelFileListBox1->SetMask("*.csv");
    QelFileListBox1->SetShowGlyphs(true);
    QelFileListBox1->SetItemHeight(16);
    QelFileListBox1->OnChange = [this](TObject* s) { QelFileListBox1Change(s); };
    QelFileListBox1->OnEnter = [this](TObject* s) { QelFileListBox1Enter(s); };

    FilterComboBox1 = new TFilterComboBox(this);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    Place(FilterComboBox1, 152, 4, 217, 21, leftTop, 3);
    FilterComboBox1->SetFilter("File race results BRV (*.csv)|*.csv");
    FilterComboBox1->OnEnter = [this](TObject* s) { FilterComboBox1Enter(s); };

    QelRichEdit1 = new TQelRichEdit(this);
    QelRichEdit1->setObjectName(QStringLiteral("QelRichEdit1"));
    Place(QelRichEdit1, 373, 28, 421, 237,
        {TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight, TAnchorKind::akBottom}, 4);
    QelRichEdit1->SetReadOnly(true);
    QelRichEdit1->SetCaretVisible(true);
    QelRichEdit1->SetInsertMode(true);
    QelRichEdit1->OnEnter = [this](TObject* s) { QelRichEdit1Enter(s); };
    QelRichEdit1->OnMouseDown
        = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { QelRichEdit1MouseDown(s, b, sh, x, y); };
    QelRichEdit1->OnMouseWheelDown = [this](TObject* s, TShiftState sh, TPoint p, bool& handled) {
        QelRichEdit1MouseWheelDown(s, sh, p, handled);
    };
    QelRichEdit1->OnMouseWheelUp
        = [this](TObject* s, TShiftState sh, TPoint p, bool& handled) { QelRichEdit1MouseWheelUp(s, sh, p, handled); };

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    AlignBottom(StatusBar1, 19);
    StatusBar1->SetSimplePanel(true);
    StatusBar1->SetSimpleText("qww");

    // Links, once every control exists.
    QelDriveComboBox1->SetDirList(QelDirectoryListBox1);
    QelDirectoryListBox1->SetFileList(QelFileListBox1);
    FilterComboBox1->SetFileList(QelFileListBox1);

    // Choosing a file while something is shown in the view's place brings
    // the view back, even the file chosen before (the list has no choice
    // then, so its own change may not come).
    connect(QelFileListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_inPlace.widget && !QelFileListBox1->selectedItems().isEmpty())
                Guarded([this] { QelFileListBox1Change(QelFileListBox1); });
        });
    });

    SetActiveControl(QelFileListBox1);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
}

TForm1::~TForm1()
{
    // What attached itself to the window after it was built (the features)
    // watches its controls and this form: the children go newest first, while
    // the form and its controls are still whole, not in QWidget's teardown,
    // when this form is no TForm1 any more.
    std::vector<QPointer<QObject>> owned;
    for (QObject* child : children())
        owned.emplace_back(child);
    for (auto child = owned.rbegin(); child != owned.rend(); ++child)
        delete child->data(); // none when an earlier one took it along
}

void TForm1::QelFileListBox1Change(TObject*)
{
    const std::string fileName = QelFileListBox1->FileName();
    ShowInPlace({});
    SetShownInstead({});
    if (OnShowFile)
        OnShowFile(fileName);
    std::string name;
    if (!fileName.empty()) {
        // The full path less the folder and the one separator after it; a
        // root folder already ends with its separator.
        const std::string& folder = QelFileListBox1->Directory();
        const std::size_t skip = folder.size() + (!folder.empty() && folder.back() == '/' ? 0 : 1);
        name = skip < fileName.size() ? fileName.substr(skip) : fileName;
    }
    QelLabel1->SetCaption(QFile::decodeName(QByteArray::fromStdString(name)));
    // A mark below a letter (Devanagari's vowel signs, Thai's, Arabic dots,
    // Hebrew points) may reach below the label's line: the label takes what
    // it needs of the room above the view, so the name is drawn whole.
    const int placed = Scaled(13);
    const int room = Scaled(28) - Scaled(8) - placed - 1;
    const int ink = TextInkBottom(QelLabel1->font(), QelLabel1->Caption(), QelLabel1);
    SetBottomInset(QelLabel1, -std::clamp(ink - placed, 0, room));
    if (!fileName.empty())
        WritelnResults(fileName);
    else
        QelRichEdit1->Clear();
}

void TForm1::SetShownInstead(const std::string& path)
{
    if (path == m_shownInstead)
        return;
    m_shownInstead = path;
    emit ShownInsteadChanged();
}

void TForm1::ShowInPlace(InPlaceView view)
{
    QWidget* before = m_inPlace.widget;
    QWidget* focus = QApplication::focusWidget();
    const auto inside
        = [focus](QWidget* widget) { return widget && focus && (focus == widget || widget->isAncestorOf(focus)); };
    const bool hadFocus = inside(QelRichEdit1) || inside(before);
    const bool entering = !before && view.widget;
    m_inPlace = std::move(view);
    QWidget* widget = m_inPlace.widget;
    if (before && before != widget)
        before->hide();
    if (entering) {
        // The view no longer shows a file: the features learn it as they
        // learn of a cleared view, and the list loses its choice, so that
        // choosing any file brings files back.
        if (OnShowFile)
            OnShowFile(std::string());
        QelFileListBox1->SetItemIndex(-1);
    }
    if (widget) {
        if (widget->parentWidget() != this)
            widget->setParent(this);
        // The view's commands keep their keys while it is hidden: a hidden
        // widget's actions take no shortcuts.
        for (QAction* action : QelRichEdit1->actions()) {
            if (!widget->actions().contains(action))
                widget->addAction(action);
        }
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this, &TForm1::showContextMenu, Qt::UniqueConnection);
        placeInPlace();
        widget->show();
        widget->raise();
        QelRichEdit1->hide();
        QWidget::setTabOrder(QelFileListBox1, widget);
        if (hadFocus || entering)
            widget->setFocus(Qt::OtherFocusReason);
        SetShownInstead(m_inPlace.path);
    } else if (before) {
        QelRichEdit1->show();
        if (hadFocus)
            QelRichEdit1->setFocus(Qt::OtherFocusReason);
        SetShownInstead({});
    }
    if (before || widget)
        emit InPlaceChanged();
}

QWidget* TForm1::ShownView() const
{
    return m_inPlace.widget ? m_inPlace.widget : static_cast<QWidget*>(QelRichEdit1);
}

TRichEdit& TForm1::ExportedView() const
{
    TRichEdit* view = m_inPlace.widget && m_inPlace.exported ? m_inPlace.exported() : nullptr;
    return view ? *view : *QelRichEdit1;
}

void TForm1::SetViewBottomInset(int height)
{
    SetBottomInset(QelRichEdit1, height);
    placeInPlace();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    placeInPlace();
}

void TForm1::placeInPlace()
{
    // The view is laid out while hidden too: what stands in for it takes its place.
    if (m_inPlace.widget)
        m_inPlace.widget->setGeometry(QelRichEdit1->geometry());
}

void TForm1::showContextMenu(const QPoint& pos)
{
    auto* widget = qobject_cast<QWidget*>(sender());
    if (!widget)
        return;
    // The view's own menu entries: the commands stay where the user knows them.
    QMenu menu(this);
    for (QAction* action : QelRichEdit1->actions())
        menu.addAction(action);
    if (!menu.isEmpty())
        menu.exec(widget->mapToGlobal(pos));
}

void TForm1::SetStatus(const QObject* owner, const std::string& text)
{
    if (!ShowsStatusOf(owner)) {
        // What the bar said before this owner's text; another owner's text
        // that is still shown stays the one to come back to.
        if (!(m_statusOwner && StatusBar1->SimpleText() == m_statusOwned))
            m_statusBefore = StatusBar1->SimpleText();
    }
    m_statusOwner = owner;
    m_statusOwned = text;
    StatusBar1->SetSimpleText(text);
}

void TForm1::ClearStatus(const QObject* owner)
{
    if (ShowsStatusOf(owner))
        StatusBar1->SetSimpleText(m_statusBefore);
    if (m_statusOwner == owner)
        m_statusOwner = nullptr;
}

bool TForm1::ShowsStatusOf(const QObject* owner) const
{
    return owner && m_statusOwner == owner && StatusBar1->SimpleText() == m_statusOwned;
}

void TForm1::WritelnResults(const std::string& FileName)
{
    ShownEncoding.reset();
    ::WritelnResults(QelRichEdit1->Document(), FileName, ShownResultsOptions, &ShownEncoding);
}

void TForm1::WritelnNik(std::u32string_view Nik)
{
    ::WritelnNik(QelRichEdit1->Document(), Nik);
}

void TForm1::QelDirectoryListBox1Change(TObject*)
{
    QelFileListBox1->Update();
    if (QelFileListBox1->Items().Count() > 0) {
        QelFileListBox1->SetItemIndex(0);
        QelFileListBox1Change(QelFileListBox1);
    }
}

void TForm1::QelRichEdit1MouseWheelDown(TObject*, TShiftState, TPoint, bool&)
{
    QelRichEdit1->SetColor(stepColor(QelRichEdit1->Color(), -1));
}

void TForm1::QelRichEdit1MouseWheelUp(TObject*, TShiftState, TPoint, bool&)
{
    QelRichEdit1->SetColor(stepColor(QelRichEdit1->Color(), +1));
}

void TForm1::QelRichEdit1MouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    if (Button == TMouseButton::mbMiddle)
        QelRichEdit1->SetColor(clWhite);
}

void TForm1::QelDriveComboBox1Enter(TObject*)
{
    StatusBar1->SetSimpleText("Choose a drive");
}

void TForm1::QelDirectoryListBox1Enter(TObject*)
{
    StatusBar1->SetSimpleText("Choose a folder");
}

void TForm1::QelFileListBox1Enter(TObject*)
{
    StatusBar1->SetSimpleText("Choose a file");
}

void TForm1::FilterComboBox1Enter(TObject*)
{
    StatusBar1->SetSimpleText("Choose a file type");
}

void TForm1::QelRichEdit1Enter(TObject*)
{
    StatusBar1->SetSimpleText("By rotation mouse's Scroll Wheel - choose color. Press down Scroll Wheel - reset color");
}

void TForm1::FormCreate(TObject*)
{
    TRegistry registry;
    if (openOwnKey(registry)) {
        const std::string file = registry.ReadString("File");
        if (FileExists(file)) {
            try {
                QelFileListBox1->SetFileName(file);
            } catch (...) {
                // Its folder's first file, shown on the way, may have failed:
                // a broken file sorting first must not hide the saved one.
                try {
                    ChooseFileOfShownFolder(*this, file);
                } catch (...) {
                }
            }
        } else {
            const std::string dir = registry.ReadString("Dir");
            try {
                QelFileListBox1->SetFileName(dir);
            } catch (...) {
            }
        }
        try {
            QelRichEdit1->SetColor(registry.ReadInteger("Color"));
        } catch (...) {
        }
        try {
            // A size too small to use restores the designed one, each on its own.
            const int width = registry.ReadInteger("Width");
            SetWidth(width >= Scaled(usableWidth) ? width : Width());
            const int height = registry.ReadInteger("Height");
            SetHeight(height >= Scaled(usableHeight) ? height : Height());
        } catch (...) {
        }
    } else if (registry.StoreRefusal() != SettingsRefusal::None) {
        // The file is kept as it is and nothing is saved over it: said once.
        m_settingsRefused = true;
        new StatusNotice(*this,
            "Settings not restored or saved: settings.ini " + RefusalText(registry.StoreRefusal())
                + "; the file is left as it is");
    }
    registry.CloseKey();
}

void ReadSavedSettings(const std::function<void(TRegistry& Registry)>& read)
{
    try {
        TRegistry registry;
        if (openOwnKey(registry))
            read(registry);
        registry.CloseKey();
    } catch (...) {
    }
}

void TForm1::FormClose(TObject*, TCloseAction&)
{
    if (m_settingsRefused)
        return;
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (registry.OpenKey(SettingsKey, true)) {
        registry.WriteString("File", QelFileListBox1->FileName());
        registry.WriteString("Dir", QelFileListBox1->Directory());
        registry.WriteInteger("Color", QelRichEdit1->Color());
        registry.WriteInteger("Width", Width());
        registry.WriteInteger("Height", Height());
        if (OnSaveSettings)
            OnSaveSettings(registry);
    }
    registry.CloseKey();
}
