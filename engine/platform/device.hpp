#pragma once

namespace engine {

// What the interface needs to know about the screen beyond its size. The host sets the density it
// reads from the device; without one it stays at the baseline of 160 dots per inch.
class Device {
public:
    static constexpr int DEFAULT_DPI = 160;

    static int getDPI();
    // Values below 1 are not densities: they restore the baseline.
    static void setDPI(int dpi);
};

}  // namespace engine
