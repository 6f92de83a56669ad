#pragma once
// The block engines behind CCrypter. The chained mode lets no block start before the one before
// it ends, so speed is the latency of one TEA block; the AVX-512VL engine keeps the chain in
// vector registers where three-way XOR is one step, the portable engine runs anywhere.
// CCrypter picks the fastest engine the processor has; tests and benchmarks may pin one.
namespace sotp {

enum class TeaEngine { kPortable, kAvx512 };

// Whether this processor can run the engine.
bool TeaEngineAvailable(TeaEngine engine);
// The engine CCrypter uses now.
TeaEngine ActiveTeaEngine();
// Pins the engine; false (and no change) when the processor cannot run it.
bool UseTeaEngine(TeaEngine engine);

}  // namespace sotp
