#ifndef KITE_BASE_KTCOMPONENT_H
#define KITE_BASE_KTCOMPONENT_H

#include <string>

#include "engine/base/KTObject.h"

namespace kite {

class KTNode;

// A small named behaviour attached to a node, told when it is added and removed and updated
// from the node's per-frame update.
class KTComponent : public KTObject {
public:
    KTComponent();

    static KTComponent* create();

    void update(float dt) override;
    virtual bool init();
    virtual void onEnter();
    virtual void onExit();
    virtual bool serialize(void* data);
    // Stored only; containers update disabled components too.
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);

    const char* getName() const { return name.c_str(); }
    void setName(const char* value) { name = value ? value : ""; }
    KTNode* getOwner() const { return owner; }
    void setOwner(KTNode* node) { owner = node; }

protected:
    KTNode* owner;
    std::string name;
    bool enabled;
};

} // namespace kite

#endif
