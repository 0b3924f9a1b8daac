#ifndef OSTREVIA_LISTENERSUPPORT_H
#define OSTREVIA_LISTENERSUPPORT_H

#include <algorithm>
#include <functional>
#include <vector>

namespace ostrevia {

// A list of listeners that are not owned, in the order added; owners walk `listeners` by index.
template <typename Listener>
class ListenerSupport
{
public:
    void addListener(Listener* listener)
    {
        if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
            listeners.push_back(listener);
        }
    }

    void removeListener(const Listener* listener)
    {
        const auto found = std::find(listeners.rbegin(), listeners.rend(), listener);
        if (found != listeners.rend()) {
            listeners.erase(std::next(found).base());
        }
    }

protected:
    // Visits the listeners from the most recently added to the first. A listener that leaves
    // during the walk, itself or another, is not visited afterwards; one added is not visited.
    void forEachListener(const std::function<void(Listener*)>& visit)
    {
        const std::vector<Listener*> walk = listeners;
        for (size_t index = walk.size(); index > 0; --index) {
            Listener* listener = walk[index - 1];
            if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) {
                visit(listener);
            }
        }
    }

    std::vector<Listener*> listeners;
};

} // namespace ostrevia

#endif
