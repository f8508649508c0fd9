#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>

// The season the window's season benchmarks read: race files of `records`
// records each, named race0001.csv on, whose field's order turns with each
// race so that the table changes from race to race.
inline void WriteBenchRace(const std::filesystem::path& folder, int race, int records)
{
    char name[32];
    std::snprintf(name, sizeof name, "race%04d.csv", race);
    std::ofstream out(folder / name, std::ios::binary);
    for (int place = 1; place <= records; ++place) {
        const int who = (place * 7 + race * 13) % (records + 20);
        out << place << ',' << 3600000 + place * 1500 << ",C" << who << ",$F00Rider$z N\xC3\xBA" << who << "\r\n";
    }
}

inline void WriteBenchSeason(const std::filesystem::path& folder, int races, int records)
{
    std::filesystem::create_directories(folder);
    for (int race = 1; race <= races; ++race)
        WriteBenchRace(folder, race, records);
}
