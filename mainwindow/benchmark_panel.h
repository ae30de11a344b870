#pragma once
// The benchmark panel ("Bench"), opened from the hidden diagnostics menu: 29 named micro-benchmarks of the program's
// own pixel kernels, image operations, compression, threading primitives, screen output and memory copies on
// synthetic 800 x 600 images. Each row runs one benchmark ("Apply") and shows its last result; "All" runs them in
// order until Escape; the thread count and the vector-instruction switch change between runs; "Save" writes the
// results into a text file (section "BenchMark", one key per benchmark run and "CPU"). Everything runs on the
// user-interface thread; the multi-threaded benchmarks spread their work over the worker pool.
#include <cstdint>

class cAIRequester;
class cRGBABlock;
class cWString;

// Builds the panel and runs it modally; returns when it is closed.
void OpenBenchmarkPanel();

// The table: the count of benchmarks, each one's name, running one (its result text into the buffer, at least 128
// bytes), and the last result kept for the panel (null before the first run).
int32_t CountBenchmarks();
const char* GetBenchmarkName(int32_t index);
void RunBenchmark(int32_t index, char* result);
const char* GetBenchmarkResult(int32_t index);
// Runs the benchmark and keeps its result (the panel's "Apply").
void RunAndKeepBenchmark(int32_t index);
// Writes the kept results and "CPU" into section "BenchMark" of the configuration file at the path.
void SaveBenchmarkResults(const cWString& path);
// Forgets every kept result (tests).
void ForgetBenchmarkResults();

// The random test image of a seed: runs of 1 to 8 pixels, each transparent, one colour or one colour per pixel, every
// colour premultiplied with alpha the largest channel.
void FillRandomTestImage(cRGBABlock* image, uint32_t seed);
// The number of significant bits (0 for 0).
int32_t BitLength(uint32_t value);

// The panel's event callback.
int64_t BenchmarkPanelEvent(cAIRequester* requester, uint32_t code, void* data);
