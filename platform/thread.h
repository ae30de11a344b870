#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace nPlatform {

// The joinable handle of one operating-system thread (a pthread).
struct cThreadHandle {
    unsigned long native = 0; // pthread_t
    bool valid = false;
};

typedef void (*tThreadFunction)(void* argument);

// Starts a joinable thread with the default stack size that runs function(argument); false when the system refuses.
bool CreateThread(tThreadFunction function, void* argument, cThreadHandle& handle);
// Waits for the thread to end and releases the handle. Nothing when the handle is not valid.
void JoinThread(cThreadHandle& handle);
// Lets the thread release itself when it ends. Nothing when the handle is not valid.
void DetachThread(cThreadHandle& handle);

// The system keeps at most 15 bytes of a thread name. A longer name that ends with a blank and digits keeps that
// number and loses the end of its head ("cParallelThread 12" gives "cParallelThr 12"); any other long name is cut
// at 15 bytes on a UTF-8 character boundary.
std::string ShortThreadName(std::string_view name);
// Names the calling thread for debuggers and the system's tools (cut as above).
void SetCurrentThreadName(std::string_view name);

// The kernel's id of the calling thread.
int32_t GetCurrentThreadId();
// Sets a thread's priority relative to normal (0 normal, 1 above normal, 2 highest, -1 and -2 below; values outside
// are clamped) as its nice value. A refusal by the system is ignored.
void SetThreadPriority(int32_t threadId, int32_t priority);

// A wake descriptor: an eventfd that a thread's waits on other descriptors also watch, so that another thread can
// end them at once. Create gives -1 when the system refuses; Signal makes it readable (safe from any thread) and it
// stays readable until it is closed. Nothing for -1.
int CreateWakeDescriptor();
void SignalWakeDescriptor(int descriptor);
void CloseWakeDescriptor(int descriptor);
// Sleeps the calling thread until the descriptor is readable, at most the time (a plain sleep for -1).
void SleepUntilWoken(int descriptor, int64_t milliseconds);

// Sleeps the calling thread; 0 or less only yields the processor.
void SleepMilliseconds(int64_t milliseconds);
void YieldThread();

} // namespace nPlatform
