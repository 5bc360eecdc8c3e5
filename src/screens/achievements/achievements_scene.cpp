/*
 * Builds the achievements screen and carries out its claims. init() creates the container first,
 * because the status frame, list and close button are placed by its size, and then drops it in.
 * Rows and achievements share an index, which each claim button passes back to claim(); that takes
 * the reward, redraws the row and, for coins or gems, slides the balance into view. leave() raises
 * a flag that shuts out further claims, lets the container fall and then switches to the level
 * selection. Button handlers and the delayed balance update hold the scene weakly.
 */
#include "screens/achievements/achievements_scene.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/sprite.hpp"
#include "game/driver/game_trace.hpp"
#include "game/level/big_sprite.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/button.hpp"
#include "lirana/frame_lookup.hpp"
#include "lirana/slider.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/ui_utils.hpp"
#include "lirana/v_scroll_view.hpp"
#include "lirana/visible_view.hpp"
#include "progression/achievement_manager.hpp"
#include "progression/achievements.hpp"
#include "progression/pickup_manager.hpp"
#include "screens/levels/level_scene.hpp"

using engine::RefPtr;
using engine::Vec2;
using Lirana::VisibleView;

namespace {

constexpr float LIST_WIDTH = 792, LIST_HEIGHT = 494;
constexpr float ROW_STEP = 150;
constexpr float PAD_OFFSET = 30, PAD_MARGIN = 100;
constexpr const char* PARTICLES = "mobdying.plist";
// Longest side, in points, of a counted item's picture and of a reward picture; fitted() shrinks
// larger ones.
constexpr float CLASS_ICON_BOX = 64, REWARD_ICON_BOX = 40;

RefPtr<engine::Action> eased(const RefPtr<engine::Action>& a) { return engine::EaseQuadOut::create(a); }

// A sheet frame as a sprite; none (logged once by the lookup) when missing.
RefPtr<engine::Sprite> frameSprite(const std::string& name) {
    // An empty name skips the lookup, so callers can pass one for "no picture" without a missing
    // frame being logged.
    RefPtr<engine::SpriteFrame> frame = name.empty() ? nullptr : Lirana::FrameLookup::fromName(name);
    return frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}

// The shop item's picture for a class; empty without an item.
std::string shopImage(PickupClass c) {
    PickupProperty* item = PickupManager::getInstance()->getPickupByClass(c);
    return item ? item->getImage() : std::string();
}

// Coins and gems have fixed icons; other rewards borrow the shop picture. None, or a class without
// a shop item, gives an empty name, which frameSprite() turns into no sprite.
std::string rewardFrame(PickupClass reward) {
    if (reward == PickupClass::Coin) return "icon-coins.png";
    if (reward == PickupClass::Gem) return "icon-gems.png";
    if (reward == PickupClass::None) return {};
    return shopImage(reward);
}

// The picture of the counted item, for the classes that count one; empty otherwise.
std::string itemFrame(const AchievementProperty& a) {
    // The cast gives null for an achievement that isn't an ItemAchievement, and the class test
    // then drops item achievements other than Collect and Use, so those rows keep their class
    // icon.
    const auto* item = dynamic_cast<const ItemAchievement*>(&a);
    if (!item || (a.getClass() != AchievementClass::Collect && a.getClass() != AchievementClass::Use)) return {};
    switch (item->getItem()) {
        case PickupClass::Coin: return "icon-coins.png";
        case PickupClass::Shuriken: return "shuriken0.png";
        // Gems have two pictures: a Use row shows the gem icon, while a Collect row breaks out of
        // the switch and takes the shop picture.
        case PickupClass::Gem:
            if (a.getClass() == AchievementClass::Use) return "icon-gems.png";
            break;
        case PickupClass::None: return {};
        default: break;
    }
    return shopImage(item->getItem());
}

const char* classFrame(AchievementClass c) {
    switch (c) {
        case AchievementClass::Kill: return "icon-mission-kill.png";
        case AchievementClass::Die: return "icon-mission-die.png";
        case AchievementClass::Collect: return "icon-mission-collect.png";
        // Use lands here, as does a class without a case of its own, so there is a frame name for
        // every row.
        default: return "icon-mission-use.png";
    }
}

// The tier a row shows: the current one, the last one once finished; none without tiers.
const AchievementProperty::Tier* shownTier(const AchievementProperty& a) {
    if (const AchievementProperty::Tier* t = a.getCurrentTier()) return t;
    return a.getTiers().empty() ? nullptr : &a.getTiers().back();
}

// Gives null when the label can't be created, so both callers test it before placing it.
RefPtr<engine::Label> rowLabel(const std::string& text, float size) {
    RefPtr<engine::Label> label = engine::Label::createWithTTF(text, AchievementsScene::FONT, size);
    if (!label) return nullptr;
    label->enableOutline(engine::Color4B(0, 0, 0, 128), 2);
    label->enableShadow(engine::Color4B(0, 0, 0, 128), engine::Size(0, -2), 0);
    return label;
}

// The scale that shows the picture at `scale`, shrunk further to fit a square of `box` points: shop
// pictures are drawn larger than the icons they stand beside.
float fitted(const engine::Node& picture, float scale, float box) {
    const engine::Size s = picture.getContentSize();
    // The longer side decides, which keeps the picture's shape. A 100 by 60 reward at 0.8 would be
    // 80 long; for a box of 40 the scale becomes 0.8 * 40 / 80 = 0.4. One of 48 by 48 comes to
    // 38.4, fits, and keeps 0.8.
    const float side = std::max(s.width, s.height) * scale;
    return side > box ? scale * box / side : scale;
}

std::string progressText(int current, int amount) { return std::to_string(current) + "/" + std::to_string(amount); }

// The button stays a child of the row. Its rocking has to be stopped here because RepeatForever
// doesn't end by itself, and touch is switched off along with visibility.
void hideClaim(engine::Node* row) {
    if (auto* claim = row->getChildByName<Lirana::Button>("btnClaim")) {
        claim->stopAllActions();
        claim->setVisible(false);
        claim->setTouchEnabled(false);
    }
}

}  // namespace

// Holds the nodes and the data behind the rows. The RefPtr members keep the nodes alive alongside
// the scene graph, so the getters and the delayed balance update reach them without a search by
// name.
struct AchievementsScene::Impl {
    AchievementsScene* scene = nullptr;  // the owner
    // Everything that slides in and out; the background hangs on the scene node instead and stays
    // still.
    RefPtr<engine::Node> container;
    // Becomes a plain node when its picture is missing, so after init() it can be used without a
    // null check.
    RefPtr<engine::Node> statusFrame;
    // Either one is null if its label could not be created; slideStatus() tests for that.
    RefPtr<engine::Label> coinsLabel, gemsLabel;
    RefPtr<Lirana::TiledButton> closeButton;
    RefPtr<Lirana::VScrollView> list;
    std::vector<RefPtr<engine::Node>> rows;  // in catalogue order, beside their achievements
    // Claim buttons remember an index into both vectors, so removing or reordering entries would
    // make a button claim for another row.
    std::vector<RefPtr<AchievementProperty>> achievements;
    // Goes from false to true once, in leave(), and is not reset.
    bool leaving = false;

    // Children of the container are placed with these sizes; the container must exist before
    // either is called.
    float width() const { return container->getContentSize().width; }
    float height() const { return container->getContentSize().height; }
    void addBackground();
    void addStatusFrame();
    void addList();
    RefPtr<engine::Node> buildRow(size_t index, AchievementProperty& a);
    void addIcons(engine::Node& row, const AchievementProperty& a);
    void addRewardAndProgress(engine::Node& row, const AchievementProperty& a);
    void addClaimButton(engine::Node& row, size_t index, const AchievementProperty& a);
    void addCloseButton();
    void showNextTier(engine::Node& row, const AchievementProperty& a);
    void showFinished(engine::Node& row);
    void slideStatus(bool coins);
};

// init() runs before the node joins a scene, so a failed setup gives null and no scene is made.
engine::RefPtr<engine::Scene> AchievementsScene::createScene() {
    RefPtr<AchievementsScene> node(new AchievementsScene());
    if (!node->init()) return nullptr;
    auto scene = engine::Scene::create();
    scene->addChild(node);
    return scene;
}

// The back pointer doesn't own the scene: Impl lives and dies with the scene that holds it.
AchievementsScene::AchievementsScene() : _impl(std::make_unique<Impl>()) { _impl->scene = this; }

// Defaulted here, where Impl is a complete type; unique_ptr needs that to delete it.
AchievementsScene::~AchievementsScene() = default;

bool AchievementsScene::init() {
    if (!Node::init()) return false;
    setName("AchievementsScene");
    Impl& d = *_impl;
    d.addBackground();
    d.container = engine::Node::create();
    d.container->setName("container");
    d.container->setContentSize(engine::Size(VisibleView::_width, VisibleView::_height));
    // Anchored at its centre, so placing it at the view's centre covers the visible area.
    d.container->setAnchorPoint(Vec2(0.5f, 0.5f));
    d.container->setPosition(VisibleView::_centerX, VisibleView::_centerY);
    addChild(d.container, 0);
    if (RefPtr<engine::Label> title = engine::Label::createWithTTF("ACHIEVEMENTS", FONT, 42)) {
        title->setName("title");
        title->setPosition(d.width() / 2, d.height() - 40);
        d.container->addChild(title);
    }
    d.addStatusFrame();
    if (RefPtr<engine::Sprite> frame = engine::Sprite::create("aero-frame-achievements.png")) {
        frame->setName("frame");
        frame->setPosition(d.width() / 2, d.height() / 2 - 20);
        d.container->addChild(frame, 0);
    } else {
        reportDataError("aero-frame-achievements.png", "image", "achievements frame missing; the list shows bare");
    }
    d.addList();
    d.addCloseButton();
    // The container drops in from above.
    d.container->setPositionY(2 * d.height());
    // MoveTo starts from the position just set, which is out of sight: with a height of 640 the
    // centre begins at 1280 and the lower edge at 960.
    d.container->runAction(
        eased(engine::MoveTo::create(SLIDE_SECONDS, Vec2(VisibleView::_centerX, VisibleView::_centerY))));
    return true;
}

// Attached to the scene node at depth -1 rather than to the container, so it keeps still behind
// the slide. If it can't be created, the screen goes on without it.
void AchievementsScene::Impl::addBackground() {
    if (RefPtr<BigSprite> space = BigSprite::create("spacebg", 2, 1)) {
        space->setPosition(VisibleView::_centerX, VisibleView::_centerY);
        scene->addChild(space, -1);
    }
}

void AchievementsScene::Impl::addStatusFrame() {
    statusFrame = frameSprite("aero-frame-status.png");
    if (!statusFrame) {
        // slideStatus() uses the frame without a null check, so a missing picture gets a bare node
        // in its place.
        statusFrame = engine::Node::create();
        statusFrame->setContentSize(engine::Size(260, 140));
    }
    statusFrame->setName("status");
    statusFrame->setAnchorPoint(Vec2(1, 1));
    // With a container 960 wide the right edge waits at 960 - 24 + 300 = 1236, and a 260-point
    // frame then starts at 976, beyond the container. slideStatus() moves it in by dropping the
    // 300.
    statusFrame->setPosition(width() - 24 + STATUS_PARKED, height() - 24);
    statusFrame->setCascadeOpacityEnabled(true);
    container->addChild(statusFrame, 5);
    const engine::Size fs = statusFrame->getContentSize();
    ProfileManager* profile = ProfileManager::getInstance();
    // Makes one balance label on the frame; a failed label is returned as null and the member
    // stays null.
    auto balance = [&](int amount, float y, const char* name) {
        RefPtr<engine::Label> label = engine::Label::createWithTTF(std::to_string(amount), FONT, 36);
        if (!label) return label;
        label->setName(name);
        label->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2), 2);
        // Anchored on the right, so a longer number grows to the left and keeps its 60 points from
        // the frame's edge.
        label->setAnchorPoint(Vec2(1, 0.5f));
        label->setPosition(fs.width - 60, y);
        statusFrame->addChild(label, 1);
        return label;
    };
    coinsLabel = balance(profile->getGold().getValue(), fs.height - 30, "coins");
    gemsLabel = balance(profile->getCash().getValue(), fs.height - 105, "gems");
}

void AchievementsScene::Impl::addList() {
    auto content = engine::Node::create();
    content->setName("content");
    // The list has to exist before a row is built, because addClaimButton() hands it to the row's
    // button.
    list = Lirana::VScrollView::create(engine::Size(LIST_WIDTH, LIST_HEIGHT), content);
    list->setName("list");
    if (RefPtr<engine::Sprite> mask = engine::Sprite::create("aero-frame-mask.png")) list->setUsingStencil(mask);
    if (RefPtr<engine::Sprite> thumb = frameSprite("aero-scrollthumb.png")) {
        list->setScrollPad(thumb, PAD_OFFSET, false, true);
        // The track takes its x from the thumb, 16 points further right, so it is added after the
        // thumb has become the scroll pad. Without a thumb there is no track either.
        if (RefPtr<engine::Sprite> track = frameSprite("aero-scrollbar.png")) {
            track->setName("scrollbar");
            track->setPosition(thumb->getPositionX() + 16, LIST_HEIGHT / 2);
            list->addChild(track, 0);
        }
        // The margin applies at both ends of the 494-point list, so the bounds are 100 and 394.
        list->setScrollPadBounds(PAD_MARGIN, LIST_HEIGHT - PAD_MARGIN);
    }
    AchievementManager* manager = AchievementManager::getInstance();
    for (const RefPtr<AchievementProperty>& a : manager->getAchievements()) {
        // rows.size() is read before the push below, so it is the index this row is about to get:
        // 0 for the first row and its button.
        RefPtr<engine::Node> row = buildRow(rows.size(), *a);
        // Rows go down from y 100 in steps of 150: 100, -50, -200 and so on.
        row->setPosition(380, 100 - ROW_STEP * float(rows.size()));
        content->addChild(row, 1);
        rows.push_back(row);
        achievements.push_back(a);
    }
    // Measured once all rows are in, and refreshed after that, so the list works with the finished
    // content.
    Lirana::UIUtils::calculateContentNodeSize(content.get(), 0, 30);
    list->refresh();
    list->setAnchorPoint(Vec2(0.5f, 0.5f));
    list->setPosition(width() / 2, height() / 2 - 20);
    list->setTouchEnabled(true);
    container->addChild(list, 1);
}

// Puts a row together from its parts. Later updates find the children by the names given here and
// in the helpers, such as lblProgress or btnClaim, so a child renamed in one place would silently
// stop being updated.
RefPtr<engine::Node> AchievementsScene::Impl::buildRow(size_t index, AchievementProperty& a) {
    RefPtr<engine::Node> row = frameSprite("aero-slot-achievement.png");
    if (!row) {
        // A bare node replaces a missing slot picture. Its anchor is centred because rows are
        // placed by their centre, and its size gives the children something to be laid out from.
        row = engine::Node::create();
        row->setAnchorPoint(Vec2(0.5f, 0.5f));
        row->setContentSize(engine::Size(740, 130));
    }
    row->setName("row-" + a.getId());
    const engine::Size rs = row->getContentSize();
    addIcons(*row, a);
    // A width of 320 with height 0 wraps the text and leaves its height free.
    if (RefPtr<engine::Label> text = engine::Label::createWithTTF(a.getDescription(), FONT, 24, engine::Size(320, 0))) {
        text->setName("lblDescription");
        text->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2), 0);
        text->setAnchorPoint(Vec2(0, 0.5f));
        text->setPosition(105, rs.height / 2 + 15);
        row->addChild(text);
    }
    addRewardAndProgress(*row, a);
    addClaimButton(*row, index, a);
    return row;
}

void AchievementsScene::Impl::addIcons(engine::Node& row, const AchievementProperty& a) {
    // Both icons share this spot, so at most one of them may be visible.
    const Vec2 at(48, row.getContentSize().height / 2);
    RefPtr<engine::Sprite> icon = frameSprite(classFrame(a.getClass()));
    if (icon) {
        icon->setName("icoClass");
        icon->setScale(0.8f);
        icon->setPosition(at);
        row.addChild(icon, 0);
    }
    // The counted item replaces the class icon when it has a picture.
    if (RefPtr<engine::Sprite> item = frameSprite(itemFrame(a))) {
        item->setName("icoItem");
        item->setScale(fitted(*item, 1, CLASS_ICON_BOX));
        item->setPosition(at);
        row.addChild(item, 1);
        // Hidden, not removed. When the item has no picture this step is skipped and the class
        // icon shows.
        if (icon) icon->setVisible(false);
    }
}

void AchievementsScene::Impl::addRewardAndProgress(engine::Node& row, const AchievementProperty& a) {
    const engine::Size rs = row.getContentSize();
    const AchievementProperty::Tier* tier = shownTier(a);
    // Without tiers the row is still built: amount 0, no reward icon and, while unfinished, a
    // reward count of 0.
    const int amount = tier ? tier->amount : 0;
    // An unfinished row shows what the tier pays; a finished one has nothing left to pay and gets
    // the check mark in that area.
    if (!a.isFinished()) {
        if (RefPtr<engine::Sprite> reward = frameSprite(tier ? rewardFrame(tier->reward) : std::string())) {
            reward->setName("icoReward");
            reward->setScale(fitted(*reward, 0.8f, REWARD_ICON_BOX));
            reward->setPosition(540, rs.height / 2 + 10);
            row.addChild(reward);
        }
        if (RefPtr<engine::Label> count = rowLabel(std::to_string(tier ? tier->rewardAmount.getValue() : 0), 24)) {
            count->setName("lblRewardAmount");
            count->setAnchorPoint(Vec2(0, 0.5f));
            count->setPosition(580, rs.height / 2 + 10);
            row.addChild(count);
        }
    } else if (RefPtr<engine::Sprite> checked = frameSprite("aero-icon-checked.png")) {
        checked->setName("icoChecked");
        checked->setPosition(592, rs.height / 2 + 10);
        row.addChild(checked);
    }
    // addClaimButton() works out the same point for itself, so a change here has to be made there
    // too. A 740-point row gives x = 370 - 54 = 316.
    const Vec2 barAt(rs.width / 2 - 54, 36);
    RefPtr<engine::SpriteFrame> fill = Lirana::FrameLookup::fromName("aero-bar-achievement.png");
    // The slider serves as a plain progress bar: it gets a fill frame, null for the other two
    // frames and a callback that does nothing.
    RefPtr<Lirana::Slider> bar =
        fill ? Lirana::Slider::createWithSpriteFrame(nullptr, fill, nullptr, [](Lirana::Slider*, float) {}) : nullptr;
    if (bar) {
        bar->setName("sliderProgress");
        // The bar is as long as its whole picture.
        bar->setContentSize(fill->getOriginalSize());
        // A finished achievement uses the amount as both maximum and value, which fills the bar
        // whatever getCurrent() says. An unfinished one at 30 of 50 gets 0, 50, 30, and its label
        // reads 30/50.
        bar->setValues(0, float(amount), float(a.isFinished() ? amount : a.getCurrent()));
        bar->setPosition(barAt);
        row.addChild(bar);
    }
    if (RefPtr<engine::Label> progress =
            rowLabel(a.isFinished() ? "FINISHED" : progressText(a.getCurrent(), amount), 24)) {
        progress->setName("lblProgress");
        progress->setPosition(barAt);
        row.addChild(progress, 1);
    }
}

void AchievementsScene::Impl::addClaimButton(engine::Node& row, size_t index, const AchievementProperty& a) {
    // A strong reference would close a cycle, since the scene holds the row and the row holds this
    // button.
    engine::WeakRef<AchievementsScene> weak(scene);
    RefPtr<Lirana::Button> claim = Lirana::Button::createWithSpriteFrameName(
        "aero-btnclaim.png", Lirana::Button::createSimpleDelegate([weak, index] {
            if (AchievementsScene* s = weak.get()) s->claim(index);
        }),
        true);
    if (!claim) return;
    claim->setName("btnClaim");
    claim->setScrollView(list.get());
    const Vec2 barAt(row.getContentSize().width / 2 - 54, 36);
    claim->setPosition(barAt.x + 150, barAt.y + 60);
    row.addChild(claim, 1);
    // A row with nothing to claim gets its button too, but hidden and without touch being enabled.
    if (!a.canClaim()) {
        claim->setVisible(false);
        return;
    }
    claim->setTouchEnabled(true);
    // Starting at -10 lets the first swing cover the full 20 degrees, so the loop, half a second
    // each way, repeats without a jump.
    claim->setRotation(-10);
    claim->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::EaseQuadInOut::create(engine::RotateTo::create(0.5f, 10)),
                                 engine::EaseQuadInOut::create(engine::RotateTo::create(0.5f, -10)))));
}

void AchievementsScene::Impl::addCloseButton() {
    engine::WeakRef<AchievementsScene> weak(scene);
    closeButton = Lirana::TiledButton::createWithSpriteFrameName(
        "aero-btnclose-normal.png", "aero-btnclose-pressed.png", Lirana::Button::createSimpleDelegate([weak] {
            if (AchievementsScene* s = weak.get()) s->leave();
        }));
    if (!closeButton) {
        // Not fatal: closeButton stays null, and slideStatus() tests it before fading.
        reportDataError("aero-btnclose-normal.png", "frame", "achievements close button missing; back still closes");
        return;
    }
    closeButton->setName("close");
    closeButton->setScale(0.75f);
    closeButton->setAnchorPoint(Vec2(1, 1));
    closeButton->setPosition(width() - 32, height() - 32);
    closeButton->setTouchEnabled(true);
    container->addChild(closeButton, 5);
}

// The index is tested against rows, which has the same length as achievements. The redraw, sound
// and trace come after a.claim() has succeeded, so a refused claim leaves the row as it was.
bool AchievementsScene::claim(size_t index) {
    Impl& d = *_impl;
    if (d.leaving || index >= d.rows.size()) return false;
    AchievementProperty& a = *d.achievements[index];
    const AchievementProperty::Tier* tier = a.getCurrentTier();
    if (!tier || !a.canClaim()) return false;
    // Copied beforehand, because a.claim() moves on to the next tier while the status frame has to
    // react to the reward just paid.
    const PickupClass reward = tier->reward;
    // Grants the reward, moves to the next tier and saves.
    if (!a.claim()) return false;
    engine::Node& row = *d.rows[index];
    // The reward is already granted here; slideStatus() reads the new balance from the profile
    // partway through the slide. Other rewards leave the frame parked.
    if (reward == PickupClass::Coin || reward == PickupClass::Gem) d.slideStatus(reward == PickupClass::Coin);
    if (a.isFinished()) {
        d.showFinished(row);
    } else {
        d.showNextTier(row, a);
    }
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    GameTrace::event("claim " + a.getId());
    return true;
}

// Rewrites the row in place for the tier the claim moved on to, so the list keeps its rows and
// scroll position logic untouched.
void AchievementsScene::Impl::showNextTier(engine::Node& row, const AchievementProperty& a) {
    const AchievementProperty::Tier* tier = a.getCurrentTier();
    const int amount = tier ? tier->amount : 0;
    const Vec2 rewardAt(540, row.getContentSize().height / 2 + 10);
    // The icon is replaced because the next tier may pay with another picture or none; the count
    // label is kept and given new text.
    row.removeChildByName("icoReward");
    if (RefPtr<engine::Sprite> reward = frameSprite(tier ? rewardFrame(tier->reward) : std::string())) {
        reward->setName("icoReward");
        reward->setScale(fitted(*reward, 0.8f, REWARD_ICON_BOX));
        reward->setPosition(rewardAt);
        row.addChild(reward);
    }
    if (auto* count = row.getChildByName<engine::Label>("lblRewardAmount"))
        count->setString(std::to_string(tier ? tier->rewardAmount.getValue() : 0));
    // The new tier is drawn empty: with an amount of 50 the bar gets 0, 50, 0 and the label reads
    // 0/50.
    if (auto* bar = row.getChildByName<Lirana::Slider>("sliderProgress")) bar->setValues(0, float(amount), 0);
    if (auto* progress = row.getChildByName<engine::Label>("lblProgress")) progress->setString(progressText(0, amount));
    hideClaim(&row);
}

// Turns a live row into the look addRewardAndProgress() gives a finished one, hiding the reward
// parts instead of removing them.
void AchievementsScene::Impl::showFinished(engine::Node& row) {
    hideClaim(&row);
    if (auto* progress = row.getChildByName<engine::Label>("lblProgress")) progress->setString("FINISHED");
    // Starting point for the check mark when the row has no reward icon to take it from; the mark
    // goes 50 points right of it, at 590.
    Vec2 at(540, row.getContentSize().height / 2 + 10);
    if (engine::Node* reward = row.getChildByName("icoReward")) {
        at = reward->getPosition();
        reward->setVisible(false);
    }
    if (engine::Node* count = row.getChildByName("lblRewardAmount")) count->setVisible(false);
    // A range of 0 to 1 with value 1 is a full bar, with no need for the tier's amount.
    if (auto* bar = row.getChildByName<Lirana::Slider>("sliderProgress")) bar->setValues(0, 1, 1);
    if (RefPtr<engine::Sprite> checked = frameSprite("aero-icon-checked.png")) {
        checked->setName("icoChecked");
        checked->setPosition(at.x + 50, at.y);
        row.addChild(checked);
    }
}

// Shows the changed balance for a moment: 0.5 s in, 0.25 s wait, then the new number with a burst,
// 0.75 s wait and 0.5 s out, 2 s in all.
void AchievementsScene::Impl::slideStatus(bool coins) {
    // The height is kept, so both moves are purely horizontal.
    const float y = statusFrame->getPositionY();
    engine::WeakRef<AchievementsScene> weak(scene);
    // Looks everything up when it fires, not when it is queued: the scene is checked again and the
    // balance is read at that moment.
    auto update = engine::CallFunc::create([weak, coins] {
        AchievementsScene* s = weak.get();
        if (!s) return;
        Impl& d = *s->_impl;
        engine::Label* label = coins ? d.coinsLabel.get() : d.gemsLabel.get();
        if (!label) return;
        ProfileManager* profile = ProfileManager::getInstance();
        label->setString(std::to_string(coins ? profile->getGold().getValue() : profile->getCash().getValue()));
        // The catalogue's copy when the data index holds one, else the file itself.
        const DataMap& fx = DataIndexManager::getInstance().getParticleData(PARTICLES);
        if (auto effect = fx.empty() ? engine::ParticleSystem::create(PARTICLES)
                                     : engine::ParticleSystem::createWithDictionary(fx)) {
            effect->setName("burst");
            // The burst leaves the frame by itself when it ends, so repeated claims don't pile up
            // nodes.
            effect->setAutoRemoveOnFinish(true);
            effect->setPosition(label->getPosition());
            d.statusFrame->addChild(effect, 2);
        }
    });
    // A claim during a slide replaces that slide, since two moves at once would both set the
    // position. The new one starts from wherever the frame is.
    statusFrame->stopActionByTag(STATUS_ACTION_TAG);
    auto slide = engine::Sequence::create(std::vector<RefPtr<engine::Action>>{
        eased(engine::MoveTo::create(SLIDE_SECONDS, Vec2(width() - 24, y))), engine::DelayTime::create(0.25f), update,
        engine::DelayTime::create(0.75f),
        eased(engine::MoveTo::create(SLIDE_SECONDS, Vec2(width() - 24 + STATUS_PARKED, y)))});
    slide->setTag(STATUS_ACTION_TAG);
    statusFrame->runAction(slide);
    // The close button shares that corner: out of the way while the frame is in.
    if (closeButton) {
        // 0.1 + 1.8 + 0.1 = 2 s, as long as the frame's slide, so a change to one timing needs the
        // same change in the other.
        closeButton->stopAllActions();
        closeButton->runAction(engine::Sequence::create(engine::FadeOut::create(0.1f), engine::DelayTime::create(1.8f),
                                                        engine::FadeIn::create(0.1f)));
    }
}

// Takes effect once: the flag goes up before anything else, so a second press, or back after
// close, does nothing.
void AchievementsScene::leave() {
    Impl& d = *_impl;
    if (d.leaving) return;
    d.leaving = true;
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    // Ends the drop-in if it is still running, as it would pull against the move out. With a
    // height of 640 and a view centre of 320, the centre stops at -320 and the top edge at 0.
    d.container->stopAllActions();
    d.container->runAction(
        eased(engine::MoveTo::create(SLIDE_SECONDS, Vec2(d.container->getPositionX(), -VisibleView::_centerY))));
    // The delay equals the slide, so the scene changes once the container is out.
    scheduleOnce(
        [](float) {
            GameTrace::event("screen levels");
            InterScene::run([] { return LevelScene::createScene(false); }, GameApplication::getBatchList("ui"), {},
                            "ui");
        },
        SLIDE_SECONDS, "achievements-leave");
}

bool AchievementsScene::isLeaving() const { return _impl->leaving; }

// The back listener is registered under this node and onExit() pops it by the same key, so the two
// have to stay paired.
void AchievementsScene::onEnter() {
    Node::onEnter();
    GameTrace::event("screen achievements");
    engine::WeakRef<AchievementsScene> weak(this);
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [weak] {
        if (AchievementsScene* s = weak.get()) s->leave();
        return true;
    });
}

void AchievementsScene::onExit() {
    // peekInstance() may give null, so it is tested before the listener is popped.
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    Node::onExit();
}

// The getters lend their pointers; ownership stays with Impl. A label is null when it couldn't be
// created, and the close button when its pictures are missing.
engine::Node* AchievementsScene::getContainer() const { return _impl->container.get(); }
engine::Node* AchievementsScene::getStatusFrame() const { return _impl->statusFrame.get(); }
engine::Label* AchievementsScene::getCoinsLabel() const { return _impl->coinsLabel.get(); }
engine::Label* AchievementsScene::getGemsLabel() const { return _impl->gemsLabel.get(); }
Lirana::TiledButton* AchievementsScene::getCloseButton() const { return _impl->closeButton.get(); }
Lirana::VScrollView* AchievementsScene::getList() const { return _impl->list.get(); }
engine::Node* AchievementsScene::getRow(size_t index) const {
    return index < _impl->rows.size() ? _impl->rows[index].get() : nullptr;
}
size_t AchievementsScene::getRowCount() const { return _impl->rows.size(); }
