#ifndef KITE_TEXT_KTLABELPROTOCOL_H
#define KITE_TEXT_KTLABELPROTOCOL_H

namespace kite {

// A node that shows a string.
class KTLabelProtocol {
public:
    virtual ~KTLabelProtocol() = default;
    virtual void setString(const char* text) = 0;
    virtual const char* getString() = 0;
};

} // namespace kite

#endif
