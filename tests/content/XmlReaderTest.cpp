#include "content/XmlReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace xml = vimo::zemb::xml;

namespace
{
std::unique_ptr<juce::XmlElement> readText (const juce::String& text)
{
    return xml::read (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// A document as the program writes its files: JUCE's default text form.
juce::String written (const juce::XmlElement& e) { return e.toString(); }
} // namespace

TEST (XmlReader, ReadsWhatJuceWritesAsJucesParserDoes)
{
    juce::XmlElement root ("VIMO_ZEMB_DIP_TEMPLATES");
    root.setAttribute ("presetName", "Dusk v1.2 <\"&'> \xc3\xa9t\xc3\xa9 \xe2\x99\xaa");
    root.setAttribute ("lines", "a\r\nb\tc  d");
    auto* child = root.createNewChildElement ("TEMPLATE");
    child->setAttribute ("name", "MY SWEEP");
    child->setAttribute ("stepGlide", 0.5);
    for (int i = 0; i < 40; ++i)   // long enough to wrap onto further lines
        child->setAttribute ("a" + juce::String (i), i);
    child->createNewChildElement ("EMPTY");
    root.createNewChildElement ("VALUE")->addTextElement ("some text & more");

    for (const auto& text : { written (root),
                              root.toString (juce::XmlElement::TextFormat().singleLine()),
                              root.toString (juce::XmlElement::TextFormat().withoutHeader()) })
    {
        SCOPED_TRACE (text);
        const auto ours = readText (text);
        const auto juces = juce::parseXML (text);
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (juces, nullptr);
        EXPECT_TRUE (ours->isEquivalentTo (juces.get(), false));
        EXPECT_TRUE (ours->isEquivalentTo (&root, false));
    }
}

TEST (XmlReader, RefusesWhatCouldHangOrExhaustAReaderAndAcceptsItsLimits)
{
    auto nested = [] (int depth) {
        return (juce::String::repeatedString ("<A>", depth) + juce::String::repeatedString ("</A>", depth)).toStdString();
    };
    auto withAttributes = [] (int count) {
        juce::String s ("<A");
        for (int i = 0; i < count; ++i)
            s << " a" << i << "=\"" << i << "\"";
        return (s + "/>").toStdString();
    };

    struct Case
    {
        const char* name;
        std::string text;   // raw bytes
        bool read;
    };
    const Case cases[] {
        { "empty", "", false },
        { "whitespace only", "  \r\n", false },
        { "unclosed root", "<?xml version=\"1.0\"?><A><B/>", false },
        { "unterminated CDATA", "<A><![CDATA[ never ends", false },
        { "unterminated comment", "<A><!-- never ends", false },
        { "entity without its semicolon", "<A b=\"&x\"><C>;\"/></A>", false },
        { "entity declared in a DTD", "<!DOCTYPE A [<!ENTITY a \"&b;&b;\"><!ENTITY b \"x\">]><A b=\"&a;\"/>", false },
        { "external entity", "<!DOCTYPE A SYSTEM \"file:///etc/passwd\"><A/>", false },
        { "deeper than the limit", nested (xml::maxDepth + 1), false },
        { "as deep as the limit", nested (xml::maxDepth), true },
        { "more attributes than the limit", withAttributes (xml::maxAttributes + 1), false },
        { "as many attributes as the limit", withAttributes (xml::maxAttributes), true },
        { "a repeated attribute", "<A b=\"1\" b=\"2\"/>", false },
        { "cut inside a character", "<A b=\"\xf0\x9f", false },
        { "not UTF-8 though it says Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A b=\"\xe9\"/>", false },
        { "junk after the root, as JUCE ignores it", "<A/>junk<B", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (xml::read (c.text.data(), c.text.size()) != nullptr, c.read);
    }

    const char withZero[] = "<A>\0</A>";
    EXPECT_EQ (xml::read (withZero, sizeof (withZero) - 1), nullptr);
}

// A megabyte of small pieces under one element, as a damaged or hostile preset may hold: read in
// time linear in the text. Building the tree once took the square of the number of children (two
// minutes for this, on the message thread); the limit is far above a linear reading on a busy
// machine and far below that.
TEST (XmlReader, ReadsAMegabyteOfSmallPiecesCompleteAndInOrderWithoutHanging)
{
    constexpr size_t megabyte = 1 << 20;
    constexpr double limitSeconds = 10.0;

    struct Piece
    {
        bool isText;
        std::string value;   // a text's text or an element's tag name
    };
    struct Case
    {
        const char* name;
        std::function<Piece (size_t)> piece;   // the i-th child of the document element
    };
    const Case cases[] {
        // empty elements, their names in turn from a to z so that the order shows
        { "sibling elements", [] (size_t i) { return Piece { false, std::string (1, (char) ('a' + i % 26)) }; } },
        // an element between every two texts, each text its own number
        { "text pieces between elements", [] (size_t i) {
              return i % 2 == 0 ? Piece { true, std::to_string (i / 2) } : Piece { false, "b" }; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<Piece> pieces;
        std::string text = "<VIMO_ZEMB>";
        while (text.size() < megabyte)
        {
            pieces.push_back (c.piece (pieces.size()));
            const auto& p = pieces.back();
            text += p.isText ? p.value : "<" + p.value + "/>";
        }
        text += "</VIMO_ZEMB>";

        const auto start = std::chrono::steady_clock::now();
        const auto root = xml::read (text.data(), text.size());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT (took.count(), limitSeconds) << pieces.size() << " pieces";

        ASSERT_NE (root, nullptr);
        size_t i = 0;
        for (auto* child : root->getChildIterator())
        {
            ASSERT_LT (i, pieces.size());
            const auto& p = pieces[i++];
            ASSERT_EQ (child->isTextElement(), p.isText) << "piece " << i - 1;
            ASSERT_EQ ((p.isText ? child->getText() : child->getTagName()).toStdString(), p.value) << "piece " << i - 1;
        }
        EXPECT_EQ (i, pieces.size());
    }
}

// Inputs on which JUCE's own parser never returns. Each is its own test, so one that hangs again
// fails by the test timeout alone.
class XmlReaderHang : public testing::TestWithParam<const char*>
{
};

TEST_P (XmlReaderHang, IsRefused)
{
    const auto file = juce::File (VIMO_FUZZ_DIR).getChildFile ("preset-corpus").getChildFile (GetParam());
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    EXPECT_EQ (xml::readFile (file), nullptr);
}

INSTANTIATE_TEST_SUITE_P (FuzzFindings, XmlReaderHang,
                          testing::Values ("xml-hang-0e321bd4.tambrelo", "xml-hang-8c34c31b.tambrelo",
                                           "xml-hang-cbd5f78b.tambrelo"));
