// Cost of delivering touches through the dispatcher against calling the same listeners directly.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/event_dispatcher.hpp"
#include "engine/core/touch.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/scene.hpp"

using namespace engine;

namespace {

constexpr int LISTENERS = 100;
constexpr int TOUCHES_A_FRAME = 10;

// A running scene of 10 layers, each with 10 buttons (a listener on each) of three decorations apiece:
// 100 listeners among 441 nodes. Each button answers a touch inside its box, as buttons do.
struct TouchScene {
    RefPtr<Scene> scene = Scene::create();
    std::vector<RefPtr<EventListenerTouchOneByOne>> listeners;
    std::vector<RefPtr<Touch>> touches;
    EventDispatcher dispatcher;
    int heard = 0;

    TouchScene() {
        for (int layer = 0; layer < 10; ++layer) {
            auto holder = Node::create();
            scene->addChild(holder, layer % 3);
            for (int b = 0; b < LISTENERS / 10; ++b) {
                auto button = Node::create();
                button->setContentSize(Size(80, 40));
                button->setPosition(static_cast<float>(b * 90), static_cast<float>(layer * 60));
                for (int d = 0; d < 3; ++d) button->addChild(Node::create(), d - 1);
                holder->addChild(button);
                auto l = EventListenerTouchOneByOne::create();
                Node* node = button.get();
                l->onTouchBegan = [node](Touch* t, Event*) {
                    Vec2 p = node->convertToNodeSpace(t->getLocation());
                    return Rect(0, 0, node->getContentSize().width, node->getContentSize().height).containsPoint(p);
                };
                l->onTouchEnded = [this](Touch*, Event*) { ++heard; };
                dispatcher.addEventListenerWithSceneGraphPriority(l, node);
                listeners.push_back(l);
            }
        }
        scene->onEnter();
        dispatcher.setRootsProvider([this] { return std::vector<Node*>{scene.get()}; });
        for (int i = 0; i < TOUCHES_A_FRAME; ++i)
            touches.push_back(Touch::create(i, Vec2(static_cast<float>(37 + i * 91), static_cast<float>(25 + i * 57))));
    }
    ~TouchScene() { scene->onExit(); }
};

// One frame: ten fingers, each down then up, through the dispatcher.
void BM_TouchDispatch(benchmark::State& state) {
    TouchScene s;
    for (auto _ : state) {
        for (auto& t : s.touches) {
            EventTouch began(EventTouch::Code::BEGAN, {t.get()});
            s.dispatcher.dispatchEvent(began);
            EventTouch ended(EventTouch::Code::ENDED, {t.get()});
            s.dispatcher.dispatchEvent(ended);
        }
    }
    benchmark::DoNotOptimize(s.heard);
    state.SetItemsProcessed(state.iterations() * TOUCHES_A_FRAME);
}
BENCHMARK(BM_TouchDispatch);

// The same frame with the same listeners called in a loop, in the order the dispatcher uses.
void BM_TouchDirect(benchmark::State& state) {
    TouchScene s;
    std::vector<EventListenerTouchOneByOne*> order;
    for (auto it = s.listeners.rbegin(); it != s.listeners.rend(); ++it) order.push_back(it->get());
    std::vector<EventListenerTouchOneByOne*> claimed;
    for (auto _ : state) {
        for (auto& t : s.touches) {
            claimed.clear();
            EventTouch began(EventTouch::Code::BEGAN, {t.get()});
            for (auto* l : order)
                if (l->onTouchBegan(t.get(), &began)) claimed.push_back(l);
            EventTouch ended(EventTouch::Code::ENDED, {t.get()});
            for (auto* l : claimed) l->onTouchEnded(t.get(), &ended);
        }
    }
    benchmark::DoNotOptimize(s.heard);
    state.SetItemsProcessed(state.iterations() * TOUCHES_A_FRAME);
}
BENCHMARK(BM_TouchDirect);

}  // namespace
