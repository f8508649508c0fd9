#include "results/ResultsRecord.h"

namespace {

// Takes the text before the first comma out of rest, together with the comma.
// Without a comma the field is empty and rest stays as it is.
std::u32string_view takeField(std::u32string_view& rest)
{
    const auto comma = rest.find(U',');
    if (comma == std::u32string_view::npos)
        return {};
    const std::u32string_view field = rest.substr(0, comma);
    rest.remove_prefix(comma + 1);
    return field;
}

} // namespace

ResultsRecord ResultsRecord::Split(std::u32string_view line)
{
    ResultsRecord record;
    record.place = takeField(line);
    record.time = takeField(line);
    record.bracket = takeField(line);
    record.name = line;
    return record;
}
