#ifndef OSTREVIA_LISTENERSUPPORT_H
#define OSTREVIA_LISTENERSUPPORT_H

#include <algorithm>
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
    std::vector<Listener*> listeners;
};

} // namespace ostrevia

#endif
