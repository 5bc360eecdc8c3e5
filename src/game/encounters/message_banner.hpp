#pragma once

#include <string>

// A message sliding in across the top of the running scene, held, then sliding out.
class MessageBanner {
public:
    static constexpr const char* FONT = "TwCenMT-Condensed-ExtraBold.ttf";
    static constexpr int BOSS_TAG = 123;
    static constexpr float BOSS_SECONDS = 2.0f;
    static constexpr int NO_TAG = -1;
    static constexpr int Z_ORDER = 50;

    // A banner of the same tag (other than NO_TAG) already shown leaves first. Nothing without a
    // running scene.
    static void show(const std::string& text, float seconds, int tag);
};
