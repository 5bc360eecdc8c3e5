#pragma once

// Work that needs every entity of the level to exist; runs once when the level starts.
class PostInitRunnable {
public:
    virtual ~PostInitRunnable() = default;
    virtual void onPostInit() = 0;
};
