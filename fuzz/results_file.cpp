// Arbitrary bytes as a results file, written into the results view's document.
// The platform's own exceptions are the expected way out; anything else, a
// crash or a broken document is a finding.

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "results/ResultsDisplay.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The input file is made once and unlinked at once, so no run leaves it
// behind however the fuzzer ends; it is reached through /proc/self/fd.
struct InputFile {
    int fd = -1;
    std::string path;

    InputFile()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / ("ranqor-fuzz-" + std::string(6, 'X'))).string();
        fd = ::mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        ::unlink(pattern.c_str());
        path = "/proc/self/fd/" + std::to_string(fd);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const InputFile input;
    if (::ftruncate(input.fd, 0) != 0 || (size > 0 && ::pwrite(input.fd, data, size, 0) != static_cast<ssize_t>(size)))
        std::abort();

    RichEditDocument doc;
    try {
        WritelnResults(doc, input.path);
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
