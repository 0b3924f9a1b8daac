#ifndef ASHVALE_UI_BUTTONCOMPONENT_H
#define ASHVALE_UI_BUTTONCOMPONENT_H

namespace ashvale {

// One behaviour of a menu button (frame swaps, press scaling, click sound, ...). The button
// forwards its moments to its components in ascending priority and deletes them.
class ButtonComponent {
public:
    explicit ButtonComponent(int priority) : priority(priority) {}
    virtual ~ButtonComponent() = default;

    // Touch-down on the button.
    virtual void onFocusGained() = 0;
    // The controller highlight begins.
    virtual void onHoover() = 0;
    virtual void onFocusLost(bool clicked) = 0;
    virtual void onClicked() = 0;
    virtual void onUpdateController(bool) {}
    virtual void onRemoved() {}
    virtual void onAdded() {}

    int getPriority() const { return priority; }
    void setPriority(int value) { priority = value; }
    int getTag() const { return tag; }
    void setTag(int value) { tag = value; }

    bool operator<(const ButtonComponent& other) const { return priority < other.priority; }
    bool operator<=(const ButtonComponent& other) const { return priority <= other.priority; }
    bool operator>(const ButtonComponent& other) const { return priority > other.priority; }
    bool operator>=(const ButtonComponent& other) const { return priority >= other.priority; }

private:
    int priority;
    int tag = 0;
};

} // namespace ashvale

#endif
