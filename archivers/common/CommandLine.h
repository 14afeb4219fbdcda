// Command lines of the archiver libraries: tokens, response files, switch tables and the parsed request.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arc {

struct Token {
    std::string text;     // quotes removed, doubled quotes made single
    bool quoted = false;  // some part stood in quotes: never a switch
    bool response = false; // a lone "@path" whose "@" stood outside quotes; text is the path
};

// Splits at blanks and tabs. A double quote toggles quoting anywhere in a token; inside quotes a doubled quote
// stands for one quote character.
std::vector<Token> Tokenize(std::string_view cmdLine);

// Entry names of a response file: UTF-8, one per line, CR LF or LF, empty lines skipped. False when unreadable.
bool ReadResponseFile(const std::string& path, std::vector<std::string>& names);

enum class Op { None, Extract, List, Test, Other };
enum class Overwrite { Always, Never, IfNewer, ExistingOnly };

// What one command line asks for. The switch tables fill it; the command runner reads it.
struct Request {
    std::string command;          // the command as written ("x", "-lv", ...)
    Op op = Op::None;
    bool keepFolders = true;      // false: every file lands in the output folder itself
    int listForm = 0;             // 0 short list, 1 longer, 2 longest
    Overwrite overwrite = Overwrite::Always;
    bool overwriteReadOnly = true; // false: an existing read-only file is left alone
    bool restoreReadOnly = false;  // apply the stored read-only attribute
    bool skipBroken = false;       // go on after a damaged entry where the format allows it
    bool quiet = false;            // shortest report
    bool fullPathMatch = false;    // names without "/" still match the whole entry path
    std::string value;             // the argument of a value switch (the new name of a rename, ...)
    std::string password;          // given on the command line
    bool allAttributes = true;     // false: entries marked hidden or system are not extracted
    std::string archive;
    std::string outDir;            // "" when none was given
    std::vector<std::string> names; // entry names and patterns, response files expanded
};

// A command word or switch the library understands. Exact text unless takesValue, which matches by prefix and
// hands the rest to apply.
struct SwitchRule {
    const char* text;
    bool takesValue;
    void (*apply)(Request& req, std::string_view value);
};

// A command word: what it runs and how.
struct CommandRule {
    const char* text;
    Op op;
    bool keepFolders;
    int listForm;
};

// Grammar of the libraries: [switches] command [switches] archive [output folder/] [names...]; switches may
// stand anywhere. letterCommand: the command is the first plain word ("x") or, where the table has one written
// so, a switch-like word ("-t"); otherwise it is written like a switch ("-x"). The output folder is the first token after the archive when it ends in "/" and the command extracts.
// Answers 0, ARC_ERR_COMMAND (unknown switch or command, no archive) or ARC_ERR_RESPONSE_FILE.
int ParseCommandLine(std::string_view cmdLine, std::span<const CommandRule> commands,
                     std::span<const SwitchRule> switches, bool letterCommand, Request& req);

}
