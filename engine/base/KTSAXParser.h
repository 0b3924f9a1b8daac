#ifndef KITE_BASE_KTSAXPARSER_H
#define KITE_BASE_KTSAXPARSER_H

#include <string>

namespace kite {

// Receives a document as a stream of events; ctx is the parser that sends them.
class KTSAXDelegator {
public:
    virtual ~KTSAXDelegator() {}
    // atts alternates attribute names and values in document order and ends with a null entry.
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    // text is not terminated; length is its byte count.
    virtual void textHandler(void* ctx, const char* text, int length) = 0;
};

class KTSAXParser {
public:
    KTSAXParser();
    ~KTSAXParser();

    bool init(const char* encoding);
    void setDelegator(KTSAXDelegator* delegator);

    // False when the document is not well-formed; a broken document sends no events.
    bool parse(const char* xmlData, unsigned int length);
    // The path is used as given; a missing or empty file gives false.
    bool parseFile(const std::string& path);
    bool parseString(const std::string& text);

    static void startElement(void* ctx, const char* name, const char** atts);
    static void endElement(void* ctx, const char* name);
    static void textHandler(void* ctx, const char* text, int length);

private:
    KTSAXDelegator* m_delegator;
};

} // namespace kite

#endif
