#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace edt {

// Exit codes of every command.
enum Exit { OK = 0, FAILED = 1, USAGE = 2 };

struct Streams {
    std::ostream& out;
    std::ostream& err;
};

int encode(const std::string& key, const std::string& in, const std::string& out, Streams io);
// An empty output name writes to standard output.
int decode(const std::string& key, const std::string& in, const std::string& out, Streams io);
int check(const std::string& key, const std::vector<std::string>& files, Streams io);
int build(const std::string& key, const std::string& sourceDir, const std::string& outDir, Streams io);

// Whether a source file of the content tree becomes an encoded file, and its name there.
bool isEncodedSource(const std::string& name);
std::string encodedName(const std::string& name);

}  // namespace edt
