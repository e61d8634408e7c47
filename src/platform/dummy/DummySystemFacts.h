#pragma once
// Facts that a test sets: info() answers `facts`, processorMHz() answers `mhz` at once.

#include "platform/SystemFacts.h"

class DummySystemFacts final : public SystemFacts {
public:
    Info info() override { return facts; }
    std::optional<double> processorMHz() override {
        ++speedMeasurements;
        return mhz;
    }

    Info facts;
    std::optional<double> mhz;
    int speedMeasurements = 0;
};
