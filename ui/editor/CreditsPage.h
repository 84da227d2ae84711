// The page that thanks the people behind the product: an engraved plate over the whole editor on
// which the lines fade in one after another while a warm glow drifts across the names. The wheel
// and the arrow and page keys scroll; a click, Return, Escape or Space closes it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vimo::thanks
{
class Page : public juce::Component, public juce::Timer
{
public:
    enum Style : int { heading = 1, note = 2, label = 3, name = 4 };

    struct Item
    {
        juce::String text;
        juce::Font font;
        float x = 0, y = 0, width = 0, height = 0; // page coordinates before scrolling
        Style style = note;
        float order = 0;                           // build order: when it fades in
    };

    explicit Page (const juce::String& productName);

    // Lays the page over the whole of `over` and starts it from the top.
    void showOver (juce::Component& over);

    // The default face, plain, at this height and extra kerning.
    static juce::Font engraved (float height, float kerning);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    // Hidden by any means (a click, a key, the editor's Escape), it stops animating.
    void visibilityChanged() override;

    // Advances the fade-in; slows down once every line has arrived.
    void timerCallback() override;

    std::function<void()> onClose;
    juce::String productName;
    std::vector<Item> items;
    float scroll = 0;
    float elapsed = 0;
    float contentHeight = 0;
    int hover = -1;

    static constexpr int fastMs = 33, slowMs = 66;

private:
    void build (float width, float height);
    void scrollBy (float delta);
    void close();
    float viewHeight() const { return (float) getHeight() - 30.0f; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
} // namespace vimo::thanks
