#pragma once

#include "platform/widgets/Events.h"
#include "platform/widgets/Form.h"
#include "results/ResultsDisplay.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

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

// A picture a feature adds to what export and print make of the view (the
// chart of the shown standings): SVG for the HTML page, and the drawing of a
// page of its own for the PDF and the printout.
using ShownPicturePainter = std::function<void(QPainter& painter, const QRectF& area)>;
struct ShownPicture {
    std::string svg; // an <svg> element, UTF-8, without an XML declaration
    ShownPicturePainter paint;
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

signals:
    void ShownInsteadChanged();

private:
    std::string m_shownInstead;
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
