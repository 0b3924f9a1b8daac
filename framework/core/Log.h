#ifndef QVUTIL_LOG_H
#define QVUTIL_LOG_H

#include <string>

namespace qvutil {

// Framework diagnostics in the engine log's "Warning: %s" and "Error: %s" forms.
void logWarning(const std::string& text);
void logError(const std::string& text);

} // namespace qvutil

#endif
