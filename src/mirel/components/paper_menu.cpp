/*
 * Builds a popup card of text rows and dividers, shows it on the running scene and closes it on a
 * touch outside. init makes the rows before the card, because their sizes give the card its first
 * size, and refreshSize then lays them out. An open menu carries NODE_NAME: show gives it the
 * name, closeCurrent finds it by that name, and close clears it so that a repeated call returns
 * early. Touch is enabled only once the appearance is over and is disabled again as closing
 * starts.
 */
#include "mirel/components/paper_menu.hpp"

#include <algorithm>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/scene.hpp"
#include "lirana/ui_utils.hpp"
#include "mirel/animations/animation_utils.hpp"
#include "mirel/components/one_pixel.hpp"

namespace Mirel::Components {

using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using Lirana::TouchPhase;

namespace {

constexpr engine::Color3B DIVIDER_COLOR{230, 230, 230};
constexpr int LINE_TAG = 1;

}  // namespace

RefPtr<PaperMenu> PaperMenu::create(const CreateParams& params) {
    RefPtr<PaperMenu> menu(new PaperMenu());
    return menu->init(params) ? menu : nullptr;
}

RefPtr<engine::Node> PaperMenu::makeRow(const CreateParams& params, MenuItem& item) {
    if (item.divider) {
        // The row starts one unit wide; refreshSize later stretches it to the menu's width and
        // finds the line inside by LINE_TAG.
        auto row = engine::Node::create();
        auto line = Lirana::UIUtils::createRectangle(1, onePixel(), DIVIDER_COLOR);
        line->setAnchorPoint(Vec2(0, 0));
        row->addChild(line, 0, LINE_TAG);
        row->setContentSize(Size(1, onePixel()));
        return row;
    }
    InkButton::CreateParams p;
    p.paddingX = XPADDING;
    p.paddingY = YPADDING;
    p.text = item.text;
    p.font = params.font;
    p.fontSize = static_cast<float>(params.fontSize);
    p.textColor = params.textColor;
    p.paperColor = params.paperColor;
    p.backgroundVisible = false;
    // The row's button does not keep its item alive; once the item is gone, presses do nothing.
    engine::WeakRef<MenuItem> weak(&item);
    auto button = InkButton::create(p, [weak](InkButton* b, const Vec2&, TouchPhase phase) {
        RefPtr<MenuItem> it(weak.get());
        if (!it || phase != TouchPhase::ENDED) return;
        // Copied so that the function outlives its own call even if the callback replaces the one
        // stored in the item.
        auto callback = it->callback;
        if (callback) callback(it.get(), b);
    });
    if (button) _group->addMember(button.get());
    return button;
}

bool PaperMenu::init(const CreateParams& params) {
    _group = Lirana::TouchGroup::create(NODE_NAME);
    _group->setTouchEnabled(false);
    _content = engine::Node::create();
    Size size;
    for (const auto& item : params.items) {
        // Null items are skipped, but a row that cannot be made fails the whole menu.
        if (!item) continue;
        auto row = makeRow(params, *item);
        if (!row) return false;
        item->menu = this;
        item->node = row.get();
        _items.push_back(item);
        _content->addChild(row);
        size.width = std::max(size.width, row->getContentSize().width);
        size.height += row->getContentSize().height;
    }
    // Needs the greatest row width and the summed heights from the loop; _clip exists only after
    // this call.
    if (!Paper::init(size, true, params.paperColor)) return false;
    // Does nothing when pressed, like the dialog's blocker, but covers just the card. It lies
    // beneath the rows, which are added at z 2.
    _guard = Lirana::Button::create(Lirana::Button::createSimpleDelegate([] {}));
    _guard->setName("touchGuard");
    _guard->setAnchorPoint(Vec2(0, 0));
    _clip->addChild(_guard);
    _group->addMember(_guard.get());
    enableShadow(2);
    _clip->addChild(_content, 2);
    refreshSize();
    _group->setTouchEnabled(false);
    return true;
}

void PaperMenu::refreshSize() {
    float width = 0, height = 0;
    for (const auto& row : _content->getChildren()) {
        // Dividers are left out because they still carry the width of the last layout; a menu
        // without buttons gets width 0.
        if (!dynamic_cast<InkButton*>(row.get())) continue;
        width = std::max(width, row->getContentSize().width);
    }
    for (const auto& row : _content->getChildren()) height += row->getContentSize().height;
    // Rows from the top down.
    float y = height;
    // Subtracting each height before placing the row puts the first one on top: rows of 40, 1 and
    // 40 add up to 81 and land at y 41, 40 and 0.
    for (const auto& row : _content->getChildren()) {
        const float rowHeight = row->getContentSize().height;
        y -= rowHeight;
        row->setAnchorPoint(Vec2(0, 0));
        row->setPosition(0, y);
        row->setContentSize(Size(width, rowHeight));
        if (auto* line = dynamic_cast<engine::Sprite*>(row->getChildByTag(LINE_TAG)))
            line->setTextureRect(engine::Rect(0, 0, width, rowHeight));
        if (auto* button = dynamic_cast<InkButton*>(row.get())) {
            // Anchored at the middle of its left edge, so labels of different lengths line up at
            // XPADDING.
            button->getContentNode()->setAnchorPoint(Vec2(0, 0.5f));
            button->getContentNode()->setPosition(XPADDING, rowHeight / 2);
        }
    }
    const Size size(width, height);
    _content->setContentSize(size);
    setContentSize(size);
    _content->setPosition(0, 0);
    if (_guard) _guard->setContentSize(size);
}

void PaperMenu::show(const Vec2& position, const Vec2& anchor, float duration) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || getParent()) return;
    // Must come before addChild gives this menu the shared name, so that the lookup can only find
    // an earlier menu.
    closeCurrent();
    RefPtr<PaperMenu> hold(this);
    scene->addChild(hold, SCENE_Z, NODE_NAME);
    setPosition(position);
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::WeakRef<PaperMenu> weak(this);
    // Hears a touch anywhere, claims none: the touch goes on to whatever lies there.
    _outside = Lirana::Button::create([weak](Lirana::Button*, engine::Touch* touch, TouchPhase phase) {
        RefPtr<PaperMenu> self(weak.get());
        if (self && phase == TouchPhase::BEGAN && !Lirana::Button::isInsideBounds(self.get(), touch)) self->close();
        return false;
    });
    _outside->setContentSize(visible);
    _outside->setPosition(engine::Director::getInstance()->getVisibleOrigin() +
                          Vec2(visible.width / 2, visible.height / 2));
    // One step below the menu, yet as large as the visible screen.
    scene->addChild(_outside, SCENE_Z - 1);
    _outside->setTouchEnabled(true);
    setAnchorPoint(anchor);
    const Size& size = getContentSize();
    setOpacity(0);
    runAction(engine::EaseQuadOut::create(engine::FadeIn::create(duration)));
    // The menu grows from a spot of about 16 by 16 units: a width of 320 starts at scale 0.05. An
    // empty side starts at 1, which avoids dividing by zero.
    setScale(size.width > 0 ? 16 / size.width : 1, size.height > 0 ? 16 / size.height : 1);
    runAction(engine::EaseQuadOut::create(engine::ScaleTo::create(duration, 1)));
    _content->setOpacity(0);
    // The rows stay invisible until the card has reached full size, then fade in.
    _content->runAction(engine::Sequence::create(engine::DelayTime::create(duration), engine::FadeIn::create(0.2f)));
    // Touch comes on when the rows' fade ends: a duration of 0.3 gives 0.5 seconds.
    Animations::AnimationUtils::runWithDelay(this, duration + 0.2f, [weak] {
        if (RefPtr<PaperMenu> self{weak.get()}) self->setTouchEnabled(true);
    });
}

void PaperMenu::close() {
    // Done ahead of the early return, so the outside listener goes even when the menu has no name.
    if (_outside) {
        _outside->removeFromParent();
        _outside = nullptr;
    }
    if (getName().empty()) return;  // closing already
    // From here closeCurrent no longer finds this menu, so another can be shown while this one
    // fades.
    setName("");
    setTouchEnabled(false);
    // Has to precede the closing actions below, as it would stop those too.
    stopAllActions();
    runAction(engine::Spawn::create(engine::FadeTo::create(0.3f, 0), engine::ScaleTo::create(0.3f, 0.01f)));
    _content->stopAllActions();
    _content->runAction(engine::FadeOut::create(0.1f));
    // The delay matches the 0.3 seconds of fading and shrinking, so the menu leaves its parent
    // when they are done.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::RemoveSelf::create()));
}

void PaperMenu::closeCurrent() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // The cast passes over a node of the same name that is not a menu.
    if (auto* menu = dynamic_cast<PaperMenu*>(scene->getChildByName(NODE_NAME))) menu->close();
}

}  // namespace Mirel::Components
