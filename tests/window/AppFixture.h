#pragma once

#include "controls/QelDirectoryListBox.h"
#include "controls/QelFileListBox.h"
#include "controls/QelLabel.h"
#include "controls/QelRichEdit.h"
#include "core/RegistryTestHome.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Unicode.h"
#include "platform/core/Volumes.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/StatusBar.h"
#include "widgets/Input.h"
#include "widgets/TempFolder.h"
#include "window/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// The main window as start-up builds it, in a temporary current folder and
// with a temporary home, so no real settings are read or written. Tests make
// their files first and then Start() the window; every error report is
// recorded instead of shown.
class AppFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousReporter = SetErrorReporter([this](const std::string& text) { reports.push_back(text); });
        m_previousFolder = FileSystem::CurrentDirectory();
        ASSERT_EQ(chdir(folder.Path().c_str()), 0);
        // A volume's current folder starts as the process's current folder.
        Volumes::ForgetCurrentFolders();
    }

    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
        EXPECT_EQ(chdir(m_previousFolder.c_str()), 0);
        Volumes::ForgetCurrentFolders();
        SetErrorReporter(m_previousReporter);
    }

    // Start-up up to the message loop, then the window shown as Run shows it.
    void Start()
    {
        CreateWindow();
        Form1->show();
    }

    static void CreateWindow()
    {
        Application.Initialize();
        Application.SetTitle("Ranqor");
        Application.CreateForm(Form1);
    }

    static std::string Label() { return Form1->QelLabel1->Caption().toStdString(); }
    // The view's text in UTF-8.
    static std::string ViewText() { return ToUtf8(Form1->QelRichEdit1->Document().Text()); }
    static std::string Hint() { return Form1->StatusBar1->SimpleText(); }

    static std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        const auto items = Form1->QelFileListBox1->Items();
        for (int i = 0; i < items.Count(); ++i)
            names.push_back(items[i]);
        return names;
    }

    // Processes events until `done` holds; false after three seconds.
    template <class Done> static bool WaitFor(Done done, int ms = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    // Clicks the file list's entry `name` as the user would.
    static void ChooseFile(const std::string& name)
    {
        TQelFileListBox* list = Form1->QelFileListBox1;
        const auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name << " is not listed";
        list->scrollToItem(found.front());
        Input::Click(list->viewport(), list->visualItemRect(found.front()).center());
    }

    // Double-clicks the folder list's entry that opens `path`.
    static void OpenFolder(const std::string& path)
    {
        TQelDirectoryListBox* list = Form1->QelDirectoryListBox1;
        for (int i = 0; i < list->count(); ++i) {
            if (list->ItemPath(i) == path) {
                list->scrollToItem(list->item(i));
                Input::DoubleClick(list->viewport(), list->visualItemRect(list->item(i)).center());
                return;
            }
        }
        FAIL() << path << " is not in the folder list";
    }

    RegistryTestHome home;
    TempFolder folder;
    std::vector<std::string> reports;

private:
    ErrorReporter m_previousReporter;
    std::string m_previousFolder;
};
