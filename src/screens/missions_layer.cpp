/*
 * Builds the mission list as a dialog and as bare rows for another screen. init() sets up the
 * frame, has addRows() make one row per mission of the player, and ties the button and the back
 * key to one closing action. addRow() picks what a row shows from three facts: done before the
 * attempt, done now, and whether the level is over. Rows and their parts carry names, by which
 * getRow() and the reward animation find them again.
 */
#include "screens/missions_layer.hpp"

#include <string>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "lirana/visible_view.hpp"
#include "progression/mission_property.hpp"
#include "progression/pickup_manager.hpp"
#include "progression/pickup_property.hpp"
#include "progression/player_manager.hpp"

using Lirana::VisibleView;

namespace {

// Use and Find share a picture. Other kinds give null, and addRow() then leaves the picture out.
const char* kindIcon(MissionClass c) {
    switch (c) {
        case MissionClass::Kill: return "icon-mission-kill.png";
        case MissionClass::Collect: return "icon-mission-collect.png";
        case MissionClass::Die: return "icon-mission-die.png";
        case MissionClass::Use:
        case MissionClass::Find: return "icon-mission-use.png";
        default: return nullptr;
    }
}

engine::RefPtr<engine::Action> eased(const engine::RefPtr<engine::Action>& a) { return engine::EaseQuadOut::create(a); }

}  // namespace

engine::RefPtr<MissionsLayer> MissionsLayer::create(std::function<void()> onClose, bool afterLevel,
                                                    MissionFlags earlier) {
    engine::RefPtr<MissionsLayer> layer(new MissionsLayer());
    if (!layer->init(std::move(onClose), afterLevel, earlier)) return nullptr;
    return layer;
}

bool MissionsLayer::init(std::function<void()> onClose, bool afterLevel, MissionFlags earlier) {
    const engine::Vec2 at(VisibleView::_centerX, VisibleView::_centerY - 20);
    if (!initDialog("aero-frame-missions.png", at, engine::Color4B(0, 0, 0, 128))) return false;
    _afterLevel = afterLevel;
    engine::Node& panel = *getPanel();
    const engine::Size size = panel.getContentSize();
    setTitle(TITLE, engine::Vec2(size.width / 2, size.height - 96), {.size = 42, .shadow = true, .font = MISSION_FONT});
    addPicture(panel, "aero-icon-missions.png", engine::Vec2(size.width / 2, size.height));

    // Rows are placed in the panel's space: the panel's place is its centre.
    addRows(panel, engine::Vec2(size.width / 2, size.height - 176), afterLevel, earlier);

    // The closure is kept by the dialog's own button, so it holds the layer weakly. The same
    // closure serves the back key below, which therefore also ends in onClose.
    std::function<void()> closing = [weak = engine::WeakRef<MissionsLayer>(this), onClose] {
        if (MissionsLayer* l = weak.get()) l->close(onClose);
    };
    if (afterLevel) {
        addButton("next", BTN_NEXT, "Next", engine::Vec2(size.width * 0.5f, 30), engine::KeyCode::ENTER, closing);
    } else {
        addButton("close", "aero-btnclose", "Close", engine::Vec2(size.width - 50, size.height - 50),
                  engine::KeyCode::ENTER, closing)
            ->setScale(0.6f);
    }
    setBackAction(closing);
    return true;
}

// The number counts rows from the top; it is not the mission's own index.
engine::Node* MissionsLayer::getRow(int index) const {
    return getPanel()->getChildByName("row" + std::to_string(index));
}

void MissionsLayer::addRows(engine::Node& parent, const engine::Vec2& first, bool afterLevel, MissionFlags earlier) {
    engine::Vec2 at = first;
    int row = 0;
    for (const auto& mission : PlayerManager::getInstance()->getMissions()) {
        const int i = mission->getIndex();
        // `earlier` is looked up by the mission's own index, while `row` only counts lines. An
        // index outside the flags, as with the empty default, counts as not done earlier.
        addRow(parent, *mission, row++, at, i >= 0 && i < int(earlier.size()) && earlier[size_t(i)], afterLevel);
        // The first row of the dialog is at height - 176, the next at height - 294, then height -
        // 412.
        at.y -= ROW_STEP;
    }
}

// Coordinates inside a row are relative to its holder, so 0 is the row's middle. A mission done
// earlier shows a still check; an open one shows its reward; one just done shows an animated
// check, and after the level also the reward that flies away.
void MissionsLayer::addRow(engine::Node& parent, const MissionProperty& mission, int row, const engine::Vec2& at,
                           bool earlier, bool afterLevel) {
    auto holder = engine::Node::create();
    holder->setName("row" + std::to_string(row));
    // Lets the row's pictures and texts follow the opacity of their holder, so that a row can fade
    // as a whole.
    holder->setCascadeOpacityEnabled(true);
    holder->setPosition(at);
    parent.addChild(holder, 2);
    if (const char* icon = kindIcon(mission.getClass()))
        if (auto kind = addPicture(*holder, icon, engine::Vec2(-290, 0))) kind->setScale(0.8f);
    auto text = addText(*holder, "description", mission.getDescription(), engine::Vec2(-200, 0),
                        {.size = 24, .shadow = true, .font = MISSION_FONT});
    text->setAnchorPoint(engine::Vec2(0, 0.5f));
    // Starting at -200 and 300 wide, the text ends at 100, clear of the reward at 220.
    text->setDimensions(300, 0);

    if (earlier) {
        if (auto check = addPicture(*holder, "aero-icon-checked.png", engine::Vec2(250, 0))) {
            check->setName("check");
            check->setScale(0.8f);
        }
        return;
    }
    const bool justDone = mission.isCompleted();
    // After the level even a finished mission gets its reward first, since the animation below
    // needs it to fly off. During play a finished one shows the check alone.
    if (!justDone || afterLevel) addReward(*holder, mission, 220);
    if (!justDone) return;
    auto check = addPicture(*holder, "aero-icon-checked.png", engine::Vec2(250, 0));
    if (!check) return;
    check->setName("check");
    check->setScale(0.8f);
    check->setOpacity(0);
    if (afterLevel) {
        // The reward flies off and the check takes its place, one row after the other.
        check->setPositionY(-50);
        // Row 0 starts at 0.5 s, row 1 at 1 s, row 2 at 1.5 s. The check follows its reward by 0.1
        // s: in row 0 the reward fades from 0.5 to 0.75 s and the check appears from 0.6 to 0.85
        // s, rising from -50 to 0.
        const float delay = 0.5f + 0.5f * float(row);
        for (const char* name : {"reward", "amount"}) {
            // The picture can be missing, as addReward() adds one only when it has an image; the
            // amount is there in either case.
            if (engine::Node* n = holder->getChildByName(name))
                n->runAction(
                    engine::Sequence::create(engine::DelayTime::create(delay),
                                             engine::Spawn::create(engine::MoveBy::create(0.25f, engine::Vec2(0, 50)),
                                                                   engine::FadeOut::create(0.25f)),
                                             engine::RemoveSelf::create()));
        }
        check->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay + 0.1f),
            engine::Spawn::create(engine::MoveBy::create(0.25f, engine::Vec2(0, 50)), engine::FadeIn::create(0.25f))));
    } else {
        // During play the check pops up at once, from almost nothing to slightly over its size and
        // back, with no wait per row.
        check->setScale(0.01f);
        check->runAction(engine::Sequence::create(
            engine::Spawn::create(eased(engine::FadeIn::create(0.25f)), eased(engine::ScaleTo::create(0.25f, 1.1f))),
            eased(engine::ScaleTo::create(0.25f, 1))));
    }
}

// Gives its two parts the names "reward" and "amount", which addRow() uses to animate and remove
// them. Without a picture the amount still appears, 40 to the right of `x`.
void MissionsLayer::addReward(engine::Node& row, const MissionProperty& mission, float x) {
    const PickupClass reward = mission.getReward();
    const bool money = reward == PickupClass::Coin || reward == PickupClass::Gem;
    // Money shows its coin or gem; an item the picture of its shop item (none without one).
    const PickupProperty* item = money ? nullptr : PickupManager::getInstance()->getPickupByClass(reward);
    const std::string picture = money ? (reward == PickupClass::Coin ? "icon-coins.png" : "icon-gems.png")
                                      : (item ? item->getImage() : std::string());
    if (auto icon = picture.empty() ? nullptr : addPicture(row, picture, engine::Vec2(x, 0))) {
        icon->setName("reward");
        icon->setScale(money ? 0.6f : 0.5f);
    }
    auto amount = addText(row, "amount", std::to_string(mission.getRewardAmount()), engine::Vec2(x + 40, 0),
                          {.size = 24, .shadow = true, .font = MISSION_FONT});
    amount->setAnchorPoint(engine::Vec2(0, 0.5f));
}

// Stands in for the base class's entrance and does not call it, so it must mark the dialog as
// shown itself.
void MissionsLayer::present() {
    setShown();
    // Only a fade: the rows' own animations run at full size.
    getPanel()->setScale(1);
    getPanel()->setOpacity(0);
    getShade()->setOpacity(0);
    // The shade fades to its own opacity; FadeIn would take it to fully opaque and hide the scene
    // behind.
    getShade()->runAction(engine::FadeTo::create(ANIMATION_SECONDS, getShadeOpacity()));
    auto fade = engine::FadeIn::create(ANIMATION_SECONDS);
    fade->setTag(ANIMATION_TAG);
    getPanel()->runAction(fade);
}
