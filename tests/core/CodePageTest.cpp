#include "platform/core/CodePage.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

// The program's own table against the system's converter, byte by byte.
TEST(CodePage, EveryByteDecodesAsTheCyrillicCodePageAndRoundTrips)
{
    QStringDecoder reference("windows-1251");
    ASSERT_TRUE(reference.isValid());
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString expected = reference.decode(QByteArrayView(&byte, 1));
        reference.resetState();
        const QChar actual = FromCodePage(static_cast<unsigned char>(b));
        if (expected == QString(QChar::ReplacementCharacter))
            EXPECT_EQ(actual.unicode(), b) << "undefined byte " << b << " keeps its value";
        else
            EXPECT_EQ(QString(actual), expected) << "byte " << b;
        EXPECT_EQ(ToCodePage(QString(actual)), std::string(1, byte)) << "byte " << b;
    }
    EXPECT_EQ(ToCodePage(QStringLiteral("A\u4E2D")), "A?");
    EXPECT_EQ(FromCodePage(std::string_view("\xC0\xFF")), QStringLiteral("\u0410\u044F"));
}

// Letters of either case fold to one byte, the Cyrillic letters of every
// language the code page serves among them; everything else stays itself.
TEST(CodePage, FoldCaseJoinsTheCasesOfEveryLetter)
{
    const QString pairs[] = {
        QStringLiteral("Aa"), QStringLiteral("Zz"), // Latin
        QStringLiteral("\u0410\u0430"), QStringLiteral("\u042F\u044F"), // А а, Я я
        QStringLiteral("\u0401\u0451"), // Ё ё
        QStringLiteral("\u0406\u0456"), QStringLiteral("\u0407\u0457"), QStringLiteral("\u0404\u0454"), // І Ї Є
        QStringLiteral("\u0490\u0491"), QStringLiteral("\u040E\u045E"), // Ґ Ў
        QStringLiteral("\u0402\u0452"), QStringLiteral("\u0409\u0459"), QStringLiteral("\u040F\u045F"), // Ђ Љ Џ
    };
    for (const QString& pair : pairs) {
        const std::string bytes = ToCodePage(pair);
        ASSERT_EQ(bytes.size(), 2u);
        const auto upper = static_cast<unsigned char>(bytes[0]);
        const auto lower = static_cast<unsigned char>(bytes[1]);
        EXPECT_EQ(FoldCase(upper), FoldCase(lower)) << pair.toStdString();
        EXPECT_EQ(FoldCase(lower), lower) << pair.toStdString();
    }
    // Digits, signs, and the micro sign, whose folded form (Greek mu) the code page lacks.
    for (const QString& same : {QStringLiteral("7"), QStringLiteral("?"), QStringLiteral("\u00B5"),
             QStringLiteral("\u2116"), QStringLiteral("\u00AB")}) {
        const auto byte = static_cast<unsigned char>(ToCodePage(same)[0]);
        EXPECT_EQ(FoldCase(byte), byte) << same.toStdString();
    }
}
