// The DIPS page's two menus: DIP templates (apply a factory or user template, save the current
// setup as a user template, delete one) and step patterns. Applying is one named undo step; saving
// and deleting change only the user templates file, and say so only when the file was written.
#include "ui/pages/DipsPage.h"

#include "content/DipApply.h"
#include "content/DipLabel.h"
#include "content/StepPatterns.h"
#include "engine/ParamIndex.h"
#include "processor/UndoStepNames.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/MenuPick.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vimo::zemb::ui
{
using namespace vimo::zemb::param;

namespace
{
constexpr int maxNameLength = 32;
constexpr float smallestSavedDepth = 0.001f;   // a DIP that is on never saves as 0, which means off
constexpr float silence = 0.001f;
constexpr int stepsSource = 1, envSource = 2;

int nearest (float value) { return (int) std::lround (value); }

// The settings a saved template keeps for each effect group it moves, so that applying it later
// wakes the effect as it sounded when it was saved.
const std::array<std::vector<int>, numGroups>& recordedParams()
{
    static const std::array<std::vector<int>, numGroups> lists {
        std::vector<int> { vimoMode, vimoLength, vimoMix, vimoDensity, vimoSize, vimoBlur },
        std::vector<int> { colorType, colorA, colorB, colorMix },
        std::vector<int> { motionType, motionA, motionB, motionMix },
        std::vector<int> { ageWow, ageFlutter, ageSaturate, ageLoss, ageDropout },
        std::vector<int> { echoLevel, echoDiv, echoFeedback, echoTone },
        std::vector<int> { spaceLevel, spaceSize, spaceDecay },
    };
    return lists;
}

DipTemplate templateFrom (const ParamValues& v, const juce::String& name)
{
    DipTemplate t;
    t.name = name;
    t.shape = std::clamp (nearest (v[rampShape]), 1, 5);
    t.rate = nearest (v[rampRate]);

    std::array<bool, numGroups> used {};
    bool followsSteps = false;
    for (int k = 0; k < numDips; ++k)
    {
        if (! (v[(size_t) (42 + 2 * k)] >= 0.5f))
            continue;
        const float depth = v[(size_t) (43 + 2 * k)];
        t.dips[(size_t) k] = std::abs (depth) < smallestSavedDepth ? smallestSavedDepth : depth;
        const int source = nearest (v[(size_t) (94 + k)]);
        t.srcSteps[(size_t) k] = source == stepsSource;
        t.srcEnv[(size_t) k] = source == envSource;
        followsSteps = followsSteps || source == stepsSource;
        if (const int group = groupOfDip (k); group >= 0)
            used[(size_t) group] = true;
    }

    t.hasSteps = v[seqGate] > silence || followsSteps;
    if (t.hasSteps)
    {
        for (int i = 0; i < numSteps; ++i)
            t.steps[(size_t) i] = v[(size_t) StepEditor::stepParam (i)];
        t.stepLength = nearest (v[seqLength]) + 1;
        t.stepRate = nearest (v[seqRate]);
        t.stepGlide = v[seqGlide];
        t.stepGate = v[seqGate];
    }

    for (int group = 0; group < numGroups; ++group)
        if (used[(size_t) group] && ! isAsleep (v, (Group) group))
            for (const int index : recordedParams()[(size_t) group])
                t.wake.emplace_back (index, v[(size_t) index]);

    return t;
}

juce::String joined (const juce::String& first, const juce::String& second)
{
    return second.isEmpty() ? first : first + "   |   " + second;
}
} // namespace

//==============================================================================
juce::PopupMenu DipsPage::buildTemplatesMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("DIP TEMPLATES  |  switch on the effects they need");

    const auto& factory = getFactoryDipTemplates();
    for (int k = 0; k < (int) factory.size(); ++k)
        menu.addItem (factoryBase + k, factory[(size_t) k].name, true, factory[(size_t) k].name == matchedTemplate);
    menu.addSeparator();

    if (myTemplates.empty())
    {
        menu.addItem (-1, "MY TEMPLATES  (none yet)", false, false);
    }
    else
    {
        juce::PopupMenu mine;
        for (int k = 0; k < (int) myTemplates.size(); ++k)
            mine.addItem (mineBase + k, myTemplates[(size_t) k].name, true, myTemplates[(size_t) k].name == matchedTemplate);
        menu.addSubMenu ("MY TEMPLATES", mine);
    }

    menu.addItem (saveItem, "SAVE CURRENT AS MY TEMPLATE...");

    if (! myTemplates.empty())
    {
        juce::PopupMenu deletable;
        for (int k = 0; k < (int) myTemplates.size(); ++k)
            deletable.addItem (deleteBase + k, myTemplates[(size_t) k].name);
        menu.addSubMenu ("DELETE ONE OF MINE", deletable);
    }
    return menu;
}

void DipsPage::handleTemplatesMenu (int result)
{
    const auto& factory = getFactoryDipTemplates();
    const int factoryCount = (int) factory.size(), mineCount = (int) myTemplates.size();

    if (result >= factoryBase && result < factoryBase + factoryCount)
        applyTemplate (factory[(size_t) (result - factoryBase)]);
    else if (result >= mineBase && result < mineBase + mineCount)
        applyTemplate (DipTemplate (myTemplates[(size_t) (result - mineBase)]));
    else if (result >= deleteBase && result < deleteBase + mineCount)
        deleteTemplate (juce::String (myTemplates[(size_t) (result - deleteBase)].name));
    else if (result == saveItem)
        showSaveDialog();
}

void DipsPage::showTemplates()
{
    juce::Component::SafePointer<DipsPage> page (this);
    showPickMenu (buildTemplatesMenu(), juce::PopupMenu::Options().withTargetComponent (templatesButton),
                  [page] (int result)
                  {
                      if (page != nullptr && result != 0)
                          page->handleTemplatesMenu (result);
                  });
}

void DipsPage::applyTemplate (const DipTemplate& t)
{
    const auto before = processor.currentValues();
    const auto after = applyDipTemplate (before, t);

    // The effects the template had to switch on, named after the DIPs that move them.
    juce::StringArray woken;
    for (int k = 0; k < numDips - 1; ++k)
    {
        const int group = groupOfDip (k);
        if (group >= 0 && after[(size_t) (42 + 2 * k)] >= 0.5f && isAsleep (before, (Group) group))
            woken.addIfNotAlreadyThere (getDipLabel (after, k, nullptr));
    }

    processor.setValues (after, undostep::name ("DIPS  " + t.name));
    say ("TEMPLATE  |  " + t.name + (woken.isEmpty() ? juce::String() : "   |   SWITCHED ON FOR: " + woken.joinIntoString (", ")));
}

juce::String DipsPage::templateName (const juce::String& typed)
{
    const auto name = typed.trim().toUpperCase().substring (0, maxNameLength);
    return name.isEmpty() ? juce::String ("MY DIPS") : name;
}

void DipsPage::saveTemplate (const juce::String& typedName)
{
    const auto name = templateName (typedName);

    // Read the file afresh: another instance may have saved meanwhile. An unreadable file is set
    // aside here by the loader, so the write below never replaces it.
    TemplatesFileReport read;
    auto list = loadUserDipTemplates (read);
    list.erase (std::remove_if (list.begin(), list.end(), [&name] (const DipTemplate& t) { return t.name == name; }),
                list.end());
    const auto asRead = list;

    list.push_back (templateFrom (processor.currentValues(), name));
    const auto written = saveUserDipTemplates (list);

    if (written.ok())
    {
        myTemplates = std::move (list);
        say (joined ("SAVED TEMPLATE  |  " + name, read.message()));
    }
    else
    {
        // What the list shows is what the file holds.
        myTemplates = asRead;
        const auto why = written.message();
        say (why.contains (read.message()) ? why : joined (why, read.message()));
    }
}

void DipsPage::deleteTemplate (const juce::String& name)
{
    // The list in the file now, not the one the menu showed: a template saved by another instance
    // since then must survive this delete.
    TemplatesFileReport read;
    auto list = loadUserDipTemplates (read);
    if (! read.ok())
    {
        // Unreadable: set aside (or left alone) by the loader; nothing is written over it.
        myTemplates = std::move (list);
        say (read.message());
        return;
    }

    const auto asRead = list;
    const auto found = std::find_if (list.begin(), list.end(), [&name] (const DipTemplate& t) { return t.name == name; });
    if (found != list.end())
        list.erase (found);

    const auto written = saveUserDipTemplates (list);
    if (written.ok())
    {
        myTemplates = std::move (list);
        say ("DELETED TEMPLATE  |  " + name);
    }
    else
    {
        myTemplates = asRead;
        say (written.message());
    }
}

void DipsPage::showSaveDialog()
{
    auto* window = new juce::AlertWindow ("Save DIP template", "Name this RAMP + DIP setup:", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", "MY DIPS " + juce::String ((int) myTemplates.size() + 1), {});
    window->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<DipsPage> page (this);
    juce::Component::SafePointer<juce::AlertWindow> dialog (window);
    // The callback runs before the dismissed window is deleted.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([page, dialog] (int result)
                             {
                                 if (result == 1 && page != nullptr && dialog != nullptr)
                                     page->saveTemplate (dialog->getTextEditorContents ("name"));
                             }),
                             true);
}

//==============================================================================
juce::PopupMenu DipsPage::buildPatternsMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("STEP PATTERNS");
    const auto& patterns = getStepPatterns();
    for (int i = 0; i < (int) patterns.size(); ++i)
        menu.addItem (i + 1, patterns[(size_t) i].name);
    return menu;
}

void DipsPage::handlePatternsMenu (int result)
{
    const auto& patterns = getStepPatterns();
    if (result < 1 || result > (int) patterns.size())
        return;

    const auto& pattern = patterns[(size_t) (result - 1)];
    // The 64 steps and the length; rate, glide and gate stay.
    processor.setValues (applyStepPattern (processor.currentValues(), pattern), undostep::name ("STEPS  " + pattern.name));
    say ("STEPS  |  " + pattern.name);
}

void DipsPage::showPatterns (juce::Component* at)
{
    juce::Component::SafePointer<DipsPage> page (this);
    showPickMenu (buildPatternsMenu(), juce::PopupMenu::Options().withTargetComponent (at),
                  [page] (int result)
                  {
                      if (page != nullptr && result != 0)
                          page->handlePatternsMenu (result);
                  });
}

} // namespace vimo::zemb::ui
