#ifndef KITE_BASE_KTDIRECTOR_H
#define KITE_BASE_KTDIRECTOR_H

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"

namespace kite {

class KTActionManager;
class KTScheduler;

// Draw calls made since the statistics last looked; every engine draw adds one.
extern unsigned long g_uNumberOfDraws;

// The process-wide owner of the engine's per-process services. This holds the scheduler and
// the action manager that nodes reach through it; the frame loop, the scene stack, the GL view
// and the input dispatchers come with the display-link director.
class KTDirector : public KTObject {
public:
    static KTDirector* sharedDirector();
    static bool isSchedulerAvailable();

    ~KTDirector() override;

    virtual bool init();

    // Unschedules everything, then destroys the shared director; the next sharedDirector()
    // builds a new one.
    void purgeDirector();

    virtual KTScheduler* getScheduler() { return scheduler; }
    virtual void setScheduler(KTScheduler* scheduler);
    virtual KTActionManager* getActionManager() { return actionManager; }
    virtual void setActionManager(KTActionManager* actionManager);

    // Window size in points; zero until a GL view gives its design resolution.
    const KTSize& getWinSize() const { return winSizeInPoints; }

    float getContentScaleFactor() const { return contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);

protected:
    KTDirector();

private:
    KTScheduler* scheduler;
    KTActionManager* actionManager;
    KTSize winSizeInPoints;
    float contentScaleFactor;
};

} // namespace kite

#endif
