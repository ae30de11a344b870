#pragma once
// The processor's vector extensions, asked once per process, and the attribute that compiles a function for AVX2.

#define CORVANA_AVX2 __attribute__((target("avx2")))

// True when the processor runs AVX2 instructions.
inline bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
