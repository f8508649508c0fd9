#pragma once

#include "season/Season.h"

#include <algorithm>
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

inline SeasonRecord MakeRecord(SeasonData& season, const Rec& rec)
{
    const std::u32string time = !rec.time.empty() ? rec.time : rec.place > 0 ? U"60000" : U"DNF";
    return season.Record(rec.name, rec.field, std::max(rec.place, 0), time);
}

inline SeasonData MakeSeason(std::initializer_list<std::initializer_list<Rec>> races)
{
    SeasonData season;
    season.folder = "/seasons/2026";
    int number = 0;
    for (const auto& records : races) {
        SeasonRace race {"r" + std::to_string(++number) + ".csv", {}};
        for (const Rec& rec : records)
            race.records.push_back(MakeRecord(season, rec));
        season.races.push_back(std::move(race));
    }
    return season;
}
