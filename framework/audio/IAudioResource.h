#ifndef QVUTIL_IAUDIORESOURCE_H
#define QVUTIL_IAUDIORESOURCE_H

namespace qvutil {

// Something holding device state that a lost audio context would take with it.
class IAudioResource {
public:
    virtual ~IAudioResource() = default;
    virtual void destroyState() = 0;
    virtual void restoreState() = 0;
};

} // namespace qvutil

#endif
