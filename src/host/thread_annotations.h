#pragma once

// Clang's thread-safety attributes, so that clang checks at compile time that
// what a mutex guards is touched only with it held (-Wthread-safety, on in
// every clang build). Other compilers see nothing.
#if defined(__clang__)
#define TALVO_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TALVO_THREAD_ANNOTATION(x)
#endif

// A type that is a lock (host::Mutex).
#define CAPABILITY(name) TALVO_THREAD_ANNOTATION(capability(name))
// A type that holds a lock for its lifetime (host::MutexLock).
#define SCOPED_CAPABILITY TALVO_THREAD_ANNOTATION(scoped_lockable)
// A member read or written only with the mutex held.
#define GUARDED_BY(mutex) TALVO_THREAD_ANNOTATION(guarded_by(mutex))
// A function called only with the mutex held.
#define REQUIRES(...) TALVO_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that takes the mutex, or lets it go.
#define ACQUIRE(...) TALVO_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TALVO_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function called only without the mutex held: it takes the mutex itself.
#define EXCLUDES(...) TALVO_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
