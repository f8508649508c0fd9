// Arbitrary bytes as the per-user settings file, read the way the window's
// start reads it. Also checks that what a save would write reads back as itself.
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
    unlink(storePath.c_str());
    rmdir((rootFolder + "/ranqor").c_str());
    rmdir(rootFolder.c_str());
}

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

    const std::string saved = SettingsStore::Parse(bytes).Serialize();
    if (SettingsStore::Parse(saved).Serialize() != saved)
        std::abort();

    FILE* file = std::fopen(storePath.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (registry.OpenKey("\\Software\\Brevanta\\Ranqor\\", false)) {
        for (const char* name : {"File", "Dir"}) {
            try {
                registry.ReadString(name);
            } catch (const Exception&) {
            }
        }
        for (const char* name : {"Color", "Width", "Height"}) {
            try {
                registry.ReadInteger(name);
            } catch (const Exception&) {
            }
        }
    }
    registry.CloseKey();
    return 0;
}
