/*
 * Checks the keys that competitors are matched by, through three entry points. NameKey takes a
 * name field: it strips the dollar markup, then trims and squeezes the spaces, composes and fully
 * case-folds the text, and returns UTF-8. CompetitorKey keys a bracket field the same way but
 * leaves "$" as text. TidyName composes and squeezes without folding. Each parameterised case is
 * named from its `what` through ByWhat.
 */
#include "season/CompetitorKey.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    std::string what;
    std::u32string nameField;
    std::string key; // UTF-8
};

class CompetitorKeys : public testing::TestWithParam<KeyCase> { };

TEST_P(CompetitorKeys, KeyOfNameField)
{
    EXPECT_EQ(NameKey(GetParam().nameField), GetParam().key);
}

// A bad colour code still takes three characters, and a code cut short at the end takes whatever
// is left, so in both cases only the name survives.
INSTANTIATE_TEST_SUITE_P(Names, CompetitorKeys,
    testing::Values(KeyCase {"capitals folded", U"ZO\u00CB", "zo\xC3\xAB"},
        KeyCase {"spaces trimmed", U"  Zo\u00EB ", "zo\xC3\xAB"},
        KeyCase {"decomposed composed", U"Zoe\u0308", "zo\xC3\xAB"},
        KeyCase {"inner spaces one", U"Ada   van  Lee", "ada van lee"},
        KeyCase {"colour markup removed", U"$F00Zo\u00EB", "zo\xC3\xAB"},
        KeyCase {"style markup removed", U"$iA$sd$za", "ada"},
        KeyCase {"markup between spaces leaves one run", U"Ada $F00 $i Lee", "ada lee"},
        KeyCase {"double dollar is a dollar", U"$$ Money", "$ money"},
        KeyCase {"bad colour swallows three characters", U"$XYZAda", "ada"},
        KeyCase {"cut colour at the end shows nothing", U"Ada$F0", "ada"},
        KeyCase {"full folding sharp s", U"STRA\u00DFE", "strasse"},
        KeyCase {"Cyrillic folded", U"\u0416\u0415\u041D\u042F", "\xD0\xB6\xD0\xB5\xD0\xBD\xD1\x8F"},
        KeyCase {"only markup is empty", U"$F00$i", ""}, KeyCase {"only spaces is empty", U"   ", ""},
        KeyCase {"lone dollar is empty", U"$", ""}),
    ByWhat {});

TEST(CompetitorKeyField, BracketFieldKeyedWithoutMarkupRules)
{
    // A bracket field is no name: its "$" stays a character.
    EXPECT_EQ(CompetitorKey(U" Team  $F00 "), "team $f00");
}

TEST(TidyNames, ComposedAndSqueezedButNotFolded)
{
    EXPECT_EQ(TidyName(U"  ZOE\u0308   Ruiz "), U"ZO\u00CB Ruiz");
}

} // namespace
