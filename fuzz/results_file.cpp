// Arbitrary bytes as a results file, written into the results view's document.
// The platform's own exceptions are the expected way out; anything else, a
// crash or a broken document is a finding.

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "results/ResultsDisplay.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string& InputPath()
{
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ranqor-fuzz-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        ::close(fd);
        std::atexit([] { std::remove(InputPath().c_str()); });
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = InputPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    RichEditDocument doc;
    try {
        WritelnResults(doc, path);
    } catch (const Exception&) {
    }

    // The document never holds more than its capacity, its runs cover it
    // exactly, and the caret stands inside it with nothing selected.
    if (doc.Length() > RichEditDocument::kCapacity || doc.SelLength() != 0 || doc.SelStart() > doc.Length())
        std::abort();
    int end = 0;
    for (const RichEditDocument::Run& run : doc.Runs()) {
        if (run.start != end || run.end <= run.start)
            std::abort();
        end = run.end;
    }
    if (end != doc.Length())
        std::abort();
    return 0;
}
