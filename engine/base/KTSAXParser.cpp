/*
 * Turns XML text into start, end and text events for a delegator. parse first builds the complete
 * tinyxml2 document and only then walks it with the visitor, which calls the static handlers with
 * the parser as ctx; those forward to the delegator. The strings sent belong to that document,
 * which is gone once parse returns, so a delegator must copy what it wants to keep.
 */
#include "engine/base/KTSAXParser.h"

#include <tinyxml2.h>

#include <limits>
#include <vector>

#include "engine/base/KTFileSeam.h"
#include "engine/base/KTLog.h"

namespace kite {

// Replays a parsed document to the parser's delegator.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(KTSAXParser* parser) : m_parser(parser) {}

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) override
    {
        // An element with x=1 and y=2 gives the list x, 1, y, 2, null. The list lives only for the
        // duration of this call.
        std::vector<const char*> atts;
        for (const tinyxml2::XMLAttribute* attribute = firstAttribute; attribute; attribute = attribute->Next()) {
            atts.push_back(attribute->Name());
            atts.push_back(attribute->Value());
        }
        atts.push_back(nullptr);
        KTSAXParser::startElement(m_parser, element.Value(), atts.data());
        // Returning true makes tinyxml2 go on to the element's children.
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override
    {
        KTSAXParser::endElement(m_parser, element.Value());
        return true;
    }

    bool Visit(const tinyxml2::XMLText& text) override
    {
        const char* value = text.Value();
        KTSAXParser::textHandler(m_parser, value, static_cast<int>(std::char_traits<char>::length(value)));
        return true;
    }

private:
    KTSAXParser* m_parser;
};

KTSAXParser::KTSAXParser() : m_delegator(nullptr) {}

KTSAXParser::~KTSAXParser() {}

bool KTSAXParser::init(const char* /*encoding*/)
{
    return true;
}

void KTSAXParser::setDelegator(KTSAXDelegator* delegator)
{
    m_delegator = delegator;
}

bool KTSAXParser::parse(const char* xmlData, unsigned int length)
{
    // Entities are decoded, and runs of spaces inside text are kept instead of being collapsed.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const bool parsed = document.Parse(xmlData, length) == tinyxml2::XML_SUCCESS;
    // A document holding nothing but a comment parses without error yet has no root, so it is
    // rejected separately.
    if (!parsed || !document.RootElement()) {
        const std::string reason = parsed ? "no root element" : document.ErrorStr();
        KTLog("Error: %s", ("XML parse failed: " + reason).c_str());
        return false;
    }
    XmlSaxHander handler(this);
    return document.Accept(&handler);
}

bool KTSAXParser::parseFile(const std::string& path)
{
    unsigned long size = 0;
    unsigned char* data = KTFileSeam::shared()->getFileData(path.c_str(), "rb", &size, false);
    if (!data) {
        return false;
    }
    bool result = false;
    // parse takes an unsigned int length, so a larger file is refused rather than cut short by the
    // cast.
    if (size > 0 && size <= std::numeric_limits<unsigned int>::max()) {
        result = parse(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    }
    // The buffer is owned here and may go only after parse has finished reading it.
    delete[] data;
    return result;
}

bool KTSAXParser::parseString(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    return parse(text.c_str(), static_cast<unsigned int>(text.size()));
}

void KTSAXParser::startElement(void* ctx, const char* name, const char** atts)
{
    KTSAXParser* parser = static_cast<KTSAXParser*>(ctx);
    // Without a delegator the events are dropped, and parse still reports whether the document is
    // well-formed.
    if (parser->m_delegator) {
        parser->m_delegator->startElement(ctx, name, atts);
    }
}

void KTSAXParser::endElement(void* ctx, const char* name)
{
    KTSAXParser* parser = static_cast<KTSAXParser*>(ctx);
    if (parser->m_delegator) {
        parser->m_delegator->endElement(ctx, name);
    }
}

void KTSAXParser::textHandler(void* ctx, const char* text, int length)
{
    KTSAXParser* parser = static_cast<KTSAXParser*>(ctx);
    if (parser->m_delegator) {
        parser->m_delegator->textHandler(ctx, text, length);
    }
}

} // namespace kite
