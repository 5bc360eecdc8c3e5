#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

constexpr int SAMPLE_RATE = 22050;

// Mono samples in [-1, 1].
using Samples = std::vector<float>;

// A short effect: voices with a frequency sweep and a plucked envelope, mixed and normalised.
// False with a message when the description is unusable.
bool synthEffect(const rapidjson::Value& description, Samples& out, std::string& error);

// A music loop: bass, arpeggio, lead and drums over a chord progression, seeded so it is the same every build.
bool synthMusic(const rapidjson::Value& description, Samples& out, std::string& error);

// 16-bit PCM WAV.
bool writeWav(const std::string& path, const Samples& samples);

// Ogg Vorbis with a fixed stream serial number, so the bytes are the same every build.
bool writeOgg(const std::string& path, const Samples& samples);

}  // namespace contentgen
