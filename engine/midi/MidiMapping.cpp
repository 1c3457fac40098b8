#include "MidiMapping.h"

namespace tsr
{

MidiMapping::MidiMapping() { reset(); }

void MidiMapping::reset() {}
void MidiMapping::setPadNote (int, int) {}
int MidiMapping::addBinding (const Binding&) { return -1; }
void MidiMapping::removeBinding (const Target&) {}
std::vector<std::pair<int, MidiMapping::Binding>> MidiMapping::bindings() const { return {}; }
std::optional<MidiMapping::Binding> MidiMapping::findBinding (const Target&) const { return {}; }
std::uint64_t MidiMapping::packBinding (const Binding&) noexcept { return 0; }
MidiMapping::Binding MidiMapping::unpackBinding (std::uint64_t) noexcept { return {}; }
void MidiMapping::startBindingLearn (Target, Mode) {}
void MidiMapping::startPadNoteLearn (int) {}
void MidiMapping::startBulkPadNoteLearn (int) {}
void MidiMapping::cancelLearn() {}
bool MidiMapping::isLearning() const noexcept { return false; }
bool MidiMapping::handleMidi (const juce::MidiMessage&, Sink&) noexcept { return false; }
juce::ValueTree MidiMapping::writeState() const { return juce::ValueTree ("MidiMap"); }
void MidiMapping::readState (const juce::ValueTree&) {}
juce::File MidiMapping::profilesFolder() { return {}; }
juce::StringArray MidiMapping::listProfiles() { return {}; }
juce::ValueTree MidiMapping::starterProfile() { return juce::ValueTree ("MidiMap"); }
void MidiMapping::writeProfileFile (const juce::File&, const juce::String&, const juce::ValueTree&) {}
void MidiMapping::installFactoryProfiles() {}
juce::File MidiMapping::profileFile (const juce::String&) { return {}; }
bool MidiMapping::applyProfile (const juce::String&) { return false; }
bool MidiMapping::saveProfile (const juce::String&) const { return false; }
juce::String MidiMapping::Target::name() const { return "-"; }
juce::String MidiMapping::Binding::sourceName() const { return "-"; }

} // namespace tsr
