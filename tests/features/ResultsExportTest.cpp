#include "features/export/ResultsExport.h"

#include "features/export/ResultsPrint.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/PdfText.h"
#include "platform/widgets/Question.h"
#include "results/RenderFormats.h"
#include "support/CaseNames.h"
#include "support/Process.h"
#include "widgets/Keystroke.h"
#include "window/AppFixture.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <deque>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A season long enough for three pages, in colours and styles, with
// Cyrillic names; line i names runner i, so the order can be read back.
std::string Season()
{
    QString text;
    for (int i = 1; i <= 200; ++i) {
        const QString name = i % 3 == 0 ? QStringLiteral("$F00Runner%1 Red").arg(i)
            : i % 3 == 1 ? QStringLiteral("$i\u0418\u0432\u0430\u043D%1 \u041F\u0435\u0442\u0440\u043E\u0432").arg(i)
                         : QStringLiteral("Runner%1 Plain").arg(i);
        text += QStringLiteral("%1,%2,RDG,%3\r\n").arg(i).arg(3600000 + i * 1000).arg(name);
    }
    return ToCodePage(text);
}

std::string ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(missing)");
}

// The text of each page of a PDF, as pdftotext reads it, row by row.
std::vector<QString> PdfPages(const std::string& path)
{
    const ProcessOutcome r = RunProcess(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QString::fromStdString(path),
            QStringLiteral("-")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    QStringList pages = QString::fromUtf8(r.out).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.pop_back();
    return {pages.begin(), pages.end()};
}

QString Simplified(const QString& text)
{
    return QString(text).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// Files this process writes can grow to `bytes` and no further: a write past
// that fails (EFBIG), as on a full disk, also for root, whom permissions
// don't stop. The signal that would end the process for it is ignored.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit limit {bytes, m_previous.rlim_max};
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    bool Set() const { return m_set; }

private:
    rlimit m_previous {};
    bool m_set = false;
    void (*m_handler)(int) = nullptr;
};

class ResultsExportTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        m_previousAnswerer = SetQuestionAnswerer([this](const std::string& text) {
            questions.push_back(text);
            return answer;
        });
        results = folder.MakeFile("r1.csv", Season());
        folder.MakeFile("small.csv", "1,60000,RDG,Ann Lee\r\n");
        folder.MakeDir("empty");
        folder.MakeDir("sub");
        Start();
        exporter = new ResultsExport(*Form1);
        printer = new ResultsPrint(*Form1);
        // The save dialog gives the places in `choices` in turn, then is cancelled.
        exporter->ChooseTarget = [this](const ResultsExport::Target& suggested) {
            suggestions.push_back(suggested.path);
            std::optional<ResultsExport::Target> choice;
            if (!choices.empty()) {
                choice = choices.front();
                choices.pop_front();
            }
            return choice;
        };
        printer->AskPrinter = [this](QPrinter&) {
            ++printDialogs;
            return false;
        };
        ChooseFile("r1.csv");
        settle();
    }

    void TearDown() override
    {
        SetQuestionAnswerer(m_previousAnswerer);
        AppFixture::TearDown();
    }

    std::vector<std::string> FolderFiles() const
    {
        const QStringList names = QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files | QDir::Hidden);
        std::vector<std::string> files;
        for (const QString& name : names)
            files.push_back(name.toStdString());
        return files;
    }

    std::string Export(const std::string& name, ResultsExport::Format format)
    {
        const std::string path = folder.Path(name);
        EXPECT_TRUE(exporter->Export({path, format})) << (reports.empty() ? "" : reports.back());
        return path;
    }

    std::string results;
    ResultsExport* exporter = nullptr;
    ResultsPrint* printer = nullptr;
    std::deque<ResultsExport::Target> choices;
    std::vector<std::string> suggestions;
    int printDialogs = 0;
    std::vector<std::string> questions;
    bool answer = false;

private:
    QuestionAnswerer m_previousAnswerer;
};

TEST_F(ResultsExportTest, HtmlIsThePageRanqorRenderWrites)
{
    const std::string path = Export("r1.html", ResultsExport::Format::Html);
    const ProcessOutcome render = RunProcess(
        RANQOR_RENDER_BINARY, {QStringLiteral("--format"), QStringLiteral("html"), QString::fromStdString(results)});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    EXPECT_EQ(ReadAll(path), render.out);
    // Made as any new file of the user's is.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).permissions(),
        QFileInfo(QString::fromStdString(results)).permissions());
    EXPECT_TRUE(questions.empty());
}

TEST_F(ResultsExportTest, PdfHoldsTheViewsLinesInOrderUnderAHeaderOnEveryPage)
{
    const std::string path = Export("r1.pdf", ResultsExport::Format::Pdf);
    const std::vector<QString> pages = PdfPages(path);
    ASSERT_EQ(pages.size(), 3u);
    QString body;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const QString header = QStringLiteral("Page %1 of 3").arg(i + 1);
        EXPECT_TRUE(pages[i].contains(QStringLiteral("r1.csv"))) << i;
        EXPECT_TRUE(pages[i].contains(header)) << pages[i].left(200).toStdString();
        body += QString(pages[i]).remove(header).remove(QStringLiteral("r1.csv")) + QLatin1Char(' ');
    }
    // Every line of the view, in order, and nothing else.
    QStringList lines = QString::fromUtf8(RenderText(Form1->QelRichEdit1->Document(), Controls::Kept))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 200);
    for (QString& line : lines)
        line = Simplified(line);
    EXPECT_EQ(Simplified(body), lines.join(QLatin1Char(' ')));

    // Drawn in the view's colours: the red names are red on the page.
    const QString image = QString::fromStdString(folder.Path("page"));
    const ProcessOutcome r = RunProcess(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
            QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"), QString::fromStdString(path),
            image});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage page(image + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 100 && c.blue() < 100 ? 1 : 0;
        }
    EXPECT_GT(red, 50);
}

// Names in every script a results file may hold come back from the page as
// text, not as pictures or boxes; ideographs that a font draws like a radical
// come back as the ideographs. Colour emoji are on the page as pictures, for
// which Qt's PDF writer gives no text.
TEST_F(ResultsExportTest, EveryScriptComesBackFromThePdfAndTheHtml)
{
    const std::vector<std::string> names {"Zo\u00EB \u0141\u00F3d\u017A \u00D8rjan \u00C7elik",
        "\u041F\u0435\u0442\u0440\u043E\u0432 \u0401\u043B\u043A\u0438\u043D",
        "\u0395\u03BB\u03AD\u03BD\u03B7 \u03A0\u03B1\u03C0\u03AC", "\u5C71\u7530\u592A\u90CE \u9AD8\u6A4B",
        "\uAE40\uBBFC\uC218"};
    std::string file;
    for (std::size_t i = 0; i < names.size(); ++i)
        file += std::to_string(i + 1) + ",60000,RDG," + names[i] + " \U0001F3C3\r\n";
    folder.MakeFile("world.csv", file);
    Form1->QelFileListBox1->Update();
    ChooseFile("world.csv");
    settle();

    const std::string html = ReadAll(Export("world.html", ResultsExport::Format::Html));
    const std::vector<QString> exported = PdfPages(Export("world.pdf", ResultsExport::Format::Pdf));
    QPrinter paper(QPrinter::HighResolution);
    paper.setOutputFormat(QPrinter::PdfFormat);
    paper.setOutputFileName(QString::fromStdString(folder.Path("printed.pdf")));
    printer->Print(paper);
    const std::vector<QString> printed = PdfPages(folder.Path("printed.pdf"));
    ASSERT_EQ(exported.size(), 1u);
    ASSERT_EQ(printed.size(), 1u);
    for (const std::string& name : names) {
        EXPECT_TRUE(exported.front().contains(QString::fromStdString(name))) << name;
        EXPECT_TRUE(printed.front().contains(QString::fromStdString(name))) << name;
        EXPECT_NE(html.find(name + " \U0001F3C3"), std::string::npos) << name;
    }
    // Every line ends in a runner, the page's only colour.
    const QString image = QString::fromStdString(folder.Path("page"));
    const ProcessOutcome r = RunProcess(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            QString::fromStdString(folder.Path("world.pdf")), image});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage page(image + QStringLiteral(".png"));
    std::set<int> colouredRows;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60)
                colouredRows.insert(y);
        }
    EXPECT_GE(colouredRows.size(), names.size() * 5) << "rows of the page with colour";
}

TEST(PdfTextMaps, RadicalsReadBackAsTheirIdeographsAndNothingElseMoves)
{
    QByteArray pdf = "1 beginbfchar\n<0005> <2F2D>\n<2F2D> <0041>\nendbfchar\n"
                     "2 beginbfrange\n<0001> <0004> [<2F2D> <2F65> <592A> <2EA0>]\n<0010> <0011> <2F00>\nendbfrange\n"
                     "<2F2D> outside a map\n";
    const qsizetype size = pdf.size();
    MendPdfTextMaps(pdf);
    EXPECT_EQ(pdf.size(), size);
    EXPECT_EQ(pdf.toStdString(),
        "1 beginbfchar\n<0005> <5C71>\n<2F2D> <0041>\nendbfchar\n"
        "2 beginbfrange\n<0001> <0004> [<5C71> <7530> <592A> <2EA0>]\n<0010> <0011> <2F00>\n"
        "endbfrange\n<2F2D> outside a map\n");
}

TEST_F(ResultsExportTest, PrintingDrawsTheExportedPages)
{
    const std::string exported = Export("r1.pdf", ResultsExport::Format::Pdf);
    QPrinter paper(QPrinter::HighResolution);
    paper.setOutputFormat(QPrinter::PdfFormat);
    paper.setPageSize(QPageSize(QPageSize::A4));
    paper.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    const std::string printed = folder.Path("printed.pdf");
    paper.setOutputFileName(QString::fromStdString(printed));
    printer->Print(paper);
    EXPECT_EQ(PdfPages(printed), PdfPages(exported));

    // The pages asked for, and only those.
    const std::string second = folder.Path("second.pdf");
    paper.setOutputFileName(QString::fromStdString(second));
    paper.setFromTo(2, 2);
    printer->Print(paper);
    const std::vector<QString> pages = PdfPages(second);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.front(), PdfPages(exported)[1]);
    EXPECT_TRUE(reports.empty());
}

// Names in any script leave the fields where they are on the printed page:
// every row on one baseline grid (an underlined Chinese name no lower than
// the rest), the time in one column, the bracket field after the name.
TEST_F(ResultsExportTest, PdfRowsKeepOneSpacingAndTheirColumnsWhateverTheNamesScript)
{
    const std::vector<std::string> names {"Runner", "\u0645\u062D\u0645\u062F \u0639\u0644\u064A",
        "\u05D3\u05D5\u05D3 Cohen", "\u0928\u092E\u0938\u094D\u0924\u0947", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35",
        "$s\u5B50\u5B50\u5B50", "E\u0301mile", "\U0001F469\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7"};
    std::string file;
    for (std::size_t i = 0; i < names.size(); ++i)
        file += std::to_string(i + 1) + ",3800000,EGY," + names[i] + "\r\n";
    folder.MakeFile("scripts.csv", file);
    Form1->QelFileListBox1->Update();
    ChooseFile("scripts.csv");
    settle();
    const std::string pdf = Export("scripts.pdf", ResultsExport::Format::Pdf);

    const ProcessOutcome r = RunProcess(QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QString::fromStdString(pdf),
            QStringLiteral("-")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each word's box: xMin, yMin, xMax, yMax.
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<QRectF> times;
    std::vector<QRectF> brackets;
    for (auto it = word.globalMatch(QString::fromUtf8(r.out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        if (m.captured(5) == QStringLiteral("01:03:20.000"))
            times.push_back(box);
        else if (m.captured(5) == QStringLiteral("(EGY)"))
            brackets.push_back(box);
    }
    ASSERT_EQ(times.size(), names.size());
    ASSERT_EQ(brackets.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_NEAR(times[i].left(), times[0].left(), 0.5) << names[i];
        if (i > 0) {
            EXPECT_NEAR(times[i].bottom() - times[i - 1].bottom(), times[1].bottom() - times[0].bottom(), 0.5)
                << names[i];
        }
        EXPECT_NEAR(brackets[i].bottom(), times[i].bottom(), 0.5) << names[i];
        EXPECT_GT(brackets[i].left(), times[i].right() + 10) << names[i];
    }
}

TEST_F(ResultsExportTest, ALineWiderThanThePaperGoesOnInTheNextRow)
{
    std::string name;
    for (int i = 0; i < 40; ++i)
        name += "Runner" + std::to_string(i) + "-";
    folder.MakeFile("wide.csv", "1,60000,RDG," + name + "\r\n");
    Form1->QelFileListBox1->Update();
    ChooseFile("wide.csv");
    settle();
    const std::vector<QString> pages = PdfPages(Export("wide.pdf", ResultsExport::Format::Pdf));
    ASSERT_EQ(pages.size(), 1u);
    const QStringList rows = pages.front().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_GE(rows.size(), 4); // the header and at least three rows of the one line
    EXPECT_TRUE(QString(pages.front())
                    .remove(QRegularExpression(QStringLiteral("\\s")))
                    .contains(QString::fromStdString(name)));
}

TEST_F(ResultsExportTest, APrinterThatCannotStartIsReported)
{
    QPrinter paper;
    paper.setOutputFormat(QPrinter::PdfFormat);
    paper.setOutputFileName(QString::fromStdString(folder.Path("gone/printed.pdf")));
    printer->Print(paper);
    EXPECT_EQ(reports, std::vector<std::string> {"The printer could not be started."});
}

TEST_F(ResultsExportTest, SuggestsTheResultsFileBesideItAndReplacesOnlyAfterAYes)
{
    ASSERT_TRUE(Input::Activate(Form1));
    Input::Keystroke(Form1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(suggestions, std::vector<std::string> {folder.Path("r1.html")});

    // No to replacing goes back to the save dialog with the chosen name
    // kept; there the user picks another name, or cancels.
    const std::string suggested = folder.Path("r1.html");
    const std::string taken = folder.MakeFile("taken.html", "keep me");
    const std::string other = folder.Path("other.html");
    struct Round {
        const char* what;
        std::vector<std::string> chosen; // the places picked in turn, then cancel
        std::vector<bool> answers; // to "replace it?", in turn
        std::vector<std::string> suggested;
        std::size_t questions;
        const char* takenStarts; // what the existing file holds after it
    };
    const Round rounds[] = {
        {"no_then_cancel", {taken}, {false}, {suggested, taken}, 1, "keep me"},
        {"no_then_another_name", {taken, other}, {false}, {suggested, taken}, 1, "keep me"},
        {"no_no_then_yes", {taken, taken, taken}, {false, false, true}, {suggested, taken, taken}, 3,
            "<!DOCTYPE html>"},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.what);
        suggestions.clear();
        questions.clear();
        std::deque<bool> answers(round.answers.begin(), round.answers.end());
        const QuestionAnswerer previous = SetQuestionAnswerer([&](const std::string& text) {
            questions.push_back(text);
            const bool yes = !answers.empty() && answers.front();
            if (!answers.empty())
                answers.pop_front();
            return yes;
        });
        for (const std::string& place : round.chosen)
            choices.push_back({place, ResultsExport::Format::Html});
        Input::Keystroke(Form1, Qt::Key_E, Qt::ControlModifier);
        SetQuestionAnswerer(previous);
        EXPECT_EQ(suggestions, round.suggested);
        ASSERT_EQ(questions.size(), round.questions);
        EXPECT_EQ(questions.front(), "\"taken.html\" already exists.\nDo you want to replace it?");
        EXPECT_TRUE(choices.empty());
        const std::string starts = round.takenStarts;
        EXPECT_EQ(ReadAll(taken).substr(0, starts.size()), starts);
    }
    EXPECT_EQ(ReadAll(other).substr(0, 15), "<!DOCTYPE html>");
    std::remove(other.c_str());
    std::remove(taken.c_str());

    // The format last exported is the one suggested next.
    Export("elsewhere.pdf", ResultsExport::Format::Pdf);
    Input::Keystroke(Form1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(suggestions.back(), folder.Path("r1.pdf"));
    EXPECT_EQ(FolderFiles(), (std::vector<std::string> {"elsewhere.pdf", "r1.csv", "small.csv"}));
    EXPECT_TRUE(reports.empty());
}

// A link planted under the export's name is replaced itself after the yes,
// whatever it leads to; the file it leads to, or its missing target, stays
// as it was.
TEST_F(ResultsExportTest, ALinkUnderTheExportsNameIsReplacedNeverItsTarget)
{
    const std::string victim = folder.MakeFile("sub/victim.txt", "keep me");
    answer = true;
    for (const std::string& target : {victim, folder.Path("sub/missing.txt")}) {
        SCOPED_TRACE(target);
        questions.clear();
        const std::string link = folder.Path("r1.html");
        std::remove(link.c_str());
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        Export("r1.html", ResultsExport::Format::Html);
        EXPECT_EQ(questions.size(), 1u) << "the link's name is taken";
        struct stat info { };
        ASSERT_EQ(lstat(link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(ReadAll(link).substr(0, 15), "<!DOCTYPE html>");
    }
    EXPECT_EQ(ReadAll(victim), "keep me");
    EXPECT_NE(access(folder.Path("sub/missing.txt").c_str(), F_OK), 0);
    EXPECT_EQ(FolderFiles(), (std::vector<std::string> {"r1.csv", "r1.html", "small.csv"})) << "no file left over";
    EXPECT_TRUE(reports.empty());
}

struct FailedWrite {
    const char* what;
    const char* results; // the file shown
    const char* target; // in the test's folder
    ResultsExport::Format format;
    bool full; // files can't grow past a few bytes
    const char* reason;
};

class ResultsExportFailure : public ResultsExportTest, public testing::WithParamInterface<FailedWrite> { };

TEST_P(ResultsExportFailure, SaysWhyAndLeavesNothingBehind)
{
    const FailedWrite& c = GetParam();
    ChooseFile(c.results);
    settle();
    folder.MakeFile("old.html", "the old page");
    const std::vector<std::string> before = FolderFiles();
    answer = true;
    {
        std::optional<FileSizeLimit> limit;
        if (c.full) {
            limit.emplace(64);
            ASSERT_TRUE(limit->Set());
        }
        EXPECT_FALSE(exporter->Export({folder.Path(c.target), c.format}));
    }
    ASSERT_EQ(reports.size(), 1u);
    const std::string name = QFileInfo(QString::fromUtf8(c.target)).fileName().toStdString();
    EXPECT_EQ(reports.front().rfind("Cannot save \"" + name + "\": ", 0), 0u) << reports.front();
    EXPECT_NE(reports.front().find(c.reason), std::string::npos) << reports.front();
    EXPECT_EQ(FolderFiles(), before);
    EXPECT_EQ(ReadAll(folder.Path("old.html")), "the old page");
}

// A page smaller than the file's write buffer fails only when the buffer is
// written out; a larger one fails in the middle of the write.
INSTANTIATE_TEST_SUITE_P(Writes, ResultsExportFailure,
    testing::Values(
        FailedWrite {"html_on_a_full_disk", "r1.csv", "r1.html", ResultsExport::Format::Html, true, "too large"},
        FailedWrite {
            "small_html_on_a_full_disk", "small.csv", "r1.html", ResultsExport::Format::Html, true, "too large"},
        FailedWrite {"pdf_on_a_full_disk", "r1.csv", "r1.pdf", ResultsExport::Format::Pdf, true, "too large"},
        FailedWrite {"replacing_on_a_full_disk", "r1.csv", "old.html", ResultsExport::Format::Html, true, "too large"},
        FailedWrite {
            "into_a_missing_folder", "r1.csv", "gone/r1.html", ResultsExport::Format::Html, false, "No such file"},
        FailedWrite {"over_a_folder", "r1.csv", "sub", ResultsExport::Format::Html, false, "folder"},
        // The message names the file as it is spelled, in any script.
        FailedWrite {"a_name_in_any_script", "r1.csv", "gone/Zo\u00EB-\u0141\u00F3d\u017A \u5C71\u7530.html",
            ResultsExport::Format::Html, false, "No such file"}),
    [](const testing::TestParamInfo<FailedWrite>& info) { return CaseName(info.param.what); });

TEST_F(ResultsExportTest, OfferedWhileAResultsFileIsChosen)
{
    EXPECT_TRUE(exporter->Action()->isEnabled());
    EXPECT_TRUE(printer->Action()->isEnabled());
    // A folder without results files: nothing is shown, nothing to offer.
    OpenFolder(folder.Path("empty"));
    settle();
    ASSERT_TRUE(Form1->QelFileListBox1->FileName().empty());
    EXPECT_FALSE(exporter->Action()->isEnabled());
    EXPECT_FALSE(printer->Action()->isEnabled());
    ASSERT_TRUE(Input::Activate(Form1));
    Input::Keystroke(Form1, Qt::Key_E, Qt::ControlModifier);
    Input::Keystroke(Form1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(suggestions.empty());
    EXPECT_EQ(printDialogs, 0);

    OpenFolder(folder.Path());
    settle();
    EXPECT_TRUE(exporter->Action()->isEnabled());
    Input::Keystroke(Form1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printDialogs, 1);
}

} // namespace

// Laying the pages out for the paper leaves the view as it was: its lines,
// laid out again afterwards, put every character where it stood before.
TEST_F(ResultsExportTest, ExportingLeavesTheViewAsItWas)
{
    folder.MakeFile("emoji.csv", "1,60000,RDG,\U0001F600 Ann \U0001F44D\U0001F3FD Lee \U0001F3C3 x\r\n");
    Form1->QelFileListBox1->Update();
    ChooseFile("emoji.csv");
    settle();
    TQelRichEdit& view = *Form1->QelRichEdit1;
    const int length = view.Document().Length();
    std::vector<QRect> before;
    for (int pos = 0; pos < length; ++pos)
        before.push_back(view.CharacterRect(pos));
    Export("emoji.pdf", ResultsExport::Format::Pdf);
    // Laid out anew, as a resize or a scroll lays out the lines it shows.
    view.SetFont(view.Font());
    view.resize(view.width() - 40, view.height());
    settle();
    for (int pos = 0; pos < length; ++pos)
        EXPECT_EQ(view.CharacterRect(pos), before[static_cast<std::size_t>(pos)]) << "at " << pos;
}

// Names in the scripts whose glyphs shaping joins, reorders or replaces read
// back from the page as the characters they hold, in their order: a reader
// finds "محمد" and "अर्जुन" on it. The names' rows keep their colours.
TEST_F(ResultsExportTest, ShapedScriptsReadBackFromThePdfAsTheirCharacters)
{
    const std::vector<std::string> words {"\u0905\u0930\u094D\u091C\u0941\u0928", "\u0936\u0930\u094D\u092E\u093E",
        "\u0BAE\u0BC1\u0BB0\u0BC1\u0B95\u0BA9\u0BCD", "\u09B8\u09CC\u09B0\u09AD", "\u0645\u062D\u0645\u062F",
        "\u0627\u0644\u0639\u0644\u064A", "\u0E2A\u0E21\u0E0A\u0E32\u0E22"};
    std::string file;
    for (std::size_t i = 0; i < words.size(); i += 2)
        file += std::to_string(i + 1) + ",60000,RDG,$00F" + words[i] + (i + 1 < words.size() ? " " + words[i + 1] : "")
            + "\r\n";
    folder.MakeFile("shaped.csv", file);
    Form1->QelFileListBox1->Update();
    ChooseFile("shaped.csv");
    settle();
    const std::string pdf = Export("shaped.pdf", ResultsExport::Format::Pdf);
    const std::vector<QString> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const std::string& word : words)
        EXPECT_TRUE(pages.front().contains(QString::fromStdString(word)))
            << word << " in " << pages.front().toStdString();
    // Each word once: the shapes drawn hold no text of their own.
    EXPECT_EQ(pages.front().count(QString::fromStdString(words[4])), 1);
    EXPECT_TRUE(pages.front().contains(QStringLiteral("01:00.000")));

    const QString image = QString::fromStdString(folder.Path("page"));
    const ProcessOutcome r = RunProcess(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            QString::fromStdString(pdf), image});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage page(image + QStringLiteral(".png"));
    int blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            blue += c.blue() > 150 && c.red() < 100 && c.green() < 100 ? 1 : 0;
        }
    EXPECT_GT(blue, 100) << "the names are drawn, in their colour";
}

// Something shown in the view's place with a form of its own for export and
// print: the HTML page is its, and so are the PDF's and the printout's pages.
TEST_F(ResultsExportTest, WhatIsShownInTheViewsPlaceExportsAndPrintsInItsOwnForm)
{
    QLabel shown(QStringLiteral("a table"));
    std::vector<std::string> titles;
    int pages = 0;
    InPlaceView view;
    view.widget = &shown;
    view.path = FileSystem::Join(folder.Path(), "season standings");
    view.html = [&](const std::string& title) {
        titles.push_back(title);
        return std::string("<!DOCTYPE html><table></table>");
    };
    view.pages = [&](QPagedPaintDevice& device, const QString&, int, int) {
        ++pages;
        QPainter painter(&device);
        painter.drawText(QPointF(10, 10), QStringLiteral("table page"));
    };
    Form1->ShowInPlace(view);
    EXPECT_EQ(ReadAll(Export("s.html", ResultsExport::Format::Html)), "<!DOCTYPE html><table></table>");
    EXPECT_EQ(titles, std::vector<std::string> {"season standings"});
    Export("s.pdf", ResultsExport::Format::Pdf);
    EXPECT_EQ(pages, 1);
    QPrinter device;
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(QString::fromStdString(folder.Path("printed.pdf")));
    printer->Print(device);
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(reports.empty());
    Form1->ShowInPlace({});
}
