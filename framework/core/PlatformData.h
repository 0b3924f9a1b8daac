#pragma once

#include <cstdint>

namespace qvinternal {

// The bridge table through which a connector reaches its platform backend. Kind 1 is this
// platform's bridge (the manager's plain functions <Manager>_configure, _createModule, _initModule
// and _disposeModule); kind 3 means no platform half; kinds 0 and 2 are other platforms' bridges,
// never built here. A missing function is skipped.
struct PlatformData {
    static constexpr int32_t kKindJava = 0;
    static constexpr int32_t kKindObjC = 1;
    static constexpr int32_t kKindCSharp = 2;
    static constexpr int32_t kKindNone = 3;

    int32_t kind = kKindNone;
    void (*configure)(int receiverId) = nullptr;
    bool (*createModule)(const char* moduleIdentifier, const char* platformClass) = nullptr;
    void (*initModule)(const char* moduleIdentifier) = nullptr;
    void (*disposeModule)(const char* moduleIdentifier) = nullptr;
};

}  // namespace qvinternal
