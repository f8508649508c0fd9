/*
 * Gives the main window's drive selector, folder and file lists, file-type selector and results
 * view the names a screen reader announces for them.
 */
#include "window/ControlNames.h"

#include "controls/QelDirectoryListBox.h"
#include "controls/QelDriveComboBox.h"
#include "controls/QelFileListBox.h"
#include "controls/QelRichEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "window/Main.h"

void NameControls(TForm1& form)
{
    form.QelDriveComboBox1->setAccessibleName(QStringLiteral("Drive"));
    form.QelDirectoryListBox1->setAccessibleName(QStringLiteral("Folders"));
    // The file list and the results view both have "Results" in their names; "files" tells the
    // list apart.
    form.QelFileListBox1->setAccessibleName(QStringLiteral("Results files"));
    form.FilterComboBox1->setAccessibleName(QStringLiteral("File type"));
    form.QelRichEdit1->setAccessibleName(QStringLiteral("Results"));
}
