#pragma once

#include "controls/QelFileListBox.h"
#include "controls/QelLabel.h"
#include "controls/QelRichEdit.h"
#include "core/RegistryTestHome.h"
#include "platform/core/FileSystem.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Unicode.h"
#include "platform/core/Volumes.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ErrorReport.h"
#include "widgets/TempFolder.h"
#include "window/Main.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// One run of the program per Start(): the main window made as start-up makes
// it, over a store of the test's own (HOME and XDG_CONFIG_HOME point into a
// temporary folder) and from a temporary current folder, with every error
// report recorded instead of shown.
class SettingsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousReporter = SetErrorReporter([this](const std::string& text) { reports.push_back(text); });
        m_previousFolder = FileSystem::CurrentDirectory();
        Application.Initialize();
    }
    void TearDown() override
    {
        End();
        if (chdir(m_previousFolder.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << m_previousFolder;
        Volumes::ForgetCurrentFolders();
        SetErrorReporter(m_previousReporter);
    }

    // Starts the program from `folder` (the test's own current folder when
    // empty), as a new process would: no window yet, no remembered folders.
    TForm1& Start(const std::string& folder = {})
    {
        End();
        const std::string current = folder.empty() ? tmp.MakeDir("cwd") : folder;
        if (chdir(current.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << current;
        Volumes::ForgetCurrentFolders();
        Application.CreateForm(Form1);
        return *Form1;
    }
    // The window's close command; true when the window closed.
    bool Close() { return Form1->close(); }
    void End()
    {
        delete Form1;
        Form1 = nullptr;
    }

    // The store as a text file in its own format, `values` under the window's key.
    void WriteStore(const std::string& values) const { home.WriteStore("[Software\\Brevanta\\Ranqor]\n" + values); }
    static std::string Text(const std::string& name, const std::string& value)
    {
        std::string quoted;
        for (char c : value) {
            if (c == '\\' || c == '"')
                quoted += '\\';
            quoted += c;
        }
        return "\"" + name + "\"=\"" + quoted + "\"\n";
    }
    static std::string Dword(const std::string& name, std::uint32_t value)
    {
        return "\"" + name + "\"=dword:" + std::to_string(value) + "\n";
    }

    // What the store file holds under the window's key.
    const SettingsValue* Stored(const std::string& name)
    {
        m_stored = SettingsStore::Parse(home.ReadStore()).value_or(SettingsStore());
        return m_stored.FindValue({"Software", "Brevanta", "Ranqor"}, name);
    }

    // A results file whose one record names `who`, so the view shows which file it holds.
    std::string MakeResults(const std::string& relative, const std::string& who) const
    {
        return tmp.MakeFile(relative, "1,1000,x," + who + "\r\n");
    }
    static std::string ViewText() { return ToUtf8(Form1->QelRichEdit1->Document().Text()); }
    static bool ViewShows(const std::string& who) { return ViewText().find(who) != std::string::npos; }
    static std::string LabelText() { return Form1->QelLabel1->Caption().toStdString(); }

    RegistryTestHome home;
    TempFolder tmp;
    std::vector<std::string> reports;

private:
    ErrorReporter m_previousReporter;
    std::string m_previousFolder;
    SettingsStore m_stored;
};
