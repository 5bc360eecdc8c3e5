#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"

namespace runner_process {

// Runs the real runner binary without a display or an audio device; answers its exit status.
inline int run(const std::string& args) {
    std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + PLATFORMER_RUNNER + " " + args +
                          " > /dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PNG the runner wrote; none when it is missing or unreadable.
inline engine::RefPtr<engine::Image> readPng(const std::string& path) {
    auto bytes = engine::FileUtils::getInstance().getDataFromFile(path);
    auto image = engine::Image::create();
    if (!bytes || !image->initWithImageData(bytes->data(), bytes->size())) return nullptr;
    return image;
}

}  // namespace runner_process
