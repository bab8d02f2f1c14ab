#pragma once
// FrontierSettings: the one option the job tables read. The settings store implements it;
// tests pass a plain object. Read at each use, so a change applies at the next requeue.

namespace Engine {

class FrontierSettings {
public:
    virtual ~FrontierSettings() = default;
    // Whether failed pages (fetch status 2) go back to the frontier when work is requeued.
    virtual bool ReloadFailedURLs() const = 0;
};

// A fixed answer, for tests and for callers without a settings store.
class FixedFrontierSettings : public FrontierSettings {
public:
    explicit FixedFrontierSettings(bool reloadFailed = false) : m_reloadFailed(reloadFailed) {}
    bool ReloadFailedURLs() const override { return m_reloadFailed; }

private:
    bool m_reloadFailed;  // the answer
};

}  // namespace Engine
