#include "window/ShownResults.h"

#include "controls/QelFileListBox.h"
#include "controls/QelRichEdit.h"
#include "platform/core/FileSystem.h"
#include "window/Main.h"

#include <QAction>
#include <QFile>
#include <QItemSelectionModel>

std::string ShownResultsFile(TForm1& form)
{
    if (!form.ShownInstead().empty())
        return form.ShownInstead();
    return form.QelFileListBox1->FileName();
}

QString ShownResultsName(TForm1& form)
{
    return QFile::decodeName(QByteArray::fromStdString(FileSystem::NameOf(ShownResultsFile(form))));
}

void OfferForShownResults(TForm1& form, QAction* action)
{
    // A file is shown while the file list has one chosen. Asking the list
    // for its file name could make it read its folder, so its selection is
    // watched: the list changes it quietly, but its selection model tells,
    // except when a new read empties the list.
    TQelFileListBox* files = form.QelFileListBox1;
    auto follow = [action, files, &form] {
        action->setEnabled(!files->selectedItems().isEmpty() || !form.ShownInstead().empty());
    };
    follow();
    QObject::connect(&form, &TForm1::ShownInsteadChanged, action, follow);
    QObject::connect(files->selectionModel(), &QItemSelectionModel::selectionChanged, action, follow);
    QObject::connect(files->model(), &QAbstractItemModel::modelReset, action, follow);
    form.addAction(action);
    form.QelRichEdit1->addAction(action);
}
