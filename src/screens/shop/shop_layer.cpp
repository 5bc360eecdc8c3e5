/*
 * Builds and runs the shop dialog: three pages that turn gems into coins, pay each social reward
 * once and open an offers wall whose points come back as coins. create() builds the tree shrunken
 * and transparent, show() animates it in, and close() animates it out and removes it. A purchase
 * or reward changes the balances in ProfileManager, runs the inventory callback and then saves the
 * profile. Points from the host are gathered first and paid by a queued action, or in onExit() at
 * the latest. A tagged action on the dialog marks the time in which it opens or closes.
 */
#include "screens/shop/shop_layer.hpp"

#include <algorithm>
#include <climits>
#include <string>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/base/random.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "game/driver/game_trace.hpp"
#include "game/level/big_sprite.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/button.hpp"
#include "lirana/frame_lookup.hpp"
#include "lirana/h_paged_view.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/visible_view.hpp"
#include "progression/achievement_event.hpp"
#include "progression/achievement_manager.hpp"
#include "services/game_services.hpp"
#include "services/native_message_utils.hpp"
#include "services/native_messages.hpp"

using engine::RefPtr;
using engine::Vec2;
using Lirana::VisibleView;

namespace {

constexpr const char* FONT = "ComicSansMS-Bold.ttf";
constexpr const char* PARTICLES = "mobdying.plist";
constexpr float PAGE_WIDTH = 792, PAGE_HEIGHT = 460;
// Bounds the first page in init(), so it has to match the number of addContentPage() calls in
// addPages().
constexpr int PAGE_COUNT = 3;
// Columns stand 230 apart around the page's middle at x 396, so at 166, 396 and 626. The dividers
// at 396 - 110 = 286 and 396 + 110 = 506 fall between them.
constexpr float COLUMN_STEP = 230, DIVIDER_OFFSET = 110;
// Both the scale the dialog starts from and the one close() shrinks it to.
constexpr float CLOSED_SCALE = 0.1f;
constexpr uint8_t DOT_DIM = 128, SHADE_OPACITY = 224;
// How far the coin holder slides down into view after a purchase; the same distance takes it back
// up.
constexpr float HOLDER_DROP = 80;

RefPtr<engine::Action> eased(const RefPtr<engine::Action>& a) { return engine::EaseQuadOut::create(a); }

// Null when the frame is not found. Callers either test for it or pass the result on to place(),
// which accepts null.
RefPtr<engine::Sprite> frameSprite(const std::string& name) {
    RefPtr<engine::SpriteFrame> frame = Lirana::FrameLookup::fromName(name);
    return frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}

RefPtr<engine::Label> shadowed(const std::string& text, float size) {
    RefPtr<engine::Label> label = engine::Label::createWithTTF(text, FONT, size);
    if (label) label->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2), 0);
    return label;
}

// Onto `parent` when the picture exists; the shop still opens without it.
engine::Node* place(engine::Node& parent, const RefPtr<engine::Node>& node, const std::string& name, Vec2 at,
                    int z = 0) {
    // A null node is skipped and null is returned, so callers can hand over a failed sprite or
    // label directly. The returned pointer is not owning: the parent keeps the node alive.
    if (!node) return nullptr;
    node->setName(name);
    node->setPosition(at);
    parent.addChild(node, z);
    return node.get();
}

// The social rewards: one column each on the free-rewards page.
struct RewardColumn {
    // The suffix of the node names in the column, such as "btn-like" and "amount-like".
    const char* name;
    const char* frames;  // the button pictures, without "-normal.png" / "-pressed.png"
    const char* caption;
    // The event goes to GameServices and the trace to GameTrace, both only when the reward is
    // actually paid.
    const char* event;
    const char* trace;
};
// The position in this table is the column number. rewardOf(), rewardTaken(), takeReward() and the
// button action in addRewardColumn() all branch on the same numbers, so a reordering here has to
// be repeated in each of them.
constexpr RewardColumn COLUMNS[] = {
    {"like", "aero-btnlike", "Like Us", "BTN_FREEBIES_LIKE_FB", "shop like"},
    {"share", "aero-btnfb", "Share Us", "BTN_FREEBIES_SHARE_FB", "shop share"},
    {"tweet", "aero-btntwitter", "Tweet about Us", "BTN_FREEBIES_SHARE_TW", "shop tweet"},
};

const SocialReward& rewardOf(int column) {
    const DataIndexManager& index = DataIndexManager::getInstance();
    if (column == 0) return index.getFbLikeReward();
    return column == 1 ? index.getFbShareReward() : index.getTwShareReward();
}

bool rewardTaken(int column) {
    ProfileManager* profile = ProfileManager::getInstance();
    if (column == 0) return profile->getLiked();
    return column == 1 ? profile->getShared() : profile->getTweeted();
}

void takeReward(int column) {
    ProfileManager* profile = ProfileManager::getInstance();
    if (column == 0) profile->setLiked(true);
    if (column == 1) profile->setShared(true);
    if (column == 2) profile->setTweeted(true);
}

// Balances stay representable whatever the data or the host hands over.
void addTo(EncryptedInt& purse, int amount) {
    // The sum is made in long long because the int sum could overflow before it is clamped. A
    // purse of INT_MAX plus 100 stays at INT_MAX, and a purse of 30 with an amount of -50 ends at
    // 0.
    const long long sum = (long long)purse.getValue() + amount;
    purse.setValue(int(std::clamp<long long>(sum, 0, INT_MAX)));
}

}  // namespace

// The layer's state and its building steps. The layer owns this object through a unique_ptr, so
// the plain back pointer cannot outlive its target. Callbacks held by buttons and actions take a
// WeakRef to the layer instead: a strong one would let the layer's own children keep it alive.
struct ShopLayer::Impl {
    ShopLayer* layer = nullptr;
    InventoryCallback inventoryChanged;
    RefPtr<engine::Node> dialog;
    RefPtr<Lirana::HPagedView> pages;
    // Indexed by page number; onPageChanged() relies on that order.
    std::vector<RefPtr<engine::Node>> dots;
    RefPtr<engine::Node> coinHolder;
    // Null when the label could not be created, so it is tested before use.
    RefPtr<engine::Label> coinLabel;
    // The reward column's check mark, reward picture and amount, by column.
    engine::Node* checked[3] = {};
    // These pointers do not own their nodes, which live as children of the rewards page. An entry
    // stays null when its picture or label could not be made, so each is tested before use.
    engine::Node* rewardIcon[3] = {};
    engine::Node* rewardAmount[3] = {};
    // Offers-wall points heard but not yet paid.
    int pendingPoints = 0;
    // Set by the first close() and never cleared: a layer that has begun to close cannot be shown
    // again.
    bool closing = false;

    void addShade();
    void addPages(int firstPage);
    RefPtr<engine::Node> coinsPage();
    void addPack(engine::Node& page, int k, const GoldPack& pack, float x);
    void addSparkles(engine::Node& picture);
    RefPtr<engine::Node> rewardsPage();
    void addRewardColumn(engine::Node& page, int c, float x);
    RefPtr<engine::Node> offersPage();
    void addDots();
    void addCoinHolder();
    void addCloseButton();
    void addDividers(engine::Node& page);
    // A page button that hands drags to the pages.
    RefPtr<Lirana::Button> pageButton(const std::string& frames, std::function<void()> action);
    void reward(int column);
    void showCoinPurchase();
    void payPoints();
    void onPageChanged(int newPage);
    void changed() {
        if (inventoryChanged) inventoryChanged();
    }
};

// Returns null when init() fails. The layer comes back shrunken and transparent; it becomes
// visible through show().
RefPtr<ShopLayer> ShopLayer::create(InventoryCallback inventoryChanged, int firstPage) {
    RefPtr<ShopLayer> layer(new ShopLayer());
    return layer->init(std::move(inventoryChanged), firstPage) ? layer : nullptr;
}

ShopLayer::ShopLayer() : _impl(std::make_unique<Impl>()) { _impl->layer = this; }
ShopLayer::~ShopLayer() = default;

bool ShopLayer::init(InventoryCallback inventoryChanged, int firstPage) {
    if (!Node::init()) return false;
    setName("ShopLayer");
    Impl& d = *_impl;
    d.inventoryChanged = std::move(inventoryChanged);
    d.addShade();
    // Takes every touch the dialog leaves, so the screen under the shop hears none.
    auto blocker = Lirana::Button::create(Lirana::Button::createSimpleDelegate([] {}));
    // The button's action is empty because it exists just to receive touches. At z 0 it lies over
    // the two shades and under the dialog at z 1.
    blocker->setName("blocker");
    blocker->setContentSize(engine::Size(VisibleView::_width, VisibleView::_height));
    blocker->setAnchorPoint(Vec2(0, 0));
    blocker->setPosition(VisibleView::_x, VisibleView::_y);
    blocker->setTouchEnabled(true);
    addChild(blocker, 0);

    // Without the frame picture a plain node of 860 by 540 takes its place. The size matters,
    // since the pages, the dots and the close button are all placed from the dialog's content
    // size.
    d.dialog = engine::Sprite::create("aero-frame-achievements.png");
    if (!d.dialog) {
        reportDataError("aero-frame-achievements.png", "image", "shop frame missing; the pages show bare");
        d.dialog = engine::Node::create();
        d.dialog->setAnchorPoint(Vec2(0.5f, 0.5f));
        d.dialog->setContentSize(engine::Size(860, 540));
    }
    d.dialog->setName("dialog");
    // Lets the fades in show() and close() carry over from the dialog to what it holds.
    d.dialog->setCascadeOpacityEnabled(true);
    d.dialog->setPosition(VisibleView::_centerX, VisibleView::_centerY - 20);
    addChild(d.dialog, 1);
    // Needs the dialog in place, as the pages are put on it. An out-of-range page is moved to the
    // nearest valid one: 7 becomes 2 and -1 becomes 0.
    d.addPages(std::clamp(firstPage, 0, PAGE_COUNT - 1));
    d.addCoinHolder();
    d.addCloseButton();
    // The state in which show() starts its animation. Until that call the dialog cannot be seen,
    // although the blocker already takes touches.
    d.dialog->setScale(CLOSED_SCALE);
    d.dialog->setOpacity(0);
    setCascadeOpacityEnabled(true);
    return true;
}

void ShopLayer::Impl::addShade() {
    const Vec2 centre(VisibleView::_centerX, VisibleView::_centerY);
    engine::Size size(VisibleView::_width, VisibleView::_height);
    if (RefPtr<BigSprite> shade = BigSprite::create("shadow", 2, 1)) {
        shade->setCascadeOpacityEnabled(true);
        // show() and close() find the two shades by the names "bg" and "bg2", so the names must
        // stay the same in all three places.
        place(*layer, shade, "bg", centre, -2);
        // The black layer takes the picture's size when there is one, and the visible area's size
        // otherwise.
        size = shade->getContentSize();
    }
    auto black = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), size.width, size.height);
    black->setOpacity(SHADE_OPACITY);
    // A colour layer is placed by its corner.
    place(*layer, black, "bg2", centre - Vec2(size.width / 2, size.height / 2), -3);
}

void ShopLayer::Impl::addPages(int firstPage) {
    // The page view calls back through a weak reference, so a page change that arrives after the
    // layer is gone does nothing.
    engine::WeakRef<ShopLayer> weak(layer);
    pages = Lirana::HPagedView::create(engine::Size(PAGE_WIDTH, PAGE_HEIGHT), [weak](Lirana::HPagedView*, int, int to) {
        if (ShopLayer* s = weak.get()) s->_impl->onPageChanged(to);
    });
    if (RefPtr<engine::Sprite> mask = engine::Sprite::create("aero-frame-mask.png")) pages->setUsingStencil(mask);
    pages->setAnchorPoint(Vec2(0.5f, 0.5f));
    const engine::Size ds = dialog->getContentSize();
    // The page view has to exist before the pages are built, because their buttons are given it as
    // their scroll view.
    pages->setTouchEnabled(true);
    place(*dialog, pages, "PagedView", Vec2(ds.width / 2, ds.height / 2), 2);
    // The order here defines the page numbers and must follow the Page enum: coins 0, free rewards
    // 1, offers wall 2. buyCoins() scrolls to FREE_REWARDS by that number.
    pages->addContentPage(coinsPage());
    pages->addContentPage(rewardsPage());
    pages->addContentPage(offersPage());
    // Comes after the pages are added, because it makes one dot for each page counted, and before
    // the first page is set, so that the dots exist for any page change reported from then on.
    addDots();
    pages->setCurrentPage(firstPage);
}

void ShopLayer::Impl::addDividers(engine::Node& page) {
    const float w = PAGE_WIDTH, h = PAGE_HEIGHT;
    place(page, frameSprite("aero-shop-line.png"), "line0", Vec2(w / 2 - DIVIDER_OFFSET, h / 2));
    place(page, frameSprite("aero-shop-line.png"), "line1", Vec2(w / 2 + DIVIDER_OFFSET, h / 2));
}

// Adds the "-normal.png" and "-pressed.png" endings to the given name and returns null when no
// button could be made. The pages must already exist, since their pointer is passed on here.
RefPtr<Lirana::Button> ShopLayer::Impl::pageButton(const std::string& frames, std::function<void()> action) {
    RefPtr<Lirana::Button> button = Lirana::TiledButton::createWithSpriteFrameName(
        frames + "-normal.png", frames + "-pressed.png", Lirana::Button::createSimpleDelegate(std::move(action)));
    if (!button) return nullptr;
    button->setScrollView(pages.get());
    button->setTouchEnabled(true);
    return button;
}

RefPtr<engine::Node> ShopLayer::Impl::coinsPage() {
    auto page = engine::Node::create();
    page->setName("page-coins");
    page->setContentSize(engine::Size(PAGE_WIDTH, PAGE_HEIGHT));
    addDividers(*page);
    const std::vector<GoldPack>& packs = DataIndexManager::getInstance().getGoldPacks();
    // Too few packs are reported but do not stop the page. With two packs the loop below fills the
    // left and middle columns and leaves the right one empty.
    if (packs.size() < size_t(PACKS_SHOWN))
        reportDataError("packs", "coins", "fewer than three coin packs; the shop shows what there is");
    // Packs beyond the first three are not shown, and buyCoins() refuses their numbers too. For k
    // = 0, 1 and 2 the x passed on is 166, 396 and 626.
    for (int k = 0; k < PACKS_SHOWN && k < int(packs.size()); ++k)
        addPack(*page, k, packs[size_t(k)], PAGE_WIDTH / 2 + COLUMN_STEP * float(k - 1));
    return page;
}

void ShopLayer::Impl::addPack(engine::Node& page, int k, const GoldPack& pack, float x) {
    const std::string n = std::to_string(k);
    const float h = PAGE_HEIGHT;
    // A missing picture costs only itself and its sparkles; the caption and the buy button are
    // still added.
    if (engine::Node* picture = place(page, frameSprite("icon-goldpack" + n + ".png"), "pack" + n, Vec2(x, h / 2 + 70)))
        addSparkles(*picture);
    if (RefPtr<engine::Label> caption = shadowed(std::to_string(pack.amount.getValue()) + " coins", 28))
        place(page, caption, "caption" + n, Vec2(x, 180));
    engine::WeakRef<ShopLayer> weak(layer);
    // The button keeps the pack's number, not the pack, so buyCoins() looks it up afresh when
    // pressed.
    RefPtr<Lirana::Button> buy = pageButton("aero-btnshort", [weak, k] {
        if (ShopLayer* s = weak.get()) s->buyCoins(k);
    });
    // Without a button there is nothing to carry the gem icon and the price, so the column ends
    // here.
    if (!place(page, buy, "buy" + n, Vec2(x, 100))) return;
    // Icon and price sit 5 above the button's middle: on a button 60 high that is y 35.
    const float midY = 5 + buy->getContentSize().height / 2;
    if (RefPtr<engine::Sprite> gems = frameSprite("icon-gems.png")) {
        gems->setScale(0.6f);
        place(*buy, gems, "gems", Vec2(30, midY), 5);
    }
    if (auto price = engine::Label::createWithTTF(std::to_string(pack.price.getValue()), FONT, 28)) {
        price->enableOutline(engine::Color4B(0, 0, 0, 128), 2);
        price->setAnchorPoint(Vec2(0, 0.5f));
        place(*buy, price, "price", Vec2(50, midY), 5);
    }
}

// Sparkles wander over the pack picture, each at its own pace.
void ShopLayer::Impl::addSparkles(engine::Node& picture) {
    engine::Random& random = engine::Random::getInstance();
    // The remainder is 0, 1 or 2, which gives one to three sparkles.
    const int count = random.nextInt(0, INT_MAX) % 3 + 1;
    const engine::Size ps = picture.getContentSize();
    for (int i = 0; i < count; ++i) {
        RefPtr<engine::Sprite> sparkle = frameSprite("aero-sparkle.png");
        if (!sparkle) return;
        const float r = random.nextFloat(), r2 = random.nextFloat();
        const float turnIn = 180 + float(random.nextInt(0, 89)), turnOut = 180 + float(random.nextInt(0, 89));
        sparkle->setName("sparkle");
        // Starts unseen and tiny, the same state the fade-out leaves behind, so the first round
        // looks like the later ones.
        sparkle->setOpacity(0);
        sparkle->setScale(0.01f);
        // A plain pointer is enough because the sprite itself runs the action. A RefPtr here would
        // make a cycle in which the sprite holds the action and the action holds the sprite.
        engine::Sprite* self = sparkle.get();
        auto moveSomewhere = engine::CallFunc::create([self, ps] {
            engine::Random& rnd = engine::Random::getInstance();
            // The position stays within the picture: a width of 100 gives x from 0 to 99. The
            // max() keeps the range valid when a side is zero.
            self->setPosition(float(rnd.nextInt(0, std::max(0, int(ps.width) - 1))),
                              float(rnd.nextInt(0, std::max(0, int(ps.height) - 1))));
        });
        auto in = engine::Spawn::create(std::vector<RefPtr<engine::Action>>{engine::FadeIn::create(0.75f),
                                                                            engine::ScaleTo::create(0.75f, 0.5f + r2),
                                                                            engine::RotateBy::create(0.75f, turnIn)});
        auto out = engine::Spawn::create(std::vector<RefPtr<engine::Action>>{engine::FadeOut::create(0.75f),
                                                                             engine::ScaleTo::create(0.75f, 0.01f),
                                                                             engine::RotateBy::create(0.75f, turnOut)});
        // One round lasts 0.5 + r + 0.75 + 0.75 seconds, so 2.4 for r = 0.4. The jump to a new
        // place comes after the wait and before the fade-in, while the sparkle is still
        // transparent.
        sparkle->runAction(engine::RepeatForever::create(engine::Sequence::create(
            std::vector<RefPtr<engine::Action>>{engine::DelayTime::create(0.5f + r), moveSomewhere, in, out})));
        picture.addChild(sparkle, 1);
    }
}

RefPtr<engine::Node> ShopLayer::Impl::rewardsPage() {
    auto page = engine::Node::create();
    page->setName("page-rewards");
    page->setContentSize(engine::Size(PAGE_WIDTH, PAGE_HEIGHT));
    addDividers(*page);
    for (int c = 0; c < 3; ++c) addRewardColumn(*page, c, PAGE_WIDTH / 2 + COLUMN_STEP * float(c - 1));
    return page;
}

// Builds one column with both of its states, the check mark and the reward with its amount, and
// then shows the one that fits the profile. reward() later swaps them by visibility alone, without
// building anything.
void ShopLayer::Impl::addRewardColumn(engine::Node& page, int c, float x) {
    const RewardColumn& col = COLUMNS[c];
    const std::string n = col.name;
    engine::WeakRef<ShopLayer> weak(layer);
    place(page,
          pageButton(col.frames,
                     [weak, c] {
                         ShopLayer* s = weak.get();
                         if (!s) return;
                         if (c == 0) s->likeFb();
                         if (c == 1) s->shareFb();
                         if (c == 2) s->shareTw();
                     }),
          "btn-" + n, Vec2(x, PAGE_HEIGHT / 2 + 70));
    place(page, shadowed(col.caption, 28), "caption-" + n, Vec2(x, 180));
    if (RefPtr<engine::Sprite> mark = frameSprite("aero-icon-checked.png")) {
        mark->setScale(0.5f);
        checked[c] = place(page, mark, "checked-" + n, Vec2(x, 100));
    }
    const SocialReward& reward = rewardOf(c);
    // The cash flag picks the gems picture, and without it the coins picture is used. reward()
    // reads the same flag to choose the purse, so picture and payment agree.
    rewardIcon[c] = place(page, frameSprite(reward.cash ? "aero-icon-addgems.png" : "aero-icon-addcoins.png"),
                          "reward-" + n, Vec2(x - 50, 100));
    if (RefPtr<engine::Label> amount = shadowed(std::to_string(reward.amount.getValue()), 28)) {
        amount->setAnchorPoint(Vec2(0, 0.5f));
        rewardAmount[c] = place(page, amount, "amount-" + n, Vec2(x, 100));
    }
    // Read from the profile, so a reward taken in an earlier visit shows its check mark from the
    // start.
    const bool taken = rewardTaken(c);
    if (checked[c]) checked[c]->setVisible(taken);
    if (rewardIcon[c]) rewardIcon[c]->setVisible(!taken);
    if (rewardAmount[c]) rewardAmount[c]->setVisible(!taken);
}

RefPtr<engine::Node> ShopLayer::Impl::offersPage() {
    auto page = engine::Node::create();
    page->setName("page-offers");
    page->setContentSize(engine::Size(PAGE_WIDTH, PAGE_HEIGHT));
    engine::WeakRef<ShopLayer> weak(layer);
    RefPtr<Lirana::Button> wall =
        Lirana::Button::createWithSpriteFrameName("Tapjoy.png", Lirana::Button::createSimpleDelegate([weak] {
                                                      if (ShopLayer* s = weak.get()) s->showTapjoy();
                                                  }),
                                                  true);
    // The caption's height starts 20 under the page's middle, and half the button's height is
    // taken off when there is one. A button 100 high gives 230 - 20 - 50 = 160; without it the
    // caption stays at 210.
    float below = PAGE_HEIGHT / 2 - 20;
    if (wall) {
        wall->setScrollView(pages.get());
        wall->setTouchEnabled(true);
        place(*page, wall, "btn-offers", Vec2(PAGE_WIDTH / 2, PAGE_HEIGHT / 2));
        below -= wall->getContentSize().height / 2;
    }
    place(*page, shadowed("Offers Wall", 28), "caption-offers", Vec2(PAGE_WIDTH / 2, below));
    return page;
}

void ShopLayer::Impl::addDots() {
    const engine::Size ds = dialog->getContentSize();
    const int n = pages->getPageCount();
    for (int i = 0; i < n; ++i) {
        RefPtr<engine::Node> dot = frameSprite("icon-page.png");
        // The dots count pages even without their picture.
        if (!dot) dot = engine::Node::create();
        dot->setOpacity(DOT_DIM);
        // The dots are 20 apart and centred under the pages: three of them stand at -20, 0 and 20
        // from the dialog's middle.
        place(*dialog, dot, "dot" + std::to_string(i),
              Vec2(ds.width / 2 + 20 * (float(i) - float(n - 1) / 2), ds.height / 2 - 200), 3);
        dots.push_back(dot);
    }
}

void ShopLayer::Impl::addCoinHolder() {
    coinHolder = engine::Node::create();
    // The holder rests at the top left corner of the visible area and its contents lie above and
    // to the right of that point, so they stay out of view until showCoinPurchase() slides it
    // down.
    place(*layer, coinHolder, "coins", Vec2(VisibleView::_x, VisibleView::_y + VisibleView::_height), 10);
    Vec2 iconAt(10, 10);
    float iconHalfWidth = 0;
    if (RefPtr<engine::Sprite> icon = frameSprite("icon-coins.png")) {
        const engine::Size is = icon->getContentSize();
        iconAt = Vec2(10 + is.width / 2, 10 + is.height / 2);
        iconHalfWidth = is.width / 2;
        place(*coinHolder, icon, "icon", iconAt);
    }
    coinLabel = shadowed(std::to_string(ProfileManager::getInstance()->getGold().getValue()), 36);
    if (!coinLabel) return;
    coinLabel->setAnchorPoint(Vec2(0, 0.5f));
    // The text begins 20 to the right of the icon. With an icon 40 wide its centre is at x 30 and
    // the text starts at 30 + 20 + 20 = 70; without an icon it starts at 10 + 0 + 20 = 30.
    place(*coinHolder, coinLabel, "label", Vec2(iconAt.x + iconHalfWidth + 20, iconAt.y));
}

void ShopLayer::Impl::addCloseButton() {
    engine::WeakRef<ShopLayer> weak(layer);
    auto button = Lirana::TiledButton::createWithSpriteFrameName(
        "aero-btnclose-normal.png", "aero-btnclose-pressed.png", Lirana::Button::createSimpleDelegate([weak] {
            if (ShopLayer* s = weak.get()) s->close({});
        }));
    if (!button) {
        // The shop remains usable without the button, because onEnter() registers the back key as
        // another way out.
        reportDataError("aero-btnclose-normal.png", "frame", "shop close button missing; back still closes");
        return;
    }
    button->setScale(0.6f);
    button->setTouchEnabled(true);
    const engine::Size ds = dialog->getContentSize();
    place(*dialog, button, "close", Vec2(ds.width - 40, ds.height - 60), 10);
}

// Changes gems (cash) into coins (gold) for one pack. The click and the logged event come before
// any check, so they also happen for a press that buys nothing.
void ShopLayer::buyCoins(int pack) {
    Impl& d = *_impl;
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    GameServices::logEvent("BTN_BUY_COIN");
    const std::vector<GoldPack>& packs = DataIndexManager::getInstance().getGoldPacks();
    // The number is checked again here because the method is public and the list may hold fewer
    // packs than are shown.
    if (pack < 0 || pack >= PACKS_SHOWN || pack >= int(packs.size())) return;
    GameTrace::event("shop buy " + std::to_string(pack));
    const GoldPack& p = packs[size_t(pack)];
    ProfileManager* profile = ProfileManager::getInstance();
    // Having exactly the price is enough: 50 gems buy a pack that costs 50, while 49 scroll to the
    // free rewards and leave the balances untouched.
    if (profile->getCash().getValue() < p.price.getValue()) {
        d.pages->setCurrentPageByScrolling(FREE_REWARDS);
        return;
    }
    addTo(profile->getCash(), -p.price.getValue());
    addTo(profile->getGold(), p.amount.getValue());
    // Runs after both purses have changed, so the listener never sees the gems gone without the
    // coins added.
    d.changed();
    AchievementEvent event;
    event.bought[PickupClass::Coin] = p.amount.getValue();
    AchievementManager::getInstance()->postEvent(event);
    // Gems were spent: the purchase must outlive a crash.
    profile->save();
    d.showCoinPurchase();
}

// Slides the coin holder down, updates the number with a burst, waits half a second and slides it
// back. It only displays: the purchase is complete before it is called.
void ShopLayer::Impl::showCoinPurchase() {
    engine::WeakRef<ShopLayer> weak(layer);
    auto update = engine::CallFunc::create([weak] {
        ShopLayer* s = weak.get();
        if (!s || !s->_impl->coinLabel) return;
        Impl& d = *s->_impl;
        // Reads the balance when the holder has arrived, so the player sees the number change.
        // Coins gained from rewards or points since the last purchase are included as well.
        d.coinLabel->setString(std::to_string(ProfileManager::getInstance()->getGold().getValue()));
        // The catalogue's copy when the data index holds one, else the file itself.
        const DataMap& fx = DataIndexManager::getInstance().getParticleData(PARTICLES);
        if (auto effect = fx.empty() ? engine::ParticleSystem::create(PARTICLES)
                                     : engine::ParticleSystem::createWithDictionary(fx)) {
            effect->setAutoRemoveOnFinish(true);
            place(*d.coinHolder, effect, "burst", d.coinLabel->getPosition(), 2);
        }
    });
    // A purchase during the last one's show starts again from the resting place, not further down.
    coinHolder->stopAllActions();
    coinHolder->setPositionY(VisibleView::_y + VisibleView::_height);
    coinHolder->runAction(engine::Sequence::create(std::vector<RefPtr<engine::Action>>{
        eased(engine::MoveBy::create(0.3f, Vec2(0, -HOLDER_DROP))), update, engine::DelayTime::create(0.5f),
        eased(engine::MoveBy::create(0.3f, Vec2(0, HOLDER_DROP)))}));
}

// Pays a column's reward at most once, guarded by the flag in the profile. The flag is set before
// the balance changes and before the inventory callback runs, so a call coming back in from there
// finds the reward already taken. Flag and balance are then saved together.
void ShopLayer::Impl::reward(int column) {
    const RewardColumn& col = COLUMNS[column];
    if (rewardTaken(column)) return;
    takeReward(column);
    const SocialReward& r = rewardOf(column);
    ProfileManager* profile = ProfileManager::getInstance();
    // Takes the purse by reference, so the sum lands directly in the profile's gems or coins.
    addTo(r.cash ? profile->getCash() : profile->getGold(), r.amount.getValue());
    changed();
    profile->save();
    if (checked[column]) checked[column]->setVisible(true);
    if (rewardIcon[column]) rewardIcon[column]->setVisible(false);
    if (rewardAmount[column]) rewardAmount[column]->setVisible(false);
    GameServices::logEvent(col.event);
    GameTrace::event(col.trace);
}

void ShopLayer::likeFb() {
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    NativeMessageUtils::sendMessage(NativeMessages::OPEN_FB_PAGE, DataValue());
    // The page is opened on each press, but reward() pays only for the first one; the same goes
    // for the two share buttons.
    _impl->reward(0);
}

void ShopLayer::shareFb() {
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    GameServices::shareApp({});
    _impl->reward(1);
}

void ShopLayer::shareTw() {
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    GameServices::shareTwitter();
    _impl->reward(2);
}

void ShopLayer::showTapjoy() {
    NativeMessageUtils::sendMessage(NativeMessages::SHOW_TAPJOY_OFFERS, DataValue());
    GameServices::logEvent("BTN_FREEBIES_TAPJOY");
    GameTrace::event("shop offers");
}

// Collects offers-wall points without paying them yet. A reply that is not a map, has no "points"
// entry, or holds zero or a negative number is ignored.
void ShopLayer::onTapjoyCallback(const DataValue& reply) {
    if (reply.getType() != DataValue::Type::MAP) return;
    const DataMap& map = reply.asValueMap();
    auto it = map.find("points");
    const int points = it == map.end() ? 0 : std::max(0, it->second.asInt());
    if (points == 0) return;
    Impl& d = *_impl;
    // Adds up in long long and stops at INT_MAX, so several large replies cannot overflow the
    // count.
    d.pendingPoints = int(std::min<long long>((long long)d.pendingPoints + points, INT_MAX));
    engine::WeakRef<ShopLayer> weak(this);
    // Each reply queues its own payment, and the first to run pays for all of them. After replies
    // of 30 and 20 in one frame, the first pays 50 and the second finds nothing pending.
    runAction(engine::CallFunc::create([weak] {
        if (ShopLayer* s = weak.get()) s->_impl->payPoints();
    }));
}

void ShopLayer::Impl::payPoints() {
    if (pendingPoints == 0) return;
    const int points = pendingPoints;
    // Cleared before the balance and the callback are touched, so a nested or later call cannot
    // pay the same points again.
    pendingPoints = 0;
    ProfileManager* profile = ProfileManager::getInstance();
    addTo(profile->getGold(), points);
    changed();
    // The host hands points over once.
    profile->save();
    GameTrace::event("shop points " + std::to_string(points));
}

void ShopLayer::Impl::onPageChanged(int newPage) {
    for (size_t i = 0; i < dots.size(); ++i) {
        engine::Node& dot = *dots[i];
        // Stops the previous fade first; otherwise a quick second page change would leave two
        // fades pulling the same dot to different opacities.
        dot.stopActionByTag(DOT_ACTION_TAG);
        auto fade = eased(engine::FadeTo::create(0.25f, int(i) == newPage ? 255 : DOT_DIM));
        fade->setTag(DOT_ACTION_TAG);
        dot.runAction(fade);
    }
}

void ShopLayer::show() {
    Impl& d = *_impl;
    // Showing again during the closing animation would stop the action that removes the layer and
    // runs the continuation.
    if (d.closing) return;
    GameTrace::event("shop open");
    d.dialog->stopActionByTag(SHOW_ACTION_TAG);
    auto in =
        engine::Spawn::create(engine::ScaleTo::create(SHOW_SECONDS, 1), engine::FadeTo::create(SHOW_SECONDS, 255));
    // The tag lets close() stop the opening midway, and makes the back key wait until the
    // animation is over.
    in->setTag(SHOW_ACTION_TAG);
    d.dialog->runAction(in);
    for (const char* name : {"bg", "bg2"})
        if (engine::Node* shade = getChildByName(name)) {
            // Compared as a std::string because comparing two char pointers would compare
            // addresses. The picture fades to full opacity, the black layer only to 224.
            const uint8_t to = name == std::string("bg") ? 255 : SHADE_OPACITY;
            shade->setOpacity(0);
            shade->runAction(eased(engine::FadeTo::create(SHOW_SECONDS, to)));
        }
}

void ShopLayer::close(std::function<void()> then) {
    Impl& d = *_impl;
    // A second close would run its continuation twice.
    if (d.closing) return;
    // Set before anything else happens, so a further call made while the dialog shrinks returns at
    // the check above.
    d.closing = true;
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    GameTrace::event("shop close");
    for (const char* name : {"bg", "bg2"})
        if (engine::Node* shade = getChildByName(name)) {
            // Stops a fade-in from show() that may still be running, which would work against the
            // fade-out.
            shade->stopAllActions();
            shade->runAction(eased(engine::FadeTo::create(SHOW_SECONDS / 2, 0)));
        }
    d.dialog->stopActionByTag(SHOW_ACTION_TAG);
    engine::WeakRef<ShopLayer> weak(this);
    auto out = engine::Sequence::create(engine::Spawn::create(engine::ScaleTo::create(SHOW_SECONDS, CLOSED_SCALE),
                                                              engine::FadeOut::create(SHOW_SECONDS)),
                                        engine::CallFunc::create([weak, then = std::move(then)] {
                                            // Holds the layer strongly while `then` runs: the
                                            // continuation may drop the other references, and
                                            // removeFromParent() still needs a living object. If
                                            // the layer is already gone, the continuation is not
                                            // run.
                                            RefPtr<ShopLayer> s(weak.get());
                                            if (!s) return;
                                            if (then) then();
                                            s->removeFromParent();
                                        }));
    out->setTag(SHOW_ACTION_TAG);
    d.dialog->runAction(out);
}

bool ShopLayer::isClosing() const { return _impl->closing; }

void ShopLayer::onEnter() {
    Node::onEnter();
    engine::WeakRef<ShopLayer> weak(this);
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [weak] {
        ShopLayer* s = weak.get();
        // Ignored while the dialog opens or closes, but the listener returns true either way.
        if (s && !s->_impl->dialog->getActionByTag(SHOW_ACTION_TAG)) s->close({});
        return true;
    });
    NativeMessageUtils::getInstance()->addCallback(NativeMessages::TAPJOY_CALLBACK, [weak](const DataValue& reply) {
        if (ShopLayer* s = weak.get()) s->onTapjoyCallback(reply);
    });
}

void ShopLayer::onExit() {
    // Uses peekInstance() and tests the result, since it may be null when no instance exists. The
    // listener and the message callback registered in onEnter() are both taken back here.
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    NativeMessageUtils::getInstance()->removeCallback(NativeMessages::TAPJOY_CALLBACK);
    // Points heard in the last frame are paid rather than dropped with the layer's actions.
    _impl->payPoints();
    Node::onExit();
}

// The accessors hand out pointers the layer still owns. The coin label may be null when it could
// not be created.
engine::Node* ShopLayer::getDialog() const { return _impl->dialog.get(); }
Lirana::HPagedView* ShopLayer::getPagedView() const { return _impl->pages.get(); }
const std::vector<engine::RefPtr<engine::Node>>& ShopLayer::getPageDots() const { return _impl->dots; }
engine::Node* ShopLayer::getCoinHolder() const { return _impl->coinHolder.get(); }
engine::Label* ShopLayer::getCoinLabel() const { return _impl->coinLabel.get(); }
