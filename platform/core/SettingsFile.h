#pragma once

#include "platform/core/SettingsStore.h"

#include <functional>
#include <optional>
#include <string>

// The file that keeps the per-user settings store, and the one way it is
// changed: re-read under the writers' lock, change, replace atomically.
// Re-reading before every change keeps what another copy of the program saved
// meanwhile; the lock keeps two copies from replacing the file at once.
class SettingsFile final {
public:
    // $XDG_CONFIG_HOME/ranqor/settings.ini. XDG_CONFIG_HOME counts only when it
    // is an absolute path, otherwise ~/.config; the home is $HOME when that is
    // absolute, else the user's entry in the password database. Read from the
    // environment on each call. Empty when there is no home at all.
    static std::string DefaultPath();

    explicit SettingsFile(std::string path = DefaultPath())
        : m_path(std::move(path))
    {
    }

    const std::string& Path() const { return m_path; }

    // The store as the file holds it; a missing file is an empty store. Nothing
    // when the file exists but cannot be taken in (unreadable, not a regular
    // file, or beyond the store's bounds); `refusal` then says why.
    std::optional<SettingsStore> Load(SettingsRefusal* refusal = nullptr) const;

    // Creates the file's folder when missing, takes the lock, re-reads the file,
    // applies change and replaces the file with the result (temporary file in
    // the same folder, flushed to disk, renamed over). Returns the new store, or
    // nothing when any step fails; the file then keeps its old contents. The
    // temporary file a killed save left behind is removed first, whatever
    // this save comes to. A file
    // that cannot be taken in is left as it is, and so is one whose change
    // would take it beyond the bounds: nothing is written that Load refuses.
    std::optional<SettingsStore> Update(const std::function<void(SettingsStore&)>& change) const;

private:
    std::string m_path;
};
