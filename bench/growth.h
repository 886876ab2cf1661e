// Benchmarks run at several sizes of one practice: the data of one size at a time, and each size's benchmarks
// registered together so the data is seeded once per size.
#pragma once

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace qb::bench {

// The data of the given size, made on first use and replaced when another size is asked for.
template <class Data>
Data& ofSize(int size) {
    static std::unique_ptr<Data> current;
    static int currentSize = 0;
    if (!current || currentSize != size) {
        current.reset();
        current = std::make_unique<Data>(size);
        currentSize = size;
        // Registered after the first store opened, so the store closes before the engine's own end at exit.
        static const bool closesFirst = (std::atexit([] { current.reset(); }), true);
        (void)closesFirst;
    }
    return *current;
}

using SizedBenchmark = void (*)(benchmark::State&, int);

// "<name>/<size>" for every size, each size's benchmarks in the order given; a fixed number of iterations for work
// too long to repeat at will.
inline void registerBySize(std::initializer_list<int> sizes,
                           std::initializer_list<std::pair<const char*, SizedBenchmark>> benchmarks,
                           benchmark::TimeUnit unit, int iterations = 0) {
    for (const int size : sizes)
        for (const auto& [name, run] : benchmarks) {
            auto* registered =
                benchmark::RegisterBenchmark((name + ("/" + std::to_string(size))).c_str(), run, size)->Unit(unit);
            if (iterations > 0) registered->Iterations(iterations);
        }
}

}  // namespace qb::bench
