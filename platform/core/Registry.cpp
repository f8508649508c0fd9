/*
 * TRegistry reads and writes values of the per-user SettingsStore that m_file loads and updates.
 * Reads use the in-memory copy m_store. Each write goes into m_store at once and is also queued in
 * m_pending, and CloseKey commits the queue to the file through m_file.Update, throwing
 * ERegistryException when that fails. OpenKey reloads the store and applies the queue again, so
 * values written but not yet committed stay readable. Only HKEY_CURRENT_USER can open keys.
 */
#include "platform/core/Registry.h"

#include "platform/core/Exceptions.h"

namespace {

ERegistryException invalidType(const std::string& name)
{
    return ERegistryException("Invalid data type for '" + name + "'");
}

ERegistryException getFailed(const std::string& name)
{
    return ERegistryException("Failed to get data for '" + name + "'");
}

ERegistryException setFailed(const std::string& name)
{
    return ERegistryException("Failed to set data for '" + name + "'");
}

} // namespace

TRegistry::~TRegistry()
{
    // A destructor must not throw, so a failed commit is dropped here without a report.
    try {
        CloseKey();
    } catch (const ERegistryException&) {
    }
}

void TRegistry::SetRootKey(HKEY root)
{
    // Changing the root commits any queued writes and closes the open key first.
    if (root == m_rootKey)
        return;
    CloseKey();
    m_rootKey = root;
}

std::optional<SettingsPath> TRegistry::resolve(const std::string& key) const
{
    // A leading backslash, or having no open key, resolves from the root; otherwise the path is
    // added under the open key. With "Software\X" open, "Y" gives Software\X\Y, while "\Y" gives
    // just Y.
    const bool fromRoot = key.starts_with('\\') || !m_currentKey;
    auto path = SettingsStore::SplitPath(std::string_view(key).substr(key.starts_with('\\') ? 1 : 0));
    if (!path || fromRoot)
        return path;
    SettingsPath full = *m_currentKey;
    full.insert(full.end(), path->begin(), path->end());
    return full;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    if (m_rootKey != HKEY_CURRENT_USER)
        return false;
    const auto path = resolve(key);
    if (!path)
        return false;
    // A store that cannot be read counts as empty: its keys cannot be opened,
    // and creating one fails in the write below.
    m_store = m_file.Load(&m_refusal).value_or(SettingsStore());
    // The freshly loaded store lacks the queued writes, so they are applied again.
    applyPending(m_store);
    if (auto existing = m_store.FindKey(*path)) {
        m_currentKey = std::move(existing);
        return true;
    }
    if (!canCreate)
        return false;
    // A new key is written to the file at once rather than queued.
    auto updated = m_file.Update([&](SettingsStore& store) { store.CreateKey(*path); });
    if (!updated)
        return false;
    m_store = std::move(*updated);
    applyPending(m_store);
    m_currentKey = m_store.FindKey(*path);
    return m_currentKey.has_value();
}

bool TRegistry::HasRoomFor(const std::string& key, const std::vector<SettingsValue>& values)
{
    // A refusal recorded by Load or by an earlier failed check also refuses here.
    if (m_refusal != SettingsRefusal::None)
        return false;
    if (const auto path = resolve(key); path && m_store.HasRoomFor(*path, values))
        return true;
    // When there is no room, all uncommitted state is dropped, so a later CloseKey writes nothing.
    m_refusal = SettingsRefusal::NoRoom;
    m_currentKey.reset();
    m_pending.clear();
    m_store = SettingsStore();
    return false;
}

void TRegistry::applyPending(SettingsStore& store) const
{
    for (const PendingWrite& write : m_pending)
        store.SetValue(write.key, write.name, write.type, write.data);
}

void TRegistry::CloseKey()
{
    m_currentKey.reset();
    if (m_pending.empty())
        return;
    // The name is copied because the queue is cleared before the error that names it is thrown.
    const std::string firstName = m_pending.front().name;
    auto updated = m_file.Update([this](SettingsStore& store) { applyPending(store); });
    // Clearing before the check means writes that failed to commit are not tried again.
    m_pending.clear();
    if (!updated)
        throw setFailed(firstName);
    m_store = std::move(*updated);
}

std::string TRegistry::CurrentPath() const
{
    return m_currentKey ? SettingsStore::JoinPath(*m_currentKey) : std::string();
}

std::string TRegistry::ReadString(const std::string& name) const
{
    const SettingsValue* value = m_currentKey ? m_store.FindValue(*m_currentKey, name) : nullptr;
    // A missing value or empty data reads as an empty string, while ReadInteger throws in the same
    // case.
    if (!value || value->data.empty())
        return {};
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ)
        throw invalidType(name);
    // Cutting at the first zero byte drops the terminator that WriteString adds.
    return value->data.substr(0, value->data.find('\0'));
}

std::int32_t TRegistry::ReadInteger(const std::string& name) const
{
    const SettingsValue* value = m_currentKey ? m_store.FindValue(*m_currentKey, name) : nullptr;
    // Data longer than 4 bytes is checked before the type, so it gives "Failed to get data"
    // whatever its type.
    if (!value || value->data.size() > 4)
        throw getFailed(name);
    if (value->type != REG_DWORD)
        throw invalidType(name);
    // Fewer than 4 bytes read as the low bytes of the number.
    std::uint32_t number = 0;
    // Bytes are read least significant first: data 01 02 gives 0x0201 = 513.
    for (std::size_t i = value->data.size(); i-- > 0;)
        number = number << 8 | static_cast<unsigned char>(value->data[i]);
    // Values above 0x7FFFFFFF come out negative; four 0xFF bytes give -1.
    return static_cast<std::int32_t>(number);
}

void TRegistry::writeValue(const std::string& name, std::uint32_t type, std::string data)
{
    if (!m_currentKey)
        throw setFailed(name);
    m_store.SetValue(*m_currentKey, name, type, data);
    // The key path is stored with each write so CloseKey can replay it after the key is closed.
    m_pending.push_back(PendingWrite {*m_currentKey, name, type, std::move(data)});
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    // The text and one zero byte, as the platform stores a string.
    writeValue(name, REG_SZ, value + '\0');
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value)
{
    const auto number = static_cast<std::uint32_t>(value);
    std::string data(4, '\0');
    // Bytes are stored least significant first, matching ReadInteger: 513 is stored as 01 02 00
    // 00.
    for (std::size_t i = 0; i < 4; ++i)
        data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    writeValue(name, REG_DWORD, std::move(data));
}
