#pragma once

// The life cycle shared by the level's drivers; the game driver forwards each step to the others.
class DriverProtocol {
public:
    virtual ~DriverProtocol() = default;
    virtual void prepare() {}
    virtual void start() {}
    virtual void pause() {}
    virtual void resume() {}
    virtual void stop() {}
    virtual void clean() {}
    virtual void update(float seconds) { (void)seconds; }
};
