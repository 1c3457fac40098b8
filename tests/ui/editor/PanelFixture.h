#pragma once

#include "EditorTestSupport.h"

namespace tsr::test
{

/** A panel of type P on a live processor, seen through recording services, with a fake
    machine installed for the test's length. */
template <typename P>
struct PanelFixture : ::testing::Test
{
    FakeEnvironment machine;
    ui::EditorEnvironment::ScopedEnvironment installed{machine};
    TSRProcessor processor;
    RecordingServices services{processor};
    P panel{services};
};

} // namespace tsr::test
