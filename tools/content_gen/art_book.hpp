#pragma once

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

#include "raster.hpp"

namespace contentgen {

// The art description: a palette and named sprites made of layered shapes, each possibly animated over frames.
class ArtBook {
public:
    // False with a message naming the file and the place when the description is unusable.
    bool load(const std::string& jsonText, std::string& error);

    bool hasSprite(const std::string& name) const { return _sprites.count(name) != 0; }
    int frameCount(const std::string& name) const;
    // Frame names as the sheets list them: "coin0.png", ... for animations, "coin.png" for one frame.
    std::vector<std::string> frameNames(const std::string& name) const;
    // Draws one frame; errors in layers are reported through error and the layer skipped.
    Image render(const std::string& name, int frame, std::string& error) const;

    const rapidjson::Value* section(const char* name) const;

private:
    struct Sprite {
        int width = 0, height = 0, frames = 1;
        const rapidjson::Value* layers = nullptr;
        const rapidjson::Value* vars = nullptr;
    };
    struct Frame {
        int index = 0, count = 1;
        // "vars" (named expressions) of the drawn sprite and of each sprite it uses, innermost last.
        const rapidjson::Value* vars[10] = {};
        int depth = 0;  // nesting of "use", bounded against cycles
    };
    const rapidjson::Value& resolve(const rapidjson::Value& v, const Frame& f) const;

    bool color(const rapidjson::Value& v, Rgba& out, const Frame& f) const;
    bool paint(const rapidjson::Value& v, Paint& out, const Frame& f) const;
    float number(const rapidjson::Value& v, const Frame& f, float fallback = 0) const;
    std::vector<float> numbers(const rapidjson::Value& v, const Frame& f) const;
    void drawLayers(Canvas& canvas, const rapidjson::Value& layers, const Transform& toSprite, const Frame& f,
                    float width, std::string& error) const;
    void drawLayer(Canvas& canvas, const rapidjson::Value& layer, const Transform& toSprite, const Frame& f,
                   float width, std::string& error) const;

    rapidjson::Document _doc;
    std::map<std::string, Rgba> _palette;
    std::map<std::string, Sprite> _sprites;
    Rgba _outline{0.13f, 0.09f, 0.18f, 1};
    float _outlineWidth = 2;
};

}  // namespace contentgen
