/*
 * Hands the program's name and arguments to runRunner and returns its result.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/runner.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return desktop::runRunner(argc > 0 ? argv[0] : "platformer", args);
}
