/*
 * Builds made-up seasons, renders their standings to PDF with StandingsPdf and reads the PDF back
 * through the pdftotext and pdfinfo command-line tools. Each page is checked as laid-out text
 * together with its paper size. The tests cover a table that fits one landscape page, seasons too
 * wide for one page, where race columns continue on further pages that repeat the name and header,
 * and seasons too long for one page, where rows continue on pages that repeat the header row. The
 * long case also checks that the notes and a caller-drawn chart end the last page.
 */
#include "features/season/StandingsPages.h"

#include "season/SeasonBuilder.h"
#include "support/Process.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A season of `races` races in which the same `competitors` take part,
// their order turning a place each race.
Standings MakeStandings(int races, int competitors, const char* points = "f1")
{
    SeasonData season;
    season.folder = "/seasons/Club Cup";
    for (int r = 0; r < races; ++r) {
        SeasonRace race {QStringLiteral("round %1.csv").arg(r + 1, 2, 10, QLatin1Char('0')).toStdString(), {}};
        for (int c = 0; c < competitors; ++c) {
            // The places rotate by one each race. With 25 competitors, competitor 1 is first in
            // race 1 and second in race 2, while competitor 25 moves up to first in race 2.
            const int place = (c + r) % competitors + 1;
            const std::u32string name = (c == 3 ? U"$F00" : U"")
                + QStringLiteral("Driver %1").arg(c + 1, 2, 10, QLatin1Char('0')).toStdU32String();
            race.records.push_back(MakeRecord(season, {place, name}));
        }
        season.races.push_back(std::move(race));
    }
    SeasonOptions options;
    // Only the best races count, which is two fewer than the season's races: 12 races count the
    // best 10. Seasons of two races or fewer get 0.
    options.best = races > 2 ? races - 2 : 0;
    // The scheme name is assumed valid; the parsed result is dereferenced unchecked.
    options.points = *ParsePointsScheme(points);
    return ComputeStandings(season, options);
}

struct Pdf {
    std::vector<QString> pages; // each page's text, as pdftotext -layout reads it
    std::vector<QString> sizes; // each page's size, as pdfinfo gives it: "841.89 x 595.276 pts (A4)"
};

Pdf ReadPdf(const QByteArray& pdf)
{
    // The directory and the file are removed when read goes back to the caller, after both tools
    // have run.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standings.pdf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing flushes the bytes before the external tools open the file.
    file.close();
    Pdf read;
    // -layout keeps the table's columns in place, so each table row comes out as one text line;
    // "-" sends the text to standard output.
    const ProcessOutcome text = RunProcess(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    QStringList pages = QString::fromUtf8(text.out).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, so splitting leaves an empty last piece, which
    // is dropped.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.pop_back();
    read.pages = {pages.begin(), pages.end()};
    const ProcessOutcome info = RunProcess(QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(pages.size()), path});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    const QRegularExpression size(QStringLiteral("^Page +\\d+ size: +(.*)$"), QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(QString::fromUtf8(info.out)); it.hasNext();)
        read.sizes.push_back(it.next().captured(1).trimmed());
    return read;
}

bool Landscape(const QString& size)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^([\\d.]+) x ([\\d.]+)")).match(size);
    // Width is compared with height, so "841.89 x 595.276" is landscape. A size that fails to
    // match counts as not landscape.
    return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
}

// The line of a page that holds `text`.
QString LineWith(const QString& page, const QString& text)
{
    // Returns the first matching line, or an empty string when no line contains the text.
    for (const QString& line : page.split(QLatin1Char('\n')))
        if (line.contains(text))
            return line;
    return {};
}

TEST(StandingsPages, TwelveRacesOfTwentyFiveOnOneLandscapePageRowByRow)
{
    const Standings standings = MakeStandings(12, 25);
    const Pdf pdf = ReadPdf(StandingsPdf(standings));
    ASSERT_EQ(pdf.pages.size(), 1u);
    ASSERT_EQ(pdf.sizes.size(), 1u);
    EXPECT_TRUE(Landscape(pdf.sizes[0])) << pdf.sizes[0].toStdString();
    const QString& page = pdf.pages[0];
    EXPECT_TRUE(page.contains(QStringLiteral("Club Cup season: standings after 12 of 12 races")));
    EXPECT_TRUE(page.contains(QStringLiteral("Page 1 of 1")));
    // The header row: race names, not numbers, on one line.
    const QString head = LineWith(page, QStringLiteral("Name"));
    for (const char* column : {"Pos", "Pts", "Starts", "Wins", "Podiums", "Best", "round 01", "round 12"})
        EXPECT_TRUE(head.contains(QLatin1String(column))) << column << " in " << head.toStdString();
    // Every row on a line of its own: no row wraps.
    for (const StandingsRow& row : standings.rows) {
        const QString line = LineWith(page, QString::fromStdU32String(row.name));
        // simplified collapses the runs of spaces that layout leaves between columns, so
        // single-space splitting yields the cells.
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        // Position, (change), name in two words, points, four counts, twelve races.
        EXPECT_GE(cells.size(), 2 + 2 + 1 + 4 + 12) << line.toStdString();
        EXPECT_EQ(cells.front(), QString::number(row.position)) << line.toStdString();
        // The spaces on both sides keep the points from matching inside a longer number.
        EXPECT_TRUE(line.contains(QStringLiteral(" %1 ").arg(QString::fromStdString(FormatPoints(row.points)))))
            << line.toStdString();
    }
}

TEST(StandingsPages, WideSeasonsGoOnAcrossPagesWithTheNameColumnAndHeaderAgain)
{
    // Sixty race columns cannot fit across one page, so the columns must continue onto later
    // pages.
    const Standings standings = MakeStandings(60, 8);
    const Pdf pdf = ReadPdf(StandingsPdf(standings));
    ASSERT_GT(pdf.pages.size(), 1u);
    ASSERT_EQ(pdf.sizes.size(), pdf.pages.size());
    int raceHeads = 0;
    for (std::size_t p = 0; p < pdf.pages.size(); ++p) {
        const QString& page = pdf.pages[p];
        EXPECT_TRUE(Landscape(pdf.sizes[p]));
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pdf.pages.size())));
        const QString head = LineWith(page, QStringLiteral("Name"));
        EXPECT_TRUE(head.contains(QStringLiteral("Pos")) && head.contains(QStringLiteral("Pts"))) << head.toStdString();
        for (const StandingsRow& row : standings.rows)
            EXPECT_TRUE(page.contains(QString::fromStdU32String(row.name))) << "page " << p + 1;
        raceHeads += static_cast<int>(head.count(QStringLiteral("round ")));
    }
    // Each race's column once, on one of the pages.
    EXPECT_EQ(raceHeads, 60);
}

TEST(StandingsPages, LongSeasonsRepeatTheHeaderRowAndEndWithNotesAndTheChart)
{
    // One race keeps the table narrow enough for portrait pages, while 150 rows force several
    // pages.
    Standings standings = MakeStandings(1, 150, "linear");
    standings.rules = "F1 points \u00B7 best 6";
    standings.notes = {"Driver 03: -5 points, causing a collision"};
    const Pdf pdf = ReadPdf(StandingsPdf(
        standings,
        [](QPainter& painter, const QRectF& area) {
            // The callback draws into the area it is given, so finding its text on the last page
            // shows where the chart was placed.
            painter.drawRect(area);
            painter.drawText(area, Qt::AlignCenter, QStringLiteral("The chart drawn here"));
        },
        0.5));
    ASSERT_GT(pdf.pages.size(), 2u);
    EXPECT_FALSE(Landscape(pdf.sizes[0])) << pdf.sizes[0].toStdString();
    // Every row once, in order, on pages that each start with the header row.
    const QRegularExpression tableRow(QStringLiteral("^ *(\\d+) +Driver (\\d+) "), QRegularExpression::MultilineOption);
    int rows = 0;
    for (const QString& page : pdf.pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("F1 points \u00B7 best 6")));
        int onPage = 0;
        for (auto it = tableRow.globalMatch(page); it.hasNext(); ++onPage)
            EXPECT_EQ(it.next().captured(1).toInt(), ++rows);
        if (onPage > 0) {
            // On a page that holds rows, the header row comes before the first driver.
            EXPECT_LT(page.indexOf(QStringLiteral("Podiums")), page.indexOf(QStringLiteral("Driver ")));
        }
    }
    EXPECT_EQ(rows, 150);
    EXPECT_TRUE(pdf.pages.back().contains(QStringLiteral("The chart drawn here")));
    // The notes come before the chart on the last page.
    EXPECT_LT(pdf.pages.back().indexOf(QStringLiteral("causing a collision")),
        pdf.pages.back().indexOf(QStringLiteral("The chart drawn here")));
}

} // namespace
