// Arbitrary bytes as a results file, written into the results view's document.
// The platform's own exceptions are the expected way out; anything else, a
// crash or a broken document is a finding.

#include "fuzz/support/InputFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "results/ResultsDisplay.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const InputFile input;
    RichEditDocument doc;
    try {
        WritelnResults(doc, input.Holding(data, size));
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
