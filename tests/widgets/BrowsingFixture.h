#pragma once

#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/FileListBox.h"
#include "widgets/Input.h"
#include "widgets/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>

// A folder list linked to a file list over a temporary tree, recording the
// order of their notifications and every error report.
class BrowsingFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousReporter = SetErrorReporter([this](const std::string& text) { reports.push_back(text); });
        fileList = std::make_unique<TFileListBox>();
        fileList->setObjectName("QelFileListBox1");
        dirList = std::make_unique<TDirectoryListBox>();
        dirList->setObjectName("QelDirectoryListBox1");
        fileList->OnChange = [this](TObject* sender) {
            ASSERT_EQ(sender, fileList.get());
            events.push_back("file:" + std::to_string(fileList->ItemIndex()));
        };
        dirList->OnChange = [this](TObject*) { events.push_back("dir:" + dirList->Directory()); };
    }
    void TearDown() override { SetErrorReporter(m_previousReporter); }

    // Links the lists and shows the file list in `folder`, forgetting the
    // notifications of getting there.
    void OpenAt(const std::string& folder)
    {
        dirList->SetFileList(fileList.get());
        dirList->SetDirectory(folder);
        fileList->resize(200, 200);
        fileList->show();
        events.clear();
    }

    void ClickRow(TOwnerDrawListBox& box, int row)
    {
        const QRect rect = box.visualItemRect(box.item(row));
        Input::Click(box.viewport(), rect.center());
    }

    TempFolder tmp;
    std::unique_ptr<TFileListBox> fileList;
    std::unique_ptr<TDirectoryListBox> dirList;
    std::vector<std::string> events;
    std::vector<std::string> reports;

private:
    ErrorReporter m_previousReporter;
};
