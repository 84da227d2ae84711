#include "processor/PadTemplates.h"

#include "content/UserFileWriter.h"
#include "content/XmlReader.h"
#include "engine/ZembParams.h"

namespace vimo::pad
{
namespace
{
juce::String idOf (int index) { return vimo::zemb::getParamSpec (index).id; }

// AXES: the parameter indices moved by X, Y, Z, W.
Template axes (const char* name, int x, int y, int z, int w)
{
    Template t;
    t.name = name;
    t.axisTargets = { idOf (x), idOf (y), idOf (z), idOf (w) };
    return t;
}

struct Pull
{
    int index;
    bool down;
};

// CORNERS: the parameter index and direction of the corners W, X, Y, Z.
Template corners (const char* name, Pull w, Pull x, Pull y, Pull z)
{
    Template t;
    t.name = name;
    t.corners = true;
    t.cornerTargets = { idOf (w.index), idOf (x.index), idOf (y.index), idOf (z.index) };
    t.cornerDown = { w.down, x.down, y.down, z.down };
    return t;
}

constexpr bool up = false, down = true;

std::unique_ptr<juce::XmlElement> parse (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    return vimo::zemb::xml::readFile (file);
}

juce::String numbered (const char* key, int i) { return key + juce::String (i); }
} // namespace

std::vector<Template> padTemplates()
{
    return {
        axes ("THE VIMO", 1, 6, 8, 9),
        axes ("TIME AND PITCH", 3, 4, 2, 7),
        axes ("THE CLOUD", 32, 33, 34, 31),
        axes ("ECHO THROW", 27, 28, 25, 29),
        axes ("OLD TAPE", 20, 22, 21, 23),
        axes ("FILTER SWEEP", 173, 174, 175, 176),
        axes ("COLOR AND MOTION", 13, 14, 17, 19),
        axes ("THE LOOP", 160, 165, 159, 158),
        corners ("FOUR WORLDS", { 31, up }, { 25, up }, { 22, up }, { 173, down }),
        corners ("FREEZE AND FALL", { 8, up }, { 33, up }, { 6, up }, { 37, down }),
        corners ("DUST AND LIGHT", { 23, up }, { 32, up }, { 24, up }, { 15, up }),
        corners ("DIVE", { 173, down }, { 4, down }, { 33, up }, { 27, up }),
    };
}

std::vector<Template> readTemplatesFile (const juce::File& file)
{
    std::vector<Template> list;
    const auto root = parse (file);
    if (root == nullptr)
        return list;

    // Tags are not compared: a file from another version is still read child by child. The IDs
    // are kept as written; one that names no pad target simply moves nothing when applied.
    for (auto* e : root->getChildIterator())
    {
        Template t;
        t.name = e->getStringAttribute ("name");
        t.corners = e->getBoolAttribute ("corners");
        for (int i = 0; i < 4; ++i)
        {
            t.axisTargets[(size_t) i] = e->getStringAttribute (numbered ("t", i));
            t.cornerTargets[(size_t) i] = e->getStringAttribute (numbered ("c", i));
            t.cornerDown[(size_t) i] = e->getBoolAttribute (numbered ("d", i));
        }
        list.push_back (std::move (t));
    }
    return list;
}

juce::File unreadableSibling (const juce::File& file)
{
    const auto stem = file.getFileNameWithoutExtension() + " (unreadable";
    auto aside = file.getSiblingFile (stem + ")" + file.getFileExtension());
    for (int n = 2; aside.exists(); ++n)
        aside = file.getSiblingFile (stem + " " + juce::String (n) + ")" + file.getFileExtension());
    return aside;
}

bool writeTemplatesFile (const juce::File& file, const std::vector<Template>& list)
{
    // What we could not read may still be the user's work: keep it beside, never write over it.
    if (file.existsAsFile() && file.getSize() > 0 && parse (file) == nullptr)
        if (! file.moveFileTo (unreadableSibling (file)))
            return false;

    juce::XmlElement root ("PADTEMPLATES");
    for (const auto& t : list)
    {
        auto* e = root.createNewChildElement ("TEMPLATE");
        e->setAttribute ("name", t.name);
        e->setAttribute ("corners", t.corners ? 1 : 0);
        for (int i = 0; i < 4; ++i)
        {
            e->setAttribute (numbered ("t", i), t.axisTargets[(size_t) i]);
            e->setAttribute (numbered ("c", i), t.cornerTargets[(size_t) i]);
            e->setAttribute (numbered ("d", i), t.cornerDown[(size_t) i] ? 1 : 0);
        }
    }

    if (! file.getParentDirectory().createDirectory())
        return false;
    return vimo::zemb::writeUserXmlFile (file, root);
}
} // namespace vimo::pad
