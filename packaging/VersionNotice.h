#pragma once

// What `--version` prints after "<program> <version>", as GNU programs do: who
// holds the copyright and the licence the programs are passed on under. Kept
// in step with LICENSE and debian/copyright.
inline constexpr const char* kVersionNotice = "Copyright (c) 2026 Brevanta\n"
                                              "License MIT: <https://opensource.org/licenses/MIT>.\n"
                                              "This is free software: you are free to change and redistribute it.\n"
                                              "There is NO WARRANTY, to the extent permitted by law.\n";
