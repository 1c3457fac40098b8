/*
 * Generates the program's entry point, which creates and runs SetupApp.
 */
#include "SetupApp.h"

START_JUCE_APPLICATION (ovrix::setup::SetupApp)
