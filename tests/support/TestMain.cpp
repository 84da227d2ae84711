// Test entry point: JUCE's message manager exists for the whole run, so processor, timer and
// value-tree code behaves as it does in the app. Every test process gets its own empty HOME, so
// tests running in parallel never share a Music folder, a MIDI map or a templates file, and none
// ever touches the real ones.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    std::string home = "/tmp/vimo-test-home-XXXXXX";
    const bool ownHome = ::mkdtemp (home.data()) != nullptr;
    if (ownHome)
        ::setenv ("HOME", home.c_str(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        result = RUN_ALL_TESTS();
    }

    if (ownHome)
        juce::File (home).deleteRecursively();
    return result;
}
