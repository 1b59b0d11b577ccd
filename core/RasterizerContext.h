#pragma once
// What a thread that uses the graphics device holds: the first call runs on
// the thread when it starts, the second when it ends. The engine implements it.

class IRasterizerContext {
public:
    virtual ~IRasterizerContext() = default;
    virtual void OnThreadStart() = 0;
    virtual void OnThreadEnd() = 0;
};
