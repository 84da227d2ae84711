// The FILTER pack: twelve sounds around the main filter and its envelope (envelope followers, wahs,
// beat pumps, a ducker that lowers the mix on every hit). Appended once while the factory list is built.
#include "content/PresetBlocks.h"

namespace vimo::zemb::packs
{

// Appends twelve presets in the order written, after whatever the list already holds.
void addFilterPack (std::vector<FactoryPreset>& list)
{
    // Every preset built here is tagged FILTER.
    auto add = [&list] (const char* name, Pairs pairs) { list.push_back ({ name, "FILTER", std::move (pairs) }); };

    // Most presets pair one filter(...) call with one envelope(...) call, whose first argument
    // varies across INPUT, BEAT, STEPS_TRIGGER and MIDI.
    add ("Envelope Filter", join ({ filter (LP24, 300, 0.55f, 0.15f, 0.7f), envelope (INPUT, 0.004f, 0.25f, 0.2f, 0.2f, -32) }));
    add ("Hit Wah", join ({ filter (BP, 450, 0.7f, 0, 0.6f), envelope (INPUT, 0.01f, 0.2f, 0.3f, 0.15f, -30) }));
    add ("Quack", join ({ filter (LP12, 250, 0.85f, 0.3f, 0.8f), envelope (INPUT, 0.002f, 0.12f, 0, 0.1f, -28) }));
    add ("Down Sweep", join ({ filter (LP24, 3500, 0.45f, 0, -0.75f), envelope (INPUT, 0.003f, 0.4f, 0, 0.3f, -30) }));
    add ("Beat Pump Filter", join ({ filter (LP24, 400, 0.5f, 0.2f, 0.65f), envelope (BEAT, 0.005f, 0.2f, 0.1f, 0.15f, -30) }));
    // The only preset here with steps(...); its second argument, 16, equals the number of values
    // in the list, and its envelope takes STEPS_TRIGGER.
    add ("Step Filter Gate", join ({ filter (LP24, 250, 0.6f, 0.1f, 0.75f), envelope (STEPS_TRIGGER, 0.003f, 0.1f, 0.6f, 0.08f, -30),
                                     steps (2, 16, { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1 }, 0, 0) }));
    add ("Note Sweep", join ({ filter (LP24, 180, 0.6f, 0.2f, 0.85f), envelope (MIDI, 0.02f, 0.6f, 0.4f, 0.5f, -30) }));
    // Thin Air and Phone Line have no envelope(...) call and add space(...) or age(...) instead.
    add ("Thin Air", join ({ filter (HP24, 900, 0.3f, 0, 0), space (0.35f, 0.75f, 4, 0.4f) }));
    add ("Phone Line", join ({ filter (BP, 1400, 0.45f, 0.5f, 0), age (0, 0.1f, 0.3f, 0.4f, 0.1f) }));
    add ("Hollow Notch", join ({ filter (NOTCH, 900, 0.2f, 0, 0.5f), envelope (BEAT, 0.05f, 0.4f, 0.2f, 0.3f, -30) }));
    // The only preset here that sets p::outputGain, lowering it by 6.
    add ("Singing Resonance", join ({ filter (LP12, 700, 0.8f, 0.25f, 0.4f), envelope (INPUT, 0.02f, 0.5f, 0.3f, 0.4f, -30),
                                      echo (0.25f, s1_8D, 0.5f, 0.6f), set (p::outputGain, -6) }));
    // The only preset without a filter(...) call, and the only one using dipEnv(...).
    add ("Hit Ducker", join ({ envelope (INPUT, 0.002f, 0.15f, 0, 0.25f, -26), space (0.6f, 0.85f, 6, 0.4f),
                               echo (0.4f, s1_4D, 0.55f, 0.6f), dipEnv (16, -0.7f) }));
}

} // namespace vimo::zemb::packs
