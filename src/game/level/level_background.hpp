#pragma once

#include <array>
#include <string>
#include <vector>

#include "data/data_value.hpp"
#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"

class MapLayer;

// A level's background: its description file ("details.txt" under the background prefix), the parallax
// layers filled with pictures, the BG1/BG2 pictures, the colour and the particle effect.
class LevelBackground {
public:
    static constexpr const char* DESCRIPTION_FILE = "details.txt";
    static constexpr int LAYER_COUNT = 4;

    struct Piece {
        std::string prefix;
        int count = 0;
    };
    struct Layer {
        int zorder = 0;
        float ratioX = 0.1f;
        float ratioY = 0.1f;
        std::vector<Piece> group;
    };
    struct Description {
        std::string fxName;
        engine::Vec2 fxFraction;
        int fxZorder = 0;
        std::array<Layer, LAYER_COUNT> layers;
        std::string colorCode;
    };

    // False, with the member that is wrong, when the description has no list of four layer records.
    static bool parse(const DataValue& file, Description& out, std::string& member);
    // Reads prefix + "details.txt"; false after one data error.
    static bool read(const std::string& prefix, Description& out);

    // Map and backgrounds: map node, overlays, background root, effect, parallax fill, BG1/BG2, colour.
    static void build(MapLayer& layer, const std::string& prefix, const Description& description);

private:
    static void moveOverlays(MapLayer& layer);
    static void createEffect(MapLayer& layer, const std::string& prefix, const Description& description);
    static void fillParallax(MapLayer& layer, int index, const std::string& prefix, const Layer& record);
    static void addPictures(MapLayer& layer, const char* group, int index, const std::string& prefix);
};
