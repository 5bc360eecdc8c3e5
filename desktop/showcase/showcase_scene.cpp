/*
 * Builds one scene that puts many engine features to work at once, driven by actions that repeat
 * forever, a few timers and two input listeners. Free functions each build one part and return it;
 * init() adds the parts at fixed z orders and hands the hero to listenToInput(). Sprites are found
 * by frame name, so the sheet has to be loaded before create() is called. A part whose picture or
 * file is missing is left out, and the rest of the scene still comes up.
 */
#include "desktop/showcase/showcase_scene.hpp"

#include "desktop/showcase/showcase_sheet.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/actions/animate.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/base/random.hpp"
#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/event_listener.hpp"
#include "engine/core/touch.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/scene/clipping_node.hpp"
#include "engine/scene/draw_node.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/skeleton/skeleton_animation.hpp"

namespace desktop {

using namespace engine;

namespace {

constexpr float W = 960, H = 640;
constexpr int JUMP_TAG = 7001;
const char* FONT = "DejaVuSans-Bold.ttf";  // any missing font falls back to this one

// Answers null when the label cannot be made, so callers test the result before they style it
// further or add it.
RefPtr<Label> caption(const std::string& text, float size, Vec2 at) {
    RefPtr<Label> label = Label::createWithTTF(text, FONT, size);
    if (!label) return nullptr;
    label->setPosition(at);
    label->setTextColor(Color4B::WHITE);
    label->enableShadow(Color4B(0, 0, 0, 160), Size(2, -2), 0);
    return label;
}

// The touch burst in listenToInput() starts from this same map and overrides only duration, angle
// variance, speed, emission rate and lifespan. A change to the colours, gravity or particle sizes
// here therefore shows in the burst as well as in the standing fountain.
ValueMap fountain() {
    return ValueMap{{"maxParticles", 160},
                    {"particleLifespan", 1.6},
                    {"particleLifespanVariance", 0.4},
                    {"duration", -1.0},
                    {"angle", 90},
                    {"angleVariance", 18},
                    {"speed", 260},
                    {"speedVariance", 40},
                    {"gravityx", 0},
                    {"gravityy", -320},
                    {"sourcePositionVariancex", 6},
                    {"startParticleSize", 22},
                    {"startParticleSizeVariance", 6},
                    {"finishParticleSize", 4},
                    {"startColorRed", 1.0},
                    {"startColorGreen", 0.7},
                    {"startColorBlue", 0.2},
                    {"startColorAlpha", 1.0},
                    {"startColorVarianceGreen", 0.2},
                    {"finishColorRed", 1.0},
                    {"finishColorGreen", 0.1},
                    {"finishColorBlue", 0.3},
                    {"finishColorAlpha", 0.0},
                    {"blendFuncSource", 770},
                    {"blendFuncDestination", 1}};
}

// Uses the radius keys where the fountain uses speed and gravity: particles start 70 units from
// the centre, give or take 10, and close in to 4 while turning at 140 degrees a second.
ValueMap vortex() {
    return ValueMap{{"emitterType", 1},        {"maxParticles", 90},      {"particleLifespan", 2.0},
                    {"duration", -1.0},        {"angleVariance", 180},    {"maxRadius", 70},
                    {"maxRadiusVariance", 10}, {"minRadius", 4},          {"rotatePerSecond", 140},
                    {"startParticleSize", 14}, {"finishParticleSize", 6}, {"startColorRed", 0.3},
                    {"startColorGreen", 0.8},  {"startColorBlue", 1.0},   {"startColorAlpha", 1.0},
                    {"finishColorRed", 0.6},   {"finishColorGreen", 0.2}, {"finishColorBlue", 1.0},
                    {"finishColorAlpha", 0.2}, {"blendFuncSource", 770},  {"blendFuncDestination", 1}};
}

// Null when the first walk frame is not in the sprite-frame cache; init() then leaves the hero out
// and the keyboard goes unused.
RefPtr<Node> hero() {
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName(ShowcaseSheet::heroFrames()[0]);
    if (!sprite) return nullptr;
    std::vector<RefPtr<SpriteFrame>> frames;
    for (const std::string& name : ShowcaseSheet::heroFrames())
        frames.push_back(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
    // The frame loop and the walk across the screen are separate actions on the same sprite. Four
    // frames of 0.12 s repeat every 0.48 s, whatever the 2.4 s legs of the walk are doing.
    if (RefPtr<Animate> walk = Animate::create(Animation::createWithSpriteFrames(frames, 0.12f)))
        sprite->runAction(RepeatForever::create(walk));
    sprite->setScale(2);
    sprite->setPosition(180, 150);
    // Walk right, turn, walk back, with eased starts and stops.
    auto there = EaseSineInOut::create(MoveBy::create(2.4f, Vec2(600, 0)));
    auto back = EaseSineInOut::create(MoveBy::create(2.4f, Vec2(-600, 0)));
    // The two moves cancel out, so the loop does not drift: from x 180 to 780, flip, back to 180,
    // flip again, 4.8 s in all. Each flip sits after its move, so the hero faces the way it is
    // about to go.
    sprite->runAction(RepeatForever::create(Sequence::create(there, FlipX::create(true), back, FlipX::create(false))));
    return sprite;
}

// The generated mesh character: meshes on its bones, each leg a two-bone IK chain whose target the walk
// moves back at the speed the node moves forward, so the planted foot stays put on the ground.
RefPtr<Node> strider() {
    const char* json = "Character/Strider.json";
    // The character is optional content, so its absence is checked first and answered with null
    // rather than left to the loader.
    if (!FileUtils::getInstance().isFileExist(json)) return nullptr;
    RefPtr<SkeletonAnimation> walker = SkeletonAnimation::createWithJsonFile(json, "Character/Strider.atlas", 1.5f);
    if (!walker) return nullptr;
    walker->setAnimation(0, "walk", true);
    // The walk plants each foot for half of its one-second loop while its target travels 40 units back.
    constexpr float SPEED = 40 * 1.5f / 0.5f, DISTANCE = 480;
    // SPEED comes to 120 units a second, so a leg of 480 takes 4 s, which is four whole loops of
    // the walk. Changing the 1.5 scale, here or in the load call, without the other makes the
    // planted feet slide.
    walker->setPosition(240, 100);
    // The turning callbacks live in an action that never ends, so a strong reference in them would
    // keep the walker alive for as long as that action does. They look it up through this weak one
    // each time.
    WeakRef<SkeletonAnimation> self(walker.get());
    auto face = [self](float turn) {
        return CallFunc::create([self, turn] {
            if (SkeletonAnimation* w = self.get()) w->setRotation3D(Vec3(0, turn, 0));
        });
    };
    walker->runAction(
        RepeatForever::create(Sequence::create(MoveBy::create(DISTANCE / SPEED, Vec2(DISTANCE, 0)), face(180),
                                               MoveBy::create(DISTANCE / SPEED, Vec2(-DISTANCE, 0)), face(0))));
    return walker;
}

// The closing delay takes back what the opening one added, so a hop cycle lasts 1.95 s for each
// coin and the stagger never drifts. Coin 4 waits 0.6 s, hops for 1.2 s and waits 0.15 s more.
// With a sixth coin the closing delay would be down to 0, and beyond that negative.
RefPtr<Node> coins() {
    RefPtr<Node> row = Node::create();
    for (int i = 0; i < 5; ++i) {
        RefPtr<Sprite> coin = Sprite::createWithSpriteFrameName(ShowcaseSheet::COIN);
        if (!coin) continue;
        coin->setPosition(300 + i * 90, 300);
        // A hop with an elastic landing, staggered along the row.
        auto hop = Sequence::create(
            DelayTime::create(0.15f * i), EaseQuadOut::create(MoveBy::create(0.4f, Vec2(0, 60))),
            EaseBounceOut::create(MoveBy::create(0.8f, Vec2(0, -60))), DelayTime::create(0.75f - 0.15f * i));
        coin->runAction(RepeatForever::create(hop));
        // Runs beside the hop on its own 1 s cycle. It changes only the scale and the hop only the
        // position, so the two do not disturb each other.
        coin->runAction(RepeatForever::create(Sequence::create(EaseBackOut::create(ScaleTo::create(0.5f, 1.3f)),
                                                               EaseSineIn::create(ScaleTo::create(0.5f, 1.0f)))));
        row->addChild(coin);
    }
    return row;
}

// Crates sliding past behind a round window: the clipping node keeps them inside the circle.
RefPtr<Node> clippedWindow() {
    RefPtr<DrawNode> stencil = DrawNode::create();
    stencil->drawSolidCircle(Vec2::ZERO, 90, 48, Color4F(1, 1, 1, 1));
    RefPtr<ClippingNode> clip = ClippingNode::create(stencil);
    clip->setPosition(780, 440);
    RefPtr<LayerColor> sky = LayerColor::create(Color4B(90, 160, 230, 255), 200, 200);
    // Shifted by half its size to centre it on the stencil, whose circle of radius 90 it covers
    // completely.
    sky->setPosition(-100, -100);
    clip->addChild(sky);
    RefPtr<Node> belt = Node::create();
    for (int i = 0; i < 8; ++i) {
        RefPtr<Sprite> crate = Sprite::createWithSpriteFrameName(ShowcaseSheet::CRATE);
        if (!crate) continue;
        crate->setPosition(-200 + i * 56, (i % 2) * 40 - 20);
        belt->addChild(crate);
    }
    // The pattern of crates repeats every two of them, 2 x 56 = 112 units, because odd and even
    // ones differ in height. After a shift of 112 crate 0 stands at -88, just where crate 2 began,
    // so the jump back to zero is invisible. A different spacing needs a different shift.
    belt->runAction(
        RepeatForever::create(Sequence::create(MoveBy::create(2.0f, Vec2(112, 0)), Place::create(Vec2::ZERO))));
    clip->addChild(belt);
    // The rim is a sibling of the clipping node, not its child: at radius 92 it lies outside the
    // stencil's 90 and would be cut away. Both need the same position.
    RefPtr<DrawNode> rim = DrawNode::create();
    rim->drawCircle(Vec2::ZERO, 92, 48, Color4F(1, 1, 1, 0.9f));
    rim->setPosition(780, 440);
    RefPtr<Node> group = Node::create();
    group->addChild(clip);
    group->addChild(rim);
    return group;
}

}  // namespace

// The scene is handed out only once init() has succeeded; otherwise the reference held here goes
// away and the caller gets null.
RefPtr<ShowcaseScene> ShowcaseScene::create() {
    RefPtr<ShowcaseScene> scene(new ShowcaseScene());
    if (!scene->init()) return nullptr;
    return scene;
}

bool ShowcaseScene::init() {
    if (!Scene::init()) return false;
    setContentSize(Size(W, H));
    addChild(LayerColor::create(Color4B(24, 30, 56, 255), W, H), -10);
    RefPtr<LayerColor> ground = LayerColor::create(Color4B(60, 120, 60, 255), W, 100);
    addChild(ground, -5);
    for (int i = 0; i < 20; ++i) {
        // Twenty crates of 48 units span the 960 of the scene. Anchored at their lower left corner
        // and set at 52, they end at 100, level with the top of the ground, and z order -4 draws
        // them over it.
        if (RefPtr<Sprite> crate = Sprite::createWithSpriteFrameName(ShowcaseSheet::CRATE)) {
            crate->setAnchorPoint(Vec2::ZERO);
            crate->setPosition(i * 48.0f, 52);
            addChild(crate, -4);
        }
    }

    if (RefPtr<Label> title = caption("Engine showcase", 48, Vec2(W / 2, H - 60))) {
        title->enableOutline(Color4B(200, 40, 60, 255), 3);
        title->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(ScaleTo::create(1.2f, 1.08f)),
                                                                EaseSineInOut::create(ScaleTo::create(1.2f, 1.0f)))));
        addChild(title, 10);
    }
    if (RefPtr<Label> note = caption("sprites, labels, particles, actions, clipping", 20, Vec2(W / 2, H - 110)))
        addChild(note, 10);

    RefPtr<Texture2D> spark = ShowcaseSheet::sparkTexture();
    if (RefPtr<ParticleSystem> fire = ParticleSystem::createWithDictionary(fountain())) {
        fire->setTexture(spark);
        fire->setPosition(120, 110);
        addChild(fire, 5);
    }
    if (RefPtr<ParticleSystem> swirl = ParticleSystem::createWithDictionary(vortex())) {
        swirl->setTexture(spark);
        swirl->setPosition(160, 440);
        addChild(swirl, 5);
    }
    if (RefPtr<Label> label = caption("particles", 22, Vec2(160, 540))) addChild(label, 10);
    if (RefPtr<Label> label = caption("clipping", 22, Vec2(780, 560))) addChild(label, 10);
    if (RefPtr<Label> label = caption("eased actions", 22, Vec2(480, 380))) addChild(label, 10);

    // Needs no null test: coins() answers its row node even when no coin could be made.
    addChild(coins(), 3);
    // With the demo content present, its burst effects go off over the coins now and then, each removing
    // itself when done.
    for (const char* effect : {"fx/goldsparkle.plist", "fx/mobdying.plist"}) {
        if (!FileUtils::getInstance().isFileExist(effect)) continue;
        std::string file = effect;
        // The file name doubles as the timer's key, which keeps the two effects on separate timers
        // with their own intervals. The callback holds its own copy of the name, since the loop
        // variable is gone by the time it runs.
        schedule(
            [this, file](float) {
                RefPtr<ParticleSystem> burst = ParticleSystem::create(file);
                if (!burst) return;
                burst->setAutoRemoveOnFinish(true);
                // Repeats the coins' layout, 300 plus 90 for each place, so the two have to change
                // together.
                burst->setPosition(300 + 90 * randomInt(0, 4), 330);
                addChild(burst, 7);
            },
            file == "fx/mobdying.plist" ? 1.3f : 0.7f, file);
    }
    addChild(clippedWindow(), 4);
    if (RefPtr<Node> mesh = strider()) addChild(mesh, 6);
    RefPtr<Node> walker = hero();
    if (walker) addChild(walker, 6);
    listenToInput(walker.get());
    return true;
}

// A touch sets off sparks where it lands; space, W or up makes the hero hop.
void ShowcaseScene::listenToInput(Node* walker) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    auto touches = EventListenerTouchOneByOne::create();
    // 600 particles a second for 0.2 s asks for 120, within the 160 that the fountain's
    // maxParticles allows. An angle variance of 180 sends them in all directions. The touch
    // arrives in world coordinates, and the sparks become a child of the scene, hence the
    // conversion.
    touches->onTouchBegan = [this](Touch* touch, Event*) {
        ValueMap burst = fountain();
        burst["duration"] = 0.2;
        burst["angleVariance"] = 180;
        burst["speed"] = 180;
        burst["emissionRate"] = 600;
        burst["particleLifespan"] = 0.8;
        if (RefPtr<ParticleSystem> sparks = ParticleSystem::createWithDictionary(burst)) {
            sparks->setTexture(ShowcaseSheet::sparkTexture());
            sparks->setAutoRemoveOnFinish(true);
            sparks->setPosition(convertToNodeSpace(touch->getLocation()));
            addChild(sparks, 8);
        }
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
    // Without a hero the touch sparks still work; only the keyboard listener is left out.
    if (!walker) return;
    auto keys = EventListenerKeyboard::create();
    // The listener is registered for the scene, not for the hero, so it holds the hero weakly and
    // ignores keys once it is gone.
    WeakRef<Node> hero(walker);
    keys->onKeyPressed = [hero](KeyCode key, Event*) {
        Node* h = hero.get();
        if (!h || (key != KeyCode::SPACE && key != KeyCode::W && key != KeyCode::UP_ARROW)) return;
        h->stopActionByTag(JUMP_TAG);
        RefPtr<Action> hop = JumpBy::create(0.5f, Vec2::ZERO, 90, 1);
        hop->setTag(JUMP_TAG);
        h->runAction(hop);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
}

}  // namespace desktop
