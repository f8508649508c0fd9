#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Test discovery runs the binaries at build time without the test
    // environment, so pick the offscreen platform here when none is set.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The same sans-serif face on every machine, whichever fonts are installed.
    setenv("FONTCONFIG_FILE", RANQOR_TEST_FONTCONFIG, 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
