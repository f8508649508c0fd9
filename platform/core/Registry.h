#pragma once

#include "platform/core/SettingsFile.h"
#include "platform/core/SettingsStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Root keys. Only the current user's root has a store here; opening a key
// under any other root fails as a refused key would.
using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;

// Access to the per-user settings store: one open key at a time, typed values
// read and written by name. Names and strings are program text (UTF-8); key
// and value names compare ignoring letter case.
//
// The store is read when a key is opened. Writes are kept until the key is
// closed and then saved together: the file is re-read under the writers'
// lock, the writes applied in their order, and the file replaced once, so a
// save interrupted at any point leaves either all old or all new values.
// Creating a missing key is saved at once, as the open's result tells.
class TRegistry final {
public:
    TRegistry() = default;
    // Saves what is left unsaved; a failure here has no one to tell, so an
    // owner that cares closes the key itself first.
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return m_rootKey; }
    // Changing the root closes the open key.
    void SetRootKey(HKEY root);

    // "\a\b" starts at the root, "a\b" at the open key (at the root when none
    // is open); a trailing "\" is allowed. With canCreate the key and any
    // missing keys above it are created. False, and nothing thrown, when the
    // key is missing or cannot be created; the open key then stays as it was.
    bool OpenKey(const std::string& key, bool canCreate);
    // Saves the writes made since the last close and closes the open key.
    // Throws "Failed to set data for '%s'" with the first unsaved value's
    // name when they cannot be saved; they are dropped then.
    void CloseKey();
    // The open key's path from the root, as the store spells it.
    std::string CurrentPath() const;
    // Why the store could not be taken in when a key was last opened; None
    // when it was read, or is missing. A refused store opens no key and is
    // never replaced.
    SettingsRefusal StoreRefusal() const { return m_refusal; }
    // Whether the store read when a key was last opened could take `values`
    // in `key` (created when missing) all at once and stay within its bounds,
    // each replacing any value of its name, whatever data of their sizes they
    // hold (SettingsStore::HasRoomFor). When it could not, the store is
    // refused as one beyond its bounds is: StoreRefusal says NoRoom, and the
    // open key is closed with its unsaved writes dropped.
    bool HasRoomFor(const std::string& key, const std::vector<SettingsValue>& values);

    // A missing value, or one without data, is empty text; other types than
    // REG_SZ and REG_EXPAND_SZ throw "Invalid data type for '%s'".
    std::string ReadString(const std::string& name) const;
    // A missing value or more than 4 bytes throws "Failed to get data for
    // '%s'"; other types than REG_DWORD throw "Invalid data type for '%s'".
    std::int32_t ReadInteger(const std::string& name) const;
    // A Boolean is an integer: 0 is false, anything else true.
    bool ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }
    // Both replace any value of that name, whatever its type; the file is
    // written when the key is closed. They throw "Failed to set data for
    // '%s'" when no key is open.
    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, std::int32_t value);
    void WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

private:
    // A write kept until the key is closed.
    struct PendingWrite {
        SettingsPath key;
        std::string name;
        std::uint32_t type = REG_NONE;
        std::string data;
    };

    std::optional<SettingsPath> resolve(const std::string& key) const;
    void writeValue(const std::string& name, std::uint32_t type, std::string data);
    // Lays the unsaved writes over a store just read, so reads see them.
    void applyPending(SettingsStore& store) const;

    HKEY m_rootKey = HKEY_CURRENT_USER;
    // Where the store lives is taken from the environment when the object is made.
    SettingsFile m_file;
    // What this object last read or wrote of the store.
    SettingsStore m_store;
    std::optional<SettingsPath> m_currentKey;
    std::vector<PendingWrite> m_pending;
    SettingsRefusal m_refusal = SettingsRefusal::None;
};
