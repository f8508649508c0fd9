// Arbitrary bytes as the per-user settings file, read the way the window's
// start reads it and saved the way its close saves it. Findings: a crash; a
// timeout (keys of any depth or number must cost no more than their text); a
// saved text that is refused, does not read back as itself or grows faster
// than the text read; values written at a close that do not read back; a
// refused store that a close changed.

#include "fuzz/support/Require.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Registry.h"
#include "platform/core/SettingsStore.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string rootFolder;
std::string storePath;

void removeFolder()
{
    for (const char* suffix : {"", ".lock", ".tmp"})
        unlink((storePath + suffix).c_str());
    rmdir((rootFolder + "/ranqor").c_str());
    rmdir(rootFolder.c_str());
}

const char* const settingsKey = "\\Software\\Brevanta\\Ranqor\\";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // tmpfs when there is one: the file is rewritten for every input.
    const std::string unique(6, 'X'); // mkdtemp's placeholder
    std::string folder = "/dev/shm/ranqor-fuzz-" + unique;
    std::string fallback = "/tmp/ranqor-fuzz-" + unique;
    const char* root = mkdtemp(folder.data());
    if (!root)
        root = mkdtemp(fallback.data());
    if (!root)
        std::abort();
    rootFolder = root;
    std::atexit(removeFolder);
    setenv("HOME", root, 1);
    setenv("XDG_CONFIG_HOME", root, 1);
    const std::string ranqor = std::string(root) + "/ranqor";
    mkdir(ranqor.c_str(), 0700);
    storePath = ranqor + "/settings.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const auto store = SettingsStore::Parse(bytes);
    if (store) {
        // What the program accepts it can save, and what it saves it accepts.
        const std::string saved = store->Serialize();
        const auto again = SettingsStore::Parse(saved);
        require(again && again->Serialize() == saved);
        // Every byte read is written as at most an escape of four; keys add
        // their brackets and a blank line.
        const std::size_t header = SettingsStore().Serialize().size();
        require(saved.size() <= header + 8 * size + 8);
    }

    FILE* file = std::fopen(storePath.c_str(), "wb");
    require(file != nullptr);
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // The start: the key's five values, and a key path taken from the input's
    // first line, which may be anything.
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        const std::string firstLine(bytes.substr(0, bytes.find('\n')));
        registry.OpenKey("\\" + firstLine, false);
        if (registry.OpenKey(settingsKey, false)) {
            for (const char* name : {"File", "Dir", "Color", "Width", "Height"}) {
                try {
                    registry.ReadString(name);
                } catch (const Exception&) {
                }
                try {
                    registry.ReadInteger(name);
                } catch (const Exception&) {
                }
            }
        }
        registry.CloseKey();
    }

    // The close: five values saved together, then read back by a new start.
    const std::string text(bytes.substr(0, 64));
    const auto number = static_cast<std::int32_t>(size * 2654435761u);
    const auto negated = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(number));
    bool stored = false;
    {
        TRegistry registry;
        if (registry.OpenKey(settingsKey, true)) {
            registry.WriteString("File", text);
            registry.WriteString("Dir", "/");
            registry.WriteInteger("Color", number);
            registry.WriteInteger("Width", 806);
            registry.WriteInteger("Height", negated);
            try {
                registry.CloseKey();
                stored = true;
            } catch (const ERegistryException&) {
            }
        }
    }
    if (!store) {
        // A store that is refused is left as it is.
        require(!stored);
        FILE* kept = std::fopen(storePath.c_str(), "rb");
        require(kept != nullptr);
        std::string now(size + 1, '\0');
        now.resize(std::fread(now.data(), 1, now.size(), kept));
        std::fclose(kept);
        require(now == bytes);
    } else {
        TRegistry registry;
        require(registry.OpenKey(settingsKey, false));
        // A string's text ends at its first zero byte.
        require(registry.ReadString("File") == text.substr(0, text.find('\0')));
        require(registry.ReadInteger("Color") == number && registry.ReadInteger("Height") == negated);
    }
    return 0;
}
