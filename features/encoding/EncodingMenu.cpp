#include "features/encoding/EncodingMenu.h"

#include "controls/QelRichEdit.h"
#include "platform/widgets/StatusBar.h"
#include "window/Main.h"
#include "window/ShownResults.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

// The character each entry is chosen by from the keyboard, where one reads
// better than the first free one.
constexpr std::pair<EncodingChoice, char> kAccessKeys[] = {{EncodingChoice::Automatic, 'A'},
    {EncodingChoice::Utf8, '8'}, {EncodingChoice::Utf16, '6'}, {EncodingChoice::Utf16LE, 'L'},
    {EncodingChoice::Utf16BE, 'B'}, {EncodingChoice::Windows1251, '1'},
    {EncodingChoice::Windows1252, '2'}, {EncodingChoice::Iso8859_2, 'I'}, {EncodingChoice::Koi8R, 'K'}};

// The entries' labels with an access key each, all different: the preferred
// one, else the first letter or digit of the name no other entry has.
std::vector<QString> labelsWithAccessKeys()
{
    std::vector<QString> labels;
    QString used;
    for (EncodingChoice choice : kChoices) {
        QString label = QString::fromUtf8(ChoiceName(choice));
        qsizetype at = -1;
        for (const auto& [keyed, key] : kAccessKeys) {
            // A digit ends the name's number ("Windows-125&1"), a letter starts its word.
            if (keyed == choice)
                at = std::isdigit(static_cast<unsigned char>(key)) ? label.lastIndexOf(QLatin1Char(key))
                                                                   : label.indexOf(QLatin1Char(key));
        }
        for (qsizetype i = 0; i < label.size() && (at < 0 || used.contains(label[at], Qt::CaseInsensitive)); ++i) {
            if (label[i].isLetterOrNumber())
                at = i;
        }
        if (at >= 0 && !used.contains(label[at], Qt::CaseInsensitive)) {
            used += label[at];
            label.insert(at, QLatin1Char('&'));
        }
        labels.push_back(label);
    }
    return labels;
}

} // namespace

EncodingMenu::EncodingMenu(TForm1& form, std::function<void()> rereadShown)
    : QObject(&form)
    , m_form(form)
    , m_rereadShown(std::move(rereadShown))
{
    m_menu = new QMenu(QStringLiteral("E&ncoding"), form.QelRichEdit1);
    m_menu->setObjectName(QStringLiteral("EncodingMenu"));
    m_group = new QActionGroup(this);
    const std::vector<QString> labels = labelsWithAccessKeys();
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
        const EncodingChoice choice = kChoices[i];
        QAction* action = m_menu->addAction(labels[i]);
        action->setCheckable(true);
        action->setData(static_cast<int>(choice));
        m_group->addAction(action);
        // Triggered, not toggled: choosing the entry already checked reads
        // nothing again.
        connect(action, &QAction::triggered, this, [this, choice] { Choose(choice); });
        if (choice == EncodingChoice::Automatic) {
            m_menu->addSeparator();
            m_automaticLabel = labels[i];
        }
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
    noteDetected();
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
    if (fileName != m_shown) {
        m_form.ShownResultsOptions.encoding = EncodingChoice::Automatic;
        m_detected.reset();
    }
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

void EncodingMenu::noteDetected()
{
    if (Choice() == EncodingChoice::Automatic && !m_shown.empty())
        m_detected = m_form.ShownEncoding;
}

void EncodingMenu::refresh()
{
    // While another encoding is chosen, the entry still names what reading
    // the file automatically decided.
    noteDetected();
    QString automatic = m_automaticLabel;
    if (m_detected)
        automatic += QStringLiteral(" (%1)").arg(QString::fromUtf8(EncodingName(*m_detected)));
    ChoiceAction(EncodingChoice::Automatic)->setText(automatic);
    ChoiceAction(Choice())->setChecked(true);
}
