#pragma once

#include "platform/widgets/Events.h"
#include "platform/widgets/Form.h"
#include "results/ResultsDisplay.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

class TQelDriveComboBox;
class TQelDirectoryListBox;
class TQelFileListBox;
class TFilterComboBox;
class TQelLabel;
class TQelRichEdit;
class TStatusBar;
class TRegistry;
class QPainter;
class QRectF;
class TRichEdit;
class QPagedPaintDevice;

// A picture a feature adds to what export and print make of the view (the
// chart of the shown standings): SVG for the HTML page, and the drawing of a
// page of its own for the PDF and the printout.
using ShownPicturePainter = std::function<void(QPainter& painter, const QRectF& area)>;
struct ShownPicture {
    std::string svg; // an <svg> element, UTF-8, without an XML declaration
    ShownPicturePainter paint;
};

// A widget a feature shows in place of the results view (the season's
// table), and what the window's other commands do while it is there.
struct InPlaceView {
    QWidget* widget = nullptr;
    // The path that export and print name what is shown by, as if it were a
    // file (see ShownInstead).
    std::string path;
    // A view holding the text that export and print make their page of;
    // none: they take the results view.
    std::function<TRichEdit*()> exported;
    // What is shown as a whole HTML page (UTF-8) titled `title`, and as
    // pages painted on a printer or PDF (pages `first` to `last`, 0 for all),
    // when it has a form of its own for them; these come before `exported`.
    std::function<std::string(const std::string& title)> html;
    // What is shown and whatever goes with it (the other tables of a season)
    // as one HTML page; none: export offers only `html`.
    std::function<std::string(const std::string& title)> htmlAll;
    std::function<void(QPagedPaintDevice& device, const QString& title, int first, int last)> pages;
    // Find on what is shown: highlights every match of `text` (none when
    // empty) and makes the match `step` away from the current one current
    // (0: the current one while it still matches, else the next). Returns
    // the current match's number from 0 (-1: none) and how many there are.
    // None: find works on the (hidden) results view.
    std::function<std::pair<int, int>(const std::u32string& text, int step)> find;
};

// The main window: browsing controls on the left, the caption label and the
// results view on the right, the status bar along the bottom.
class TForm1 final : public TForm {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    TQelDriveComboBox* QelDriveComboBox1 = nullptr;
    TQelDirectoryListBox* QelDirectoryListBox1 = nullptr;
    TQelFileListBox* QelFileListBox1 = nullptr;
    TFilterComboBox* FilterComboBox1 = nullptr;
    TQelLabel* QelLabel1 = nullptr;
    TQelRichEdit* QelRichEdit1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    void QelFileListBox1Change(TObject* Sender);
    void WritelnResults(const std::string& FileName);
    void WritelnNik(std::u32string_view Nik);
    void QelRichEdit1MouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void QelRichEdit1MouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void QelRichEdit1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCreate(TObject* Sender);
    void QelDirectoryListBox1Enter(TObject* Sender);
    void QelDriveComboBox1Enter(TObject* Sender);
    void FilterComboBox1Enter(TObject* Sender);
    void QelRichEdit1Enter(TObject* Sender);
    void QelFileListBox1Enter(TObject* Sender);
    void QelDirectoryListBox1Change(TObject* Sender);

    // Where the window keeps its settings in the per-user store.
    static constexpr const char* SettingsKey = "\\Software\\Brevanta\\Ranqor\\";

    // Where features beyond the window's own behaviour attach. Each is
    // called at one place; a feature that sets one keeps the one it found
    // and calls it too, so several can attach.
    // QelFileListBox1Change, before it names the file: the file about to be
    // shown, or empty when the view is about to be cleared.
    std::function<void(const std::string& FileName)> OnShowFile;
    // FormClose, after its five values and before the key is closed: what
    // it writes is saved with them, at once.
    std::function<void(TRegistry& Registry)> OnSaveSettings;
    // How WritelnResults reads and shows a file, as those features set it
    // (the encoding chosen for the shown file, ...).
    ResultsOptions ShownResultsOptions;
    // Export and print, as they make their page: a picture to add after the
    // view's text, when a feature has one for what the view shows.
    std::function<std::optional<ShownPicture>()> PictureOfShown;
    // The encoding WritelnResults last read a file in; nothing when that
    // file could not be opened.
    std::optional<TextEncoding> ShownEncoding;

    // A document a feature wrote into the view in place of a chosen file:
    // the path that export and print name it by (as if it were a file), or
    // empty while the view shows the chosen file. Choosing a file empties it.
    const std::string& ShownInstead() const { return m_shownInstead; }
    void SetShownInstead(const std::string& path);

    // Shows `view.widget` in the results view's place, laid out as the view
    // is, with the view's context menu; an empty one brings the results view
    // back as it was. Showing one gives it the focus, takes the file list's choice away and
    // tells the features that the view shows no file (OnShowFile with an
    // empty name); choosing a file in the list brings the results view back.
    void ShowInPlace(InPlaceView view);
    const InPlaceView& InPlace() const { return m_inPlace; }
    // The widget in the view's place, or the view itself.
    QWidget* ShownView() const;
    // What export and print take: the view that InPlace() gives, or the results view.
    TRichEdit& ExportedView() const;
    // Takes `height` pixels off the bottom of the view's place (and of what
    // is shown there) for a pane below it; 0 gives them back.
    void SetViewBottomInset(int height);

    // The status bar's text on behalf of `owner`: the text it replaced comes
    // back with ClearStatus(owner), unless something else wrote the bar since.
    void SetStatus(const QObject* owner, const std::string& text);
    void ClearStatus(const QObject* owner);
    // The bar shows what `owner` last put there.
    bool ShowsStatusOf(const QObject* owner) const;

signals:
    void ShownInsteadChanged();
    // Something else is shown in the view's place, or the view is back.
    void InPlaceChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeInPlace();
    void showContextMenu(const QPoint& pos);

    std::string m_shownInstead;
    InPlaceView m_inPlace;
    const QObject* m_statusOwner = nullptr;
    std::string m_statusOwned;
    std::string m_statusBefore;
    // The store was refused at start (beyond its bounds, or without room for
    // these settings): the close leaves it as it is.
    bool m_settingsRefused = false;
};

extern TForm1* Form1;

// Attaches `handler` to one of the window's hooks (OnShowFile, ...), after
// what is attached already, for as long as `owner` lives.
template <class... Args>
void AttachHandler(
    std::function<void(Args...)>& hook, QObject* owner, std::type_identity_t<std::function<void(Args...)>> handler)
{
    hook = [previous = hook, owner = QPointer<QObject>(owner), handler = std::move(handler)](Args... args) {
        if (previous)
            previous(args...);
        if (owner)
            handler(args...);
    };
}

// Calls `read` with the window's key of the per-user store open, as it was
// saved at the last close. Nothing is called when there is no such key, or
// when the store is refused as FormCreate refuses it; a
// value that is missing or of another type ends the read, and what `read`
// had not set by then keeps its default.
void ReadSavedSettings(const std::function<void(TRegistry& Registry)>& read);

// Moving the lists to a file's folder shows that folder's first file on the
// way, and an error of that file ends the move before the file itself is
// chosen. This chooses it still, when the file list shows its folder and
// lists it, as the folder-change handler chooses a first file: the entry
// selected without a notification, then the file-change handler. True when
// it chose the file; false when the list shows another folder, does not list
// the file, or has it selected already (so any error was the file's own).
bool ChooseFileOfShownFolder(TForm1& form, const std::string& file);
