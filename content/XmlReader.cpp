#include "content/XmlReader.h"

#include <expat.h>

#include <limits>
#include <vector>

namespace
{
// Builds the element tree from expat's events. Whatever goes wrong stops the parser; the tree is
// handed out only when the document element closed cleanly.
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser p) : parser (p) {}

    std::unique_ptr<juce::XmlElement> root;
    bool finished = false;

    static void XMLCALL startElement (void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*> (self)->start (name, attributes);
    }
    static void XMLCALL endElement (void* self, const XML_Char*) { static_cast<TreeBuilder*> (self)->end(); }
    static void XMLCALL characters (void* self, const XML_Char* s, int length)
    {
        static_cast<TreeBuilder*> (self)->text.append (s, (size_t) length);
    }
    static void XMLCALL startCdata (void* self)
    {
        auto& b = *static_cast<TreeBuilder*> (self);
        b.flushText();
        b.inCdata = true;
    }
    static void XMLCALL endCdata (void* self)
    {
        // JUCE's parser keeps a CDATA section as a text element of its own, whitespace or not.
        auto& b = *static_cast<TreeBuilder*> (self);
        b.appendText();
        b.inCdata = false;
    }
    static void XMLCALL refuseDoctype (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        XML_StopParser (static_cast<TreeBuilder*> (self)->parser, XML_FALSE);
    }

private:
    // An element not yet closed, and where its children start in `children`.
    struct Open
    {
        juce::XmlElement* element;
        size_t firstChild;
    };

    void start (const XML_Char* name, const XML_Char** attributes)
    {
        flushText();
        if ((int) open.size() >= vimo::zemb::xml::maxDepth)
            return stop();

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        for (int i = 0; attributes[i] != nullptr; i += 2)
        {
            if (i / 2 >= vimo::zemb::xml::maxAttributes)
                return stop();
            // expat has refused repeated names already, so each one is new to the element.
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributes[i])),
                                   juce::String::fromUTF8 (attributes[i + 1]));
        }

        auto* raw = element.get();
        if (open.empty())
            root = std::move (element);
        else
            children.push_back (std::move (element));
        open.push_back ({ raw, children.size() });
    }

    void end()
    {
        // A start that was refused stops the parser, but expat still reports the end of an empty
        // element in the same breath: it has nothing open of ours to close.
        if (stopped || open.empty())
            return;
        flushText();
        adoptChildren (open.back());
        open.pop_back();
        if (open.empty())
        {
            // The parser reads nothing after the document element, as JUCE's does.
            finished = true;
            XML_StopParser (parser, XML_FALSE);
        }
    }

    // Text outside CDATA becomes an element only when it holds more than whitespace.
    void flushText()
    {
        if (! inCdata && text.find_first_not_of (" \t\r\n") != std::string::npos)
            appendText();
        text.clear();
    }

    void appendText()
    {
        if (! open.empty())
            children.emplace_back (juce::XmlElement::createTextElement (
                juce::String::fromUTF8 (text.data(), (int) text.size())));
        text.clear();
    }

    // XmlElement keeps its children in a singly linked list whose add walks to the end: adding them
    // one by one as they arrive costs the square of their number (minutes for a megabyte of small
    // elements). They wait in `children` until their element closes and are then put in front of
    // each other from the last to the first, each in constant time.
    void adoptChildren (const Open& element)
    {
        for (auto i = children.size(); i > element.firstChild; --i)
            element.element->prependChildElement (children[i - 1].release());
        children.resize (element.firstChild);
    }

    void stop()
    {
        stopped = true;
        XML_StopParser (parser, XML_FALSE);
    }

    XML_Parser parser;
    std::vector<Open> open;
    // The children of every open element, outermost element's first, each in document order. What
    // is left here when the parser stops early is freed with the builder.
    std::vector<std::unique_ptr<juce::XmlElement>> children;
    std::string text;
    bool inCdata = false;
    bool stopped = false;
};
} // namespace

std::unique_ptr<juce::XmlElement> vimo::zemb::xml::read (const void* text, size_t size)
{
    if (text == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return {};

    // expat checks the encoding itself; forcing UTF-8 makes it ignore what the declaration claims.
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (text), (int) size))
        return {};

    const auto parser = XML_ParserCreate ("UTF-8");
    if (parser == nullptr)
        return {};

    TreeBuilder builder (parser);
    XML_SetUserData (parser, &builder);
    XML_SetElementHandler (parser, TreeBuilder::startElement, TreeBuilder::endElement);
    XML_SetCharacterDataHandler (parser, TreeBuilder::characters);
    XML_SetCdataSectionHandler (parser, TreeBuilder::startCdata, TreeBuilder::endCdata);
    XML_SetStartDoctypeDeclHandler (parser, TreeBuilder::refuseDoctype);
    XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);

    XML_Parse (parser, static_cast<const char*> (text), (int) size, XML_TRUE);
    const bool ok = builder.finished && builder.root != nullptr;
    XML_ParserFree (parser);

    return ok ? std::move (builder.root) : nullptr;
}

std::unique_ptr<juce::XmlElement> vimo::zemb::xml::readFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return {};
    return read (bytes.getData(), bytes.getSize());
}
