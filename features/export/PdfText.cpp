#include "features/export/PdfText.h"

#include <QFile>
#include <QString>
#include <cctype>

namespace {

// The ideograph a radical stands for, or the code itself.
char16_t ideographOf(char16_t code)
{
    const bool radical = (code >= 0x2E80 && code <= 0x2EFF) || (code >= 0x2F00 && code <= 0x2FDF);
    if (!radical)
        return code;
    const QString normal = QString(QChar(code)).normalized(QString::NormalizationForm_KC);
    return normal.size() == 1 ? normal.front().unicode() : code;
}

bool isHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Rewrites the destination codes of one map section: every hexadecimal code
// in angle brackets after the first on a line of a bfchar section, and every
// code in the [ ] arrays of a bfrange section (a range without an array keeps
// its start).
void mendSection(char* begin, char* end, bool ranges)
{
    bool inArray = false;
    int onLine = 0;
    for (char* p = begin; p < end; ++p) {
        if (*p == '\n') {
            onLine = 0;
            inArray = false;
        } else if (*p == '[') {
            inArray = true;
        } else if (*p == ']') {
            inArray = false;
        } else if (*p == '<') {
            ++onLine;
            const bool destination = ranges ? inArray : onLine == 2;
            if (destination && end - p >= 6 && isHex(p[1]) && isHex(p[2]) && isHex(p[3]) && isHex(p[4])
                && p[5] == '>') {
                const auto code = static_cast<char16_t>(QByteArray(p + 1, 4).toUInt(nullptr, 16));
                const char16_t mended = ideographOf(code);
                if (mended != code) {
                    const QByteArray hex = QByteArray::number(mended, 16).toUpper().rightJustified(4, '0');
                    std::copy(hex.begin(), hex.end(), p + 1);
                }
            }
        }
    }
}

} // namespace

void MendPdfTextMaps(QByteArray& pdf)
{
    for (const auto& [open, close, ranges] :
        {std::tuple {"beginbfchar", "endbfchar", false}, std::tuple {"beginbfrange", "endbfrange", true}}) {
        for (qsizetype at = pdf.indexOf(open); at >= 0; at = pdf.indexOf(open, at)) {
            const qsizetype stop = pdf.indexOf(close, at);
            if (stop < 0)
                break;
            mendSection(pdf.data() + at, pdf.data() + stop, ranges);
            at = stop;
        }
    }
}

bool MendPdfTextMaps(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray pdf = file.readAll();
    const QByteArray before = pdf;
    MendPdfTextMaps(pdf);
    if (pdf == before)
        return true;
    // As long as before: written over in place.
    return file.seek(0) && file.write(pdf) == pdf.size() && file.flush();
}
