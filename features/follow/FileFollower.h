#pragma once

#include "platform/core/FolderWatch.h"
#include "platform/core/WriteSettle.h"
#include "window/ViewPlace.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <optional>
#include <string>

class QAction;
class TForm1;

// Follows the shown results file and its folder on disk; the window by
// itself reads a file only when the user chooses it.
// - The shown file, written in place, truncated or replaced by a rename, is
//   read again through WritelnResults once its writes have settled. The view
//   keeps the user's place: the first visible line and the selection, or the
//   last line for a view scrolled to its end.
// - Files that appear in or vanish from the folder appear in and vanish from
//   the file list; the selected file stays selected and nothing is read. The
//   shown file vanishing leaves the view and the label as they are.
//   Subfolders that appear, vanish or are renamed do so in the folder list,
//   which keeps its highlight and scroll position.
// - Reading in the background never opens a box: an error goes to the
//   status bar in one line, the view keeps what was read before it, and the
//   next change reads again.
// - F5, or "Reload" in the results view's context menu, reads the folder (its
//   files and subfolders) and the shown file again at once, reporting errors as a user's choice does.
// - "Follow changes" in that menu turns following off and on; the choice is
//   saved with the window's settings, as the value "Follow".
// Watching costs nothing while nothing changes: the kernel's notifications
// wake it, and timers run only between a change and its reading.
//
// Owned by the form it follows; attach it once the form has been created.
class FileFollower final : public QObject {
    Q_OBJECT
public:
    explicit FileFollower(TForm1& form);

    bool Following() const { return m_following; }
    void SetFollowing(bool following);
    // The folder and the shown file read again now.
    void Reload();
    // The shown file read again now, keeping the user's place, as a change
    // on disk reads it; for a change of how it is read or shown. Errors are
    // reported as for a user's choice.
    void RereadShown();

    QAction* ReloadAction() const { return m_reload; }
    QAction* FollowAction() const { return m_follow; }
    // For tests that stand in for a file system without notifications.
    FolderWatch& Watch() { return m_watch; }

    // Writes settle: the file is read once it has been quiet this long after
    // a write, or after its writer closed or replaced it ...
    static constexpr int kQuietAfterWriteMs = WriteSettle::kQuietAfterWriteMs;
    static constexpr int kQuietAfterCloseMs = WriteSettle::kQuietAfterCloseMs;
    // ... but no later than this after the first change, so a file written
    // without a pause is still shown as it grows ...
    static constexpr int kLongestWaitMs = WriteSettle::kLongestWaitMs;
    // ... and no sooner than this after the last read, so a file rewritten
    // many times a second leaves the window to its user in between.
    static constexpr int kReadGapMs = 100;

    // The value under the window's settings key.
    static constexpr const char* FollowValue = "Follow";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // After each look at the disk once changes settled; `read` tells
    // whether the shown file was read again.
    void Looked(bool read);

private:
    // Where the user is in the view.
    using Place = ViewPlace;

    void start();
    void showFile(const std::string& fileName);
    void changed(const FolderWatch::Change& change);
    void look();
    void watch();
    void refreshList();
    bool followFile(bool written);
    void rewrite(const std::optional<FileStamp>& stamp);
    Place place() const;
    Place placeToKeep();
    void restorePlace(const Place& place);
    void reportInStatusBar(const std::string& message);
    void clearStatusReport();

    TForm1& m_form;
    FolderWatch m_watch;
    QAction* m_reload = nullptr;
    QAction* m_follow = nullptr;
    bool m_following = true;
    bool m_started = false;

    // The file the view shows (empty for none), and its stamp when it was
    // last read; a stamp taken within the file system's clock step of a
    // write does not prove the next one unchanged.
    std::string m_shown;
    std::optional<FileStamp> m_read;
    bool m_readSettled = false;

    // Changes waiting for their writes to settle.
    bool m_pendingEntries = false;
    bool m_pendingFile = false;
    bool m_pendingFolders = false;
    WriteSettle m_settle;
    QElapsedTimer m_sinceRead;

    // The place the user chose, and the place the last read left. While the
    // user does not move, every read aims at the chosen place again, so a
    // read of a half-written, shorter file does not lose it.
    std::optional<Place> m_wanted;
    std::optional<Place> m_applied;
    bool m_userMoved = false;

    // The error shown in the status bar, and the text it replaced.
    std::string m_statusShown;
    std::string m_statusBefore;
};
