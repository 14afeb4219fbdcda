#pragma once

#include <exception>

// Runs one step of a sequence whose steps stand alone: a failure skips that step only.
template <typename F>
void StepByStep(F&& step)
{
    try {
        step();
    } catch (const std::exception&) {
        // The routines built of such steps report nothing by design; the next step runs.
    }
}
