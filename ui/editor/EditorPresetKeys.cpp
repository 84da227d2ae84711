// The header keys that open the preset menu, save a user preset and show the MIDI links.
#include "ui/editor/VimoZembEditor.h"

#include "processor/VimoZembProcessor.h"
#include "ui/editor/MidiLinksMenu.h"
#include "ui/editor/PresetMenu.h"
#include "ui/editor/UserPresets.h"

// Each callback handed out below may run after the editor is gone. So each lambda captures a
// SafePointer and drops its text once that pointer has become null.
void VimoZembEditor::showPresetMenu()
{
    juce::Component::SafePointer<VimoZembEditor> safe (this);
    vimo::zemb::ui::presetmenu::show (proc, presetKey,
                                      [safe] (const juce::String& text) { if (safe != nullptr) safe->say (text); });
}

void VimoZembEditor::savePreset()
{
    namespace up = vimo::zemb::ui::userpresets;
    const auto folder = up::folder();
    // The folder is created before the chooser proposes a file inside it.
    folder.createDirectory();

    // Held as a member so the asynchronous chooser outlives this call until its callback has run.
    presetChooser = std::make_unique<juce::FileChooser> ("Save preset", up::proposedFile (folder, proc.presetName),
                                                         "*" + up::extension);
    const int chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting;

    juce::Component::SafePointer<VimoZembEditor> safe (this);
    presetChooser->launchAsync (chooserFlags, [safe] (const juce::FileChooser& chooser)
    {
        if (safe == nullptr)
            return;

        // Given to afterChooser to confirm a replacement. It shows an OK/Cancel box over the
        // editor, and `then` receives true only for the Replace button, whose result is nonzero.
        auto ask = [safe] (const juce::File& file, std::function<void (bool)> then)
        {
            juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "Save preset",
                                                file.getFileName() + " exists already. Replace it?", "Replace", "Cancel",
                                                safe.getComponent(),
                                                juce::ModalCallbackFunction::create ([then] (int result) { then (result != 0); }));
        };
        // The chooser's result goes on with the processor, the confirm step and a status sink that
        // again checks the editor still exists.
        up::afterChooser (safe->proc, chooser.getResult(), ask,
                          [safe] (const juce::String& text) { if (safe != nullptr) safe->say (text); });
    });
}

void VimoZembEditor::showMidiLinks()
{
    juce::Component::SafePointer<VimoZembEditor> safe (this);
    // Two sinks: one for status text and one that repaints the content, both skipped once the
    // editor is deleted.
    vimo::zemb::ui::midilinks::show (
        proc, midiIcon, [safe] (const juce::String& text) { if (safe != nullptr) safe->say (text); },
        [safe] { if (safe != nullptr) safe->content.repaint(); });
}
