/*
 * Reads the arguments left to right into a CommandLine and supplies the help text. Help or version
 * answers at once, while an unknown option or a second path stops with a Usage problem; otherwise
 * the single path is kept.
 */
#include "features/open/CommandLine.h"

const char* CommandLineUsage()
{
    return "Usage: ranqor [FILE | FOLDER]\n"
           "Shows race results files (*.csv) as aligned, coloured lines.\n"
           "\n"
           "  FILE          a results file to select and show\n"
           "  FOLDER        a folder to open; its first results file is shown\n"
           "  -h, --help    print this help and exit\n"
           "  --version     print the version, copyright and licence and exit\n"
           "  --            end of the options: a path after it may start with '-'\n"
           "\n"
           "Without FILE or FOLDER, the file or folder shown last is opened again.\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine result;
    bool optionsDone = false;
    for (const std::string& arg : arguments) {
        // Help and version win even after a path, so ["a.csv", "--help"] gives Help; after "--"
        // they are taken as paths.
        if (!optionsDone && (arg == "-h" || arg == "--help")) {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (!optionsDone && arg == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        }
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg.size() > 1 && arg.front() == '-') {
            result.action = CommandLine::Action::Usage;
            result.problem = "unknown option '" + arg + "'";
            return result;
        } else if (result.path) {
            result.action = CommandLine::Action::Usage;
            result.problem = "only one file or folder can be opened";
            return result;
        } else {
            result.path = arg;
        }
    }
    // No arguments leave Open with no path.
    return result;
}
