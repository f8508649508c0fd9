/*
 * Gives each test its own folders inside a QTemporaryDir, with paths to the settings store under
 * them. The constructor saves HOME and XDG_CONFIG_HOME and then points them inside the directory.
 * The destructor puts back each saved value, or unsets a variable that was unset before. The
 * directory itself is removed later, when m_dir is destroyed.
 */
#pragma once

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>

// A temporary home and config folder for one test: HOME and XDG_CONFIG_HOME
// point into it while the object lives and are restored afterwards, so no test
// touches the real settings or sees another test's store.
class RegistryTestHome final {
public:
    RegistryTestHome()
    {
        // Read before the setenv calls below overwrite them; an unset variable is kept as nullopt
        // so that restore unsets it.
        m_oldHome = variable("HOME");
        m_oldConfig = variable("XDG_CONFIG_HOME");
        // Only the home folder is made here; the config folder and its ranqor folder appear when
        // WriteStore first runs.
        mkdir(Home().c_str(), 0700);
        setenv("HOME", Home().c_str(), 1);
        setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
    }
    ~RegistryTestHome()
    {
        restore("HOME", m_oldHome);
        restore("XDG_CONFIG_HOME", m_oldConfig);
    }
    RegistryTestHome(const RegistryTestHome&) = delete;
    RegistryTestHome& operator=(const RegistryTestHome&) = delete;

    std::string Root() const { return m_dir.path().toStdString(); }
    std::string Home() const { return Root() + "/home"; }
    std::string Config() const { return Root() + "/config"; }
    std::string Folder() const { return Config() + "/ranqor"; }
    std::string Store() const { return Folder() + "/settings.ini"; }

    void WriteStore(const std::string& bytes) const
    {
        mkdir(Config().c_str(), 0700);
        mkdir(Folder().c_str(), 0700);
        std::ofstream(Store(), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string ReadStore() const { return ReadFile(Store()); }

    // A missing file gives no characters, so it reads as an empty string.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    static std::optional<std::string> variable(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    // Declared first, so it exists before the constructor body calls Root(); it is destroyed after
    // the destructor body has restored both variables.
    QTemporaryDir m_dir;
    std::optional<std::string> m_oldHome;
    std::optional<std::string> m_oldConfig;
};
