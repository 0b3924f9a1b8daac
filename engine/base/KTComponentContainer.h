#ifndef KITE_BASE_KTCOMPONENTCONTAINER_H
#define KITE_BASE_KTCOMPONENTCONTAINER_H

namespace kite {

class KTComponent;
class KTDictionary;
class KTNode;

// The named components of one node, kept in the order they were added. Owned by the node.
class KTComponentContainer {
public:
    explicit KTComponentContainer(KTNode* node);
    virtual ~KTComponentContainer();

    virtual KTComponent* get(const char* name) const;
    // False when a component of that name is already attached.
    virtual bool add(KTComponent* component);
    virtual bool remove(const char* name);
    virtual bool remove(KTComponent* component);
    // Also stops the owner's per-frame update, whoever scheduled it.
    virtual void removeAll();
    // Updates every component, enabled or not, in the order they were added.
    virtual void visit(float delta);

    bool isEmpty() const;

private:
    void alloc();

    KTDictionary* components;
    KTNode* owner;
};

} // namespace kite

#endif
