/*
 * Builds the HUD button for a carried item and spends one unit of it per accepted tap. The create
 * call resolves the item and its picture, initWithInstance wires the base button's delegate to
 * onTouch, and addDecorations hangs the bubble and the count on it. A tap then runs through the
 * use callback, and only a true answer lowers the amount, refreshes the label and sends the log
 * messages. The amount lives in the shared pickup instance and the label merely mirrors it, so a
 * change made elsewhere does not show until the next accepted tap.
 */
#include "hud/pickup_button.hpp"

#include <cstdint>
#include <cstring>

#include "data/data_error.hpp"
#include "data/image_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/actions/animate.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/game_trace.hpp"
#include "lirana/frame_lookup.hpp"
#include "mirel/animations/action_builder.hpp"
#include "progression/pickup_property.hpp"
#include "services/native_message_utils.hpp"
#include "services/native_messages.hpp"

using Mirel::Animations::SequenceBuilder;

namespace {

// The analytics' item hash: 32-bit MurmurHash2, seed 0xc70f6907, as a signed int.
int32_t itemHash(const std::string& id) {
    // The words are read in the machine's own byte order, so equal ids hash equally only on
    // machines of the same endianness.
    constexpr uint32_t m = 0x5bd1e995;
    const auto* data = reinterpret_cast<const unsigned char*>(id.data());
    size_t len = id.size();
    uint32_t h = 0xc70f6907u ^ static_cast<uint32_t>(len);
    while (len >= 4) {
        uint32_t k;
        // Copying the bytes avoids an unaligned read, as the text may start at any address.
        std::memcpy(&k, data, 4);
        k *= m;
        k ^= k >> 24;
        k *= m;
        h = h * m ^ k;
        data += 4;
        len -= 4;
    }
    // Mixes in the last 0 to 3 bytes by falling through the cases. A 6-byte id leaves 2 after the
    // loop: byte 1 goes in shifted by 8, then byte 0, then one multiplication. With nothing left
    // over, no case runs.
    switch (len) {
        case 3: h ^= uint32_t(data[2]) << 16; [[fallthrough]];
        case 2: h ^= uint32_t(data[1]) << 8; [[fallthrough]];
        case 1: h ^= data[0]; h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    // The bits are kept, so hashes from 0x80000000 up come out negative: 0xffffffff becomes -1.
    return static_cast<int32_t>(h);
}

// Without a running driver the item counts as refused, so onTouch leaves the amount alone.
bool useThroughDriver(const PickupProperty* item) {
    GameDriver* driver = GameDriver::peekInstance();
    return driver && driver->usePickup(item);
}

}  // namespace

engine::RefPtr<PickupButton> PickupButton::create(PlayerManager::PickupInstance* instance, Use use) {
    PickupProperty* item = instance ? instance->getItem() : nullptr;
    if (!item) {
        reportDataError("shopitems.edt", "", "a carried item is unknown; it gets no button");
        return nullptr;
    }
    engine::RefPtr<engine::SpriteFrame> frame = Lirana::FrameLookup::fromName(item->getImage());
    if (!frame) {
        reportDataError("shopitems.edt", item->getId() + ".image", "no such frame; the item gets no button");
        return nullptr;
    }
    engine::RefPtr<PickupButton> button(new PickupButton());
    // An empty callback is replaced here, so the button starts with a callable one. A failed init
    // gives null without a data error, unlike the two checks above.
    if (!button->initWithInstance(instance, frame, use ? std::move(use) : Use(&useThroughDriver))) return nullptr;
    return button;
}

bool PickupButton::initWithInstance(PlayerManager::PickupInstance* instance,
                                    const engine::RefPtr<engine::SpriteFrame>& frame, Use use) {
    // Both members are set before the decorations are built, because the label text is read from
    // the instance.
    _instance = instance;
    _use = std::move(use);
    // The delegate holds a bare pointer to this button: a counted one would form a cycle, since
    // the button owns the delegate. The base init leaves touch disabled, so the caller has to
    // enable it.
    if (!init(frame, createSimpleDelegate([this] { onTouch(); }), nullptr, false, true)) return false;
    addDecorations();
    setScale(SCALE);
    // Lets the fade in spent() reach the bubble and the disc; the disc passes it on to the count
    // in the same way.
    setCascadeOpacityEnabled(true);
    return true;
}

void PickupButton::addDecorations() {
    const engine::Size size = getContentSize();
    if (engine::RefPtr<engine::SpriteFrame> f = Lirana::FrameLookup::fromName(BUBBLE_FRAME)) {
        auto bubble = engine::Sprite::createWithSpriteFrame(f);
        // The bubble ends up 8 units wider than the picture: for a picture 100 wide and a bubble
        // frame 54 wide, the scale is 108 / 54 = 2.
        bubble->setScale((size.width + 8) / bubble->getContentSize().width);
        bubble->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        addChild(bubble, -2);
        _bubble = engine::WeakRef<engine::Sprite>(bubble.get());
    } else {
        reportDataError(BUBBLE_FRAME, "hud", "no such frame; the item has no bubble");
    }
    engine::RefPtr<engine::SpriteFrame> circleFrame = Lirana::FrameLookup::fromName(CIRCLE_FRAME);
    if (!circleFrame) reportDataError(CIRCLE_FRAME, "hud", "no such frame; the count has no disc");
    // Without the frame an empty sprite stands in, so the count still has a parent at the same
    // corner.
    auto circle = circleFrame ? engine::Sprite::createWithSpriteFrame(circleFrame) : engine::Sprite::create();
    if (circleFrame) circle->setScale(48 / circle->getContentSize().width);
    circle->setPosition(engine::Vec2(20, size.height - 20));
    circle->setCascadeOpacityEnabled(true);
    addChild(circle, 1);
    engine::RefPtr<engine::Label> count =
        engine::Label::createWithTTF(std::to_string(_instance->getAmount()), FONT, 28);
    if (!count) return;
    count->setTextColor(engine::Color4B::BLACK);
    // Centred on the disc whatever its scale.
    if (circleFrame) {
        // Undoes the disc's scale, which the label inherits: a frame 96 wide is scaled by 0.5 to
        // 48, so the label gets 2 and shows at its own size.
        count->setScale(1 / circle->getScale());
        count->setPosition(engine::Vec2(circle->getContentSize().width / 2, circle->getContentSize().height / 2));
    }
    circle->addChild(count, 2);
    _count = engine::WeakRef<engine::Label>(count.get());
}

void PickupButton::onTouch() {
    if (!_instance || _instance->getAmount() <= 0 || !_use) return;
    // The driver may end the level in the call: this button must outlive it.
    engine::RefPtr<PickupButton> self(this);
    Use use = _use;
    // Holds the item through the call, since its id is still needed for the trace and the log
    // afterwards.
    engine::RefPtr<PickupProperty> item(_instance->getItem());
    // A refusal ends here: nothing is spent, played or logged.
    if (!use(item.get())) return;
    _instance->setAmount(_instance->getAmount() - 1);
    if (engine::Label* count = _count.get()) count->setString(std::to_string(_instance->getAmount()));
    GameTrace::event("hud item " + item->getId() + " " + std::to_string(_instance->getAmount()));
    if (_instance->getAmount() == 0) spent();
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    logUse(item->getId());
}

void PickupButton::spent() {
    if (engine::Sprite* bubble = _bubble.get()) {
        ImageProperty* burst = ImageManager::getInstance()->getImage(BUBBLE_BURST_IMAGE);
        const AnimationProperty* frames = burst ? burst->getAnimation() : nullptr;
        engine::RefPtr<engine::Animation> animation = frames ? frames->getEngineAnimation() : nullptr;
        if (animation)
            bubble->runAction(engine::Animate::create(animation));
        else
            reportDataError(ImageManager::FILE_NAME, BUBBLE_BURST_IMAGE, "no such animated image; no burst");
    }
    // Touch goes off before the fade starts, so the button takes no taps during the 0.3 seconds it
    // is still visible. It is not removed from its parent here, only made transparent.
    setTouchEnabled(false);
    runAction(engine::FadeTo::create(0.3f, 0));
}

// Sends the use twice in different shapes: the first message carries the id as its integer hash,
// the second as text inside a parameter map.
void PickupButton::logUse(const std::string& id) {
    const char* event = "BTN_USE_ITEM";
    NativeMessageUtils::sendMessage(
        NativeMessages::LOG_APP_EVENT,
        DataValue(DataMap{{"event", DataValue(event)}, {"value", DataValue(itemHash(id))}}));
    NativeMessageUtils::sendMessage(
        NativeMessages::LOG_FLURRY_EVENT,
        DataValue(DataMap{{"event", DataValue(event)}, {"params", DataValue(DataMap{{"id", DataValue(id)}})}}));
}
