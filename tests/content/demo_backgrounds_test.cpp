// The demo backgrounds as the level fills them: four layers, nearer ones faster, and pieces picked at
// random side by side that join without a seam.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_utils.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"

using namespace engine;

namespace {

// File names are appended directly to these, so each must end in a slash.
const char* const BACKGROUNDS[] = {"babyland/meadow/", "babyland/dusk/"};
// 14 rows of 48 pixels, 672 in all; the demo level test asks at least as many rows of each level
// it runs on.
constexpr int MAP_HEIGHT = 14 * 48;

const Value& field(const ValueMap& map, const std::string& key) {
    // The result is a reference, so the answer for a missing key must be an object that outlives
    // the call.
    static const Value null;
    auto it = map.find(key);
    return it == map.end() ? null : it->second;
}

// One variant of a layer: its pieces in a square, numbered from the top-left.
struct Variant {
    std::string name;
    int side = 0;
    std::vector<RefPtr<Image>> pieces;

    // The top row stands for all rows, and height() takes the left column in the same way.
    int width() const {
        int w = 0;
        for (int c = 0; c < side; ++c) w += pieces[size_t(c)]->getWidth();
        return w;
    }
    int height() const {
        int h = 0;
        for (int r = 0; r < side; ++r) h += pieces[size_t(r * side)]->getHeight();
        return h;
    }
    // The leftmost or rightmost column of pixels, from the bottom up as the level stacks the rows.
    std::vector<uint32_t> edge(bool right) const {
        std::vector<uint32_t> out;
        // Starts with the bottom row, so entry 0 is the lowest pixel and two variants of different
        // height line up at their feet. With a side of 2 the right edge reads piece index 3, then
        // 1.
        for (int r = side - 1; r >= 0; --r) {
            const Image& p = *pieces[size_t(r * side + (right ? side - 1 : 0))];
            for (int y = p.getHeight() - 1; y >= 0; --y) out.push_back(p.pixelAt(right ? p.getWidth() - 1 : 0, y));
        }
        return out;
    }
};

bool alike(uint32_t a, uint32_t b) {
    // The low byte is the alpha. Two nearly clear pixels match whatever their colours, since
    // neither shows.
    if ((a & 0xFF) < 16 && (b & 0xFF) < 16) return true;  // both clear
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
    return true;
}

class DemoBackgroundsTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const std::string root = std::string(PLATFORMER_BINARY_DIR) + "/content/";
        // A fatal failure in SetUp() keeps the test body from running without its data.
        ASSERT_TRUE(std::filesystem::is_directory(root)) << "build the content target first";
        FileUtils::getInstance().addSearchPath(root + "BG");
        DataValue d = Lirana::DataUtils::readFromFile(std::string(GetParam()) + "details.txt");
        ASSERT_TRUE(d.isMap()) << GetParam();
        details = d.asValueMap();
    }
    // Drops the shared instance, so the search path added here doesn't pile up from one background
    // to the next.
    void TearDown() override { FileUtils::freeInstance(); }

    Variant load(const ValueMap& piece) const {
        Variant v;
        v.name = field(piece, "prefix").asString();
        const int count = field(piece, "count").asInt();
        // Rounded rather than cut off: 4 pieces make a side of 2, 1 piece a side of 1.
        v.side = int(std::lround(std::sqrt(double(count))));
        // File names count from 1, while the vector built here counts from 0.
        for (int k = 1; k <= count; ++k) {
            auto image = Image::create();
            EXPECT_TRUE(image->initWithImageFile(GetParam() + v.name + std::to_string(k) + ".png")) << v.name << k;
            v.pieces.push_back(image);
        }
        return v;
    }

    ValueMap details;
};

}  // namespace

TEST_P(DemoBackgroundsTest, NearerLayersMoveFasterAndEveryPieceJoinsEveryOther) {
    const ValueVector& layers = field(details, "layers").asValueVector();
    ASSERT_EQ(layers.size(), 4u);
    // Starting at 0 demands a first ratio above 0, and each later layer must be strictly faster
    // than the one listed before it.
    float ratio = 0;
    bool severalVariants = false, fourPieces = false;
    for (const Value& layer : layers) {
        const ValueMap& l = layer.asValueMap();
        EXPECT_GT(field(l, "ratioX").asFloat(), ratio) << GetParam();
        ratio = field(l, "ratioX").asFloat();
        std::vector<Variant> variants;
        for (const Value& piece : field(l, "group").asValueVector()) variants.push_back(load(piece.asValueMap()));
        severalVariants = severalVariants || variants.size() >= 2;
        for (const Variant& a : variants) {
            fourPieces = fourPieces || a.pieces.size() == 4;
            EXPECT_LE(a.height(), MAP_HEIGHT) << a.name;
            // Takes in b == a and both orders of a pair, as any variant may follow any other,
            // itself included.
            for (const Variant& b : variants) {
                // a then b: a's right edge meets b's left edge, bottoms level; above the lower one, clear.
                const std::vector<uint32_t> right = a.edge(true), left = b.edge(false);
                size_t differ = 0;
                // Runs to the top of the taller edge. Where the shorter one has ended, 0 stands
                // for a clear pixel, so the taller one must be clear there too.
                for (size_t y = 0; y < std::max(right.size(), left.size()); ++y)
                    differ += !alike(y < right.size() ? right[y] : 0, y < left.size() ? left[y] : 0);
                // One pixel in fifty may differ: 12 for an edge of 640, none for an edge below 50.
                EXPECT_LE(differ, std::max(right.size(), left.size()) / 50) << GetParam() << a.name << " | " << b.name;
            }
        }
    }
    // Without a layer of two variants the loop above would only have joined pieces to themselves.
    EXPECT_TRUE(severalVariants) << GetParam();
    // Makes sure that the stacking of rows in edge() was put to use at least once.
    EXPECT_TRUE(fourPieces) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoBackgroundsTest, testing::ValuesIn(BACKGROUNDS));
