#include "framework/core/Framework.h"

#include "framework/core/KTData.h"
#include "framework/core/Log.h"

namespace qvutil {

// Until the platform wrapper carries a transport, every request answers "no connection" (status 0,
// empty body) on the next frame, as a failed request would.
void Framework::httpGetRequest(const std::string& url, std::function<void(int, KTData*)> onResult)
{
    logWarning("HTTP transport unavailable: " + url);
    runOnGLThread([onResult]() {
        KTData* body = KTData::create(0, nullptr, false);
        onResult(0, body);
    });
}

} // namespace qvutil
