/*
 * Checks that the sprite pool keeps sprites apart by tag and that its create calls prefer a pooled
 * sprite to a new one. Here take puts a sprite in and give hands one out; a create call reuses a
 * sprite of its tag and then sets the requested picture. One test uses a fake sprite that records
 * its picture's source, the other the engine's own sprite.
 */
#include "quenda/sprite_pool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/sprite_frame.hpp"
#include "engine/assets/texture_2d.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"

namespace {

using engine::RefPtr;

struct Frame : engine::Ref {
    std::string name;
};

// Just enough of a sprite for the pool: where its picture came from.
class FakeSprite : public engine::Node {
public:
    // The prefix tells a frame, a file and a frame name apart even when their text is the same.
    static RefPtr<FakeSprite> createWithSpriteFrame(Frame* frame) { return make("frame:" + frame->name); }
    static RefPtr<FakeSprite> create(const std::string& file) { return make("file:" + file); }
    static RefPtr<FakeSprite> createWithSpriteFrameName(const std::string& name) { return make("name:" + name); }
    void setSpriteFrame(Frame* frame) { source = "frame:" + frame->name; }
    void setSpriteFrame(const std::string& name) { source = "name:" + name; }
    void setTexture(const std::string& file) { source = "file:" + file; }
    std::string source;

private:
    static RefPtr<FakeSprite> make(const std::string& source) {
        RefPtr<FakeSprite> s = engine::makeRef<FakeSprite>();
        s->source = source;
        return s;
    }
};

TEST(SpritePool, ReusesSpritesByTagMostRecentFirst) {
    std::vector<std::string> calls;
    auto pool = Quenda::SpritePool<FakeSprite>::create([&](FakeSprite* s) { calls.push_back("in " + s->source); },
                                                       [&](FakeSprite* s) { calls.push_back("out " + s->source); });
    RefPtr<FakeSprite> a = FakeSprite::create("a.png"), b = FakeSprite::create("b.png");
    pool->take(a, 1);
    pool->take(b, 1);
    EXPECT_EQ(pool->give(2), nullptr) << "another tag has nothing";
    EXPECT_EQ(pool->give(1), b);

    // b has been given out above, so a is the one sprite left under tag 1.
    RefPtr<FakeSprite> reused = pool->createWithSpriteFrameName("coin", 1);
    EXPECT_EQ(reused, a);
    EXPECT_EQ(reused->source, "name:coin");
    // The last entry still reads file:a.png, because the out callback runs before the new picture
    // is set.
    EXPECT_EQ(calls, (std::vector<std::string>{"in file:a.png", "in file:b.png", "out file:b.png", "out file:a.png"}));

    Frame frame;
    frame.name = "star";
    EXPECT_EQ(pool->createWithSpriteFrame(&frame, 1)->source, "frame:star") << "empty pool: a new sprite";
    EXPECT_EQ(pool->createWithFileName("c.png", 3)->source, "file:c.png");
    // a was under tag 1 before. The tag is chosen anew at each take and is not bound to the
    // sprite.
    pool->take(a, 3);
    EXPECT_EQ(pool->createWithFileName("d.png", 3), a);
    EXPECT_EQ(a->source, "file:d.png");
}

}  // namespace

TEST(SpritePool, ReusesEngineSpritesWithANewFrame) {
    // Four bytes for each of the 8 by 4 pixels; the two frames below are its left and right
    // halves.
    auto texture = engine::Texture2D::createWithPixels(8, 4, std::vector<uint8_t>(8 * 4 * 4, 255));
    auto left = engine::SpriteFrame::create(texture, engine::Rect(0, 0, 4, 4));
    auto right = engine::SpriteFrame::create(texture, engine::Rect(4, 0, 4, 4));
    auto pool = Quenda::SpritePool<engine::Sprite>::create();
    RefPtr<engine::Sprite> sprite = pool->createWithSpriteFrame(left.get(), 7);
    ASSERT_TRUE(sprite);
    pool->take(sprite, 7);
    // The test still holds the first sprite, so an equal address can only mean reuse.
    RefPtr<engine::Sprite> again = pool->createWithSpriteFrame(right.get(), 7);
    EXPECT_EQ(again, sprite);
    EXPECT_EQ(again->getSpriteFrame().get(), right.get());
}
