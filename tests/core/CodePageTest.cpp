/*
 * Checks FromCodePage and ToCodePage against Qt's windows-1251 decoder for every byte value. Each
 * byte must decode as the reference does, except that bytes the reference leaves undefined map to
 * the code point of the same number. Every decoded character must encode back to its byte.
 */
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
        // Clears decoder state so one byte's decode cannot affect the next.
        reference.resetState();
        const QChar actual = FromCodePage(static_cast<unsigned char>(b));
        if (expected == QString(QChar::ReplacementCharacter))
            EXPECT_EQ(actual.unicode(), b) << "undefined byte " << b << " keeps its value";
        else
            EXPECT_EQ(QString(actual), expected) << "byte " << b;
        EXPECT_EQ(ToCodePage(QString(actual)), std::string(1, byte)) << "byte " << b;
    }
    // A character with no byte in the page becomes "?".
    EXPECT_EQ(ToCodePage(QStringLiteral("A\u4E2D")), "A?");
    EXPECT_EQ(FromCodePage(std::string_view("\xC0\xFF")), QStringLiteral("\u0410\u044F"));
}
