#include "features/encoding/EncodingMenu.h"

#include "controls/QelRichEdit.h"
#include "platform/widgets/StatusBar.h"
#include "window/Main.h"
#include "window/ShownResults.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr EncodingChoice kChoices[] = {EncodingChoice::Automatic, EncodingChoice::Utf8, EncodingChoice::Utf16,
    EncodingChoice::Utf16LE, EncodingChoice::Utf16BE, EncodingChoice::Windows1251, EncodingChoice::Windows1252,
    EncodingChoice::Iso8859_2, EncodingChoice::Koi8R};

// The first bytes of a regular file; none of anything else (a FIFO put
// in the file's place would block the open) or of a file that can't be read.
std::string fileHead(const std::string& fileName)
{
    std::string head;
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return head;
    struct stat info { };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        head.resize(512);
        ssize_t got = -1;
        do
            got = ::read(fd, head.data(), head.size());
        while (got < 0 && errno == EINTR);
        head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(fd);
    return head;
}

} // namespace

EncodingMenu::EncodingMenu(TForm1& form, std::function<void()> rereadShown)
    : QObject(&form)
    , m_form(form)
    , m_rereadShown(std::move(rereadShown))
{
    m_menu = new QMenu(QStringLiteral("Encoding"), form.QelRichEdit1);
    m_menu->setObjectName(QStringLiteral("EncodingMenu"));
    m_group = new QActionGroup(this);
    for (EncodingChoice choice : kChoices) {
        QAction* action = m_menu->addAction(QString::fromUtf8(ChoiceName(choice)));
        action->setCheckable(true);
        action->setData(static_cast<int>(choice));
        m_group->addAction(action);
        // Triggered, not toggled: choosing the entry already checked reads
        // nothing again.
        connect(action, &QAction::triggered, this, [this, choice] { Choose(choice); });
        if (choice == EncodingChoice::Automatic)
            m_menu->addSeparator();
    }
    m_menuAction = m_menu->menuAction();
    connect(m_menu, &QMenu::aboutToShow, this, &EncodingMenu::refresh);
    OfferForShownResults(form, m_menuAction);
    // The view's menu shows it; the window has no menu to put a submenu in.
    form.removeAction(m_menuAction);

    AttachHandler(form.OnShowFile, this, [this](const std::string& fileName) { showFile(fileName); });
    m_shown = ShownResultsFile(form);
    refresh();
}

QAction* EncodingMenu::ChoiceAction(EncodingChoice choice) const
{
    for (QAction* action : m_group->actions()) {
        if (action->data().toInt() == static_cast<int>(choice))
            return action;
    }
    return nullptr;
}

EncodingChoice EncodingMenu::Choice() const
{
    return m_form.ShownResultsOptions.encoding;
}

void EncodingMenu::Choose(EncodingChoice choice)
{
    if (choice != Choice()) {
        m_form.ShownResultsOptions.encoding = choice;
        m_rereadShown();
    }
    refresh();
}

void EncodingMenu::showFile(const std::string& fileName)
{
    // Another file is read as it decides; the same one, chosen again or
    // read again, keeps the choice.
    if (fileName != m_shown)
        m_form.ShownResultsOptions.encoding = EncodingChoice::Automatic;
    m_shown = fileName;
    if (Choice() == EncodingChoice::Automatic && !fileName.empty()) {
        // Read as it decides, such a file is the code page with a zero
        // between its letters, and its first time fails: the user is told
        // which entry reads it.
        const std::string head = fileHead(fileName);
        bool bigEndian = false;
        if (LooksLikeUnmarkedUtf16(head, bigEndian)) {
            m_form.StatusBar1->SetSimpleText(
                std::string("This file looks like UTF-16 without a byte-order mark: choose Encoding > ")
                + ChoiceName(bigEndian ? EncodingChoice::Utf16BE : EncodingChoice::Utf16LE));
        }
    }
}

void EncodingMenu::refresh()
{
    QString automatic = QString::fromUtf8(ChoiceName(EncodingChoice::Automatic));
    if (Choice() == EncodingChoice::Automatic && m_form.ShownEncoding && !m_shown.empty())
        automatic += QStringLiteral(" (%1)").arg(QString::fromUtf8(EncodingName(*m_form.ShownEncoding)));
    ChoiceAction(EncodingChoice::Automatic)->setText(automatic);
    ChoiceAction(Choice())->setChecked(true);
}
