#pragma once

#include "season/CompetitorKey.h"
#include "season/Season.h"

#include <initializer_list>
#include <optional>
#include <string>

// Seasons written in the tests' own shorthand: each race a list of
// {place, name} records, a place of 0 unclassified (time "DNF").
struct Rec {
    int place;
    std::u32string name;
    std::u32string field = U"";
    std::u32string time = U"";
};

inline SeasonEntry MakeEntry(const Rec& rec)
{
    SeasonEntry entry;
    entry.name = rec.name;
    entry.field = rec.field;
    entry.nameKey = NameKey(rec.name);
    entry.fieldKey = CompetitorKey(rec.field);
    entry.time = !rec.time.empty() ? rec.time : rec.place > 0 ? U"60000" : U"DNF";
    if (rec.place > 0)
        entry.position = rec.place;
    return entry;
}

inline SeasonData MakeSeason(std::initializer_list<std::initializer_list<Rec>> races)
{
    SeasonData season;
    season.folder = "/seasons/2026";
    int number = 0;
    for (const auto& records : races) {
        SeasonRace race {"r" + std::to_string(++number) + ".csv", {}};
        for (const Rec& rec : records)
            race.entries.push_back(MakeEntry(rec));
        season.races.push_back(std::move(race));
    }
    return season;
}
