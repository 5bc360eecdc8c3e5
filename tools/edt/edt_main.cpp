/*
 * Turns the command line into one call of a command function and hands that function's result back
 * as the exit status. main() deals with an empty line and a leading help word first, then sorts
 * the remaining words into the data key and the operands, and only then looks at the command name
 * and its operand count. Every usage error leaves through usage(), so a command function starts
 * only with a non-empty --key value, if one was given, and the number of operands it takes.
 */
#include <iostream>
#include <string>
#include <vector>

#include "data/game_config.hpp"
#include "tools/edt/edt_commands.hpp"
#include "tools/edt/edt_lint.hpp"

namespace {

// Printed word for word by both help branches of main(). A new command or option needs its text
// here as well as its branch there.
const char* HELP = R"(edt - encoded data files (.edt) of the game

usage:
  edt encode [--key K] IN.json OUT.edt   parse IN.json and write it encoded (compact JSON)
  edt decode [--key K] IN.edt [OUT.json] write the decoded JSON, pretty, to OUT.json or standard output
  edt check  [--key K] FILE...           decode every .edt file, parse every other file as JSON;
                                         print each bad file with its reason
  edt build  [--key K] SRC_DIR OUT_DIR   mirror SRC_DIR into OUT_DIR: every NAME.edt.json becomes
                                         NAME.edt (encoded), every other file is copied as it is;
                                         a link is built under its own name when it points inside
                                         SRC_DIR and refused otherwise, as are FIFOs and devices
  edt lint   [--key K] CONTENT_DIR         check a built content pack: sheets and their textures,
                                         image, animation and sound records, the index's prototype,
                                         group, bullet and particle files, the hero skeleton, and the
                                         names the game asks for; decodes every picture, sound header,
                                         map and data file it names; reports odd entries of the tree
                                         (FIFOs, devices, link loops, links leaving it, unreadable
                                         folders); prints "FILE: FIELD: problem" or "FILE: problem"
  edt --help                             this text

An encoded file is a 4-byte little-endian checksum of the JSON text followed by the text XOR-ed with
the key. --key K replaces the built-in data key of the game (a key must not be empty).

Exit status: 0 success; 1 a file is bad or could not be read or written ("checksum mismatch",
"not JSON" with line and column, ...); 2 wrong usage.
)";

// Returns the status so that main() can report and leave in one statement. The message goes to
// standard error, which keeps it out of JSON that decode sends to standard output.
int usage(const std::string& message) {
    std::cerr << "edt: " << message << "\n(edt --help for usage)\n";
    return edt::USAGE;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage("no command");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << HELP;
        return edt::OK;
    }
    std::string command = args[0];
    std::string key = GameConfig::getDataKey();
    std::vector<std::string> operands;
    // Options may stand anywhere after the command: "decode a.edt --key K b.json" leaves the
    // operands a.edt and b.json. When the key is given twice, the last one holds.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help") {
            std::cout << HELP;
            return edt::OK;
        }
        if (args[i] == "--key") {
            if (i + 1 >= args.size()) return usage("--key needs a value");
            // The increment consumes the value, so it is never looked at as an option or operand:
            // "--key --help" makes "--help" the key.
            key = args[++i];
            if (key.empty()) return usage("the key must not be empty");
        } else if (args[i].rfind("--key=", 0) == 0) {
            // Searching from position 0 matches only at the start of the word, and 6 is the length
            // of "--key=". A bare "--key=" therefore gives an empty key and is refused.
            key = args[i].substr(6);
            if (key.empty()) return usage("the key must not be empty");
        } else {
            operands.push_back(args[i]);
        }
    }
    edt::Streams io{std::cout, std::cerr};
    if (command == "encode") {
        if (operands.size() != 2) return usage("encode takes IN.json OUT.edt");
        return edt::encode(key, operands[0], operands[1], io);
    }
    if (command == "decode") {
        if (operands.empty() || operands.size() > 2) return usage("decode takes IN.edt [OUT.json]");
        // An empty output name stands for the operand that was left out.
        return edt::decode(key, operands[0], operands.size() == 2 ? operands[1] : std::string(), io);
    }
    if (command == "check") {
        if (operands.empty()) return usage("check takes at least one file");
        return edt::check(key, operands, io);
    }
    if (command == "build") {
        if (operands.size() != 2) return usage("build takes SRC_DIR OUT_DIR");
        return edt::build(key, operands[0], operands[1], io);
    }
    if (command == "lint") {
        if (operands.size() != 1) return usage("lint takes CONTENT_DIR");
        return edt::lint(key, operands[0], io);
    }
    // Reached only after the options are parsed, so an unknown command followed by --help still
    // prints the help and succeeds.
    return usage("unknown command \"" + command + "\"");
}
