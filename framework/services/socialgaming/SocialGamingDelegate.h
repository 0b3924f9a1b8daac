#pragma once

namespace qvutil {

// Receives the answers of the social gaming service, on the GL thread.
class SocialGamingDelegate {
public:
    virtual ~SocialGamingDelegate() {}
};

}  // namespace qvutil
