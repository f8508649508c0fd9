#pragma once

#include <optional>
#include <string>
#include <vector>

// The program's command line: `ranqor [FILE | FOLDER]`, or one of the
// options that answer without opening a window.
struct CommandLine {
    enum class Action { Open, Help, Version, Usage };

    Action action = Action::Open;
    // The file or folder to show instead of the saved one, as given.
    std::optional<std::string> path;
    // What was wrong with the arguments, for Action::Usage.
    std::string problem;
};

// The arguments after the program's name. "--" ends the options, so a path
// that starts with "-" can be given after it.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The help text for --help.
const char* CommandLineUsage();
