/*
 * Follows a speech bubble from creation through opening, holding and closing to reuse from the
 * pool. The fixture hangs a sized node on the running scene and gives it to an entity; each test
 * then gets a speech component, made by hand or through obtain, and reads the bubble's place,
 * opacity, scale and text. Two clocks are involved: the director moves the bubble's actions, while
 * the entity world runs systems and carries out deletions, so a test has to step the one it
 * depends on.
 */
#include "game/components/speech/speech_component.hpp"

#include "game/components/render/render_component.hpp"
#include "quenda/aspect.hpp"
#include "quenda/entity_processing_system.hpp"
#include "tests/game/components/component_record_fixture.hpp"
#include "tests/support/manual_director.hpp"

namespace {

using component_test::ComponentRecordTest;
using engine::RefPtr;

// Counts the entities holding a speech component, as a system that shows bubbles would see them.
class SpeakerCount : public Quenda::EntityProcessingSystem {
    QUENDA_CLASS_NAME(SpeakerCount)
public:
    SpeakerCount() : EntityProcessingSystem(Quenda::Aspect::getAspectForAll({SpeechComponent::classId(), 0})) {}
    // Adds one per matching entity on each world update, so seen is a running total and not the
    // number of speakers at the moment.
    void process(Quenda::Entity*) override { ++seen; }
    int seen = 0;
};

// A 48 x 64 render node on the running scene, so the bubble's actions play as the director steps.
class SpeechTest : public ComponentRecordTest {
protected:
    // The counter is registered and the world initialised before the entity enters, so the system
    // is in place to notice a component added later.
    void SetUp() override {
        ComponentRecordTest::SetUp();
        speakers = engine::makeRef<SpeakerCount>();
        Quenda::World::getInstance()->addSystem(speakers);
        Quenda::World::getInstance()->initialize();
        node = engine::Node::create();
        node->setContentSize(engine::Size(48, 64));
        director.scene()->addChild(node);
        entity = Quenda::World::getInstance()->createEntity();
        entity->addComponent(RenderComponent::create(node));
        entity->addToWorld();
    }
    // A failed EXPECT lets the test go on with a null pointer, so callers assert on the result
    // again before using it.
    SpeechComponent* speak() {
        SpeechComponent* s = SpeechComponent::obtain(entity.get());
        EXPECT_NE(s, nullptr);
        return s;
    }

    testing_support::ManualDirector director;
    RefPtr<SpeakerCount> speakers;
    RefPtr<engine::Node> node;
    RefPtr<Quenda::Entity> entity;
};

TEST_F(SpeechTest, TheBubbleWaitsClosedAboveTheNode) {
    RefPtr<SpeechComponent> speech = SpeechComponent::create();
    entity->addComponent(speech);
    SpeechComponent::initPrototype(speech.get(), DataMap(), nullptr);
    engine::Node* bubble = speech->getBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getParent(), node.get());
    EXPECT_EQ(bubble->getLocalZOrder(), 10);
    // Half the node's width of 48, which centres the bubble over it.
    EXPECT_FLOAT_EQ(bubble->getPositionX(), 24);
    EXPECT_FLOAT_EQ(bubble->getPositionY(), 64) << "the rest height";
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(bubble->getOpacity(), 0);
    EXPECT_FLOAT_EQ(bubble->getScale(), 0.1f);
    ASSERT_NE(speech->getLabel(), nullptr);
    EXPECT_EQ(speech->getLabel()->getString(), "");
    EXPECT_EQ(SpeechComponent::obtain(entity.get()), speech.get());
}

TEST_F(SpeechTest, ShowOpensHoldsAndClosesTheBubble) {
    SpeechComponent* speech = speak();
    ASSERT_NE(speech, nullptr);
    speech->show("hello", 1);
    engine::Node* bubble = speech->getBubble();
    EXPECT_EQ(speech->getLabel()->getString(), "hello");
    // Seconds from the show: opening (0.25 s), held (1 s), closing (0.25 s), then hidden.
    const struct {
        float at;
        bool visible;
        float y;
        int opacity;
        float scale;
    } cases[] = {
        {0.3f, true, 114, 255, 1}, {1.2f, true, 114, 255, 1}, {1.45f, true, -1, 0, 0.1f}, {1.6f, false, 64, 0, 0.1f}};
    float now = 0;
    for (const auto& c : cases) {
        // The table gives times since the show, but advance takes a step, so the differences are
        // passed: 0.3, 0.9, 0.25 and 0.15 s.
        director.advance(c.at - now);
        now = c.at;
        EXPECT_EQ(bubble->isVisible(), c.visible) << c.at;
        // A negative y marks the row taken during closing, which runs from 1.25 to 1.5 s. At 1.45
        // s the height is only bounded, while opacity and scale have already reached their closed
        // values.
        if (c.y >= 0) {
            EXPECT_NEAR(bubble->getPositionY(), c.y, 0.01) << c.at;
        } else {
            EXPECT_GT(bubble->getPositionY(), 64) << c.at << ": still moving down";
            EXPECT_LT(bubble->getPositionY(), 114) << c.at;
        }
        EXPECT_EQ(bubble->getOpacity(), c.opacity) << c.at;
        EXPECT_NEAR(bubble->getScale(), c.scale, 1e-3) << c.at;
    }
}

TEST_F(SpeechTest, ASecondShowRestartsFromClosedWithTheNewText) {
    SpeechComponent* speech = speak();
    ASSERT_NE(speech, nullptr);
    speech->show("first", 5);
    director.advance(1);
    speech->show("a longer second text", 0.5f);
    engine::Node* bubble = speech->getBubble();
    // Read before the director steps again, so the reset must happen inside show itself.
    EXPECT_FLOAT_EQ(bubble->getPositionY(), 64);
    EXPECT_EQ(bubble->getOpacity(), 0);
    EXPECT_EQ(speech->getLabel()->getString(), "a longer second text");
    director.advance(0.3f);
    EXPECT_NEAR(bubble->getPositionY(), 114, 0.01) << "not 50 higher than the first opening";
    // This makes 1.1 s since the second show, past its 0.25 + 0.5 + 0.25 = 1 s; the first show's 5
    // s hold would still keep the bubble open.
    director.advance(0.8f);
    EXPECT_FALSE(bubble->isVisible()) << "closed after the new, shorter hold";
}

TEST_F(SpeechTest, SpeechAddedInPlayMarksTheEntityAndAPooledOneComesBackClean) {
    Quenda::World::getInstance()->update(1.0f / 60);
    EXPECT_EQ(speakers->seen, 0);
    SpeechComponent* speech = speak();
    ASSERT_NE(speech, nullptr);
    Quenda::World::getInstance()->update(1.0f / 60);
    EXPECT_EQ(speakers->seen, 1) << "the world sees the added component";
    // A reference of the test's own, so the bubble can still be asked for its parent after the
    // component has let it go.
    RefPtr<engine::Node> bubble(speech->getBubble());
    ASSERT_NE(bubble, nullptr);

    entity->deleteFromWorld();
    Quenda::World::getInstance()->update(1.0f / 60);
    EXPECT_EQ(bubble->getParent(), nullptr);
    // Gives up the entity so its component can return to the pool; speech is a raw pointer that
    // holds nothing and serves below only as an address to compare.
    entity = nullptr;
    RefPtr<SpeechComponent> again = SpeechComponent::create();
    ASSERT_EQ(again.get(), speech) << "taken from the pool";
    EXPECT_EQ(again->getBubble(), nullptr);
    EXPECT_EQ(again->getLabel(), nullptr);
    again->show("nobody", 1);  // no label: ignored

    EXPECT_EQ(SpeechComponent::obtain(nullptr), nullptr);
}

}  // namespace
