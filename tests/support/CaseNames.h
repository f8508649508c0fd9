#pragma once

#include <cctype>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

// Readable, stable names for the cases of parameterised suites.

// A description as a test name: letters and digits kept, every other run of
// characters one "_".
inline std::string CaseName(std::string_view what)
{
    std::string name;
    for (char c : what) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name.push_back(c);
        else if (name.empty() || name.back() != '_')
            name.push_back('_');
    }
    return name.empty() ? "empty" : name;
}

// Raw text (a field as it stands in a file) as a test name, every character
// that is no letter or digit spelled out so that " 83456" and "+83456" differ.
inline std::string SpelledOut(std::string_view text)
{
    std::string name;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte)) {
            name.push_back(c);
            continue;
        }
        switch (c) {
        case ' ':
            name += "_";
            break;
        case '-':
            name += "minus";
            break;
        case '+':
            name += "plus";
            break;
        case '$':
            name += "dollar";
            break;
        case ':':
            name += "colon";
            break;
        case '.':
            name += "dot";
            break;
        default: {
            char hex[8];
            std::snprintf(hex, sizeof hex, "x%02X", byte);
            name += hex;
        }
        }
    }
    if (name.empty())
        return "empty";
    // A name of digits alone would read as the case's index.
    if (name.find_first_not_of("0123456789") == std::string::npos)
        name.insert(0, "n");
    return name;
}

// The name generator of a suite whose cases describe themselves in a "what" member.
struct ByWhat {
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return CaseName(info.param.what);
    }
};
